// The backups beside a table: their names, the listing among planted names, the song
// comparison, pruning, and a backup's table taken into an open session.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "database/backup_list.h"
#include "database/document.h"
#include "database/document_session.h"
#include "json/errors.h"
#include "support/files.h"
#include "support/songs.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::song;
using test::write_bytes;

// Only exact names with a valid date and time parse as backups. The plain name counts as number 1.
TEST(BackupName, OnlyTheWholePatternWithARealTimeIsABackup) {
    struct Case {
        QString name;
        bool backup;
        int number;
    };
    // Rejected: an explicit _1, a zero-padded number, a trailing suffix, a leading prefix, a short
    // time, an impossible month or hour, non-ASCII digits and an upper-case extension.
    const std::vector<Case> cases = {
        {u"music_data_backup_20240305_070809.json"_s, true, 1},
        {u"music_data_backup_20240305_070809_2.json"_s, true, 2},
        {u"music_data_backup_20240305_070809_13.json"_s, true, 13},
        {u"music_data_backup_20240305_070809_1.json"_s, false, 0},   // the first has no number
        {u"music_data_backup_20240305_070809_02.json"_s, false, 0},  // never made so
        {u"music_data_backup_20240305_070809.json.bak"_s, false, 0},
        {u"music_data_backup_20240305_070809.json.Ab12Cd"_s, false, 0},  // a half-made copy
        {u"x_music_data_backup_20240305_070809.json"_s, false, 0},
        {u"music_data_backup_20240305_07080.json"_s, false, 0},
        {u"music_data_backup_20241305_070809.json"_s, false, 0},      // month 13
        {u"music_data_backup_20240305_250809.json"_s, false, 0},      // hour 25
        {u"music_data_backup_２０２４0305_070809.json"_s, false, 0},  // other digits
        {u"music_data_backup_20240305_070809.JSON"_s, false, 0},
        {u"music_data.json"_s, false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<BackupName> got = parse_backup_name(c.name);
        ASSERT_EQ(got.has_value(), c.backup) << c.name.toStdString();
        // A rejected name has no number or time to check.
        if (!got) continue;
        EXPECT_EQ(got->number, c.number) << c.name.toStdString();
        // Every accepted case uses the same stamp.
        EXPECT_EQ(got->time, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    }
}

class BackupList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath(u"songs.json"_s);
        write_table(table, {song(1000, "a"), song(1001, "b")});
    }
    QString at(const QString& name) const { return dir.filePath(name); }
    static void write_table(const QString& path, const std::vector<Value>& entries) {
        write_json(path, Value(32), entries);
    }
    // Returns the file names only, in the order list_backups gives them.
    std::vector<QString> listed() const {
        std::vector<QString> names;
        for (const BackupFile& f : list_backups(table))
            names.push_back(QFileInfo(f.path).fileName());
        return names;
    }
    // What a user or another program may have put beside the table.
    void plant_names() {
        namespace fs = std::filesystem;
        // A suffix after ".json" and a longer extension must not count as backups.
        write_bytes(at(u"music_data_backup_20240101_000000.json.bak"_s), "{}");
        write_bytes(at(u"music_data_backup_20240101_000000.jsonx"_s), "{}");
        // A folder with a valid backup name.
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"music_data_backup_20240101_000001.json"_s));
#ifndef _WIN32
        // Links with backup names, one pointing at the table and one at a missing file. Neither
        // appears in the expected listings.
        fs::create_symlink(table.toStdString(),
                           at(u"music_data_backup_20240101_000002.json"_s).toStdString());
        fs::create_symlink(at(u"outside.json"_s).toStdString(),
                           at(u"music_data_backup_20240101_000003.json"_s).toStdString());
#endif
    }
    QTemporaryDir dir;
    QString table;
};

