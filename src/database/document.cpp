// The database document: its shape taken apart after a read, the verification read, and the
// streaming canonical write of the whole table.
#include "database/document.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/detail/shape_validator.h"
#include "database/key_table.h"
#include "database/song_id.h"
#include "database/song_texts.h"
#include "fileio/file_identity.h"
#include "json/detail/read_file.h"
#include "json/detail/writer.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "text/text.h"

namespace mde {
namespace {

// `"key": ` of each known key by canonical position (they need no escapes): most keys a save
// writes.
const std::array<std::string, KEY_ORDER.size()>& quoted_known_keys() {
    static const auto quoted = [] {
        std::array<std::string, KEY_ORDER.size()> q;
        for (size_t i = 0; i < KEY_ORDER.size(); ++i)
            q[i] = '"' + std::string(KEY_ORDER[i]) + "\": ";
        return q;
    }();
    return quoted;
}

// One entry: the known keys in canonical order, then the others in the entry's own order.
void write_entry(Writer& w, const Object& entry, size_t depth) {
    const KnownKeyIds& known = known_key_ids();
    const auto& quoted = quoted_known_keys();
    w.object_begin();
    bool first = true;
    if (in_canonical_order(entry)) {
        // The first forty members are the known keys in order; an object names a key once, so
        // the others are the rest.
        for (size_t i = 0; i < KEY_ORDER.size(); ++i)
            w.quoted_member_line(quoted[i], entry[i].value(), depth + 1, first);
        for (size_t i = KEY_ORDER.size(); i < entry.size(); ++i)
            w.member_line(entry[i].key().view(), entry[i].value(), depth + 1, first);
    } else {
        for (size_t i = 0; i < KEY_ORDER.size(); ++i)
            w.quoted_member_line(quoted[i], *entry.find(Key::from_id(known.id(i))), depth + 1,
                                 first);
        for (const auto& [k, v] : entry)
            if (!known.is_known(k.id())) w.member_line(k.view(), v, depth + 1, first);
    }
    w.object_end(depth);
}

}  // namespace

void refuse_shape() {
    ErrorFacts facts;
    facts.kind = ErrorKind::BadShape;
    throw FormatError(std::move(facts), SHAPE_ERROR);
}

void throw_if_unsaveable(const std::vector<Value>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        ErrorFacts facts;
        facts.entry = i;
        if (!entries[i].is_object()) {
            facts.kind = ErrorKind::EntryNotObject;
            throw FormatError(std::move(facts),
                              entry_wording(TEXT_SAVE_ENTRY_NOT_OBJECT, i).toStdString());
        }
        if (const std::optional<std::string_view> key = missing_known_key(entries[i].as_object())) {
            // The song is named by its position and number, so the user can find and mend it.
            facts.kind = ErrorKind::MissingKey;
            facts.key = std::string(*key);
            const QString position = QString::number(i + 1);
            const QString name = QString::fromLatin1(*key);
            const Value* id = entries[i].as_object().find("song_id");
            if (id) facts.value = value_in_message(*id);
            throw FormatError(
                std::move(facts),
                (id ? TEXT_SAVE_MISSING_KEY.arg(position,
                                                QString::fromStdString(value_in_message(*id)), name)
                    : TEXT_SAVE_MISSING_KEY_NO_ID.arg(position, name))
                    .toStdString());
        }
    }
}

std::optional<std::string_view> missing_known_key(const Object& entry) {
    if (in_canonical_order(entry)) return std::nullopt;
    const KnownKeyIds& known = known_key_ids();
    for (size_t i = 0; i < KEY_ORDER.size(); ++i)
        if (!entry.contains(Key::from_id(known.id(i)))) return KEY_ORDER[i];
    return std::nullopt;
}

void write_document(const Value& data_ver, const std::vector<Value>& entries,
                    std::string_view line_ending, const ChunkSink& sink) {
    throw_if_unsaveable(entries);
    // Pieces of about a megabyte: few system calls, and never the whole text in memory.
    constexpr size_t CHUNK = size_t(1) << 20;
    std::string out;
    out.reserve(CHUNK + 64 * 1024);
    Writer w(out, CANONICAL_INDENT, line_ending);
    w.object_begin();
    bool first = true;
    w.member_line("data_ver", data_ver, 1, first);
    out += ',';
    w.newline(1);
    out += "\"data\": ";
    if (entries.empty()) {
        out += "[]";
    } else {
        out += '[';
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i) out += ',';
            w.newline(2);
            write_entry(w, entries[i].as_object(), 2);
            if (out.size() >= CHUNK) {
                sink(out);
                out.clear();
            }
        }
        w.newline(1);
        out += ']';
    }
    w.object_end(0);
    sink(out);
}

std::string serialize_document(const Value& data_ver, const std::vector<Value>& entries,
                               std::string_view line_ending) {
    std::string out;
    write_document(data_ver, entries, line_ending, [&](std::string_view piece) { out += piece; });
    return out;
}

void write_json(const QString& path, const Value& data_ver, const std::vector<Value>& entries,
                bool in_place_allowed) {
    if (in_place_allowed && must_rewrite_in_place(path)) {
        // The size is counted in a first pass (which also makes the missing-key check), so the
        // room is reserved before the file is touched.
        qint64 size = 0;
        write_document(data_ver, entries, LINE_ENDING,
                       [&](std::string_view piece) { size += qint64(piece.size()); });
        InPlaceRewrite file(path, size);
        write_document(data_ver, entries, LINE_ENDING,
                       [&](std::string_view piece) { file.write(piece); });
        file.finish();
        return;
    }
    Replacement file(path);
    // The text goes out in pieces as it is made. The file is opened with the first piece,
    // which comes only after the missing-key check: a refused document leaves the folder as
    // it was. The first failing write stops the save.
    bool failed = false;
    write_document(data_ver, entries, LINE_ENDING, [&](std::string_view piece) {
        if (!file.is_open()) file.open();
        if (!failed) failed = !file.write(piece);
    });
    if (failed) file.fail();
    file.commit();
}

Document document_from_value(Value top, std::shared_ptr<const Arena> arena) {
    if (!top.is_object()) refuse_shape();
    // Only const access: a mutable one would copy a borrowed top out of the arena. The members
    // are moved out below all the same: top is this function's own and dropped afterwards, and
    // its storage (heap or the reader's arena) is not const memory.
    const Object& obj = std::as_const(top).as_object();
    const Value* data_ver = obj.find("data_ver");
    const Value* data = obj.find("data");
    if (!data_ver || !data || !data->is_array()) refuse_shape();
    Document doc;
    doc.arena = std::move(arena);
    doc.data_ver = std::move(const_cast<Value&>(*data_ver));
    const Array& entries = data->as_array();
    doc.entries.reserve(entries.size());
    for (const Value& e : entries) doc.entries.push_back(std::move(const_cast<Value&>(e)));
    return doc;
}

Document parse_document(std::string_view text) {
    auto arena = std::make_shared<Arena>();
    Value top = parse_json_into(text, *arena);
    return document_from_value(std::move(top), std::move(arena));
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
    if (!shape_ok) refuse_shape();
    return stamp;
}

}  // namespace mde
