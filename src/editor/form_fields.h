// The twenty form fields in one table: building, filling, collecting, validation and tooltips read
// it.
#pragma once

#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "database/key_table.h"

namespace mde {

struct FormFieldSpec {
    std::string_view key;    // the entry's key
    std::string_view label;  // the caption beside the field (and its accessible name)
    int width;               // characters
    bool numeric;            // written back when it loses the focus; an integer when collected
    // Permitted range of a numeric field; the default (an empty field) is the key's value in
    // DEFAULT_ENTRY, so the form and new entries cannot disagree about it.
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();
    bool required = false;     // Save one refuses a blank value
    QStringView tooltip = {};  // null: the level tooltip of the key

    constexpr bool has_range() const {
        return min != std::numeric_limits<std::int64_t>::min() ||
               max != std::numeric_limits<std::int64_t>::max();
    }
};

namespace form_detail {
constexpr FormFieldSpec text(std::string_view key, int width, bool required, QStringView tooltip) {
    return {.key = key,
            .label = key,
            .width = width,
            .numeric = false,
            .required = required,
            .tooltip = tooltip};
}
constexpr FormFieldSpec number(std::string_view key, int width, QStringView tooltip) {
    return {.key = key, .label = key, .width = width, .numeric = true, .tooltip = tooltip};
}
constexpr FormFieldSpec level(std::string_view key) { return {key, key, 6, true, 0, 99}; }
}  // namespace form_detail

// In the form's order, top to bottom: ten fields, a separator, the ten levels.
inline constexpr std::array<FormFieldSpec, 20> FORM_FIELDS = {
    form_detail::number("song_id", 12, u"曲ID（重複禁止）"),
    form_detail::text("title", 48, true, u"曲名（日本語）"),
    form_detail::text("title_ascii", 48, false, u"半角タイトル"),
    form_detail::text("genre", 48, true, u"ジャンル名"),
    form_detail::text("artist", 48, true, u"アーティスト名"),
    form_detail::number("font_idx", 8, u"フォントインデックス（標準0）"),
    form_detail::number("game_version", 8, u"収録バージョン番号"),
    form_detail::number("volume", 8, u"音量（標準100）"),
    form_detail::text("bga_filename", 32, true, u"BGAファイル名（拡張子なし）"),
    form_detail::number("bga_delay", 8, u"BGA遅延（負数で早く再生）"),
    form_detail::level("SPB_level"),
    form_detail::level("SPN_level"),
    form_detail::level("SPH_level"),
    form_detail::level("SPA_level"),
    form_detail::level("SPL_level"),
    form_detail::level("DPB_level"),
    form_detail::level("DPN_level"),
    form_detail::level("DPH_level"),
    form_detail::level("DPA_level"),
    form_detail::level("DPL_level"),
};
// The grid row of the separator; fields after it stand one row lower.
inline constexpr int FORM_SEPARATOR_ROW = 10;

// The fifteen numeric form fields, in canonical order: they write the form back when they lose
// the focus.
inline constexpr auto NUM_FIELDS = key_detail::key_names<key_detail::numeric_form_key>();

// The field's place in FORM_FIELDS, FORM_FIELDS.size() when the form has no such field. The
// compile-time checks below use places, not addresses: under the sanitizers GCC does not treat
// the comparison of an address with nullptr as a constant expression.
constexpr size_t form_field_index(std::string_view key) {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i)
        if (FORM_FIELDS[i].key == key) return i;
    return FORM_FIELDS.size();
}

constexpr const FormFieldSpec* find_form_field(std::string_view key) {
    const size_t i = form_field_index(key);
    return i < FORM_FIELDS.size() ? &FORM_FIELDS[i] : nullptr;
}

constexpr bool is_num_field(std::string_view key) {
    const size_t i = form_field_index(key);
    return i < FORM_FIELDS.size() && FORM_FIELDS[i].numeric;
}

constexpr int form_row_of(size_t index) {
    return int(index) < FORM_SEPARATOR_ROW ? int(index) : int(index) + 1;
}

namespace form_detail {
constexpr bool table_matches_form_keys() {
    if (FORM_FIELDS.size() != FORM_KEYS.size()) return false;
    return std::all_of(FORM_KEYS.begin(), FORM_KEYS.end(), [](std::string_view key) {
        return form_field_index(key) < FORM_FIELDS.size();
    });
}
constexpr bool levels_follow_separator() {
    for (size_t i = 0; i < LEVEL_KEYS.size(); ++i)
        if (FORM_FIELDS[size_t(FORM_SEPARATOR_ROW) + i].key != LEVEL_KEYS[i]) return false;
    return true;
}
constexpr bool text_fields_are_text_keys() {
    return std::all_of(FORM_FIELDS.begin(), FORM_FIELDS.end(), [](const FormFieldSpec& f) {
        const bool text_key =
            std::find(TEXT_KEYS.begin(), TEXT_KEYS.end(), f.key) != TEXT_KEYS.end();
        return f.numeric != text_key;
    });
}
}  // namespace form_detail

static_assert(form_detail::text_fields_are_text_keys(),
              "text fields are the keys with text defaults");
static_assert(form_detail::table_matches_form_keys(), "the form table must hold exactly FORM_KEYS");
static_assert(form_detail::levels_follow_separator(), "the ten levels stand after the separator");

}  // namespace mde
