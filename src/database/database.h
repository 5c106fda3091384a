// The music database file: reading, canonical writing, backups, the song-id rule and merges.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "database/arena.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/key_table.h"

namespace mde {

// The document: its data version and its entries (every later use expects objects, but the
// reader does not check them). Entries as read borrow their storage from the arena, which is
// declared first so that it outlives them; an entry the editor replaces is an owned value.
struct Document {
    std::shared_ptr<const Arena> arena;
    Value data_ver = Value(32);
    std::vector<Value> entries;
};

// Deepest nesting of arrays and objects the reader accepts; deeper input is refused cleanly.
// Kept where the recursive writer, copy and comparison stay far from any stack limit (also
// under sanitizers and on Windows' 1 MB main thread stack).
inline constexpr int MAX_JSON_DEPTH = 1000;

inline constexpr const char* SHAPE_ERROR = "JSONフォーマットが不正です（{data_ver, data: []} 必須）";

// ---- Reading -------------------------------------------------------------------------------

// Parses one JSON text (strict UTF-8, no byte-order mark, NaN/Infinity/-Infinity accepted,
// duplicate keys: later value at the first place). Throws ParseError naming line and column.
// The result owns all of its storage.
Value parse_json(std::string_view text);

// Parses a whole database text as read_json does, its values kept in the document's arena.
Document parse_document(std::string_view text);

// Checks the document's shape and takes it apart; throws FormatError(SHAPE_ERROR).
Document document_from_value(Value top, std::shared_ptr<const Arena> arena = nullptr);

// Told of every key an object names twice: the path of that object from the top (member names
// and array positions counted from 0, as in a JSON Pointer) and the key. Reading builds the
// same value whether or not anyone listens.
using DuplicateKeyHandler =
    std::function<void(const std::vector<std::string>& object_path, std::string_view key)>;

// A value as read from a file, with the arena its storage is in.
struct ParsedJson {
    std::shared_ptr<const Arena> arena;
    Value value;
    // Copying the value out makes an owned copy that outlives the arena.
    operator const Value&() const { return value; }
};

// Reads the JSON text of the file at path without looking at its shape; throws IoError or
// ParseError (the message names the file).
ParsedJson read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key = {});

// Reads the database file at path; throws IoError or ParseError (message names the file) or
// FormatError(SHAPE_ERROR).
Document read_json(const QString& path);

// ---- Writing -------------------------------------------------------------------------------

// Serialises any value with the canonical layout (indent spaces per level, the given line
// ending, no final line ending).
std::string to_json_text(const Value& value, int indent = 4,
                         std::string_view line_ending = "\n");

// The bytes Save writes: data_ver then data, each entry's forty known keys in canonical order
// followed by its other keys. Throws FormatError("'key'") for the first missing key, before
// anything is written.
std::string serialize_document(const Value& data_ver, const std::vector<Value>& entries,
                               std::string_view line_ending);

// The first of the forty known keys (in canonical order) that entry lacks; Save refuses an
// entry without one of them.
std::optional<std::string_view> missing_known_key(const Object& entry);

// The same bytes as serialize_document, handed to sink in pieces of about a megabyte (and a
// last, shorter one); the missing-key check runs before the first piece.
using ChunkSink = std::function<void(std::string_view)>;
void write_document(const Value& data_ver, const std::vector<Value>& entries,
                    std::string_view line_ending, const ChunkSink& sink);

// A JSON string literal of UTF-8 text, escaped as the canonical writer escapes (non-ASCII kept).
std::string json_quote(std::string_view utf8);

// The verification read after a save: the file streamed through the reader's checks and the
// document's shape, without building the document; throws like read_json.
void verify_json_file(const QString& path);

// Writes the document canonically with the platform's line ending, replacing the file as a
// whole (a failure leaves the previous file as it was; its permission bits are kept).
void write_json(const QString& path, const Value& data_ver, const std::vector<Value>& entries);

// Replaces path's content with bytes as one atomic step; throws IoError naming the file.
void write_file_atomically(const QString& path, std::string_view bytes);

// ---- Backup --------------------------------------------------------------------------------

// "music_data_backup_" + yyyyMMdd_HHmmss + ".json" in path's directory.
QString backup_path_for(const QString& path, const QDateTime& when);

// Copies the file with its times and permission bits, logs the result; never throws. Returns
// the backup's path, or an empty string when it failed.
QString backup_json(const QString& path);
// The same with the time that names the backup given (tests pin it to one second).
QString backup_json(const QString& path, const QDateTime& when);

// ---- Integers ------------------------------------------------------------------------------

// The text rule: surrounding white space dropped, optional sign, Unicode decimal digits with
// single underscores between them. nullopt when the text does not convert.
std::optional<std::int64_t> parse_int_text(QStringView text);

// The song-id integer rule for a stored value; throws ConversionError.
std::int64_t to_int(const Value& value);

// The song number of an entry; a missing song_id counts as missing_value.
std::int64_t entry_song_id(const Value& entry, std::int64_t missing_value = 0);

// The first entry the editor cannot work with, if any: one that is not an object, or whose
// song_id fails the rule (reason says why). Load refuses such a document as a whole.
struct UnusableEntry {
    size_t position = 0;  // counted from 0
    bool not_object = false;
    bool out_of_range = false;  // an integer (or a number) beyond the 64-bit range
    std::string reason;
};
std::optional<UnusableEntry> find_unusable_entry(const std::vector<Value>& entries);

// One more than the largest song number, 1000 without entries; throws ConversionError.
std::int64_t suggest_next_id(const std::vector<Value>& entries);

// Positions of all entries whose song number (missing = -1) equals song_id, in stored order;
// throws ConversionError.
std::vector<size_t> find_song_id(const std::vector<Value>& entries, std::int64_t song_id);

// ---- Merges --------------------------------------------------------------------------------

// A new entry: the default entry with the record's values laid over it.
Object merge_with_defaults(const Object& record);

// The stored entry with the record merged in: every stored key keeps its place, form fields
// take the record's values, hidden fields keep the stored values, missing known keys are
// appended with the record's values.
Object merge_preserve_unknown(const Object& old, const Object& record);

// ---- White space ---------------------------------------------------------------------------

// The program's white space set (U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_space(char32_t c);
QString trimmed(QStringView text);
bool is_blank(QStringView text);

// ---- Stored text ---------------------------------------------------------------------------

// Every conversion of stored UTF-8 text (values, keys, paths read from files) into a QString
// goes through here: unlike QString::fromUtf8 it keeps a leading U+FEFF as a character.
QString text_from_utf8(std::string_view utf8);

// ---- Settings file -------------------------------------------------------------------------

inline constexpr const char* CONFIG_FILE = "config.json";

// The settings object; an empty object when the file is missing or unreadable (logged).
Object load_config();
// Writes the object with two-space indentation; a failure is logged.
void save_config(const Object& cfg);
// Reads the settings anew, sets "last_json" and writes them back.
void remember_last_json(const QString& path);

}  // namespace mde
