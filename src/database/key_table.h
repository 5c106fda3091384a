// The forty known keys of a song entry in canonical order, with their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "database/json_value.h"

namespace mde {

inline constexpr std::array<std::string_view, 40> KEY_ORDER = {
    "song_id",       "title",          "title_ascii",   "genre",         "artist",
    "texture_title", "texture_artist", "texture_genre", "texture_load",  "texture_list",
    "font_idx",      "game_version",   "other_folder",  "bemani_folder", "splittable_diff",
    "SPB_level",     "SPN_level",      "SPH_level",     "SPA_level",     "SPL_level",
    "DPB_level",     "DPN_level",      "DPH_level",     "DPA_level",     "DPL_level",
    "volume",        "SPB_ident",      "SPN_ident",     "SPH_ident",     "SPA_ident",
    "SPL_ident",     "DPB_ident",      "DPN_ident",     "DPH_ident",     "DPA_ident",
    "DPL_ident",     "bga_filename",   "bga_delay",     "afp_flag",      "afp_data",
};

// The twenty keys the form shows, in canonical order.
inline constexpr std::array<std::string_view, 20> FORM_KEYS = {
    "song_id",   "title",        "title_ascii", "genre",        "artist",
    "font_idx",  "game_version", "SPB_level",   "SPN_level",    "SPH_level",
    "SPA_level", "SPL_level",    "DPB_level",   "DPN_level",    "DPH_level",
    "DPA_level", "DPL_level",    "volume",      "bga_filename", "bga_delay",
};

inline constexpr std::array<std::string_view, 10> LEVEL_KEYS = {
    "SPB_level", "SPN_level", "SPH_level", "SPA_level", "SPL_level",
    "DPB_level", "DPN_level", "DPH_level", "DPA_level", "DPL_level",
};

// The five keys whose default is text; every other form field is numeric.
inline constexpr std::array<std::string_view, 5> TEXT_KEYS = {
    "title", "title_ascii", "genre", "artist", "bga_filename",
};

// Known keys are interned first, in canonical order: KEY_ORDER[i] has the id i + 1.
constexpr std::uint32_t known_key_id(size_t i) { return std::uint32_t(i + 1); }
constexpr bool is_known_key_id(std::uint32_t id) { return id >= 1 && id <= KEY_ORDER.size(); }

bool is_form_key(std::string_view key);

// The default entry: all forty keys in canonical order. Copy it for each new entry; copies
// share nothing.
extern const Object& DEFAULT_ENTRY;

// The default value of one known key (null Value for an unknown key).
const Value& default_value(std::string_view key);

}  // namespace mde
