// The song-id integer rule, the next free song number and the duplicate lookup.
#include "database/song_id.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "database/song_texts.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "text/text.h"

namespace mde {
namespace {

// to_int turns OutOfRange into OutOfRangeError and NotInteger into ConversionError. parse_int_text
// folds both into nullopt.
enum class TextInt { Ok, NotInteger, OutOfRange };

// One pass over the code points; digits of every script count, so a pair of UTF-16 units
// above U+FFFF (e.g. the mathematical digits) is one digit.
TextInt parse_text(QStringView raw, std::int64_t& out) {
    // trimmed uses the program's own white space set, so a leading U+FEFF is kept and makes the
    // text fail.
    const QString text = trimmed(raw);
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    // Only one sign is taken, so "+-5" fails at the '-'.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude is gathered unsigned so that INT64_MIN, whose magnitude has no positive
    // int64, still fits.
    constexpr std::uint64_t limit_pos = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // A negative number may reach 9223372036854775808 and a positive one 9223372036854775807.
    const std::uint64_t limit = negative ? limit_pos + 1 : limit_pos;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    bool any_digit = false;
    bool after_underscore = false;
    while (i < n) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        // "1_000" is accepted, while "_1", "1__0" and "1_" fail.
        if (c == U'_') {
            if (!any_digit || after_underscore) return TextInt::NotInteger;
            after_underscore = true;
        } else if (QChar::category(c) == QChar::Number_DecimalDigit) {
            const int d = QChar::digitValue(c);
            if (d < 0) return TextInt::NotInteger;
            // magnitude * 10 + d fits exactly when magnitude <= (limit - d) / 10. With the
            // positive limit and magnitude 922337203685477580, d = 7 fits and d = 8 overflows.
            // Scanning goes on after an overflow, so a later non-digit still gives NotInteger
            // rather than OutOfRange.
            if (magnitude > (limit - std::uint64_t(d)) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + std::uint64_t(d);
            any_digit = true;
            after_underscore = false;
        } else {
            return TextInt::NotInteger;
        }
        i += width;
    }
    // An empty text, a lone sign and a trailing underscore all end here.
    if (!any_digit || after_underscore) return TextInt::NotInteger;
    if (overflow) return TextInt::OutOfRange;
    // 0 - magnitude wraps in unsigned arithmetic, so a magnitude of 2^63 with a minus sign becomes
    // INT64_MIN on conversion.
    out = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    return TextInt::Ok;
}

ErrorFacts conversion_facts(ErrorKind kind, std::string value) {
    ErrorFacts facts;
    facts.kind = kind;
    facts.value = std::move(value);
    return facts;
}

[[noreturn]] void fail(const Value& v, QStringView why) {
    const std::string quoted = value_in_message(v);
    const std::string message = fill_utf8(why, quoted);
    // The wording picks the type. OutOfRangeError derives from ConversionError, so a handler for
    // ConversionError catches both.
    if (why == TEXT_OUT_OF_RANGE)
        throw OutOfRangeError(conversion_facts(ErrorKind::SongIdOutOfRange, quoted), message);
    throw ConversionError(conversion_facts(ErrorKind::SongIdNotInteger, quoted), message);
}

}  // namespace

std::string value_in_message(const Value& v) {
    if (v.is_array()) return TEXT_AN_ARRAY;
    if (v.is_object()) return TEXT_AN_OBJECT;
    if (v.is_string()) return json_quote(cut_for_message(v.as_string()));
    return cut_for_message(to_json_text(v));
}

std::optional<std::int64_t> parse_int_text(QStringView text) {
    std::int64_t n = 0;
    if (parse_text(text, n) != TextInt::Ok) return std::nullopt;
    return n;
}

std::int64_t to_int(const Value& value) {
    switch (value.type()) {
        case Value::Type::Bool:
            // true counts as 1 and false as 0.
            return value.as_bool() ? 1 : 0;
        case Value::Type::Integer:
            if (value.is_int64()) return value.as_int64();
            // fail never returns, so this case does not fall into the next.
            fail(value, TEXT_OUT_OF_RANGE);
        case Value::Type::Double: {
            const double d = value.as_double();
            if (!std::isfinite(d)) fail(value, TEXT_NOT_INTEGER);
            // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
            const double t = std::trunc(d);
            // 2^63 is exact as a double; every double in [-2^63, 2^63) converts exactly.
            constexpr double two63 = 9223372036854775808.0;
            // For example, 9.3e18 is at least 2^63 and is out of range, while -2^63 itself
            // converts.
            if (t < -two63 || t >= two63) fail(value, TEXT_OUT_OF_RANGE);
            return std::int64_t(t);
        }
        case Value::Type::String: {
            std::int64_t n = 0;
            // text_from_utf8 keeps a leading U+FEFF, which the trim does not drop, so such a text
            // is NotInteger.
            switch (parse_text(text_from_utf8(value.as_string()), n)) {
                case TextInt::Ok:
                    return n;
                case TextInt::OutOfRange:
                    fail(value, TEXT_OUT_OF_RANGE);
                case TextInt::NotInteger:
                    fail(value, TEXT_NOT_INTEGER);
            }
            // This is reached only if parse_text returned a value outside the enum.
            fail(value, TEXT_NOT_INTEGER);
        }
        default:
            // Every other type, such as an array or object, is not an integer.
            fail(value, TEXT_NOT_INTEGER);
    }
}

std::int64_t entry_song_id(const Value& entry, std::int64_t missing_value) {
    if (!entry.is_object())
        throw ConversionError(conversion_facts(ErrorKind::EntryNotObject, value_in_message(entry)),
                              fill_utf8(TEXT_VALUE_NOT_OBJECT, value_in_message(entry)));
    // The key is built once and reused by every call.
    static const Key song_id("song_id");
    const Value* id = entry.as_object().find(song_id);
    if (!id) return missing_value;
    try {
        return to_int(*id);
    } catch (const OutOfRangeError& e) {
        throw OutOfRangeError(e.facts(), fill_utf8(TEXT_SONG_ID_FAILS, std::string_view(e.what())));
    } catch (const ConversionError& e) {
        throw ConversionError(e.facts(), fill_utf8(TEXT_SONG_ID_FAILS, std::string_view(e.what())));
    }
}

std::optional<UnusableEntry> find_unusable_entry(const std::vector<Value>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].is_object()) return UnusableEntry{i, true, false, {}, {}};
        try {
            // 0 as the missing value means an entry without song_id is usable.
            entry_song_id(entries[i], 0);
        } catch (const OutOfRangeError& e) {
            return UnusableEntry{i, false, true, e.what(), e.facts().value};
        } catch (const ConversionError& e) {
            return UnusableEntry{i, false, false, e.what(), e.facts().value};
        }
    }
    return std::nullopt;
}

