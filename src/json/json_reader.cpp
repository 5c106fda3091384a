// Reading JSON into the ordered value model with our own strict reader: texts and files alike,
// the documents built from them, and the verification read.
#include "json/json_reader.h"

#include <QFile>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/document.h"
#include "json/detail/read_handlers.h"
#include "json/detail/strict_reader.h"
#include "json/errors.h"
#include "json/file_stamp.h"
#include "json/json_value.h"
#include "text/regular_file.h"

namespace mde {

namespace read_detail {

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

std::string describe(ReadFault fault, const std::string& handler_error,
                     std::optional<char> at_offset, bool is_file) {
    if (fault == ReadFault::Handler && !handler_error.empty()) return handler_error;
    if (at_offset) {
        const unsigned char c = static_cast<unsigned char>(*at_offset);
        if (c < 0x20 &&
            (fault == ReadFault::EscapeInvalid || fault == ReadFault::MissQuotationMark)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "control character U+%04X inside a string", c);
            return buf;
        }
    } else if (fault != ReadFault::DocumentEmpty && fault != ReadFault::Handler &&
               fault != ReadFault::LoneSurrogateInString &&
               fault != ReadFault::LoneSurrogateInKey) {
        // Whatever the reader expected next, a text that stops there was cut short.
        return std::string("the ") + (is_file ? "file" : "text") +
               " ends before the JSON text is complete";
    }
    return fault_reason(fault);
}

void open_refusing_bom(QFile& file, const std::string& name) {
    const QString refused = open_regular_file(file, QIODevice::ReadOnly);
    if (!refused.isEmpty()) throw IoError(name + ": " + refused.toStdString());
    char head[3];
    const qint64 got = file.peek(head, 3);
    if (got == 3 && std::string_view(head, 3) == UTF8_BOM)
        throw ParseError(name +
                         ": the file begins with a byte-order mark (BOM), which is not allowed");
}

[[noreturn]] void throw_fault_at(const QString& path, const std::string& reason, size_t offset) {
    QFile again(path);
    std::string prefix;
    if (open_regular_file(again, QIODevice::ReadOnly).isEmpty()) {
        const QByteArray bytes = again.read(qint64(offset));
        prefix.assign(bytes.constData(), size_t(bytes.size()));
    }
    throw ParseError(path.toStdString() + ": " + reason + " at " + position_text(prefix));
}

}  // namespace read_detail

Document document_from_value(Value top, std::shared_ptr<const Arena> arena) {
    if (!top.is_object()) throw FormatError(SHAPE_ERROR);
    // Only const access: a mutable one would copy a borrowed top out of the arena. The members
    // are moved out below all the same: top is this function's own and dropped afterwards, and
    // its storage (heap or the reader's arena) is not const memory.
    const Object& obj = std::as_const(top).as_object();
    const Value* data_ver = obj.find("data_ver");
    const Value* data = obj.find("data");
    if (!data_ver || !data || !data->is_array()) throw FormatError(SHAPE_ERROR);
    Document doc;
    doc.arena = std::move(arena);
    doc.data_ver = std::move(const_cast<Value&>(*data_ver));
    const Array& entries = data->as_array();
    doc.entries.reserve(entries.size());
    for (const Value& e : entries) doc.entries.push_back(std::move(const_cast<Value&>(e)));
    return doc;
}

