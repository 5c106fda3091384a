// Strict JSON reading into the ordered value model, streamed through RapidJSON's SAX reader.
#include <QFile>
#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "database/database.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/reader.h>

namespace mde {
namespace {

constexpr unsigned READ_FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag;

// A byte source for RapidJSON: either a memory block or a file read in large pieces, so a big
// database never sits in memory twice (once as bytes, once as values).
class ByteStream {
public:
    using Ch = char;

    explicit ByteStream(std::string_view bytes)
        : cur_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    explicit ByteStream(QFile* file) : file_(file), buffer_(new char[BUFFER_SIZE]) {
        cur_ = end_ = buffer_.get();
        refill();
    }

    Ch Peek() {
        if (cur_ == end_ && !refill()) return '\0';
        return *cur_;
    }
    Ch Take() {
        if (cur_ == end_ && !refill()) return '\0';
        return *cur_++;
    }
    size_t Tell() const { return consumed_before_ + size_t(cur_ - begin_of_block()); }
    bool at_end() { return cur_ == end_ && !refill(); }
    bool read_failed() const { return read_failed_; }

    // Unused: the reader never writes in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    static constexpr qint64 BUFFER_SIZE = 1 << 18;

    const char* begin_of_block() const { return file_ ? buffer_.get() : block_start_; }

    bool refill() {
        if (!file_) return false;
        consumed_before_ += size_t(end_ - buffer_.get());
        const qint64 n = file_->read(buffer_.get(), BUFFER_SIZE);
        if (n < 0) read_failed_ = true;
        cur_ = buffer_.get();
        end_ = cur_ + (n > 0 ? n : 0);
        return n > 0;
    }

    QFile* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    const char* block_start_ = cur_;
    size_t consumed_before_ = 0;
    bool read_failed_ = false;
};

// Classifies RapidJSON's raw number text and turns it into a value.
bool number_value(const char* str, size_t len, Value& out, std::string& error) {
    const std::string_view text(str, len);
    if (text == "NaN") {
        out = Value(std::numeric_limits<double>::quiet_NaN());
        return true;
    }
    if (text == "Infinity" || text == "-Infinity") {
        out = Value(text[0] == '-' ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity());
        return true;
    }
    if (text.find_first_of("NI") != std::string_view::npos) {
        error = "invalid number \"" + std::string(text) + "\" (only NaN, Infinity and -Infinity)";
        return false;
    }
    if (text.find_first_of(".eE") == std::string_view::npos) {
        out = Value::integer_from_text(text == "-0" ? std::string_view("0") : text);
        return true;
    }
    double d = 0;
    const auto [ptr, ec] = std::from_chars(str, str + len, d);
    if (ec == std::errc() && ptr == str + len) {
        out = Value(d);
        return true;
    }
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent rounds to zero, as float parsing does; too large is refused.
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
            for (const char digit : ex) exponent = std::min(exponent * 10 + (digit - '0'), EXPONENT_CAP);
            if (exponent_negative) exponent = -exponent;
        }
        const bool negative = !mantissa.empty() && mantissa[0] == '-';
        if (negative) mantissa.remove_prefix(1);
        const size_t point = mantissa.find('.');
        const size_t first = mantissa.find_first_not_of("0.");
        long long magnitude = exponent;  // decimal exponent of the leading digit
        if (first != std::string_view::npos) {
            const long long int_digits = point == std::string_view::npos ? (long long)mantissa.size()
                                                                         : (long long)point;
            magnitude += (first < size_t(int_digits) ? int_digits - (long long)first - 1
                                                     : int_digits - (long long)first);
        }
        if (first == std::string_view::npos || magnitude < 0) {
            out = Value(negative ? -0.0 : 0.0);
            return true;
        }
    }
    error = "number " + std::string(text) + " is too large for a double";
    return false;
}

bool has_surrogate(const char* s, size_t len) {
    // Valid UTF-8 input cannot hold one; only a \udc00-style escape can produce ED A0..BF.
    const void* p = s;
    const char* end = s + len;
    while ((p = std::memchr(p, '\xED', size_t(end - static_cast<const char*>(p))))) {
        const char* c = static_cast<const char*>(p);
        if (c + 1 < end && static_cast<unsigned char>(c[1]) >= 0xA0) return true;
        p = c + 1;
    }
    return false;
}

