// Our own strict JSON reader: the bytes streamed through a small buffer into a SAX handler.
//
// It reads what the database reader accepts and nothing else: RFC 8259 JSON with NaN, Infinity
// and -Infinity spelt as the handler allows, strict UTF-8, numbers handed over as their own
// text (so integers of any length and numbers beyond the double range stay the handler's to
// judge), no nesting limit of its own (the handler sets one). Every refusal names the same
// fault at the same byte as the RapidJSON reader this program used first, which the tests
// keep as the reference: a NUL byte reads as the end of the text, a string's fault is found
// before the handler sees the string, a handler's refusal of a number stands at its first byte.
// Strings reach the handler as valid UTF-8 only (lone surrogate escapes are refused here).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/errors.h"
#include "text/text.h"
#include "text/utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MDE_STRICT_READER_SSE2 1
#endif

namespace mde {

// The reader's failure wordings, each once, in strict_reader.cpp: the faults' own and those
// the readers and their handlers build around them. None says where; the caller adds the place.

// The user's wording of a fault (without its place).
const char* fault_reason(ReadFault fault);

// A handler's refusal of what it was handed: its kind and the value concerned, for a front end's
// table, and its English text.
struct HandlerRefusal {
    ErrorKind kind = ErrorKind::Unknown;
    std::string value;
    std::string text;
};

// What a refusal says was read.
enum class ReadInput : std::uint8_t { File, Text };
// "the file begins with a byte-order mark (BOM), which is not allowed"
std::string bom_refusal(ReadInput input);
// "the text ends before the JSON text is complete"
std::string cut_short_refusal(ReadInput input);
// "nesting deeper than 1000 levels" (MAX_JSON_DEPTH)
std::string nesting_refusal();
// "control character U+001F inside a string"
std::string control_character_refusal(unsigned char c);

// Where the bytes come from: a file or a block of memory, read in pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to max bytes into into; 0 at the end, -1 when reading failed.
    virtual std::int64_t read(char* into, std::size_t max) = 0;
};

// The bytes being read: [p, end) not yet consumed, a NUL just after end, and everything from
// token on kept through refills so a string or number lies in one piece.
class ReadBuffer {
public:
    explicit ReadBuffer(ByteSource& source);
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    char* p = nullptr;
    char* end = nullptr;
    char* token = nullptr;

    std::size_t offset(const char* at) const { return base_ + std::size_t(at - data_.get()); }
    // Reads more bytes after end, moving [token, end) to the front first; false at the end of
    // the input (or when reading failed), p, token and end then unchanged.
    bool more();
    bool at_end() { return p == end && !more(); }
    bool failed() const { return failed_; }
    // The byte at offset, which is at or after token, or nothing past the last one.
    std::optional<char> byte_at(std::size_t at);

private:
    // Room read past the NUL after end by 16-byte loads.
    static constexpr std::size_t PADDING = 64;
    static constexpr std::size_t START_CAPACITY = std::size_t(1) << 18;

    ByteSource& source_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t base_ = 0;  // offset of data_[0] in the input
    bool eof_ = false;
    bool failed_ = false;
};

// A memory block as a source; the reader copies it piece by piece into its own buffer.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t read(char* into, std::size_t max) override {
        const std::size_t n = std::min(max, bytes_.size());
        if (n) std::memcpy(into, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return std::int64_t(n);
    }

private:
    std::string_view bytes_;
};

struct ReadResult {
    ReadFault fault = ReadFault::None;
    std::size_t offset = 0;
};

// The reader's smallest steps run for every byte or character; left to itself GCC keeps some of
// them out of line as their callers grow, which costs a few percent of a whole read.
#if defined(__GNUC__)
#define MDE_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define MDE_ALWAYS_INLINE __forceinline
#else
#define MDE_ALWAYS_INLINE inline
#endif

namespace strict_detail {

inline void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// First byte at or after s that ends a plain run of string text: a quote, a backslash, a
// control character (the NUL after the buffer is one) or a byte of a multi-byte character.
inline const char* plain_run_end(const char* s) {
#ifdef MDE_STRICT_READER_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (;; s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                         _mm_cmpeq_epi8(_mm_max_epu8(v, control), control));
        const unsigned mask = unsigned(_mm_movemask_epi8(stop)) | unsigned(_mm_movemask_epi8(v));
        if (mask) return s + std::countr_zero(mask);
    }
#else
    for (;; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return s;
    }
#endif
}

