// The song table without widgets: Save one's decision, Delete's shift, the sort's permutation,
// a list cache that always matches the entries, and the dirty marks' signals.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <random>

#include "database/merges.h"
#include "database/song_id.h"
#include "editor/song_table.h"
#include "support/songs.h"

namespace mde {
namespace {

using test::song;

// Song ids of the entries in table order, so that a case can state the whole table's numbering as
// one vector such as {1000, 1001, 1002}.
std::vector<std::int64_t> numbers(const SongTable& table) {
    std::vector<std::int64_t> out;
    for (const Value& e : table.entries()) out.push_back(entry_song_id(e, 0));
    return out;
}

// "t3": built without operator+ on a literal, which GCC 12 warns about (-Wrestrict).
std::string word(char prefix, unsigned n) {
    std::string s = std::to_string(n);
    s.insert(s.begin(), prefix);
    return s;
}

// The typed record as an Object, the form save_one and write_back take, rather than the Value that
// song() returns.
Object record_of(std::int64_t id, const std::string& title) {
    Object r = song(id, title).as_object();
    return r;
}

// Whether anything would be lost: every mutator that changes an entry or the order counts;
// Load and Save start afresh; a write-back or sort that changes nothing does not count.
TEST(SongTable, ModifiedSinceLoadOrSave) {
    // Already in song-id order, so the plain sort case has nothing to move.
    const std::vector<Value> sorted = {song(1000, "a"), song(1001, "b"), song(1002, "c")};
    const struct {
        const char* what;
        std::function<void(SongTable&)> change;
        bool modified;
    } cases[] = {
        {"replace", [](SongTable& t) { t.replace(1, song(1001, "B")); }, true},
        {"write-back that changes a field",
         [](SongTable& t) {
             // "A" differs from the stored "a", so this write-back changes a field.
             t.write_back(0, Object{{"title", Value("A")}});
         },
         true},
        {"write-back that changes nothing",
         [](SongTable& t) {
             // The same title as stored: the entry is left equal, and this case expects no
             // modification.
             t.write_back(0, Object{{"title", Value("a")}});
         },
         false},
        {"append", [](SongTable& t) { t.append(song(1003, "d")); }, true},
        {"erase", [](SongTable& t) { t.erase(2); }, true},
        {"sort of a sorted table", [](SongTable& t) { t.sort_by_song_id(); }, false},
        {"sort that moves",
         [](SongTable& t) {
             // replace_all counts as a Load and clears the flag, so the modification seen
             // afterwards comes from the sort alone, which moves id 1 ahead of id 2.
             t.replace_all({song(2, "x"), song(1, "y")});
             t.sort_by_song_id();
         },
         true},
        {"dirty mark only", [](SongTable& t) { t.mark_dirty(1000); }, false},
    };
    // Each case gets a fresh table loaded from sorted, and clear_modified stands in for Save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongTable table;
        table.replace_all(sorted);
        EXPECT_FALSE(table.modified());
        c.change(table);
        EXPECT_EQ(table.modified(), c.modified);
        table.clear_modified();  // Save
        EXPECT_FALSE(table.modified());
    }
    // A change made before a Load is forgotten by that Load.
    SongTable table;
    table.append(song(1, "x"));
    ASSERT_TRUE(table.modified());
    table.replace_all(sorted);  // Load
    EXPECT_FALSE(table.modified());
}

// A target of nullopt asks for a new entry. A number already held by another entry is refused, and
// the table is left exactly as it was; pos is only checked when the save is not refused.
TEST(SongTable, SaveOneAddsUpdatesOrRefusesTakenNumbers) {
    struct Case {
        const char* what;
        std::optional<size_t> target;
        std::int64_t id;
        SaveOneResult::Kind kind;
        size_t pos;
        std::vector<std::int64_t> after;
    } cases[] = {
        {"new number added at the end",
         std::nullopt,
         1005,
         SaveOneResult::Added,
         3,
         {1000, 1001, 1002, 1005}},
        {"new entry with a taken number",
         std::nullopt,
         1001,
         SaveOneResult::NumberTaken,
         0,
         {1000, 1001, 1002}},
        {"update keeping its own number", 1, 1001, SaveOneResult::Updated, 1, {1000, 1001, 1002}},
        {"update to a free number", 1, 1007, SaveOneResult::Updated, 1, {1000, 1007, 1002}},
        {"update to another's number", 1, 1002, SaveOneResult::NumberTaken, 0, {1000, 1001, 1002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongTable table;
        // The middle entry carries a comment that the typed record lacks, so an update must merge
        // into the stored entry instead of replacing it.
        Object stored = song(1001, "old").as_object();
        stored.set("comment", Value("kept"));
        table.replace_all({song(1000, "a"), Value(stored), song(1002, "c")});
        const std::vector<Value> before = table.entries();
        const SaveOneResult r = table.save_one(c.target, record_of(c.id, "typed"));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(numbers(table), c.after);
        // A refusal must leave every entry equal to before, not just the numbers.
        if (c.kind == SaveOneResult::NumberTaken) {
            EXPECT_EQ(table.entries(), before);
            continue;
        }
        EXPECT_EQ(r.pos, c.pos);
        EXPECT_EQ(table.at(r.pos).as_object().find("title")->as_string(), "typed");
        const Value* comment = table.at(r.pos).as_object().find("comment");
        // An update keeps the comment. An addition must equal the typed record merged with
        // defaults, so nothing else slips in.
        if (c.kind == SaveOneResult::Updated) {
            ASSERT_NE(comment, nullptr);  // hidden and unknown keys survive an update
            EXPECT_EQ(*comment, Value("kept"));
        } else {
            EXPECT_EQ(table.at(r.pos), Value(merge_with_defaults(record_of(c.id, "typed"))));
        }
        // The cache lists the result, not the entries before it.
        EXPECT_EQ(table.rebuild(u"typed", "song_id_asc"), std::vector<size_t>{r.pos});
    }
}

// follow is a tracked position. Erasing before it shifts it down by one, erasing it gives nullopt,
// and erasing after it leaves it alone. For example, {0, 2, 1}: erasing position 0 moves the entry
// at 2 to 1.
TEST(SongTable, EraseShiftsTheFollowedPosition) {
    struct Case {
        size_t erased;
        std::optional<size_t> follow;
        std::optional<size_t> expected;
    } cases[] = {
        {1, 0, 0}, {1, 1, std::nullopt}, {1, 2, 1}, {0, 2, 1}, {2, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SongTable table;
        table.replace_all({song(1, "a"), song(2, "b"), song(3, "c")});
        EXPECT_EQ(table.erase(c.erased, c.follow), c.expected) << c.erased;
        EXPECT_EQ(table.size(), 2u);
        // Ids 1, 2 and 3 sit at positions 0, 1 and 2, so the followed entry's id is follow + 1;
        // finding that id at expected shows the same entry was followed.
        if (c.follow && c.expected) {
            EXPECT_EQ(entry_song_id(table.at(*c.expected)), std::int64_t(*c.follow + 1));
        }
    }
}

// moved_to[old] is the entry's new position. Ids 30, 10, 0, 10, 20 sort to 0, 10, 10, 20, 30,
// giving {4, 1, 0, 2, 3}. The stable sort keeps "first ten" ahead of "second ten".
TEST(SongTable, SortBySongIdIsStableAndSaysWhereEachEntryWent) {
    SongTable table;
    Object unnumbered = song(0, "none").as_object();
    unnumbered.erase("song_id");  // counts as 0
    table.replace_all({song(30, "x"), song(10, "first ten"), Value(unnumbered),
                       song(10, "second ten"), song(20, "y")});
    const std::vector<Value> before = table.entries();
    const std::vector<size_t> moved_to = table.sort_by_song_id();
    EXPECT_EQ(moved_to, (std::vector<size_t>{4, 1, 0, 2, 3}));
    for (size_t old = 0; old < before.size(); ++old)
        EXPECT_EQ(table.at(moved_to[old]), before[old]);
    // The titles now read none, first ten, second ten, y, x. In ascending order that is positions
    // 1, 0, 2, 4, 3, so the cache reflects the new positions.
    EXPECT_EQ(table.rebuild(u"", "title_asc"), (std::vector<size_t>{1, 0, 2, 4, 3}));
}

// "x" cannot convert to a number. The throw must come before any entry moves, so the order is
// unchanged.
TEST(SongTable, SortBySongIdWithAFailingNumberMovesNothing) {
    SongTable table;
    table.replace_all({song(3, "c"), Value(Object{{"song_id", Value("x")}}), song(1, "a")});
    const std::vector<Value> before = table.entries();
    EXPECT_THROW(table.sort_by_song_id(), ConversionError);
    EXPECT_EQ(table.entries(), before);
}

// Whatever the mutators do, the cached list equals one computed afresh from the entries.
TEST(SongTable, CacheFollowsEveryMutation) {
    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 rng(11);
    SongTable table;
    std::vector<Value> start;
    for (int i = 0; i < 12; ++i)
        start.push_back(song(100 + i % 5, word('t', unsigned(i % 7)), "a"));
    table.replace_all(start);
    const char* keys[] = {"song_id_asc", "title_desc", "artist_asc"};
    for (int step = 0; step < 300; ++step) {
        // Warm the caches first, so that every mutation has presorted orders to keep true.
        for (const char* key : keys) table.rebuild(u"", key);
        // Small ranges keep duplicate ids and titles common after mutations too.
        const std::int64_t id = std::int64_t(rng() % 9);
        const std::string title = word('t', unsigned(rng() % 7));
        switch (rng() % 5) {
            case 0:
                table.append(song(id, title));
                break;
            case 1:
                // The empty guards matter: rng() % 0 would divide by zero.
                if (!table.empty()) table.erase(rng() % table.size());
                break;
            case 2:
                if (!table.empty()) table.replace(rng() % table.size(), song(id, title));
                break;
            case 3:
                if (!table.empty()) table.write_back(rng() % table.size(), record_of(id, title));
                break;
            case 4:
                table.sort_by_song_id();
                break;
        }
        for (const char* key : keys) {
            // A filter built afresh from the current entries has no cached history, so it serves
            // as the reference.
            SongFilter fresh(table.entries());
            for (const char16_t* search : {u"", u"t3", u"10"})
                ASSERT_EQ(table.rebuild(search, key), fresh.rebuild(search, key)) << step << key;
        }
    }
}

// Signals fire only on real changes. Clearing with no marks emits nothing, marking 5 twice emits
// once, and a negative id is marked like any other.
TEST(SongTable, DirtyMarksSignalOnlyWhatChanged) {
    SongTable table;
    QSignalSpy added(&table, &SongTable::dirty_mark_added);
    QSignalSpy cleared(&table, &SongTable::dirty_marks_cleared);
    table.clear_dirty();
    EXPECT_EQ(cleared.count(), 0);  // nothing to clear
    table.mark_dirty(5);
    table.mark_dirty(5);
    table.mark_dirty(-3);
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toLongLong(), 5);
    EXPECT_EQ(added.at(1).at(0).toLongLong(), -3);
    EXPECT_TRUE(table.is_dirty(-3));
    table.replace_all({song(1, "a")});
    // replace_all does not touch the dirty marks.
    EXPECT_EQ(table.dirty_flags(), (std::set<std::int64_t>{-3, 5}));  // marks survive Load
    table.clear_dirty();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(table.dirty_flags().empty());
}

TEST(SongTable, ReplaceInPlaceSignalsItsPosition) {
    SongTable table;
    table.replace_all({song(1, "a"), song(2, "b")});
    QSignalSpy replaced(&table, &SongTable::entry_replaced);
    // write_back at position 1 emits entry_replaced with 1. The append after it adds no emission,
    // so the count stays 1.
    table.write_back(1, record_of(2, "bb"));
    table.append(song(3, "c"));  // not in place: the rows are set anew instead
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(replaced.at(0).at(0).toLongLong(), 1);
    EXPECT_EQ(table.title(1), QStringLiteral("bb"));
}

}  // namespace
}  // namespace mde
