// The database document: its shape, how Open reads it and how Save writes it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_stamp.h"
#include "json/arena.h"
#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

// The document: its data version and its entries (every later use expects objects, but the
// reader does not check them). Entries as read borrow their storage from the arena, which is
// declared first so that it outlives them; an entry the editor replaces is an owned value.
struct Document {
    std::shared_ptr<const Arena> arena;
    Value data_ver = Value(32);
    std::vector<Value> entries;
};

// The English wording of a document of the wrong shape (kind BadShape).
inline constexpr const char* SHAPE_ERROR = "invalid JSON format ({data_ver, data: []} required)";
// Throws FormatError(SHAPE_ERROR) with kind BadShape.
[[noreturn]] void refuse_shape();

// Logged, followed by the path, after the editor or the tool has saved a database.
inline const QString LOG_SAVED = QStringLiteral("[INFO] saved: ");

// Checks the document's shape and takes it apart; throws FormatError(SHAPE_ERROR).
Document document_from_value(Value top, std::shared_ptr<const Arena> arena = nullptr);

// Parses a whole database text as read_json does, its values kept in the document's arena.
Document parse_document(std::string_view text);

// Reads the database file at path; throws IoError or ParseError (message names the file) or
// FormatError(SHAPE_ERROR).
Document read_json(const QString& path);

// The bytes Save writes: data_ver then data, each entry's forty known keys in canonical order
// followed by its other keys. Throws FormatError("'key'") for the first missing key, before
// anything is written.
std::string serialize_document(const Value& data_ver, const std::vector<Value>& entries,
                               std::string_view line_ending);

// The first of the forty known keys (in canonical order) that entry lacks; Save refuses an
// entry without one of them.
std::optional<std::string_view> missing_known_key(const Object& entry);

// Throws FormatError for the first entry Save would refuse ("song entry N is not an object", or
// "'key'" for a missing known key); the writers check it before a byte is written, the session
// before its backup.
void throw_if_unsaveable(const std::vector<Value>& entries);

// The same bytes as serialize_document, handed to sink in pieces of about a megabyte (and a
// last, shorter one); the missing-key check runs before the first piece.
using ChunkSink = std::function<void(std::string_view)>;
void write_document(const Value& data_ver, const std::vector<Value>& entries,
                    std::string_view line_ending, const ChunkSink& sink);

// The verification read after a save: the file streamed through the reader's checks and the
// document's shape, without building the document; throws like read_json. Returns the stamp of
// the bytes it read.
FileStamp verify_json_file(const QString& path);

// Writes the document canonically with the platform's line ending, replacing the file as a
// whole (a failure leaves the previous file as it was). The new file keeps the old one's
// owner and group (as far as permitted), extended attributes and ACLs, and permission bits; a
// file with other hard links is rewritten in place instead, so that every name sees the new
// bytes (the backup before it holds the old ones), and so is another user's writable file in a
// sticky folder, which may not be replaced there. Links to the file are followed.
// in_place_allowed: false when no backup holds the old bytes; a rewrite in place cut short would
// then lose the table, so such a file is replaced as a whole too (its other names keep the old
// bytes).
void write_json(const QString& path, const Value& data_ver, const std::vector<Value>& entries,
                bool in_place_allowed = true);

}  // namespace mde
