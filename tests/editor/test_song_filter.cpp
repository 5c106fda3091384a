// The song list's filter and sort without widgets: search, the six orders, failures, the cache.
#include <gtest/gtest.h>

#include <random>

#include "database/song_document.h"
#include "database/song_id.h"
#include "editor/song_filter.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "support/app_fixture.h"

namespace mde {
namespace {

using namespace Qt::StringLiterals;
using test::song;

// Builds an entry object holding only the given members, for entries that lack fields or hold
// values of unusual types.
Value bare(std::initializer_list<std::pair<std::string_view, Value>> members) {
    return Value(Object(members));
}

// "t3", "a1": built without operator+ on a literal, which GCC 12 warns about (-Wrestrict).
std::string word(char prefix, unsigned n) {
    std::string s = std::to_string(n);
    s.insert(s.begin(), prefix);
    return s;
}

// Builds a fresh filter over entries and returns the positions that rebuild lists, in display
// order, for this search and sort key.
std::vector<size_t> run(const std::vector<Value>& entries, const QString& search,
                        std::string_view key = "song_id_asc") {
    SongFilter filter(entries);
    return filter.rebuild(search, key);
}

TEST(SongFilter, SearchMatchesLowerCasedIdTitleArtist) {
    const std::vector<Value> entries =
        {
            song(1000, "Alpha", "Bob"),         song(1001, "beta", "アーティスト"),
            song(2000, "ＡＢＣ", "x"),          song(1002, "Übermut", "Ça"),
            bare({{"song_id", Value("3000")}}),  // text number, no title or artist
        };
    // With the empty search, rows sort by song number: 1000, 1001, 1002, 2000, then the text
    // "3000" read as 3000. This gives positions 0, 1, 3, 2, 4. A search of several keywords keeps
    // an entry only if each keyword appears in its number, title or artist.
    struct Case {
        QString search;
        std::vector<size_t> expected;
    } cases[] = {
        {u""_s, {0, 1, 3, 2, 4}},
        {u"1000 a"_s, {0}},                                    // across number and title
        {u"ALPHA"_s, {0}},                                     // the keyword is lower-cased too
        {u"a b"_s, {0}},                                       // across title and artist
        {QString::fromUtf8("\u3000\u3000"), {0, 1, 3, 2, 4}},  // blank keyword
        {QString::fromUtf8("\u3000bob\u3000 "), {0}},          // trimmed with the full set
        {QString::fromUtf8("ｂｃ"), {2}},                      // full-width letters fold too
        {QString::fromUtf8("ÜBER"), {3}},
        {QString::fromUtf8("ça"), {3}},
        {QString::fromUtf8("アーティ"), {1}},
        {u"3000"_s, {4}},                    // a number stored as text
        {u"1001 beta アーティスト"_s, {1}},  // across all three values
        {u"zzz"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(entries, c.search), c.expected) << c.search.toStdString();
}

// The list's refusal names the entry it cannot show by its position.
TEST(SongFilter, AnEntryThatIsNotAnObjectIsNamed) {
    // Positions 1 and 2 hold non-object values. The message counts entries from 1, so position 1
    // is named "entry 2".
    const std::vector<Value> entries = {song(1000, "a", "x"), Value(Array{}), Value("x")};
    SongFilter filter(entries);
    const struct {
        size_t pos;
        const char* message;
    } cases[] = {
        {1, "entry 2 of the song table is not an object"},
        {2, "entry 3 of the song table is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        try {
            (void)filter.title(c.pos);
            ADD_FAILURE() << "no refusal";
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A refusal leaves the filter usable: the valid entry is still read afterwards.
    EXPECT_EQ(filter.title(0), u"a"_s);
}

TEST(SongFilter, SortsAreStableInBothDirections) {
    // Positions 0..5; equal numbers, titles and artists keep the stored order.
    const std::vector<Value> entries = {
        song(1002, "b", "y"), song(1001, "a", "z"), song(1002, "a", "y"),
        song(1001, "b", "x"), song(1003, "a", "x"), song(1001, "c", "y"),
    };
    struct Case {
        std::string_view key;
        std::vector<size_t> expected;
    } cases[] = {
        {"song_id_asc", {1, 3, 5, 0, 2, 4}}, {"song_id_desc", {4, 0, 2, 1, 3, 5}},
        {"title_asc", {1, 2, 4, 0, 3, 5}},   {"title_desc", {5, 0, 3, 1, 2, 4}},
        {"artist_asc", {3, 4, 0, 2, 5, 1}},  {"artist_desc", {1, 0, 2, 5, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(entries, u""_s, c.key), c.expected) << c.key;
}

TEST(SongFilter, TextsCompareByCodePoint) {
    const std::vector<Value> entries = {
        song(1, "apple"), song(2, "\U0001F600"), song(3, "Ａ"), song(4, "Zoo"),
        song(5, "ab"),    song(6, "abc"),        song(7, "あ"),
    };
    // U+FF21 is below U+1F600 although its UTF-16 unit is above the surrogates; a prefix
    // sorts first; no case folding.
    EXPECT_EQ(run(entries, u""_s, "title_asc"), (std::vector<size_t>{3, 4, 5, 0, 6, 2, 1}));
    EXPECT_EQ(run(entries, u""_s, "title_desc"), (std::vector<size_t>{1, 2, 6, 0, 5, 4, 3}));
}

TEST(SongFilter, OtherValuesSortByTheTextTheListShows) {
    const std::vector<Value> entries = {
        bare({{"song_id", Value(1)}, {"title", Value(12)}, {"artist", Value("b")}}),
        bare({{"song_id", Value(2)}, {"title", Value("2")}, {"artist", Value(Array{})}}),
        bare({{"song_id", Value(3)}, {"artist", Value(nullptr)}}),
        bare({{"song_id", Value(4)}, {"title", Value(Array{Value(1)})}, {"artist", Value("a")}}),
    };
    // "" < "12" < "2" < "[1]" by code point; "[]" < "a" < "b" < "null".
    EXPECT_EQ(run(entries, u""_s, "title_asc"), (std::vector<size_t>{2, 0, 1, 3}));
    EXPECT_EQ(run(entries, u""_s, "artist_desc"), (std::vector<size_t>{2, 0, 3, 1}));
}

TEST(SongFilter, OnlyListedSongNumbersAreConverted) {
    const std::vector<Value> entries = {song(1000, "good"),
                                        bare({{"song_id", Value("x")}, {"title", Value("bad")}})};
    // The bad number "x" belongs to an entry that the search "good" leaves out, so no sort key
    // converts it. With the empty search the entry is listed, and every key then throws
    // ConversionError.
    for (std::string_view key : SORT_KEYS) {
        EXPECT_EQ(run(entries, u"good"_s, key), (std::vector<size_t>{0})) << key;
        EXPECT_THROW(run(entries, u""_s, key), ConversionError) << key;
    }
    const std::vector<Value> not_object = {song(1000, "good"), Value(Array{})};
    // A non-object entry is refused even when the search would leave it out, so the entry is
    // examined before any search test.
    EXPECT_THROW(run(not_object, u"good"_s), FormatError);
}

TEST(SongFilter, NumbersFollowTheSongIdRule) {
    const std::vector<Value> entries = {
        bare({{"song_id", Value("１２")}}),
        bare({{"title", Value("no id")}}),
        bare({{"song_id", Value(true)}}),
        bare({{"song_id", Value(7.9)}}),
    };
    SongFilter filter(entries);
    // The missing song_id reads as 0 and sorts first. The full-width "１２" reads as 12 and sorts
    // last, and the entries with true and 7.9 fall between them.
    EXPECT_EQ(filter.rebuild(u"", "song_id_asc"), (std::vector<size_t>{1, 2, 3, 0}));
    EXPECT_EQ(filter.song_number(0), 12);
    EXPECT_EQ(filter.song_number(1), 0);
    EXPECT_EQ(filter.title(1), QStringLiteral("no id"));
}

// Random edits made through the document must give the rows a fresh filter computes.
TEST(SongFilter, CacheFollowsEveryChange) {
    // A fixed seed makes every run take the same sequence of edits, so a failing step can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<Value> start;
    for (int i = 0; i < 40; ++i)
        start.push_back(song(1000 + int(rng() % 10), word('t', rng() % 7), word('a', rng() % 5)));
    SongDocument cached;
    // The cached filter is made while the document is still empty. Every row it later lists can
    // therefore only come from following the document's changes.
    SongFilter cache(cached);
    cached.replace_all(std::move(start));
    const QString searches[] = {u""_s, u"t1"_s, u"100"_s, u"a2"_s};
    // Each step makes one random edit, replacing, appending or erasing an entry (no edit is made
    // when a replace or erase meets an empty document). It then compares the cached rows with
    // those of a filter built from scratch.
    for (int step = 0; step < 300; ++step) {
        const int action = int(rng() % 3);
        if (action == 0 && !cached.empty()) {
            const size_t pos = rng() % cached.size();
            cached.replace(pos, song(1000 + int(rng() % 10), word('t', rng() % 7)));
        } else if (action == 1) {
            cached.append(song(1000 + int(rng() % 10), word('t', rng() % 7)));
        } else if (!cached.empty()) {
            cached.erase(rng() % cached.size());
        }
        const std::string_view key = SORT_KEYS[rng() % SORT_KEYS.size()];
        const QString& search = searches[rng() % 4];
        SongFilter fresh(cached.entries());
        // ASSERT stops at the first step that differs, and the message reports the step and key.
        ASSERT_EQ(cache.rebuild(search, key), fresh.rebuild(search, key))
            << "step " << step << " key " << key;
    }
}

TEST(ValueText, ShowsTextsNumbersAndOtherValues) {
    EXPECT_EQ(value_text(Value("曲")), QStringLiteral("曲"));
    EXPECT_EQ(value_text(Value(std::int64_t(-12))), QStringLiteral("-12"));
    // An integer too large for 64 bits, read from text, is shown digit for digit.
    EXPECT_EQ(value_text(Value::integer_from_text("123456789012345678901234")),
              QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(value_text(Value(1.5)), QStringLiteral("1.5"));
    EXPECT_EQ(value_text(Value(nullptr)), QStringLiteral("null"));
    // A member that is absent gives a null QString, not the text "null".
    EXPECT_EQ(member_text(song(1, "x"), "missing"), QString());
}

}  // namespace
}  // namespace mde
