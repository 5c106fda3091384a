// Reading JSON text into the ordered value model: strict UTF-8, exact integers, clear refusals.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_stamp.h"
#include "json/arena.h"
#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

// Deepest nesting of arrays and objects the reader accepts; deeper input is refused cleanly.
// Kept where the recursive writer, copy and comparison stay far from any stack limit (also
// under sanitizers and on Windows' 1 MB main thread stack).
inline constexpr int MAX_JSON_DEPTH = 1000;

// Parses one JSON text (strict UTF-8, no byte-order mark, NaN/Infinity/-Infinity accepted,
// duplicate keys: later value at the first place). Throws ParseError naming line and column.
// The result owns all of its storage.
Value parse_json(std::string_view text);

// Parses as parse_json does, the value's storage laid out in arena (which must outlive it).
Value parse_json_into(std::string_view text, Arena& arena);

// Told of every key an object names twice: the path of that object from the top (member names
// and array positions counted from 0, as in a JSON Pointer) and the key. Reading builds the
// same value whether or not anyone listens.
using DuplicateKeyHandler =
    std::function<void(const std::vector<std::string>& object_path, std::string_view key)>;

// Told of every number read as a double, spelt with a fraction or an exponent (not NaN or
// Infinity): the path of the value from the top (as for a repeated key), its text and the double
// it became. A save writes the double, which may be another number (rounded, or Infinity).
using NumberTextHandler = std::function<void(const std::vector<std::string>& value_path,
                                             std::string_view text, double read_as)>;

// A value as read from a file, with the arena its storage is in.
struct ParsedJson {
    std::shared_ptr<const Arena> arena;
    Value value;
    // Copying the value out makes an owned copy that outlives the arena.
    operator const Value&() const { return value; }
};

// Reads the JSON text of the file at path without looking at its shape; throws IoError or
// ParseError (the message names the file). stamp, when given, receives the stamp of the bytes
// read (hashed as they stream by). on_number_text: as on_duplicate_key, told once the whole file
// has been read.
ParsedJson read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key = {},
                           FileStamp* stamp = nullptr,
                           const NumberTextHandler& on_number_text = {});

// Reads a JSON text held in memory as read_json_value reads a file (standard input, say): the
// same refusals, worded for a file and naming it as name, and the handlers told once the whole
// text has been read.
ParsedJson read_json_text(std::string_view text, const std::string& name,
                          const DuplicateKeyHandler& on_duplicate_key = {},
                          const NumberTextHandler& on_number_text = {});

}  // namespace mde
