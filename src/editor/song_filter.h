// The song list's filter and sort over the entries, with the per-entry texts it needs cached.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/json_value.h"

namespace mde {

inline constexpr std::array<std::string_view, 6> SORT_KEYS = {
    "song_id_asc", "song_id_desc", "title_asc", "title_desc", "artist_asc", "artist_desc",
};
inline constexpr std::string_view DEFAULT_SORT_KEY = "song_id_asc";

// How the list and the form show a stored value as text: text as it is, numbers in decimal,
// anything else in compact JSON.
QString value_text(const Value& value);
// The text of an entry's member, empty when the entry lacks it.
QString member_text(const Value& entry, std::string_view key);

// Works on a vector owned by the window. The cache is only as true as the notifications the
// owner sends: every change of an entry, every insertion, removal or reordering must be told.
class SongFilter {
public:
    explicit SongFilter(const std::vector<Value>& entries);

    // Everything may have changed (Load, reordering).
    void reset();
    void entry_changed(size_t pos);
    void entry_inserted(size_t pos);
    void entry_removed(size_t pos);

    // Positions of the entries whose "id title artist" text holds the search keyword (trimmed,
    // lower case), ordered by sort_key, stable in both directions. Every listed entry's song
    // number is converted (so song_number() of a listed position cannot fail afterwards);
    // throws ConversionError for a listed entry whose song number fails, FormatError for an
    // entry that is not an object, std::invalid_argument for an unknown sort key.
    std::vector<size_t> rebuild(QStringView search, std::string_view sort_key);

    // The song number (missing = 0); throws ConversionError.
    std::int64_t song_number(size_t pos);
    // The title as the list shows it.
    const QString& title(size_t pos);
    // Number of entries the cache knows of.
    size_t size() const { return slots_.size(); }

private:
    struct Slot {
        bool texts_ready = false;
        bool number_ready = false;
        std::int64_t number = 0;
        QString haystack;          // lower-cased "id title artist"
        QString title;             // as shown in the row
        std::string title_key;     // UTF-8: byte order is code point order
        std::string artist_key;
    };
    Slot& texts(size_t pos);
    // Converts and caches the song number like song_number(); false where it does not convert.
    bool try_number(size_t pos);
    // The entries ordered by one sort key, built on demand; nullopt when some song number
    // fails, so the caller falls back to sorting only the listed entries.
    const std::vector<std::uint32_t>* presorted(size_t key_index);
    void sort_positions(std::vector<std::uint32_t>& positions, size_t key_index);
    void drop_orders();

    const std::vector<Value>& entries_;
    std::vector<Slot> slots_;
    size_t numbers_ready_ = 0;  // slots whose song number is converted
    std::vector<std::uint8_t> matched_;  // per entry, reused by every rebuild
    std::array<std::optional<std::vector<std::uint32_t>>, SORT_KEYS.size()> orders_;
};

}  // namespace mde
