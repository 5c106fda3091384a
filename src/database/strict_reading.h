// The reading with the library's own UTF-8 check throughout, the yardstick of the usual one.
#pragma once

#include <string_view>

#include "database/json_value.h"

namespace mde {

// Parses as parse_json does, but with the JSON library checking UTF-8 byte by byte on the
// only reading (parse_json checks finished texts itself and reads refusals again this way).
// The two must agree on every text: same value, or same message.
Value parse_json_strict(std::string_view text);

}  // namespace mde
