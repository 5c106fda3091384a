// What the strict reader and the tests' reference reader share: the value builder they feed,
// numbers classified, and the wording and place of a fault. Internal: only the readers include it.
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/arena.h"
#include "json/detail/strict_reader.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "text/text.h"
#include "text/utf8.h"

// Internal linkage on purpose: each reader's file has its own copy, and the compiler may fold
// the reader's steps into their only callers, as it did when both readers shared one file.
namespace mde {
namespace {

// An integer's text as a 64-bit value where it fits, else kept exactly as its digits.
Value integer_value(std::string_view text, Arena& arena) {
    std::int64_t n = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, n);
    if (ec == std::errc() && end == last) return Value(n);
    return Value::borrowed_bigint(arena.copy_text(text), text.size());
}

// Classifies a number's raw text, as the readers hand it over, and turns it into a value.
bool number_value(const char* str, size_t len, Arena& arena, Value& out, HandlerRefusal& error) {
    const std::string_view text(str, len);
    // Most numbers of a song table are plain integers: one pass over the digits says so.
    size_t digit = len > 1 && str[0] == '-' ? 1 : 0;
    while (digit < len && str[digit] >= '0' && str[digit] <= '9') ++digit;
    if (digit == len && len > 0 && str[len - 1] != '-') {
        const bool negative = str[0] == '-';
        if (len - negative <= 18) {  // cannot overflow 64 bits
            std::int64_t n = 0;
            for (size_t i = negative; i < len; ++i) n = n * 10 + (str[i] - '0');
            out = Value(negative ? -n : n);
            return true;
        }
        out = integer_value(text, arena);
        return true;
    }
    if (text == "NaN") {
        out = Value(std::numeric_limits<double>::quiet_NaN());
        return true;
    }
    if (text == "Infinity" || text == "-Infinity") {
        out = Value(text[0] == '-' ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity());
        return true;
    }
    // One pass over the text (find_first_of searches the set once per character).
    bool spelt = false, integer = true;
    for (const char c : text) {
        spelt |= c == 'N' || c == 'I';
        integer &= c != '.' && c != 'e' && c != 'E';
    }
    if (spelt) {
        error = {
            ErrorKind::InvalidNumber, json_quote(cut_for_message(text)),
            "invalid number \"" + cut_for_message(text) + "\" (only NaN, Infinity and -Infinity)"};
        return false;
    }
    if (integer) {
        out = integer_value(text, arena);
        return true;
    }
    double d = 0;
    const auto [ptr, ec] = std::from_chars(str, str + len, d);
    if (ec == std::errc() && ptr == str + len) {
        out = Value(d);
        return true;
    }
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent rounds to zero, as float parsing does.
        const size_t e = text.find_first_of("eE");
        std::string_view mantissa = text.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = text.substr(e + 1);
            const bool exponent_negative = !ex.empty() && ex[0] == '-';
            if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
            // The exponent may have more digits than any integer holds; saturated far beyond
            // the double range, it keeps its sign and the arithmetic below cannot overflow.
            constexpr long long EXPONENT_CAP = 1LL << 40;
            for (const char digit : ex)
                exponent = std::min(exponent * 10 + (digit - '0'), EXPONENT_CAP);
            if (exponent_negative) exponent = -exponent;
        }
        const bool negative = !mantissa.empty() && mantissa[0] == '-';
        if (negative) mantissa.remove_prefix(1);
        const size_t point = mantissa.find('.');
        const size_t first = mantissa.find_first_not_of("0.");
        long long magnitude = exponent;  // decimal exponent of the leading digit
        if (first != std::string_view::npos) {
            const long long int_digits =
                point == std::string_view::npos ? (long long)mantissa.size() : (long long)point;
            magnitude += (first < size_t(int_digits) ? int_digits - (long long)first - 1
                                                     : int_digits - (long long)first);
        }
        if (first == std::string_view::npos || magnitude < 0) {
            out = Value(negative ? -0.0 : 0.0);
            return true;
        }
        // Too large rounds to Infinity, as a double reading of the text gives.
        constexpr double INF = std::numeric_limits<double>::infinity();
        out = Value(negative ? -INF : INF);
        return true;
    }
    error = {ErrorKind::InvalidNumber, cut_for_message(text),
             "invalid number " + cut_for_message(text)};
    return false;
}

