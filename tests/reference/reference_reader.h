// The first reader, on RapidJSON's SAX parser, kept as the reference the strict reader is
// compared with by the tests and fuzzers; the program itself has only the strict reader.
#pragma once

#include <QString>
#include <string_view>

#include "json/json_reader.h"

namespace mde::reference {

// The same contracts, results and messages as parse_json, read_json_value and verify_json_file.
Value parse_json(std::string_view text);
ParsedJson read_json_value(const QString& path, const DuplicateKeyHandler& on_duplicate_key = {});
void verify_json_file(const QString& path);

// Parses as parse_json does, but with the JSON library checking UTF-8 byte by byte on the only
// reading (parse_json checks finished texts itself and reads refusals again this way). Every
// reader must agree with it on every text: same value, or same message.
Value parse_json_library_checked(std::string_view text);

}  // namespace mde::reference