namespace {

using namespace read_detail;

// Hashes what it hands on when a stamp is wanted, so the stamp of a read costs no second pass
// over the file; reads that keep no stamp (the tool's checks) skip the hash.
class FileSource : public ByteSource {
public:
    FileSource(QFile& file, bool hashing)
        : file_(file), hash_(hashing ? std::make_unique<ContentHash>() : nullptr) {}
    std::int64_t read(char* into, std::size_t max) override {
        const qint64 got = file_.read(into, qint64(max));
        if (got > 0 && hash_) hash_->add(into, size_t(got));
        return got;
    }
    const ContentHash* hash() const { return hash_.get(); }

private:
    QFile& file_;
    std::unique_ptr<ContentHash> hash_;
};

// One reading of in into handler; the outcome as the reference reader words it too.
template <typename Handler>
ParseOutcome run_strict(ReadBuffer& in, Handler& handler, bool is_file) {
    StrictReader<Handler> reader(in, handler);
    const ReadResult result = reader.run();
    ParseOutcome out;
    if (result.fault != ReadFault::None) {
        out.offset = result.offset;
        out.reason = describe(result.fault, handler.error(), in.byte_at(result.offset), is_file);
    }
    return out;
}

Value strict_parse_into(std::string_view text, Arena& arena) {
    if (text.starts_with(UTF8_BOM))
        throw ParseError("the text begins with a byte-order mark (BOM), which is not allowed");
    MemorySource source(text);
    ReadBuffer in(source);
    Builder builder(arena);
    ParseOutcome out = run_strict(in, builder, false);
    if (!out.reason.empty())
        throw ParseError(out.reason + " at " + position_text(text.substr(0, out.offset)));
    return builder.take_root();
}

// Streams the file at path through run(buffer), which returns its outcome; throws IoError or
// ParseError naming the file when it cannot be read or run reports a fault. With stamped, returns
// the stamp of what was read (the time taken from the open file before its bytes); else none.
template <typename Run>
FileStamp read_file_strictly(const QString& path, Run run, bool stamped) {
    QFile file(path);
    const std::string name = path.toStdString();
    open_refusing_bom(file, name);
    FileStamp stamp;
    if (stamped) {
        stamp.modified = file.fileTime(QFileDevice::FileModificationTime);
        stamp.taken = QDateTime::currentDateTimeUtc();
    }
    FileSource source(file, stamped);
    ReadBuffer in(source);
    const ParseOutcome out = run(in);
    if (in.failed()) throw IoError(name + ": " + file.errorString().toStdString());
    if (!out.reason.empty()) throw_fault_at(path, out.reason, out.offset);
    if (const ContentHash* hash = source.hash()) {
        stamp.size = hash->size();
        stamp.hash = hash->value();
    }
    return stamp;
}

}  // namespace

Value parse_json(std::string_view text) {
    Arena arena;
    const Value in_arena = strict_parse_into(text, arena);
    return Value(in_arena);  // a copy owns its storage and outlives the arena
}

Document parse_document(std::string_view text) {
    auto arena = std::make_shared<Arena>();
    Value top = strict_parse_into(text, *arena);
    return document_from_value(std::move(top), std::move(arena));
}

ParsedJson read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key,
                           FileStamp* stamp, const NumberTextHandler& on_number_text) {
    // The repeated keys are told once the whole file has been read: a file refused further on
    // tells none, as before.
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
    auto arena = std::make_shared<Arena>();
    Value top;
    const FileStamp read = read_file_strictly(
        path,
        [&](ReadBuffer& in) {
            Builder builder(*arena, &collect, &collect_number);
            ParseOutcome out = run_strict(in, builder, true);
            if (out.reason.empty()) top = builder.take_root();
            return out;
        },
        stamp != nullptr);
    for (const auto& [where, key] : repeated) on_duplicate_key(where, key);
    for (const NumberText& n : numbers) on_number_text(n.where, n.text, n.read_as);
    if (stamp) *stamp = read;
    return ParsedJson{std::move(arena), std::move(top)};
}

Document read_json(const QString& path) {
    ParsedJson top = read_json_value(path);
    // The shape message stands on its own, as the window shows it.
    return document_from_value(std::move(top.value), std::move(top.arena));
}

FileStamp verify_json_file(const QString& path) {
    bool shape_ok = false;
    const FileStamp stamp = read_file_strictly(
        path,
        [&](ReadBuffer& in) {
            Validator validator;
            ParseOutcome out = run_strict(in, validator, true);
            shape_ok = validator.shape_ok();
            return out;
        },
        true);
    if (!shape_ok) throw FormatError(SHAPE_ERROR);
    return stamp;
}

}  // namespace mde
