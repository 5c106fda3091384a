// The forty known keys of a song entry in canonical order, with their defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace mde {

// What a new entry holds under a known key.
enum class KeyDefault : std::uint8_t {
    Integer,   // KeySpec::number
    Text,      // the empty text
    TenTexts,  // an array of ten empty texts
};

struct KeySpec {
    std::string_view name;
    KeyDefault kind = KeyDefault::Integer;
    std::int64_t number = 0;
    bool form = false;   // the form shows a field for it
    bool level = false;  // one of the ten chart levels
};

namespace key_detail {
constexpr KeySpec integer(std::string_view name, std::int64_t number = 0) {
    return {.name = name, .number = number};
}
constexpr KeySpec form_integer(std::string_view name, std::int64_t number = 0) {
    return {.name = name, .number = number, .form = true};
}
constexpr KeySpec form_text(std::string_view name) {
    return {.name = name, .kind = KeyDefault::Text, .form = true};
}
constexpr KeySpec level(std::string_view name) {
    return {.name = name, .form = true, .level = true};
}
}  // namespace key_detail

// Every known key once, in canonical order: the key sets below and the default entry are read
// from it.
inline constexpr std::array<KeySpec, 40> KEY_TABLE = {
    key_detail::form_integer("song_id"),
    key_detail::form_text("title"),
    key_detail::form_text("title_ascii"),
    key_detail::form_text("genre"),
    key_detail::form_text("artist"),
    key_detail::integer("texture_title"),
    key_detail::integer("texture_artist"),
    key_detail::integer("texture_genre"),
    key_detail::integer("texture_load"),
    key_detail::integer("texture_list"),
    key_detail::form_integer("font_idx"),
    key_detail::form_integer("game_version"),
    key_detail::integer("other_folder"),
    key_detail::integer("bemani_folder"),
    key_detail::integer("splittable_diff", 1),
    key_detail::level("SPB_level"),
    key_detail::level("SPN_level"),
    key_detail::level("SPH_level"),
    key_detail::level("SPA_level"),
    key_detail::level("SPL_level"),
    key_detail::level("DPB_level"),
    key_detail::level("DPN_level"),
    key_detail::level("DPH_level"),
    key_detail::level("DPA_level"),
    key_detail::level("DPL_level"),
    key_detail::form_integer("volume", 100),
    key_detail::integer("SPB_ident", 48),
    key_detail::integer("SPN_ident", 48),
    key_detail::integer("SPH_ident", 48),
    key_detail::integer("SPA_ident", 48),
    key_detail::integer("SPL_ident", 48),
    key_detail::integer("DPB_ident", 48),
    key_detail::integer("DPN_ident", 48),
    key_detail::integer("DPH_ident", 48),
    key_detail::integer("DPA_ident", 48),
    key_detail::integer("DPL_ident", 48),
    key_detail::form_text("bga_filename"),
    key_detail::form_integer("bga_delay"),
    key_detail::integer("afp_flag"),
    {.name = "afp_data", .kind = KeyDefault::TenTexts},
};

namespace key_detail {
constexpr bool any_key(const KeySpec&) { return true; }
constexpr bool form_key(const KeySpec& k) { return k.form; }
constexpr bool level_key(const KeySpec& k) { return k.level; }
constexpr bool text_key(const KeySpec& k) { return k.kind == KeyDefault::Text; }
constexpr bool numeric_form_key(const KeySpec& k) { return k.form && k.kind != KeyDefault::Text; }

template <bool (*Selected)(const KeySpec&)>
constexpr std::size_t count_keys() {
    std::size_t n = 0;
    for (const KeySpec& k : KEY_TABLE) n += Selected(k) ? 1 : 0;
    return n;
}

// The names of the selected keys, in canonical order.
template <bool (*Selected)(const KeySpec&)>
constexpr std::array<std::string_view, count_keys<Selected>()> key_names() {
    std::array<std::string_view, count_keys<Selected>()> names{};
    std::size_t n = 0;
    for (const KeySpec& k : KEY_TABLE)
        if (Selected(k)) names[n++] = k.name;
    return names;
}
}  // namespace key_detail

inline constexpr auto KEY_ORDER = key_detail::key_names<key_detail::any_key>();

// The twenty keys the form shows, in canonical order.
inline constexpr auto FORM_KEYS = key_detail::key_names<key_detail::form_key>();

inline constexpr auto LEVEL_KEYS = key_detail::key_names<key_detail::level_key>();

// The five keys whose default is text; every other form field is numeric.
inline constexpr auto TEXT_KEYS = key_detail::key_names<key_detail::text_key>();

// The ids the forty known keys have in this process. The value model numbers keys in the order
// they are first interned; the song part interns its forty itself, in canonical order, when the
// default entry is built at start, so they normally have the ids 1-40. Whatever was interned
// before (a settings file, a test) may have taken those, so their ids are looked up here, never
// assumed.
class KnownKeyIds {
public:
    KnownKeyIds();  // interns the forty keys
    std::uint32_t id(size_t position) const { return ids_[position]; }
    bool is_known(std::uint32_t id) const { return id < positions_.size() && positions_[id] != 0; }

private:
    std::array<std::uint32_t, KEY_TABLE.size()> ids_{};
    // Canonical position + 1 by id, up to the largest known id; 0 for the other keys.
    std::vector<std::uint8_t> positions_;
    static_assert(KEY_TABLE.size() < 255, "a position + 1 fits a byte");
};

inline const KnownKeyIds& known_key_ids() {
    static const KnownKeyIds ids;
    return ids;
}

// The id of KEY_ORDER[i].
inline std::uint32_t known_key_id(size_t i) { return known_key_ids().id(i); }
inline bool is_known_key_id(std::uint32_t id) { return known_key_ids().is_known(id); }

// True when the entry's members begin with the forty known keys in canonical order (as the
// editor saves them): a save then writes it in the order it has, in one pass.
inline bool in_canonical_order(const Object& entry) {
    if (entry.size() < KEY_ORDER.size()) return false;
    const KnownKeyIds& known = known_key_ids();
    for (size_t i = 0; i < KEY_ORDER.size(); ++i)
        if (entry[i].key_id() != known.id(i)) return false;
    return true;
}

bool is_form_key(std::string_view key);

// The default entry: all forty keys in canonical order. Copy it for each new entry; copies
// share nothing.
extern const Object& DEFAULT_ENTRY;

// The default value of one known key (null Value for an unknown key).
const Value& default_value(std::string_view key);

}  // namespace mde