// First byte at or after s that is not JSON white space (the NUL after the buffer is not):
// the indentation of a canonical file is skipped sixteen bytes at a time.
inline const char* whitespace_run_end(const char* s) {
#ifdef MDE_STRICT_READER_SSE2
    const __m128i space = _mm_set1_epi8(JSON_SPACE[0]);
    const __m128i newline = _mm_set1_epi8(JSON_SPACE[1]);
    const __m128i cr = _mm_set1_epi8(JSON_SPACE[2]);
    const __m128i tab = _mm_set1_epi8(JSON_SPACE[3]);
    for (;; s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i ws =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, newline)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, tab)));
        const unsigned mask = ~unsigned(_mm_movemask_epi8(ws)) & 0xFFFFu;
        if (mask) return s + std::countr_zero(mask);
    }
#else
    while (is_json_space(*s)) ++s;
    return s;
#endif
}

}  // namespace strict_detail

// Runs one reading of the whole input into handler, which has the SAX member functions RapidJSON
// named (Null, Bool, RawNumber, String, Key, StartObject, EndObject, StartArray, EndArray; any
// false stops the reading with ReadFault::Handler) and no base class.
template <typename Handler>
class StrictReader {
public:
    StrictReader(ReadBuffer& in, Handler& handler) : in_(in), handler_(handler) {}

    ReadResult run();

private:
    enum class State : std::uint8_t {
        Start,
        Finish,
        ObjectInitial,
        MemberKey,
        KeyValueDelimiter,
        MemberValue,
        MemberDelimiter,
        ArrayInitial,
        Element,
        ElementDelimiter,
    };
    struct Frame {
        State back;  // the state the enclosing level returns to once this one closes
        std::uint32_t count;
    };

    ReadResult fail(ReadFault fault, std::size_t at) { return {fault, at}; }
    ReadResult fail_here(ReadFault fault) { return fail(fault, in_.offset(in_.p)); }

    // The byte at p, reading more at the end of the buffer; NUL at the end of the input.
    MDE_ALWAYS_INLINE char peek() {
        const char c = *in_.p;
        if (c == '\0' && in_.p == in_.end && in_.more()) return *in_.p;
        return c;
    }
    MDE_ALWAYS_INLINE bool consume(char expected) {
        if (peek() != expected) return false;
        ++in_.p;
        return true;
    }
    void skip_whitespace() {
        in_.token = in_.p;
        for (;;) {
            const char c = *in_.p;
            if (is_json_space(c)) {
                ++in_.p;
                in_.p = const_cast<char*>(strict_detail::whitespace_run_end(in_.p));
            } else if (c == '\0' && in_.p == in_.end) {
                in_.token = in_.p;
                if (!in_.more()) return;
            } else {
                return;
            }
        }
    }
    void skip_digits() {
        for (;;) {
            while (strict_detail::is_digit(*in_.p)) ++in_.p;
            if (!(*in_.p == '\0' && in_.p == in_.end && in_.more())) return;
        }
    }
    static ReadFault fault_of(State state) {
        switch (state) {
            case State::Start:
                return ReadFault::DocumentEmpty;
            case State::Finish:
                return ReadFault::RootNotSingular;
            case State::ObjectInitial:
            case State::MemberDelimiter:
                return ReadFault::ObjectMissName;
            case State::MemberKey:
                return ReadFault::ObjectMissColon;
            case State::MemberValue:
                return ReadFault::ObjectMissCommaOrCurlyBracket;
            case State::KeyValueDelimiter:
            case State::ArrayInitial:
            case State::ElementDelimiter:
                return ReadFault::ValueInvalid;
            case State::Element:
                return ReadFault::ArrayMissCommaOrSquareBracket;
        }
        return ReadFault::Syntax;
    }

    bool literal(const char* rest, ReadResult& out);
    bool number(ReadResult& out);
    bool string(bool is_key, ReadResult& out);
    bool escaped_string(bool is_key, ReadResult& out);
    MDE_ALWAYS_INLINE int string_char(ReadResult& out);
    bool hex4(std::size_t escape_at, unsigned& value, ReadResult& out);
    bool scalar(ReadResult& out);
    bool close(bool is_object, State from, State& state, ReadResult& out);

    ReadBuffer& in_;
    Handler& handler_;
    std::vector<Frame> stack_;
    std::string scratch_;  // a string with escapes, decoded
};