// Equality of two short texts without a library call: keys are mostly under sixteen bytes.
inline bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    size_t n = a.size();
    for (; n >= 8; n -= 8, p += 8, q += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y) return false;
    }
    for (; n > 0; --n)
        if (*p++ != *q++) return false;
    return true;
}

// Builds the value tree with an explicit stack: deep input costs heap, never call depth. The
// members of open containers wait in two shared stacks; a closed container's run is moved into
// the arena in one piece, so every array and object is contiguous and allocated once.
class Builder {
public:
    Builder(Arena& arena, const DuplicateKeyHandler* on_duplicate_key = nullptr,
            const NumberTextHandler* on_number_text = nullptr)
        : arena_(arena), on_duplicate_key_(on_duplicate_key), on_number_text_(on_number_text) {}

    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool RawNumber(const char* str, std::uint32_t len, bool) {
        Value v;
        if (!number_value(str, len, arena_, v, error_)) return false;
        if (on_number_text_ && v.is_double())
            report_number(std::string_view(str, len), v.as_double());
        return add(std::move(v));
    }
    bool String(const char* str, std::uint32_t len, bool) {
        return add(Value::borrowed_string(arena_.copy_text(std::string_view(str, len)), len));
    }
    bool StartObject() {
        if (!enter()) return false;
        stack_.push_back(Frame{true, members_.size(), mde::Key(), {}, {}});
        return true;
    }
    bool Key(const char* str, std::uint32_t len, bool) {
        Frame& f = stack_.back();
        const std::string_view text(str, len);
        // Entries repeat the same keys in the same order: the key seen at this place last time
        // is tried before the intern table. A key found there passed every check already.
        KeyHint& hint = key_hints_[std::min(stack_.size(), HINT_DEPTHS - 1)]
                                  [std::min(members_.size() - f.start, HINT_MEMBERS - 1)];
        if (same_text(hint.text, text)) {
            f.pending_key = hint.key;
            return true;
        }
        try {
            hint.key = mde::Key(text);
        } catch (const std::length_error& e) {
            error_ = {ErrorKind::Unknown, {}, e.what()};
            return false;
        }
        hint.text = hint.key.view();  // the intern table's copy, valid for the process
        f.pending_key = hint.key;
        return true;
    }
    bool EndObject(std::uint32_t) {
        const size_t start = stack_.back().start;
        const size_t n = members_.size() - start;
        Object::Member* run = arena_.allocate_array<Object::Member>(n);
        std::uninitialized_move(members_.begin() + std::ptrdiff_t(start), members_.end(), run);
        members_.erase(members_.begin() + std::ptrdiff_t(start), members_.end());
        auto* object = new (arena_.allocate_array<Object>(1)) Object();
        object->borrow(run, n);
        stack_.pop_back();
        return add(Value::borrowed_object(object));
    }
    bool StartArray() {
        if (!enter()) return false;
        stack_.push_back(Frame{false, values_.size(), mde::Key(), {}, {}});
        return true;
    }
    bool EndArray(std::uint32_t) {
        const size_t start = stack_.back().start;
        const size_t n = values_.size() - start;
        Value* run = arena_.allocate_array<Value>(n);
        std::uninitialized_move(values_.begin() + std::ptrdiff_t(start), values_.end(), run);
        values_.resize(start);
        auto* array = new (arena_.allocate_array<Array>(1)) Array();
        array->borrow(run, n);
        stack_.pop_back();
        return add(Value::borrowed_array(array));
    }

    // The top value; its storage is in the arena.
    Value take_root() { return std::move(root_); }
    const HandlerRefusal& error() const { return error_; }

private:
    struct Frame {
        bool is_object;
        size_t start;  // first pending element or member of this container
        mde::Key pending_key;
        // Member positions by key, built only for objects with many members.
        std::unordered_map<std::uint32_t, size_t> index;
        // Keys with small intern numbers seen in this object: most duplicate checks end here.
        std::bitset<256> seen;
    };
    // Song entries hold about forty members: a linear scan of interned key pointers is cheaper
    // there than any table. Only unusually wide objects get one.
    static constexpr size_t INDEX_FROM = 128;
    static constexpr size_t HINT_DEPTHS = 8;
    static constexpr size_t HINT_MEMBERS = 64;

