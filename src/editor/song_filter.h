// The song list's filter and sort over the entries, with the little per-entry state it caches.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace mde {

class SongDocument;

inline constexpr std::array<std::string_view, 6> SORT_KEYS = {
    "song_id_asc", "song_id_desc", "title_asc", "title_desc", "artist_asc", "artist_desc",
};
inline constexpr std::string_view DEFAULT_SORT_KEY = "song_id_asc";

// How the list and the form show a stored value as text: text as it is, numbers in decimal,
// anything else in compact JSON.
QString value_text(const Value& value);
// The text of an entry's member, empty when the entry lacks it.
QString member_text(const Value& entry, std::string_view key);

// Filters and sorts a vector of entries it does not own. The cache is only as true as the
// notifications it gets: built on a SongDocument it follows the document's signals (connected
// first, so it is true before any other listener asks); built on a bare vector it is a reader
// of that vector as it stands.
//
// What is cached stays small beside the document: a song number and a span per entry, the
// presorted orders asked for (four bytes per entry each), and the lower-cased search texts,
// made only once a keyword is typed and packed into one buffer. Titles and artists are read
// from the entries themselves, for the rows on screen and for sorting.
class SongFilter {
public:
    explicit SongFilter(const std::vector<Value>& entries);
    // Follows every change of the document until it is destroyed.
    explicit SongFilter(const SongDocument& document);
    ~SongFilter();
    SongFilter(const SongFilter&) = delete;
    SongFilter& operator=(const SongFilter&) = delete;

    // Positions of the entries whose "id title artist" text holds the search keyword (trimmed,
    // lower case), ordered by sort_key, stable in both directions. Every listed entry's song
    // number is converted (so song_number() of a listed position cannot fail afterwards);
    // throws ConversionError for a listed entry whose song number fails, FormatError for an
    // entry that is not an object, std::invalid_argument for an unknown sort key.
    std::vector<size_t> rebuild(QStringView search, std::string_view sort_key);

    // The song number (missing = 0); throws ConversionError.
    std::int64_t song_number(size_t pos);
    // The title as the list shows it; throws FormatError for an entry that is not an object.
    QString title(size_t pos) const;
    // Number of entries the cache knows of.
    size_t size() const { return spans_.size(); }

private:
    // Everything may have changed (Load, reordering).
    void reset();
    void entry_changed(size_t pos);
    void entry_inserted(size_t pos);
    void entry_removed(size_t pos);
    // The entries were permuted: the entry at old position i now stands at moved_to[i].
    void entries_reordered(const std::vector<size_t>& moved_to);

    // Where an entry's search text lies in haystack_text_, and what is known of the entry.
    struct Span {
        size_t start = 0;
        std::uint32_t length = 0;
        bool haystack_ready = false;
        bool number_ready = false;
    };
    const Object& object_at(size_t pos) const;
    // The lower-cased "id title artist" text, made on first use.
    QStringView haystack(size_t pos);
    // Converts and caches the song number like song_number(); false where it does not convert.
    bool try_number(size_t pos);
    bool ordered_before(std::uint32_t a, std::uint32_t b, size_t key_index) const;
    // The entries ordered by one sort key, built on demand; nullopt when some song number
    // fails, so the caller falls back to sorting only the listed entries.
    const std::vector<std::uint32_t>* presorted(size_t key_index);
    void sort_positions(std::vector<std::uint32_t>& positions, size_t key_index);
    void drop_orders();
    void forget(size_t pos);
    void compact_haystacks();

    const std::vector<Value>& entries_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<Span> spans_;
    std::vector<std::int64_t> numbers_;  // valid where the span says number_ready
    size_t numbers_ready_ = 0;
    // The search texts of all entries, one after another; a changed entry's new text goes to
    // the end and its old one is abandoned until the buffer is compacted.
    std::vector<char16_t> haystack_text_;
    // Characters of haystack_text_ that spans still point at.
    size_t haystack_live_ = 0;
    std::vector<std::uint8_t> matched_;  // per entry, reused by every rebuild
    std::array<std::optional<std::vector<std::uint32_t>>, SORT_KEYS.size()> orders_;
};

}  // namespace mde