template <typename Handler>
ReadResult StrictReader<Handler>::run() {
    State state = State::Start;
    ReadResult out;
    skip_whitespace();
    while (*in_.p != '\0') {
        const char c = *in_.p;
        switch (state) {
            case State::Start:
            case State::KeyValueDelimiter:
            case State::ArrayInitial:
            case State::ElementDelimiter:
                if (c == '[' || c == '{') {
                    const State back = state == State::Start               ? State::Start
                                       : state == State::KeyValueDelimiter ? State::MemberValue
                                                                           : State::Element;
                    stack_.push_back(Frame{back, 0});
                    if (!(c == '{' ? handler_.StartObject() : handler_.StartArray()))
                        return fail_here(ReadFault::Handler);
                    ++in_.p;
                    state = c == '{' ? State::ObjectInitial : State::ArrayInitial;
                } else if (c == ']' && state == State::ArrayInitial) {
                    if (!close(false, state, state, out)) return out;
                } else if (c == ']' || c == '}' || c == ',' || c == ':') {
                    return fail_here(fault_of(state));
                } else {
                    if (!scalar(out)) return out;
                    state = state == State::Start               ? State::Finish
                            : state == State::KeyValueDelimiter ? State::MemberValue
                                                                : State::Element;
                }
                break;
            case State::ObjectInitial:
            case State::MemberDelimiter:
                if (c == '"') {
                    if (!string(true, out)) return out;
                    state = State::MemberKey;
                } else if (c == '}' && state == State::ObjectInitial) {
                    if (!close(true, state, state, out)) return out;
                } else {
                    return fail_here(ReadFault::ObjectMissName);
                }
                break;
            case State::MemberKey:
                if (c != ':') return fail_here(ReadFault::ObjectMissColon);
                ++in_.p;
                state = State::KeyValueDelimiter;
                break;
            case State::MemberValue:
            case State::Element: {
                const bool in_object = state == State::MemberValue;
                if (c == (in_object ? '}' : ']')) {
                    if (!close(in_object, state, state, out)) return out;
                } else if (c == ',') {
                    ++in_.p;
                    ++stack_.back().count;
                    state = in_object ? State::MemberDelimiter : State::ElementDelimiter;
                } else {
                    return fail_here(fault_of(state));
                }
                break;
            }
            case State::Finish:
                return fail_here(ReadFault::RootNotSingular);
        }
        skip_whitespace();
    }
    if (state != State::Finish) return fail_here(fault_of(state));
    // A NUL byte stands for the end of the text: what follows it is not read.
    if (in_.p != in_.end) return fail_here(ReadFault::NulByte);
    return out;
}

template <typename Handler>
bool StrictReader<Handler>::close(bool is_object, State from, State& state, ReadResult& out) {
    Frame& f = stack_.back();
    const std::uint32_t count =
        f.count + (from == State::MemberValue || from == State::Element ? 1 : 0);
    if (!(is_object ? handler_.EndObject(count) : handler_.EndArray(count))) {
        out = fail_here(ReadFault::Handler);
        return false;
    }
    ++in_.p;
    state = f.back == State::Start ? State::Finish : f.back;
    stack_.pop_back();
    return true;
}

template <typename Handler>
bool StrictReader<Handler>::scalar(ReadResult& out) {
    switch (*in_.p) {
        case 'n':
            return literal("ull", out);
        case 't':
            return literal("rue", out);
        case 'f':
            return literal("alse", out);
        case '"':
            return string(false, out);
        default:
            return number(out);
    }
}

template <typename Handler>
bool StrictReader<Handler>::literal(const char* rest, ReadResult& out) {
    const char first = *in_.p++;
    for (; *rest; ++rest) {
        if (!consume(*rest)) {
            out = fail_here(ReadFault::ValueInvalid);
            return false;
        }
    }
    const bool ok = first == 'n' ? handler_.Null() : handler_.Bool(first == 't');
    if (!ok) out = fail_here(ReadFault::Handler);
    return ok;
}

template <typename Handler>
bool StrictReader<Handler>::number(ReadResult& out) {
    using strict_detail::is_digit;
    in_.token = in_.p;
    auto refuse = [&](ReadFault fault) {
        out = fail_here(fault);
        return false;
    };
    consume('-');
    const char c = peek();
    if (c == '0') {
        ++in_.p;
    } else if (c >= '1' && c <= '9') {
        ++in_.p;
        skip_digits();
    } else if (c == 'N' || c == 'I') {
        // The spellings the handler judges; the same prefixes fail at the same byte as before.
        if (consume('N') && consume('a') && consume('N')) {
        } else if (consume('I') && consume('n') && consume('f')) {
            if (peek() == 'i' &&
                !(consume('i') && consume('n') && consume('i') && consume('t') && consume('y')))
                return refuse(ReadFault::ValueInvalid);
        } else {
            return refuse(ReadFault::ValueInvalid);
        }
    } else {
        return refuse(ReadFault::ValueInvalid);
    }
    if (consume('.')) {
        if (!is_digit(peek())) return refuse(ReadFault::NumberMissFraction);
        skip_digits();
    }
    if (consume('e') || consume('E')) {
        if (!consume('+')) consume('-');
        if (!is_digit(peek())) return refuse(ReadFault::NumberMissExponent);
        skip_digits();
    }
    if (!handler_.RawNumber(in_.token, std::uint32_t(in_.p - in_.token), true)) {
        out = fail(ReadFault::Handler, in_.offset(in_.token));
        return false;
    }
    return true;
}