    bool enter() {
        if (stack_.size() >= size_t(MAX_JSON_DEPTH)) {
            error_ = {ErrorKind::NestingTooDeep, {}, nesting_refusal()};
            return false;
        }
        return true;
    }

    bool add(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (!f.is_object) {
            values_.push_back(std::move(v));
            return true;
        }
        const size_t count = members_.size() - f.start;
        // A key named twice: the later value wins and keeps the first one's place.
        if (count < INDEX_FROM) {
            const std::uint32_t id = f.pending_key.id();
            if (id < f.seen.size() && !f.seen[id]) {
                f.seen[id] = true;
                members_.emplace_back(f.pending_key, std::move(v));
                return true;
            }
            for (size_t i = f.start; i < members_.size(); ++i) {
                if (members_[i].key_id() == id) {
                    report_duplicate();
                    members_[i].value() = std::move(v);
                    return true;
                }
            }
        } else {
            if (f.index.empty())
                for (size_t i = f.start; i < members_.size(); ++i)
                    f.index.emplace(members_[i].key_id(), i);
            auto [it, inserted] = f.index.emplace(f.pending_key.id(), members_.size());
            if (!inserted) {
                report_duplicate();
                members_[it->second].value() = std::move(v);
                return true;
            }
        }
        members_.emplace_back(f.pending_key, std::move(v));
        return true;
    }

    // Only on the rare path of a repeated key: the path of the innermost object from the top.
    void report_duplicate() {
        if (!on_duplicate_key_ || !*on_duplicate_key_) return;
        std::vector<std::string> path;
        for (size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Frame& parent = stack_[i];
            path.push_back(parent.is_object ? parent.pending_key.str()
                                            : std::to_string(array_length(i)));
        }
        (*on_duplicate_key_)(path, stack_.back().pending_key.view());
    }

    // Only when asked for: the path of the number about to be added, from the top.
    void report_number(std::string_view text, double read_as) {
        if (!*on_number_text_) return;
        std::vector<std::string> path;
        for (size_t i = 0; i < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            path.push_back(f.is_object ? f.pending_key.str() : std::to_string(array_length(i)));
        }
        (*on_number_text_)(path, text, read_as);
    }

    // Elements the open array at stack position i holds so far: up to where the next open
    // array's elements begin, or all pending ones.
    size_t array_length(size_t i) const {
        for (size_t j = i + 1; j < stack_.size(); ++j)
            if (!stack_[j].is_object) return stack_[j].start - stack_[i].start;
        return values_.size() - stack_[i].start;
    }

    Arena& arena_;
    const DuplicateKeyHandler* on_duplicate_key_;
    const NumberTextHandler* on_number_text_;
    std::vector<Frame> stack_;
    std::vector<Value> values_;
    std::vector<Object::Member> members_;
    Value root_;
    HandlerRefusal error_;
    struct KeyHint {
        std::string_view text;
        mde::Key key;
    };
    KeyHint key_hints_[HINT_DEPTHS][HINT_MEMBERS];
};

// What one reading gave: the value, or the reason it stopped and the offset where.
struct ParseOutcome {
    Value value;
    std::string reason;  // empty on success
    size_t offset = 0;
    ErrorFacts facts;  // what the reason says, without its place
};

}  // namespace

// Shared by both readers and defined once, with the strict one.
namespace read_detail {

// Line and column (both from 1; the column counts characters) of the byte after prefix.
std::pair<size_t, size_t> line_column(std::string_view prefix);
// The same as a message says it: "line 3, column 7".
std::string position_text(std::string_view prefix);
// What went wrong at offset, worded for the user; the byte there (none past the end) tells a
// raw control character or a NUL from other escape trouble, and a text cut short. With facts,
// also what it is (kind, fault and value), without its place.
std::string describe(ReadFault fault, const HandlerRefusal& handler, std::optional<char> at_offset,
                     bool is_file, ErrorFacts* facts = nullptr);
// Opens a file for either reader; throws IoError or, for a leading byte-order mark, ParseError.
void open_refusing_bom(QFile& file, const std::string& name);
// A reader's fault in the file at path, at a byte offset. Only a failure reads the file again,
// for the line and column of the offset.
// facts: what the reason says (ParseOutcome's), to which the place is added.
[[noreturn]] void throw_fault_at(const QString& path, const std::string& reason, size_t offset,
                                 const ErrorFacts& facts);

}  // namespace read_detail
}  // namespace mde
