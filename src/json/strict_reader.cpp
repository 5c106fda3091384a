// The strict reader's buffer and the reader's failure wordings.
#include "json/detail/strict_reader.h"

#include <QString>
#include <QStringView>
#include <algorithm>

#include "json/json_reader.h"

namespace mde {
namespace {

// The templates of the wordings below; %1 is what was read, the limit or the character.
constexpr QStringView BOM_REFUSAL = u"%1 begins with a byte-order mark (BOM), which is not allowed";
constexpr QStringView CUT_SHORT_REFUSAL = u"%1 ends before the JSON text is complete";
constexpr QStringView NESTING_REFUSAL = u"nesting deeper than %1 levels";
constexpr QStringView CONTROL_CHARACTER_REFUSAL = u"control character U+%1 inside a string";

// Fills the %1 of the BOM and cut-short wordings: ReadInput::File gives "the file", any other
// input gives "the text".
QString input_name(ReadInput input) {
    return input == ReadInput::File ? QStringLiteral("the file") : QStringLiteral("the text");
}

}  // namespace

std::string bom_refusal(ReadInput input) {
    return BOM_REFUSAL.arg(input_name(input)).toStdString();
}

std::string cut_short_refusal(ReadInput input) {
    return CUT_SHORT_REFUSAL.arg(input_name(input)).toStdString();
}

std::string nesting_refusal() {
    return NESTING_REFUSAL.arg(QString::number(MAX_JSON_DEPTH)).toStdString();
}

std::string control_character_refusal(unsigned char c) {
    // The byte in upper-case hex padded to four digits, as a code point is written: byte 0x1f
    // gives "001F", so the wording reads "control character U+001F inside a string".
    const QString code = QString::number(c, 16).toUpper().rightJustified(4, u'0');
    return CONTROL_CHARACTER_REFUSAL.arg(code).toStdString();
}

// Maps each reader fault to its wording. None gives an empty text, while Handler, Syntax and any
// value the switch does not name all fall through to the general "syntax error".
const char* fault_reason(ReadFault fault) {
    switch (fault) {
        case ReadFault::None:
            return "";
        case ReadFault::DocumentEmpty:
            return "the document is empty";
        case ReadFault::RootNotSingular:
            return "unexpected text after the JSON value";
        case ReadFault::ValueInvalid:
            return "invalid value";
        case ReadFault::ObjectMissName:
            return "missing a member name in an object";
        case ReadFault::ObjectMissColon:
            return "missing a colon after a member name";
        case ReadFault::ObjectMissCommaOrCurlyBracket:
            return "missing a comma or '}' in an object";
        case ReadFault::ArrayMissCommaOrSquareBracket:
            return "missing a comma or ']' in an array";
        case ReadFault::UnicodeEscapeInvalidHex:
            return "invalid hex digits in a \\u escape";
        case ReadFault::UnicodeSurrogateInvalid:
            return "invalid surrogate pair in a \\u escape";
        case ReadFault::EscapeInvalid:
            return "invalid escape in a string";
        case ReadFault::MissQuotationMark:
            return "missing closing quotation mark of a string";
        case ReadFault::InvalidEncoding:
            return "invalid UTF-8";
        case ReadFault::NumberTooBig:
            return "number too large for a double";
        case ReadFault::NumberMissFraction:
            return "missing digits after the decimal point";
        case ReadFault::NumberMissExponent:
            return "missing digits in the exponent";
        case ReadFault::NulByte:
            return "NUL byte in the text";
        case ReadFault::LoneSurrogateInString:
            return "lone surrogate escape in string";
        case ReadFault::LoneSurrogateInKey:
            return "lone surrogate escape in key";
        case ReadFault::Handler:
        case ReadFault::Syntax:
            break;
    }
    return "syntax error";
}

// The buffer holds START_CAPACITY bytes plus PADDING zeroed bytes, so a NUL always fits just past
// end. The first fill happens at once, with p, token and end all starting at the front.
ReadBuffer::ReadBuffer(ByteSource& source)
    : source_(source), data_(new char[START_CAPACITY + PADDING]()), capacity_(START_CAPACITY) {
    p = end = token = data_.get();
    *end = '\0';
    more();
}

// Refills the buffer after the current token. Bytes before token are dropped and the rest is moved
// to the front, and base_ grows by the dropped count so that offsets stay absolute. Returns false
// once the source gives 0 (end) or less (failure, recorded in failed_), and every later call
// returns false at once.
bool ReadBuffer::more() {
    if (eof_) return false;
    char* const start = data_.get();
    const std::size_t kept = std::size_t(end - token);
    const std::size_t dropped = std::size_t(token - start);
    if (dropped) {
        std::memmove(start, token, kept);
        base_ += dropped;
        p -= dropped;
        token = start;
        end = start + kept;
    }
    // A string or number longer than half the buffer: room for it to grow.
    if (kept > capacity_ / 2) {
        // Doubling keeps p at the same distance from token. For example, a capacity of 4096 with
        // 3000 kept bytes becomes 8192, leaving 5192 bytes free for the next read.
        const std::size_t capacity = capacity_ * 2;
        std::unique_ptr<char[]> bigger(new char[capacity + PADDING]());
        std::memcpy(bigger.get(), start, kept);
        p = bigger.get() + (p - start);
        token = bigger.get();
        end = bigger.get() + kept;
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    // Reads into the free space after the kept bytes. The NUL written at end after each read, or
    // at the source's end, keeps a terminator just past the last byte held.
    const std::int64_t n = source_.read(end, capacity_ - kept);
    if (n <= 0) {
        eof_ = true;
        failed_ = n < 0;
        *end = '\0';
        return false;
    }
    end += n;
    *end = '\0';
    return true;
}

std::optional<char> ReadBuffer::byte_at(std::size_t at) {
    // at is an absolute offset, and buffer byte at - base_ holds it. The loop reads ahead until at
    // falls inside the buffer or the source ends. The result is nullopt when at was already
    // dropped (below base_) or lies past the end of the input.
    while (at >= offset(end) && more()) {
    }
    if (at < base_ || at >= offset(end)) return std::nullopt;
    return data_[at - base_];
}

}  // namespace mde
