// The song document without widgets: the add-or-update rule, the sort's permutation, the
// modified state, and the signals of every change.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "database/merges.h"
#include "database/song_document.h"
#include "database/song_id.h"
#include "support/songs.h"

namespace mde {
namespace {

using test::song;

std::vector<std::int64_t> numbers(const SongDocument& table) {
    std::vector<std::int64_t> out;
    for (const Value& e : table.entries()) out.push_back(entry_song_id(e, 0));
    return out;
}

// Builds an entry in the plain Object form that add_or_update and write_back take, from the same
// helper the tables are filled with.
Object record_of(std::int64_t id, const std::string& title) {
    Object r = song(id, title).as_object();
    return r;
}

// Whether anything would be lost: every mutator that changes an entry or the order counts;
// Load and Save start afresh; a write-back or sort that changes nothing does not count.
TEST(SongDocument, ModifiedSinceLoadOrSave) {
    // Already in song-id order, so the "sort of a sorted table" case moves nothing and must leave
    // the table unmodified.
    const std::vector<Value> sorted = {song(1000, "a"), song(1001, "b"), song(1002, "c")};
    // Each case runs on a freshly loaded copy of the sorted table; modified is whether that one
    // change must set the flag.
    const struct {
        const char* what;
        std::function<void(SongDocument&)> change;
        bool modified;
    } cases[] = {
        {"replace", [](SongDocument& t) { t.replace(1, song(1001, "B")); }, true},
        {"write-back that changes a field",
         [](SongDocument& t) {
             // "A" differs from the stored "a", so this write-back changes a field and counts.
             t.write_back(0, Object{{"title", Value("A")}});
         },
         true},
        {"write-back that changes nothing",
         [](SongDocument& t) {
             // Writes the value already stored, so the entry is unchanged and the flag must stay
             // clear.
             t.write_back(0, Object{{"title", Value("a")}});
         },
         false},
        {"append", [](SongDocument& t) { t.append(song(1003, "d")); }, true},
        {"erase", [](SongDocument& t) { t.erase(2); }, true},
        {"sort of a sorted table", [](SongDocument& t) { t.sort_by_song_id(); }, false},
        {"sort that moves",
         [](SongDocument& t) {
             // replace_all is a Load and leaves the flag clear; only the sort, which swaps ids 2
             // and 1 into 1, 2, sets it.
             t.replace_all({song(2, "x"), song(1, "y")});
             t.sort_by_song_id();
         },
         true},
        {"dirty mark only", [](SongDocument& t) { t.mark_dirty(1000); }, false},
    };
    // After each change, clear_modified must bring the flag back to false whatever the change did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongDocument table;
        table.replace_all(sorted);
        EXPECT_FALSE(table.modified());
        c.change(table);
        EXPECT_EQ(table.modified(), c.modified);
        table.clear_modified();  // Save
        EXPECT_FALSE(table.modified());
    }
    // Load must clear a flag that an earlier append had set.
    SongDocument table;
    table.append(song(1, "x"));
    ASSERT_TRUE(table.modified());
    table.replace_all(sorted);  // Load
    EXPECT_FALSE(table.modified());
}

// Every case starts from ids 1000, 1001, 1002. A null target adds a new entry; an index updates
// that entry. A refused number must leave the table exactly as it was.
TEST(SongDocument, AddOrUpdateAddsUpdatesOrRefusesTakenNumbers) {
    struct Case {
        const char* what;
        std::optional<size_t> target;
        std::int64_t id;
        AddOrUpdateResult::Kind kind;
        size_t pos;
        std::vector<std::int64_t> after;
    } cases[] = {
        {"new number added at the end",
         std::nullopt,
         1005,
         AddOrUpdateResult::Added,
         3,
         {1000, 1001, 1002, 1005}},
        {"new entry with a taken number",
         std::nullopt,
         1001,
         AddOrUpdateResult::NumberTaken,
         0,
         {1000, 1001, 1002}},
        {"update keeping its own number",
         1,
         1001,
         AddOrUpdateResult::Updated,
         1,
         {1000, 1001, 1002}},
        {"update to a free number", 1, 1007, AddOrUpdateResult::Updated, 1, {1000, 1007, 1002}},
        {"update to another's number",
         1,
         1002,
         AddOrUpdateResult::NumberTaken,
         0,
         {1000, 1001, 1002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongDocument table;
        // The middle entry carries a "comment" key that the typed record lacks, so an update can
        // be seen keeping keys it was not given.
        Object stored = song(1001, "old").as_object();
        stored.set("comment", Value("kept"));
        table.replace_all({song(1000, "a"), Value(stored), song(1002, "c")});
        const std::vector<Value> before = table.entries();
        const AddOrUpdateResult r = table.add_or_update(c.target, record_of(c.id, "typed"));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(numbers(table), c.after);
        // On refusal pos is not checked; the whole entry list must equal the snapshot.
        if (c.kind == AddOrUpdateResult::NumberTaken) {
            EXPECT_EQ(table.entries(), before);
            continue;
        }
        EXPECT_EQ(r.pos, c.pos);
        EXPECT_EQ(table.at(r.pos).as_object().find("title")->as_string(), "typed");
        const Value* comment = table.at(r.pos).as_object().find("comment");
        // An update keeps the stored comment, while an added entry holds exactly the typed record
        // merged with defaults.
        if (c.kind == AddOrUpdateResult::Updated) {
            ASSERT_NE(comment, nullptr);  // hidden and unknown keys survive an update
            EXPECT_EQ(*comment, Value("kept"));
        } else {
            EXPECT_EQ(table.at(r.pos), Value(merge_with_defaults(record_of(c.id, "typed"))));
        }
    }
}

// Each change says what it changed, so a view can follow its song and its rows.
TEST(SongDocument, EveryChangeIsSignalled) {
    // The spies attach after the first load, so that load's own reset is not counted.
    SongDocument table;
    table.replace_all({song(1, "a"), song(2, "b"), song(3, "c")});
    QSignalSpy reset(&table, &SongDocument::entries_reset);
    QSignalSpy inserted(&table, &SongDocument::entry_inserted);
    QSignalSpy removed(&table, &SongDocument::entry_removed);
    QSignalSpy reordered(&table, &SongDocument::entries_reordered);
    QSignalSpy modified(&table, &SongDocument::modified_changed);
    // Erasing row 1 reports position 1 and flips modified to true, once.
    table.erase(1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toLongLong(), 1);
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());
    // Two entries remain after the erase, so the appended song lands at position 2.
    table.append(song(0, "z"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toLongLong(), 2);
    // Number 9 is free, so it is added and inserted counts 2; the same number again is refused
    // with no signal.
    EXPECT_EQ(table.add_or_update(std::nullopt, record_of(9, "n")).kind, AddOrUpdateResult::Added);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(table.add_or_update(std::nullopt, record_of(9, "n")).kind,
              AddOrUpdateResult::NumberTaken);
    EXPECT_EQ(inserted.count(), 2);
    // Ids 1, 3, 0, 9 are out of order, so the sort reports one reordering; modified does not
    // signal again because it is already true.
    table.sort_by_song_id();
    EXPECT_EQ(reordered.count(), 1);
    EXPECT_EQ(modified.count(), 1);  // already modified: no flip
    table.clear_modified();
    ASSERT_EQ(modified.count(), 2);
    EXPECT_FALSE(modified.at(1).at(0).toBool());
    // A Load signals a reset rather than row-by-row changes.
    table.replace_all({song(5, "e")});
    EXPECT_EQ(reset.count(), 1);
}

// The tool's rule is the document's: a session without signals decides the same.
TEST(SongDocument, TheSessionsRuleIsTheDocuments) {
    // The free add_or_update on a DocumentSession, which has no signals, must give the same kinds
    // and positions as the SongDocument.
    DocumentSession session;
    session.replace_all({song(1000, "a"), song(1001, "b")});
    EXPECT_EQ(add_or_update(session, std::nullopt, record_of(1001, "x")).kind,
              AddOrUpdateResult::NumberTaken);
    const AddOrUpdateResult added = add_or_update(session, std::nullopt, record_of(1002, "x"));
    EXPECT_EQ(added.kind, AddOrUpdateResult::Added);
    EXPECT_EQ(added.pos, 2u);
    EXPECT_EQ(session.entries()[2], Value(merge_with_defaults(record_of(1002, "x"))));
    // Updating entry 0 to 1002, which entry 2 now holds, is refused.
    EXPECT_EQ(add_or_update(session, 0, record_of(1002, "x")).kind, AddOrUpdateResult::NumberTaken);
}

// Ids 30, 10, 0 (missing), 10, 20 sort to 0, 10, 10, 20, 30; moved_to[old] is the new position,
// e.g. old 0 (id 30) goes to 4 and the unnumbered old 2 goes to 0. The first ten stays ahead of
// the second, which shows the sort is stable.
TEST(SongDocument, SortBySongIdIsStableAndSaysWhereEachEntryWent) {
    SongDocument table;
    Object unnumbered = song(0, "none").as_object();
    unnumbered.erase("song_id");  // counts as 0
    table.replace_all({song(30, "x"), song(10, "first ten"), Value(unnumbered),
                       song(10, "second ten"), song(20, "y")});
    const std::vector<Value> before = table.entries();
    const std::vector<size_t> moved_to = table.sort_by_song_id();
    EXPECT_EQ(moved_to, (std::vector<size_t>{4, 1, 0, 2, 3}));
    for (size_t old = 0; old < before.size(); ++old)
        EXPECT_EQ(table.at(moved_to[old]), before[old]);
}

// The string id "x" cannot be read as a number, so the sort throws, and the order must be
// untouched, not half sorted.
TEST(SongDocument, SortBySongIdWithAFailingNumberMovesNothing) {
    SongDocument table;
    table.replace_all({song(3, "c"), Value(Object{{"song_id", Value("x")}}), song(1, "a")});
    const std::vector<Value> before = table.entries();
    EXPECT_THROW(table.sort_by_song_id(), ConversionError);
    EXPECT_EQ(table.entries(), before);
}

// Clearing an empty set signals nothing; marking 5 twice signals once; a negative id is a valid
// mark.
TEST(SongDocument, DirtyMarksSignalOnlyWhatChanged) {
    SongDocument table;
    QSignalSpy added(&table, &SongDocument::dirty_mark_added);
    QSignalSpy cleared(&table, &SongDocument::dirty_marks_cleared);
    table.clear_dirty();
    EXPECT_EQ(cleared.count(), 0);  // nothing to clear
    table.mark_dirty(5);
    table.mark_dirty(5);
    table.mark_dirty(-3);
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toLongLong(), 5);
    EXPECT_EQ(added.at(1).at(0).toLongLong(), -3);
    EXPECT_TRUE(table.is_dirty(-3));
    // The marks are kept apart from the entries, so replacing all entries leaves them as they
    // were.
    table.replace_all({song(1, "a")});
    EXPECT_EQ(table.dirty_flags(), (std::set<std::int64_t>{-3, 5}));  // marks survive Load
    table.clear_dirty();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(table.dirty_flags().empty());
}

// What taking a step back needs: an entry put back in its place, a sort taken back by its
// permutation alone (anything else moves nothing), one mark taken back.
TEST(SongDocument, InsertReorderAndUnmarkSignalWhatTheyChange) {
    // Inserting at 1 puts id 2 between 1 and 3; position 4 lies beyond the end of three entries
    // and throws.
    SongDocument table;
    table.replace_all({song(1, "a"), song(3, "c")});
    QSignalSpy inserted(&table, &SongDocument::entry_inserted);
    QSignalSpy reordered(&table, &SongDocument::entries_reordered);
    QSignalSpy unmarked(&table, &SongDocument::dirty_mark_removed);
    table.insert(1, song(2, "b"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toLongLong(), 1);
    EXPECT_TRUE(table.modified());
    EXPECT_THROW(table.insert(4, song(4, "d")), std::out_of_range);

    const std::vector<Value> before = table.entries();
    // The vector maps old position to new: {2, 0, 1} sends old 0 to 2, so new row 0 holds
    // before[1]. Its inverse {1, 2, 0} restores the original order.
    table.reorder({2, 0, 1});
    EXPECT_EQ(table.entries(), (std::vector<Value>{before[1], before[2], before[0]}));
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered.at(0).at(0).value<std::vector<size_t>>(), (std::vector<size_t>{2, 0, 1}));
    table.reorder({1, 2, 0});
    EXPECT_EQ(table.entries(), before);
    // A repeated index, a wrong length and an index out of range each throw and move nothing; only
    // the two valid reorders are signalled.
    for (const std::vector<size_t>& wrong :
         {std::vector<size_t>{0, 0, 1}, std::vector<size_t>{0, 1}, std::vector<size_t>{0, 1, 3}}) {
        EXPECT_THROW(table.reorder(wrong), std::invalid_argument);
        EXPECT_EQ(table.entries(), before);
    }
    EXPECT_EQ(reordered.count(), 2);

    // Unmarking an absent mark signals nothing, so the second unmark adds no signal.
    table.mark_dirty(2);
    table.unmark_dirty(2);
    table.unmark_dirty(2);
    ASSERT_EQ(unmarked.count(), 1);
    EXPECT_EQ(unmarked.at(0).at(0).toLongLong(), 2);
    EXPECT_TRUE(table.dirty_flags().empty());
}

// Only a change at an existing row is signalled as a replacement; the append that follows must not
// add a second one.
TEST(SongDocument, ReplaceInPlaceSignalsItsPosition) {
    SongDocument table;
    table.replace_all({song(1, "a"), song(2, "b")});
    QSignalSpy replaced(&table, &SongDocument::entry_replaced);
    table.write_back(1, record_of(2, "bb"));
    table.append(song(3, "c"));  // not in place: the rows are set anew instead
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(replaced.at(0).at(0).toLongLong(), 1);
    EXPECT_EQ(table.at(1).as_object().find("title")->as_string(), "bb");
}

}  // namespace
}  // namespace mde