// Builds the value tree with an explicit stack: deep input costs heap, never call depth.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    explicit Builder(const DuplicateKeyHandler* on_duplicate_key = nullptr)
        : on_duplicate_key_(on_duplicate_key) {}

    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool RawNumber(const char* str, rapidjson::SizeType len, bool) {
        Value v;
        if (!number_value(str, len, v, error_)) return false;
        return add(std::move(v));
    }
    bool String(const char* str, rapidjson::SizeType len, bool) {
        if (has_surrogate(str, len)) {
            error_ = "lone surrogate escape in string";
            return false;
        }
        return add(Value(std::string(str, len)));
    }
    bool StartObject() {
        if (!enter()) return false;
        Frame& f = stack_.emplace_back(Frame{true, Value(Object()), mde::Key(), {}, {}});
        f.value.as_object().reserve(size_hint(stack_.size()));
        return true;
    }
    bool Key(const char* str, rapidjson::SizeType len, bool) {
        if (has_surrogate(str, len)) {
            error_ = "lone surrogate escape in key";
            return false;
        }
        Frame& f = stack_.back();
        f.pending_key = intern_key(std::string_view(str, len), f.value.as_object().size());
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        remember_size(stack_.size(), stack_.back().value.as_object().size());
        return leave();
    }
    bool StartArray() {
        if (!enter()) return false;
        Frame& f = stack_.emplace_back(Frame{false, Value(Array()), mde::Key(), {}, {}});
        f.value.as_array().reserve(size_hint(stack_.size()));
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        remember_size(stack_.size(), stack_.back().value.as_array().size());
        return leave();
    }

    Value take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        bool is_object;
        Value value;
        mde::Key pending_key;
        // Member positions by key, built only for objects with many members.
        std::unordered_map<const std::string*, size_t> index;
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
            error_ = "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
            return false;
        }
        return true;
    }

    bool leave() {
        Value done = std::move(stack_.back().value);
        stack_.pop_back();
        return add(std::move(done));
    }

    bool add(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (!f.is_object) {
            f.value.as_array().push_back(std::move(v));
            return true;
        }
        Object& obj = f.value.as_object();
        // A key named twice: the later value wins and keeps the first one's place.
        if (obj.size() < INDEX_FROM) {
            const std::uint32_t id = f.pending_key.id();
            if (id < f.seen.size() && !f.seen[id]) {
                f.seen[id] = true;
                obj.append(f.pending_key, std::move(v));
                return true;
            }
            if (Value* existing = obj.find(f.pending_key)) {
                report_duplicate();
                *existing = std::move(v);
                return true;
            }
        } else {
            if (f.index.empty())
                for (size_t i = 0; i < obj.size(); ++i) f.index.emplace(&obj[i].first.str(), i);
            auto [it, inserted] = f.index.emplace(&f.pending_key.str(), obj.size());
            if (!inserted) {
                report_duplicate();
                obj[it->second].second = std::move(v);
                return true;
            }
        }
        obj.append(f.pending_key, std::move(v));
        return true;
    }

    // Only on the rare path of a repeated key: the path of the innermost object from the top.
    void report_duplicate() {
        if (!on_duplicate_key_ || !*on_duplicate_key_) return;
        std::vector<std::string> path;
        for (size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Frame& parent = stack_[i];
            path.push_back(parent.is_object ? parent.pending_key.str()
                                            : std::to_string(parent.value.as_array().size()));
        }
        (*on_duplicate_key_)(path, stack_.back().pending_key.view());
    }

    // Entries repeat the same keys in the same order: try the key seen at this position last
    // time before asking the intern table.
    mde::Key intern_key(std::string_view text, size_t position) {
        const size_t d = std::min(stack_.size(), HINT_DEPTHS - 1);
        const size_t p = std::min(position, HINT_MEMBERS - 1);
        mde::Key& hint = key_hints_[d][p];
        if (hint.view() != text) hint = mde::Key(text);
        return hint;
    }

    // Sibling containers tend to have the same size (forty keys per entry, ten afp_data
    // texts): reserving what the previous one at this depth held spares regrowth and slack.
    size_t size_hint(size_t depth) const {
        return depth < HINT_DEPTHS ? container_sizes_[depth] : 0;
    }
    void remember_size(size_t depth, size_t n) {
        if (depth < HINT_DEPTHS) container_sizes_[depth] = std::min<size_t>(n, 256);
    }

    const DuplicateKeyHandler* on_duplicate_key_;
    std::vector<Frame> stack_;
    Value root_;
    std::string error_;
    mde::Key key_hints_[HINT_DEPTHS][HINT_MEMBERS];
    size_t container_sizes_[HINT_DEPTHS] = {};
};

const char* reason_for(rapidjson::ParseErrorCode code) {
    using namespace rapidjson;
    switch (code) {
        case kParseErrorDocumentEmpty: return "the document is empty";
        case kParseErrorDocumentRootNotSingular: return "unexpected text after the JSON value";
        case kParseErrorValueInvalid: return "invalid value";
        case kParseErrorObjectMissName: return "missing a member name in an object";
        case kParseErrorObjectMissColon: return "missing a colon after a member name";
        case kParseErrorObjectMissCommaOrCurlyBracket: return "missing a comma or '}' in an object";
        case kParseErrorArrayMissCommaOrSquareBracket: return "missing a comma or ']' in an array";
        case kParseErrorStringUnicodeEscapeInvalidHex: return "invalid hex digits in a \\u escape";
        case kParseErrorStringUnicodeSurrogateInvalid: return "invalid surrogate pair in a \\u escape";
        case kParseErrorStringEscapeInvalid: return "invalid escape in a string";
        case kParseErrorStringMissQuotationMark: return "missing closing quotation mark of a string";
        case kParseErrorStringInvalidEncoding: return "invalid UTF-8";
        case kParseErrorNumberTooBig: return "number too large for a double";
        case kParseErrorNumberMissFraction: return "missing digits after the decimal point";
        case kParseErrorNumberMissExponent: return "missing digits in the exponent";
        default: return "syntax error";
    }
}

