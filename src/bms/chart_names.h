// The file-name suffixes of charts and the one case rule every chart path is matched by.
#pragma once

#include <QString>
#include <array>
#include <string_view>

namespace mde {

inline constexpr std::string_view BMS_SUFFIX = ".bms";
// The BMS family: the drop box, the file dialog and the tool take all three.
inline constexpr std::array<std::string_view, 3> BMS_SUFFIXES = {BMS_SUFFIX, ".bme", ".bml"};
inline constexpr std::string_view BMSON_SUFFIX = ".bmson";

// True when path ends in suffix (ASCII, lower case) in any case. The path is lower-cased rather
// than compared case-insensitively: case folding would also let through letters such as U+017F
// (long s), which folds to "s" but lower-cases to itself.
bool has_chart_suffix(const QString& path, std::string_view suffix);

// .bms, .bme or .bml in any case.
bool is_bms_name(const QString& path);
// .bmson in any case.
bool is_bmson_name(const QString& path);

}  // namespace mde