// Sorted newest first by the name's time, then by number descending. The numbers compare as
// numbers, so _10 comes before _2.
TEST_F(BackupList, NewestFirstByTheNamesTimeThenNumber) {
    for (const QString& name :
         {u"music_data_backup_20240305_070809.json"_s, u"music_data_backup_20250101_000000.json"_s,
          u"music_data_backup_20240305_070809_2.json"_s,
          u"music_data_backup_20240305_070809_10.json"_s,
          u"music_data_backup_20231231_235959.json"_s})
        write_bytes(at(name), "12345");
    plant_names();
    EXPECT_EQ(listed(), (std::vector<QString>{u"music_data_backup_20250101_000000.json"_s,
                                              u"music_data_backup_20240305_070809_10.json"_s,
                                              u"music_data_backup_20240305_070809_2.json"_s,
                                              u"music_data_backup_20240305_070809.json"_s,
                                              u"music_data_backup_20231231_235959.json"_s}));
    const std::vector<BackupFile> files = list_backups(table);
    // size is the byte count ("12345" is 5 bytes), and time comes from the name.
    EXPECT_EQ(files.front().size, 5);
    EXPECT_EQ(files.front().path, at(u"music_data_backup_20250101_000000.json"_s));
    EXPECT_EQ(files.front().time, QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)));
}

// A table path with no directory gives backup paths with none either.
TEST_F(BackupList, ABareTableListsBareNames) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    write_bytes(u"music_data_backup_20240305_070809.json"_s, "{}");
    const std::vector<BackupFile> files = list_backups(u"songs.json"_s);
    // The working directory is restored before the asserts, so a failure does not leave it
    // changed.
    QDir::setCurrent(saved);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front().path, u"music_data_backup_20240305_070809.json"_s);
}

// The table's own name matches the pattern, yet only the other file is listed. Pruning with keep 0
// removes only that file.
TEST_F(BackupList, ATableNamedLikeABackupIsNeverListedNorRemoved) {
    const QString named_so = at(u"music_data_backup_20240305_070809.json"_s);
    write_table(named_so, {song(1, "x")});
    write_bytes(at(u"music_data_backup_20200101_000000.json"_s), "{}");
    EXPECT_EQ(list_backups(named_so).size(), 1u);
    const PruneResult pruned = prune_backups(named_so, 0);
    EXPECT_EQ(pruned.removed.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(named_so));
}

// Keeping 2 of the 4 removes the two oldest: 20240305_070809 and 20230101_000000, newer first.
// Planted names and the table are untouched.
TEST_F(BackupList, PruneRemovesTheOldestBackupsAndNothingElse) {
    const std::vector<QString> names = {
        u"music_data_backup_20240305_070809.json"_s, u"music_data_backup_20240305_070809_2.json"_s,
        u"music_data_backup_20240306_000000.json"_s, u"music_data_backup_20230101_000000.json"_s};
    for (const QString& name : names) write_bytes(at(name), "{}");
    plant_names();
    const std::string table_bytes = read_bytes(table);
    // A snapshot of every entry, planted ones included, so the test can check that only the pruned
    // ones vanish.
    const QStringList before =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    const PruneResult pruned = prune_backups(table, 2);
    EXPECT_TRUE(pruned.failures.empty());
    std::vector<QString> removed;
    for (const BackupFile& f : pruned.removed) removed.push_back(QFileInfo(f.path).fileName());
    EXPECT_EQ(removed, (std::vector<QString>{u"music_data_backup_20240305_070809.json"_s,
                                             u"music_data_backup_20230101_000000.json"_s}));
    QStringList expected = before;
    for (const QString& name : removed) expected.removeAll(name);
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              expected);
    EXPECT_EQ(read_bytes(table), table_bytes);
    EXPECT_EQ(listed(), (std::vector<QString>{u"music_data_backup_20240306_000000.json"_s,
                                              u"music_data_backup_20240305_070809_2.json"_s}));
    // Keeping more than there are removes nothing.
    EXPECT_TRUE(prune_backups(table, 5).removed.empty());
    EXPECT_EQ(listed().size(), 2u);
}

// Songs match by number regardless of position. The nth entry with a number pairs with the nth
// earlier one with that number.
TEST(CompareSongs, MatchesBySongNumberInStoredOrder) {
    struct Case {
        const char* what;
        std::vector<Value> earlier, later;
        size_t added, removed, changed;
    };
    std::vector<Case> cases;
    // The same songs in another order give no changes.
    cases.push_back({"same", {song(1, "a"), song(2, "b")}, {song(2, "b"), song(1, "a")}, 0, 0, 0});
    // 1 is unchanged, 3 changed from "c" to "C", 2 was removed and 4 was added.
    cases.push_back({"one of each",
                     {song(1, "a"), song(2, "b"), song(3, "c")},
                     {song(1, "a"), song(3, "C"), song(4, "d")},
                     1,
                     1,
                     1});
    // Two entries of one number, with none before, count as two additions.
    cases.push_back({"empty earlier", {}, {song(1, "a"), song(1, "a")}, 2, 0, 0});
    cases.push_back({"empty later", {song(1, "a")}, {}, 0, 1, 0});
    // A second entry of one number is matched with the second of the earlier ones.
    cases.push_back({"duplicates",
                     {song(7, "x"), song(7, "y")},
                     {song(7, "x"), song(7, "z"), song(7, "w")},
                     1,
                     0,
                     1});
    for (const Case& c : cases) {
        const SongChanges got = compare_songs(c.earlier, c.later);
        EXPECT_EQ(got.added, c.added) << c.what;
        EXPECT_EQ(got.removed, c.removed) << c.what;
        EXPECT_EQ(got.changed, c.changed) << c.what;
    }
}

