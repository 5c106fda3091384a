// Reading JSON into the ordered value model with our own strict reader: texts and files alike.
#include "json/json_reader.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fileio/file_stamp.h"
#include "fileio/regular_file.h"
#include "json/detail/read_file.h"
#include "json/detail/read_handlers.h"
#include "json/detail/strict_reader.h"
#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

namespace read_detail {

std::pair<size_t, size_t> line_column(std::string_view prefix) {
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
    return {line, column};
}

std::string position_text(std::string_view prefix) {
    const auto [line, column] = line_column(prefix);
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Picks a refusal's kind and wording, recording its facts when facts is given (into a dropped
// local otherwise, so no null checks follow). at_offset is the byte where the reader stopped,
// empty when the input ended. The order decides: a handler's own text, then a control byte in a
// string, then a cut-short input, else plain syntax.
std::string describe(ReadFault fault, const HandlerRefusal& handler, std::optional<char> at_offset,
                     bool is_file, ErrorFacts* facts) {
    ErrorFacts unused;
    ErrorFacts& out = facts ? *facts : unused;
    out.fault = fault;
    if (fault == ReadFault::Handler && !handler.text.empty()) {
        out.kind = handler.kind;
        out.value = handler.value;
        if (handler.kind == ErrorKind::NestingTooDeep) out.limit = MAX_JSON_DEPTH;
        return handler.text;
    }
    // Only EscapeInvalid and MissQuotationMark at a byte below 0x20 become a control-character
    // refusal; any other fault at a byte is Syntax.
    if (at_offset) {
        const unsigned char c = static_cast<unsigned char>(*at_offset);
        if (c < 0x20 &&
            (fault == ReadFault::EscapeInvalid || fault == ReadFault::MissQuotationMark)) {
            out.kind = ErrorKind::ControlCharacter;
            // Four uppercase hex digits: byte 0x1F gives "1f", then "1F", then "001F".
            out.value = QString::number(c, 16).toUpper().rightJustified(4, u'0').toStdString();
            return control_character_refusal(c);
        }
    } else if (fault != ReadFault::DocumentEmpty && fault != ReadFault::Handler &&
               fault != ReadFault::LoneSurrogateInString &&
               fault != ReadFault::LoneSurrogateInKey) {
        // Whatever the reader expected next, a text that stops there was cut short.
        out.kind = ErrorKind::CutShort;
        return cut_short_refusal(is_file ? ReadInput::File : ReadInput::Text);
    }
    // Reached by every other fault at a byte, and at the end of input by DocumentEmpty, a textless
    // handler refusal and the lone-surrogate faults.
    out.kind = ErrorKind::Syntax;
    return fault_reason(fault);
}

// open_regular_file returns an empty text on success and the refusal otherwise. errno is cleared
// first so a number left by an earlier call is not reported as this open's.
void open_refusing_bom(QFile& file, const std::string& name) {
    errno = 0;
    const QString refused = open_regular_file(file, QIODevice::ReadOnly);
    if (!refused.isEmpty()) {
        ErrorFacts facts;
        facts.path = QString::fromStdString(name);
        facts.kind =
            refused == NOT_A_REGULAR_FILE ? ErrorKind::NotRegularFile : ErrorKind::CannotOpen;
        // The system's number where the open set one; a folder is refused in Qt's words.
        facts.os_error = errno != 0 ? errno : QFileInfo(facts.path).isDir() ? EISDIR : 0;
        facts.os_text = refused;
        throw IoError(std::move(facts), name + ": " + refused.toStdString());
    }
    // peek leaves the read position at the start, so the reader still sees every byte; a file
    // under three bytes passes.
    char head[3];
    const qint64 got = file.peek(head, 3);
    if (got == 3 && std::string_view(head, 3) == UTF8_BOM) {
        ErrorFacts facts;
        facts.kind = ErrorKind::ByteOrderMark;
        facts.path = QString::fromStdString(name);  // an open by descriptor forgets the name
        throw ParseError(std::move(facts), name + ": " + bom_refusal(ReadInput::File));
    }
}

// The fault with its place; path names the file, empty for a text.
[[noreturn]] void throw_parse_error(const QString& path, const std::string& reason,
                                    ErrorFacts facts, std::string_view prefix) {
    // The message reads "path: reason at line L, column C", without the path part for a text.
    facts.path = path;
    std::tie(facts.line, facts.column) = line_column(prefix);
    const std::string named = path.isEmpty() ? std::string() : path.toStdString() + ": ";
    throw ParseError(std::move(facts), named + reason + " at " + position_text(prefix));
}

[[noreturn]] void throw_fault_at(const QString& path, const std::string& reason, size_t offset,
                                 const ErrorFacts& facts) {
    QFile again(path);
    std::string prefix;
    if (open_regular_file(again, QIODevice::ReadOnly).isEmpty()) {
        const QByteArray bytes = again.read(qint64(offset));
        prefix.assign(bytes.constData(), size_t(bytes.size()));
    }
    throw_parse_error(path, reason, facts, prefix);
}

}  // namespace read_detail

using namespace read_detail;

// The mark is refused before reading, so this refusal carries no line or column. A non-empty
// reason means failure, its offset bounding the text counted for the place.
Value parse_json_into(std::string_view text, Arena& arena) {
    if (text.starts_with(UTF8_BOM)) {
        ErrorFacts facts;
        facts.kind = ErrorKind::ByteOrderMark;
        throw ParseError(std::move(facts), bom_refusal(ReadInput::Text));
    }
    MemorySource source(text);
    ReadBuffer in(source);
    Builder builder(arena);
    ParseOutcome out = run_strict(in, builder, false);
    if (!out.reason.empty())
        throw_parse_error(QString(), out.reason, out.facts, text.substr(0, out.offset));
    return builder.take_root();
}

Value parse_json(std::string_view text) {
    Arena arena;
    const Value in_arena = parse_json_into(text, arena);
    return Value(in_arena);  // a copy owns its storage and outlives the arena
}

namespace {

// One reading by read(builder) into a value of its own arena, the repeated keys and numbers
// told once the whole input has been read: an input refused further on tells none.
template <typename Read>
ParsedJson read_telling_at_end(const DuplicateKeyHandler& on_duplicate_key,
                               const NumberTextHandler& on_number_text, Read read) {
    // Keys and number texts are gathered while reading and passed on only after read returns, so a
    // throw from read reaches neither loop below. A collector exists only when the caller gave a
    // handler; otherwise the builder gets an empty function.
    std::vector<std::pair<std::vector<std::string>, std::string>> repeated;
    DuplicateKeyHandler collect;
    if (on_duplicate_key)
        collect = [&](const std::vector<std::string>& where, std::string_view key) {
            repeated.emplace_back(where, std::string(key));
        };
    struct NumberText {
        std::vector<std::string> where;
        std::string text;
        double read_as;
    };
    std::vector<NumberText> numbers;
    NumberTextHandler collect_number;
    if (on_number_text)
        collect_number = [&](const std::vector<std::string>& where, std::string_view text,
                             double read_as) {
            numbers.push_back({where, std::string(text), read_as});
        };
    // Shared so the returned ParsedJson keeps alive the arena holding every borrowed part of the
    // value.
    auto arena = std::make_shared<Arena>();
    Builder builder(*arena, &collect, &collect_number);
    read(builder);
    Value top = builder.take_root();
    for (const auto& [where, key] : repeated) on_duplicate_key(where, key);
    for (const NumberText& n : numbers) on_number_text(n.where, n.text, n.read_as);
    return ParsedJson{std::move(arena), std::move(top)};
}

}  // namespace

// The stamp is requested only when the caller wants one, and written only after a read without
// refusal.
ParsedJson read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key,
                           FileStamp* stamp, const NumberTextHandler& on_number_text) {
    return read_telling_at_end(on_duplicate_key, on_number_text, [&](Builder& builder) {
        const FileStamp read = read_file_strictly(
            path, [&](ReadBuffer& in) { return run_strict(in, builder, true); }, stamp != nullptr);
        if (stamp) *stamp = read;
    });
}

ParsedJson read_json_text(std::string_view text, const std::string& name,
                          const DuplicateKeyHandler& on_duplicate_key,
                          const NumberTextHandler& on_number_text) {
    return read_telling_at_end(on_duplicate_key, on_number_text, [&](Builder& builder) {
        // Unlike parse_json_into, these refusals are built from the message alone, worded for a
        // file and prefixed with name.
        if (text.starts_with(UTF8_BOM))
            throw ParseError(name + ": " + bom_refusal(ReadInput::File));
        MemorySource source(text);
        ReadBuffer in(source);
        const ParseOutcome out = run_strict(in, builder, true);
        if (!out.reason.empty())
            throw ParseError(name + ": " + out.reason + " at " +
                             position_text(text.substr(0, out.offset)));
    });
}

}  // namespace mde
