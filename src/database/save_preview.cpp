// The save preview: numbers a save rewrites, entries it reorders, song_ids the form rewrites.
#include "database/save_preview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "database/key_table.h"
#include "database/song_id.h"
#include "json/json_writer.h"

namespace mde {
namespace {

// A decimal number's value as its significant digits and the decimal exponent of the first:
// "1.50", "15e-1" and "0.0150e2" are all {"15", 0}. Zero has no digits.
std::pair<std::string, long long> decimal_value(std::string_view text) {
    // Only the magnitude is compared, so the sign is dropped first; the exponent and mantissa are
    // read from what is left.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    const size_t e = text.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = text.substr(e + 1);
        const bool negative = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
        constexpr long long CAP = 1LL << 40;  // far beyond any double; no overflow below
        // Each exponent digit is accumulated in turn, so "e-5" gives 5 here and then -5 below.
        for (const char c : ex) exponent = std::min(exponent * 10 + (c - '0'), CAP);
        if (negative) exponent = -exponent;
        text = text.substr(0, e);
    }
    std::string digits;
    long long point = 0;  // digits before the decimal point
    bool before_point = true;
    for (const char c : text) {
        if (c == '.') {
            before_point = false;
            continue;
        }
        // Leading zeros carry no digit, but each zero after the point shifts the first significant
        // digit down one place: in "0.0150" point ends at -1, so with e2 the exponent is 2 - 1 - 1
        // = 0.
        if (digits.empty() && c == '0') {
            if (!before_point) --point;
            continue;
        }
        digits += c;
        if (before_point) ++point;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // Any spelling of zero, such as "0.0" or "0e9", yields the same empty pair and so compares
    // equal.
    if (digits.empty()) return {"", 0};
    return {digits, exponent + point - 1};
}

// Integers, null, arrays and objects give no form, so only these three kinds are reported.
std::optional<SavePreview::StoredAs> stored_as(const Value& id) {
    if (id.is_string()) return SavePreview::StoredAs::Text;
    if (id.is_double()) return SavePreview::StoredAs::Fraction;
    if (id.is_bool()) return SavePreview::StoredAs::TrueOrFalse;
    return std::nullopt;
}

}  // namespace

std::optional<SavePreview::RewrittenNumber> rewritten_number(std::string_view text,
                                                             double read_as) {
    const std::string written = to_json_text(Value(read_as));
    // A literal too large for a double is reported whatever its digits, since the written text is
    // Infinity or -Infinity.
    if (std::isinf(read_as))
        return SavePreview::RewrittenNumber{{}, std::string(text), written, true};
    // The same digits and exponent mean the same value: "1.50" written as "1.5" is not reported.
    if (decimal_value(text) == decimal_value(written)) return std::nullopt;
    return SavePreview::RewrittenNumber{{}, std::string(text), written, false};
}

void preview_entries(const std::vector<Value>& entries, SavePreview& preview) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const Object& entry = entries[i].as_object();
        // The post-increment sets first_reordered only for the first entry found out of order.
        if (!in_canonical_order(entry) && preview.reordered_entries++ == 0)
            preview.first_reordered = i;
        const Value* id = entry.find("song_id");
        if (!id) continue;
        if (const auto form = stored_as(*id))
            preview.song_id_forms.push_back(
                {i, value_in_message(*id), Value(*id), *form, to_int(*id)});
    }
}

}  // namespace mde