// A readable backup gives its song count and a comparison with the open entries. An unreadable one
// gives only a failure text.
TEST_F(BackupList, ASummaryCountsSongsAndComparesOrNamesTheFault) {
    const QString good = at(u"music_data_backup_20240305_070809.json"_s);
    write_table(good, {song(1000, "a"), song(1002, "c"), song(1003, "d")});
    const QString bad = at(u"music_data_backup_20240305_070810.json"_s);
    write_bytes(bad, "{\"data_ver\": 1, \"data\": [1]}");
    // The list is newest first, so files[0] is the bad 070810 file and files[1] the good one.
    std::vector<BackupFile> files = list_backups(table);
    ASSERT_EQ(files.size(), 2u);
    DocumentSession open;
    open.open(table);

    const BackupSummary fine = summarize_backup(files[1], &open.entries());
    ASSERT_TRUE(fine.songs);
    EXPECT_EQ(*fine.songs, 3u);
    ASSERT_TRUE(fine.changes);
    EXPECT_EQ(fine.changes->added, 1u);    // 1001
    EXPECT_EQ(fine.changes->removed, 2u);  // 1002, 1003
    EXPECT_EQ(fine.changes->changed, 0u);
    // With no entries to compare against, only the song count is filled in.
    EXPECT_FALSE(summarize_backup(files[1], nullptr).changes);

    const BackupSummary refused = summarize_backup(files[0], &open.entries());
    EXPECT_FALSE(refused.songs);
    EXPECT_FALSE(refused.changes);
    // The failure text refers to the first entry of "data" as entry 1.
    EXPECT_EQ(refused.failure, u"entry 1 is not an object"_s);
}

// Taking a backup's content replaces the session's entries and data_ver but leaves the table file
// and the session's path as they were.
TEST_F(BackupList, TakenContentIsUnsavedAndTheNextSaveBacksUpTheTableFirst) {
    const QString backup = at(u"music_data_backup_20240305_070809.json"_s);
    write_json(backup, Value("old"), {song(5, "five")});
    DocumentSession session;
    session.open(table);
    const std::string table_bytes = read_bytes(table);
    session.take_content_of(backup);
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(session.path(), table);
    EXPECT_EQ(read_bytes(table), table_bytes);
    ASSERT_EQ(session.entries().size(), 1u);
    EXPECT_EQ(session.data_ver(), Value("old"));

    // The save writes the taken content, and the test expects the table's earlier content to be
    // backed up first.
    session.save();
    // The saved table is expected to match the backup's bytes exactly.
    EXPECT_EQ(read_bytes(table), read_bytes(backup));
    // The table's earlier content is the newest backup now.
    const std::vector<BackupFile> files = list_backups(table);
    // Two backups: the one taken from, plus the new copy of the table's earlier content.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(read_bytes(files.front().path), table_bytes);
}

// A backup that fails the format or parse checks throws, and the session's entries and modified
// flag stay unchanged.
TEST_F(BackupList, ARefusedBackupLeavesTheSessionAsItWas) {
    const QString backup = at(u"music_data_backup_20240305_070809.json"_s);
    // Valid JSON whose song_id is a string, which take_content_of refuses with FormatError.
    write_bytes(backup, "{\"data_ver\": 1, \"data\": [{\"song_id\": \"x\"}]}");
    DocumentSession session;
    session.open(table);
    EXPECT_THROW(session.take_content_of(backup), FormatError);
    EXPECT_EQ(session.entries().size(), 2u);
    EXPECT_FALSE(session.modified());
    write_bytes(backup, "not json");
    EXPECT_THROW(session.take_content_of(backup), ParseError);
    EXPECT_EQ(session.entries().size(), 2u);
}

}  // namespace
}  // namespace mde
