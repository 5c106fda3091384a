// The first reader, on RapidJSON's SAX parser, kept as the reference the strict reader is
// compared with: numbers past the library's range patched out and read from their own text, a
// fast reading that leaves the UTF-8 check to the handlers, refusals read again by the library.
#include "reference/reference_reader.h"

#include <QFile>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/detail/shape_validator.h"
#include "database/document.h"
#include "json/detail/read_handlers.h"
#include "json/errors.h"
#include "reference/byte_stream.h"
#include "text/utf8.h"

namespace mde {
namespace {

using namespace read_detail;
using reference::ByteStream;

constexpr unsigned READ_FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag;
// The first reading leaves the UTF-8 check to the handlers, which run it over each finished
// text at memory speed (the library's own check costs a call per byte). Any refusal on that
// reading is read again with READ_FLAGS, so every message and position is the library's.
constexpr unsigned FAST_FLAGS = READ_FLAGS & ~unsigned(rapidjson::kParseValidateEncodingFlag);

// Length of the NaN, Inf or Infinity that rest begins with as the library reads them, 0 for none
// ("Inf" is read alone, but "Infi" must go on to "Infinity").
size_t spelt_length(std::string_view rest) {
    if (rest.starts_with("NaN")) return 3;
    if (rest.starts_with("Infinity")) return 8;
    if (rest.starts_with("Inf") && !rest.substr(3).starts_with('i')) return 3;
    return 0;
}

// RapidJSON refuses a number whose value passes the double range even when it hands numbers
// over as text: an integer of about 310 digits, or 1e400. This finds every number token (outside
// strings) that is valid JSON and long or large enough to be one of those, and patches it out
// of text; the caller parses the patched text and reads each such number from its own text.
// NaN, Inf and Infinity count as a number's integer part, since the library reads a fraction and
// an exponent after them as it does after digits: NaNe999 is then refused for its spelling, as
// the strict reader refuses it. Tokens that are not valid numbers stay as they are, so the
// library still words their fault.
std::vector<ByteStream::Patch> patch_big_numbers(std::string& text) {
    constexpr size_t LARGE = 300;  // digits, or exponent value: far below what the library takes
    std::vector<ByteStream::Patch> patches;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && c != 'N' && c != 'I' && (c < '0' || c > '9')) continue;
        // Only where a value may begin: a patch glued to the text before it ("5-1e400" made
        // "50     ") would make a different text of both.
        if (i > 0 && std::string_view(" \t\r\n[,:").find(text[i - 1]) == std::string_view::npos)
            continue;
        size_t j = i;
        auto digits = [&] {
            const size_t from = j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            return j - from;
        };
        if (text[j] == '-') ++j;
        const size_t spelt = spelt_length(std::string_view(text).substr(j));
        j += spelt;
        const size_t int_start = j;
        const size_t int_digits = spelt ? 0 : digits();
        bool valid = spelt || (int_digits > 0 && (int_digits == 1 || text[int_start] != '0'));
        if (valid && j < text.size() && text[j] == '.') {
            ++j;
            valid = digits() > 0;
        }
        size_t exponent = 0;
        if (valid && j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
            ++j;
            const bool negative = j < text.size() && text[j] == '-';
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            const size_t from = j;
            valid = digits() > 0;
            for (size_t k = from; valid && k < j; ++k)
                exponent = std::min<size_t>(exponent * 10 + size_t(text[k] - '0'), LARGE);
            if (negative) exponent = 0;
        }
        if (valid && (int_digits >= LARGE || exponent >= LARGE)) {
            patches.push_back({i, text.substr(i, j - i)});
            text[i] = '0';
            std::fill(text.begin() + std::ptrdiff_t(i) + 1, text.begin() + std::ptrdiff_t(j), ' ');
        }
        i = (j > i ? j : i + 1) - 1;
    }
    return patches;
}

ReadFault fault_of(rapidjson::ParseErrorCode code) {
    using namespace rapidjson;
    switch (code) {
        case kParseErrorDocumentEmpty:
            return ReadFault::DocumentEmpty;
        case kParseErrorDocumentRootNotSingular:
            return ReadFault::RootNotSingular;
        case kParseErrorValueInvalid:
            return ReadFault::ValueInvalid;
        case kParseErrorObjectMissName:
            return ReadFault::ObjectMissName;
        case kParseErrorObjectMissColon:
            return ReadFault::ObjectMissColon;
        case kParseErrorObjectMissCommaOrCurlyBracket:
            return ReadFault::ObjectMissCommaOrCurlyBracket;
        case kParseErrorArrayMissCommaOrSquareBracket:
            return ReadFault::ArrayMissCommaOrSquareBracket;
        case kParseErrorStringUnicodeEscapeInvalidHex:
            return ReadFault::UnicodeEscapeInvalidHex;
        case kParseErrorStringUnicodeSurrogateInvalid:
            return ReadFault::UnicodeSurrogateInvalid;
        case kParseErrorStringEscapeInvalid:
            return ReadFault::EscapeInvalid;
        case kParseErrorStringMissQuotationMark:
            return ReadFault::MissQuotationMark;
        case kParseErrorStringInvalidEncoding:
            return ReadFault::InvalidEncoding;
        case kParseErrorNumberTooBig:
            return ReadFault::NumberTooBig;
        case kParseErrorNumberMissFraction:
            return ReadFault::NumberMissFraction;
        case kParseErrorNumberMissExponent:
            return ReadFault::NumberMissExponent;
        case kParseErrorTermination:
            return ReadFault::Handler;
        default:
            return ReadFault::Syntax;
    }
}