template <typename Handler>
bool StrictReader<Handler>::string(bool is_key, ReadResult& out) {
    in_.token = in_.p;
    ++in_.p;  // the opening quote
    for (;;) {
        in_.p = const_cast<char*>(strict_detail::plain_run_end(in_.p));
        const unsigned char c = static_cast<unsigned char>(*in_.p);
        if (c == '"') break;
        if (c == '\\') return escaped_string(is_key, out);
        const int n = string_char(out);
        if (n < 0) return false;
        in_.p += n;
    }
    const char* text = in_.token + 1;
    const auto len = std::uint32_t(in_.p - text);
    ++in_.p;
    if (!(is_key ? handler_.Key(text, len, true) : handler_.String(text, len, true))) {
        out = fail_here(ReadFault::Handler);
        return false;
    }
    return true;
}

// The byte at in_.p ended a plain run and is neither a quote nor a backslash: the end of the
// buffer (refilled; 0, so the caller scans on), a raw control character (refused), or the first
// byte of a multi-byte character, whose length is returned once it is known to be well-formed.
// -1 with out set on a fault.
template <typename Handler>
MDE_ALWAYS_INLINE int StrictReader<Handler>::string_char(ReadResult& out) {
    const unsigned char c = static_cast<unsigned char>(*in_.p);
    if (c < 0x20) {
        if (c == 0 && in_.p == in_.end && in_.more()) return 0;
        out = fail_here(c == 0 ? ReadFault::MissQuotationMark : ReadFault::EscapeInvalid);
        return -1;
    }
    while (in_.end - in_.p < 4 && in_.more()) {
    }
    const int n = utf8_char_length(reinterpret_cast<const unsigned char*>(in_.p),
                                   std::size_t(in_.end - in_.p));
    if (!n) {
        out = fail_here(ReadFault::InvalidEncoding);
        return -1;
    }
    return n;
}

template <typename Handler>
bool StrictReader<Handler>::hex4(std::size_t escape_at, unsigned& value, ReadResult& out) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = peek();
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else {
            out = fail(ReadFault::UnicodeEscapeInvalidHex, escape_at);
            return false;
        }
        value = value * 16 + digit;
        ++in_.p;
    }
    return true;
}

// The rare string with escapes, from its first backslash on: decoded into scratch_. Pieces of
// plain text are copied before each refill, since a refill moves the buffer.
template <typename Handler>
bool StrictReader<Handler>::escaped_string(bool is_key, ReadResult& out) {
    scratch_.assign(in_.token + 1, in_.p);
    in_.token = in_.p;
    bool lone_surrogate = false;
    for (;;) {
        const char* run = in_.p;
        in_.p = const_cast<char*>(strict_detail::plain_run_end(in_.p));
        scratch_.append(run, size_t(in_.p - run));
        in_.token = in_.p;
        const unsigned char c = static_cast<unsigned char>(*in_.p);
        if (c == '"') break;
        if (c == '\\') {
            const std::size_t escape_at = in_.offset(in_.p);
            ++in_.p;
            const char e = peek();
            char simple = 0;
            switch (e) {
                case '"':
                    simple = '"';
                    break;
                case '\\':
                    simple = '\\';
                    break;
                case '/':
                    simple = '/';
                    break;
                case 'b':
                    simple = '\b';
                    break;
                case 'f':
                    simple = '\f';
                    break;
                case 'n':
                    simple = '\n';
                    break;
                case 'r':
                    simple = '\r';
                    break;
                case 't':
                    simple = '\t';
                    break;
                default:
                    break;
            }
            if (simple) {
                ++in_.p;
                scratch_ += simple;
            } else if (e == 'u') {
                ++in_.p;
                unsigned cp = 0;
                if (!hex4(escape_at, cp, out)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (!(consume('\\') && consume('u'))) {
                        out = fail(ReadFault::UnicodeSurrogateInvalid, escape_at);
                        return false;
                    }
                    if (!hex4(escape_at, low, out)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) {
                        out = fail(ReadFault::UnicodeSurrogateInvalid, escape_at);
                        return false;
                    }
                    cp = (((cp - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    lone_surrogate = true;
                }
                strict_detail::append_utf8(scratch_, cp);
            } else {
                out = fail(ReadFault::EscapeInvalid, escape_at);
                return false;
            }
            continue;
        }
        const int n = string_char(out);
        if (n < 0) return false;
        scratch_.append(in_.p, size_t(n));
        in_.p += n;
    }
    ++in_.p;
    if (lone_surrogate) {
        out = fail_here(is_key ? ReadFault::LoneSurrogateInKey : ReadFault::LoneSurrogateInString);
        return false;
    }
    const auto len = std::uint32_t(scratch_.size());
    if (!(is_key ? handler_.Key(scratch_.data(), len, true)
                 : handler_.String(scratch_.data(), len, true))) {
        out = fail_here(ReadFault::Handler);
        return false;
    }
    return true;
}

}  // namespace mde