std::int64_t suggest_next_id(const std::vector<Value>& entries) {
    if (entries.empty()) return 1000;
    // A missing song_id counts as 0, so entries holding -5 and one without a number give 1.
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    for (const Value& e : entries) largest = std::max(largest, entry_song_id(e, 0));
    // One past INT64_MAX does not exist, so the largest possible number is refused rather than
    // overflowed.
    if (largest == std::numeric_limits<std::int64_t>::max())
        throw ConversionError(conversion_facts(ErrorKind::NoNextSongId, std::to_string(largest)),
                              fill_utf8(TEXT_NO_NEXT_SONG_ID, std::to_string(largest)));
    return largest + 1;
}

std::vector<size_t> find_song_id(const std::vector<Value>& entries, std::int64_t song_id) {
    std::vector<size_t> found;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entry_song_id(entries[i], -1) == song_id) found.push_back(i);
    return found;
}

std::vector<DuplicateSongId> duplicate_song_ids(const std::vector<Value>& entries) {
    std::vector<std::pair<std::int64_t, size_t>> ids;
    ids.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) ids.emplace_back(entry_song_id(entries[i]), i);
    // Pairs sort by number, then by position, so each group's positions come out in stored order.
    std::sort(ids.begin(), ids.end());
    std::vector<DuplicateSongId> found;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j].first == ids[i].first) ++j;
        if (j - i > 1) {
            DuplicateSongId dup{ids[i].first, {}};
            for (size_t k = i; k < j; ++k) dup.positions.push_back(ids[k].second);
            found.push_back(std::move(dup));
        }
        i = j;
    }
    return found;
}

}  // namespace mde