// What one reading gave; a stop at the library's own limit on numbers is read again with the
// large numbers patched out.
struct Outcome : ParseOutcome {
    bool number_too_big = false;
};

// RapidJSON hands a lone surrogate escape over encoded; the strict reader refuses it itself.
bool has_surrogate(const char* s, size_t len) {
    // Valid UTF-8 input cannot hold one; only a \udc00-style escape can produce ED A0..BF.
    // Most texts are short: a plain loop costs less there than a library call.
    if (len < 32) {
        for (size_t i = 0; i + 1 < len; ++i)
            if (s[i] == '\xED' && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
        return false;
    }
    const void* p = s;
    const char* end = s + len;
    while ((p = std::memchr(p, '\xED', size_t(end - static_cast<const char*>(p))))) {
        const char* c = static_cast<const char*>(p);
        if (c + 1 < end && static_cast<unsigned char>(c[1]) >= 0xA0) return true;
        p = c + 1;
    }
    return false;
}

// What the library leaves to its handlers, done before the shared handler (the strict reader
// feeds it directly) sees a value: a number the library cannot take is handed over as its own
// text, each finished text is checked for well-formed UTF-8 where the reading leaves that to the
// handlers, and a lone surrogate from a \u escape (the library lets those through) is refused.
template <typename Shared>
class LibraryHandler
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LibraryHandler<Shared>> {
public:
    LibraryHandler(Shared& shared, ByteStream& stream) : shared_(shared), stream_(stream) {}

    bool Null() { return shared_.Null(); }
    bool Bool(bool b) { return shared_.Bool(b); }
    bool RawNumber(const char* str, rapidjson::SizeType len, bool copy) {
        const std::string_view text = stream_.number_text(str, len);
        return shared_.RawNumber(text.data(), rapidjson::SizeType(text.size()), copy);
    }
    bool String(const char* str, rapidjson::SizeType len, bool copy) {
        return text_ok(str, len, ReadFault::LoneSurrogateInString) &&
               shared_.String(str, len, copy);
    }
    bool StartObject() { return shared_.StartObject(); }
    bool Key(const char* str, rapidjson::SizeType len, bool copy) {
        return text_ok(str, len, ReadFault::LoneSurrogateInKey) && shared_.Key(str, len, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return shared_.EndObject(members); }
    bool StartArray() { return shared_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return shared_.EndArray(elements); }

    const HandlerRefusal& error() const { return error_.text.empty() ? shared_.error() : error_; }

private:
    bool text_ok(const char* str, size_t len, ReadFault lone_surrogate) {
        if (stream_.handlers_check_utf8() && !is_utf8(str, len)) {
            error_.text = "invalid UTF-8";  // worded again by the strict reading
            return false;
        }
        if (has_surrogate(str, len)) {
            error_.text = fault_reason(lone_surrogate);
            return false;
        }
        return true;
    }

    Shared& shared_;
    ByteStream& stream_;
    HandlerRefusal error_;
};

template <typename Handler>
Outcome run_reader(ByteStream& stream, Handler& handler,
                   const std::function<std::optional<char>(size_t)>& byte_at) {
    Outcome out;
    LibraryHandler<Handler> library_handler(handler, stream);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = stream.handlers_check_utf8()
                                              ? reader.Parse<FAST_FLAGS>(stream, library_handler)
                                              : reader.Parse<READ_FLAGS>(stream, library_handler);
    if (result.IsError()) {
        out.offset = result.Offset();
        out.number_too_big = result.Code() == rapidjson::kParseErrorNumberTooBig;
        out.reason = describe(fault_of(result.Code()), library_handler.error(), byte_at(out.offset),
                              stream.is_file());
        return out;
    }
    if (!stream.at_end()) {
        // The reader takes a NUL byte for the end of the text; anything after it is refused.
        out.offset = stream.Tell();
        out.reason = fault_reason(ReadFault::NulByte);
        return out;
    }
    return out;
}

Outcome build_value(ByteStream& stream, Arena& arena,
                    const std::function<std::optional<char>(size_t)>& byte_at,
                    const DuplicateKeyHandler* on_duplicate_key = nullptr) {
    Builder builder(arena, on_duplicate_key);
    Outcome out = run_reader(stream, builder, byte_at);
    if (out.reason.empty()) out.value = builder.take_root();
    return out;
}

// Reads text into arena; throws ParseError naming line and column. Strict: only the reading
// with the library's UTF-8 check.
Value parse_into(std::string_view text, Arena& arena, bool strict = false) {
    if (text.starts_with(UTF8_BOM)) throw ParseError(bom_refusal(ReadInput::Text));
    const auto byte_at = [&](size_t at) -> std::optional<char> {
        if (at < text.size()) return text[at];
        return std::nullopt;
    };
    ByteStream stream(text);
    stream.set_handlers_check_utf8(!strict);
    Outcome out = build_value(stream, arena, byte_at);
    if (!strict && !out.reason.empty() && !out.number_too_big) {
        ByteStream again(text);
        out = build_value(again, arena, byte_at);
    }
    if (out.number_too_big) {
        std::string patched(text);
        const std::vector<ByteStream::Patch> patches = patch_big_numbers(patched);
        ByteStream again(patched);
        again.set_patches(&patches);
        out = build_value(again, arena, byte_at);
    }
    if (!out.reason.empty())
        throw ParseError(out.reason + " at " + position_text(text.substr(0, out.offset)));
    return std::move(out.value);
}

// Streams the file at path through run(stream, byte_at); throws IoError or ParseError naming
// the file when it cannot be read or run reports a fault.
template <typename Run>
Outcome read_file(const QString& path, Run run) {
    QFile file(path);
    const std::string name = path.toStdString();
    open_refusing_bom(file, name);
    const auto byte_in_file = [&](size_t at) -> std::optional<char> {
        QFile again(path);
        char c = 0;
        if (again.open(QIODevice::ReadOnly) && again.seek(qint64(at)) && again.getChar(&c))
            return c;
        return std::nullopt;
    };
    Outcome out;
    {
        ByteStream stream(&file);
        stream.set_handlers_check_utf8(true);
        out = run(stream, byte_in_file);
        if (stream.read_failed()) throw IoError(name + ": " + file.errorString().toStdString());
    }
    if (!out.reason.empty() && !out.number_too_big) {
        // A refused text is read again strictly, for the library's own words and place.
        if (!file.seek(0)) throw IoError(name + ": " + file.errorString().toStdString());
        ByteStream stream(&file);
        out = run(stream, byte_in_file);
        if (stream.read_failed()) throw IoError(name + ": " + file.errorString().toStdString());
    }
    if (out.number_too_big) {
        // Rare: read the whole file again into memory, with the large numbers patched out.
        QFile whole(path);
        if (!whole.open(QIODevice::ReadOnly))
            throw IoError(name + ": " + whole.errorString().toStdString());
        const QByteArray bytes = whole.readAll();
        if (whole.error() != QFileDevice::NoError)
            throw IoError(name + ": " + whole.errorString().toStdString());
        std::string patched(bytes.constData(), size_t(bytes.size()));
        const std::vector<ByteStream::Patch> patches = patch_big_numbers(patched);
        ByteStream again(patched);
        again.set_patches(&patches);
        again.mark_as_file();
        out = run(again, [&](size_t at) -> std::optional<char> {
            if (at < patched.size()) return patched[at];
            return std::nullopt;
        });
    }
    if (!out.reason.empty()) throw_fault_at(path, out.reason, out.offset, out.facts);
    return out;
}

using ByteAt = std::function<std::optional<char>(size_t)>;

}  // namespace

Value reference::parse_json(std::string_view text) {
    Arena arena;
    const Value in_arena = parse_into(text, arena);
    return Value(in_arena);  // a copy owns its storage and outlives the arena
}

Value reference::parse_json_library_checked(std::string_view text) {
    Arena arena;
    const Value in_arena = parse_into(text, arena, true);
    return Value(in_arena);
}

ParsedJson reference::read_json_value(const QString& path,
                                      const DuplicateKeyHandler& on_duplicate_key) {
    // The repeated keys are told once the reading has succeeded: a second reading (of a file
    // with numbers the library cannot take) would otherwise tell the first ones twice.
    std::vector<std::pair<std::vector<std::string>, std::string>> repeated;
    DuplicateKeyHandler collect;
    if (on_duplicate_key)
        collect = [&](const std::vector<std::string>& where, std::string_view key) {
            repeated.emplace_back(where, std::string(key));
        };
    std::shared_ptr<Arena> arena;
    Outcome out = read_file(path, [&](ByteStream& stream, const ByteAt& byte_at) {
        arena = std::make_shared<Arena>();  // a second reading starts afresh
        repeated.clear();
        return build_value(stream, *arena, byte_at, &collect);
    });
    for (const auto& [where, key] : repeated) on_duplicate_key(where, key);
    return ParsedJson{std::move(arena), std::move(out.value)};
}

void reference::verify_json_file(const QString& path) {
    bool shape_ok = false;
    read_file(path, [&](ByteStream& stream, const ByteAt& byte_at) {
        Validator validator;
        Outcome out = run_reader(stream, validator, byte_at);
        shape_ok = validator.shape_ok();
        return out;
    });
    if (!shape_ok) refuse_shape();
}

}  // namespace mde