// Line and column (both from 1; the column counts characters) of a byte offset.
std::string position_text(std::string_view prefix) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(prefix[i]);
        if (c == '\n' || (c == '\r' && (i + 1 >= prefix.size() || prefix[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80 && c != '\r') {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What went wrong at offset, worded for the user; the byte there tells a raw control
// character or a NUL from other escape trouble.
std::string describe(rapidjson::ParseErrorCode code, const Builder& builder, char at_offset,
                     bool at_offset_known) {
    if (code == rapidjson::kParseErrorTermination && !builder.error().empty()) return builder.error();
    if (at_offset_known) {
        const unsigned char c = static_cast<unsigned char>(at_offset);
        if (c < 0x20 && (code == rapidjson::kParseErrorStringEscapeInvalid ||
                         code == rapidjson::kParseErrorStringMissQuotationMark)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "control character U+%04X inside a string", c);
            return buf;
        }
    }
    return reason_for(code);
}

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Runs the reader over stream; on failure returns the reason and the failing offset.
struct ParseOutcome {
    Value value;
    std::string reason;  // empty on success
    size_t offset = 0;
};

ParseOutcome run_reader(ByteStream& stream, const std::function<std::optional<char>(size_t)>& byte_at,
                        const DuplicateKeyHandler* on_duplicate_key = nullptr) {
    ParseOutcome out;
    Builder builder(on_duplicate_key);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<READ_FLAGS>(stream, builder);
    if (result.IsError()) {
        out.offset = result.Offset();
        const std::optional<char> c = byte_at(out.offset);
        out.reason = describe(result.Code(), builder, c.value_or(0), c.has_value());
        return out;
    }
    if (!stream.at_end()) {
        // The reader takes a NUL byte for the end of the text; anything after it is refused.
        out.offset = stream.Tell();
        out.reason = "NUL byte in the text";
        return out;
    }
    out.value = builder.take_root();
    return out;
}

}  // namespace

Value parse_json(std::string_view text) {
    if (text.starts_with(UTF8_BOM))
        throw ParseError("the text begins with a byte-order mark (BOM), which is not allowed");
    ByteStream stream(text);
    ParseOutcome out = run_reader(stream, [&](size_t at) -> std::optional<char> {
        if (at < text.size()) return text[at];
        return std::nullopt;
    });
    if (!out.reason.empty())
        throw ParseError(out.reason + " at " + position_text(text.substr(0, out.offset)));
    return std::move(out.value);
}

Document document_from_value(Value top) {
    if (!top.is_object()) throw FormatError(SHAPE_ERROR);
    Object& obj = top.as_object();
    Value* data_ver = obj.find("data_ver");
    Value* data = obj.find("data");
    if (!data_ver || !data || !data->is_array()) throw FormatError(SHAPE_ERROR);
    Document doc;
    doc.data_ver = std::move(*data_ver);
    doc.entries = std::move(data->as_array());
    return doc;
}

Value read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key) {
    QFile file(path);
    const std::string name = path.toStdString();
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(name + ": " + file.errorString().toStdString());
    char head[3];
    const qint64 got = file.peek(head, 3);
    if (got == 3 && std::string_view(head, 3) == UTF8_BOM)
        throw ParseError(name + ": the file begins with a byte-order mark (BOM), which is not allowed");
    ByteStream stream(&file);
    ParseOutcome out = run_reader(stream, [&](size_t at) -> std::optional<char> {
        QFile again(path);
        char c = 0;
        if (again.open(QIODevice::ReadOnly) && again.seek(qint64(at)) && again.getChar(&c)) return c;
        return std::nullopt;
    }, &on_duplicate_key);
    if (stream.read_failed())
        throw IoError(name + ": " + file.errorString().toStdString());
    if (!out.reason.empty()) {
        QFile again(path);
        std::string prefix;
        if (again.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = again.read(qint64(out.offset));
            prefix.assign(bytes.constData(), size_t(bytes.size()));
        }
        throw ParseError(name + ": " + out.reason + " at " + position_text(prefix));
    }
    return std::move(out.value);
}

Document read_json(const QString& path) {
    // The shape message stands on its own, as the window shows it.
    return document_from_value(read_json_value(path));
}

}  // namespace mde
