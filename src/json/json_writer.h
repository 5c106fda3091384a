// The canonical layout of any JSON value, and the atomic replacement of a file's bytes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

// Spaces per nesting level in a saved table.
inline constexpr int CANONICAL_INDENT = 4;

// Serialises any value with the canonical layout (indent spaces per level, the given line
// ending, no final line ending).
std::string to_json_text(const Value& value, int indent = CANONICAL_INDENT,
                         std::string_view line_ending = "\n");

// Replaces path's content with bytes as one atomic step; throws IoError naming the file.
void write_file_atomically(const QString& path, std::string_view bytes);

}  // namespace mde
