// Tests of `music-data backups` (listing, --json, --prune) and `music-data restore`, among names
// planted beside the table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <string>
#include <vector>

#include "database/document.h"
#include "json/json_value.h"
#include "support/files.h"
#include "support/songs.h"
#include "support/tool_run.h"

namespace {

using mde::test::platform_lines;
using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::song;
using mde::test::ToolRun;
using mde::test::write_bytes;
using namespace Qt::StringLiterals;

const QString TABLE = u"music_data.json"_s;
const QString OLD = u"music_data_backup_20240305_070809.json"_s;
const QString OLDER = u"music_data_backup_20240301_000000_2.json"_s;

// Writes a well-formed table holding the given entries through the tool's own writer, so listings
// and restores compare against content the tool itself would produce.
void write_table(const QString& path, const std::vector<mde::Value>& entries) {
    mde::write_json(path, mde::Value(32), entries);
}

// The table, two backups of it, and what else may lie beside it: a link and a folder of a
// backup's name, a file whose name only begins like one.
void plant() {
    // The table holds songs 1000, 1001 and 1002, and OLD holds 1000, 1001 with another title, 1005
    // and 1006. Counted against OLD, the table has 1002 added, 1005 and 1006 removed, and 1001
    // changed, which gives the expected "1 added, 2 removed, 1 changed" and "4 songs".
    write_table(TABLE, {song(1000, "a"), song(1001, "b"), song(1002, "c")});
    write_table(OLD, {song(1000, "a"), song(1001, "B"), song(1005, "e"), song(1006, "f")});
    // OLDER is 12 bytes long and has no data_ver member. It still matches the backup pattern, so
    // it is listed as unreadable rather than left out.
    write_bytes(OLDER, "{\"data\": []}");
    // Only the start of this name looks like a backup, so no listing or prune may touch it.
    write_bytes(u"music_data_backup_20240101_000000.json.txt"_s, "{}");
    // A directory with a backup's name. It must not be listed, and it must still exist after a
    // prune that keeps nothing.
    ASSERT_TRUE(QDir::current().mkdir(u"music_data_backup_20240102_000000.json"_s));
#ifndef _WIN32
    // A link with a backup's name that points at the table. It is made only off Windows, yet the
    // expected listings are the same everywhere, so the link is never listed.
    std::filesystem::create_symlink(TABLE.toStdString(), "music_data_backup_20240103_000000.json");
#endif
}

QStringList folder() {
    // Every entry of the working directory, links and special files included. Comparing whole
    // snapshots shows exactly what a command removed or created.
    return QDir::current().entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

TEST(BackupsCommand, ListsNewestFirstWithSongsAndChangesSinceEach) {
    plant();
    const ToolRun r = run_tool({u"backups"_s, TABLE});
    EXPECT_EQ(r.status, 0) << r.err;
    // OLD's size depends on the writer's layout and line endings, so it is read from disk rather
    // than written out.
    const std::string size_old = std::to_string(QFileInfo(OLD).size());
    EXPECT_EQ(
        r.out,
        platform_lines("music_data_backup_20240305_070809.json  2024-03-05 07:08:09  " + size_old +
                       " bytes  4 songs  1 added, 2 removed, 1 changed\n"
                       "music_data_backup_20240301_000000_2.json  2024-03-01 00:00:00  12 bytes"
                       "  unreadable: "
                       "invalid JSON format ({data_ver, data: []} required)\n"));
    EXPECT_EQ(r.err, "");
}

// The record for the unreadable backup keeps the same members, with null counts, and adds an error
// member.
TEST(BackupsCommand, JsonGivesTheSameOneObjectALine) {
    plant();
    const ToolRun r = run_tool({u"backups"_s, u"--json"_s, TABLE});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string size_old = std::to_string(QFileInfo(OLD).size());
    EXPECT_EQ(r.out,
              platform_lines(
                  "{\"path\": \"music_data_backup_20240305_070809.json\", \"name\": "
                  "\"music_data_backup_20240305_070809.json\", \"time\": \"2024-03-05 07:08:09\", "
                  "\"size\": " +
                  size_old +
                  ", \"songs\": 4, \"added\": 1, \"removed\": 2, \"changed\": 1}\n"
                  "{\"path\": \"music_data_backup_20240301_000000_2.json\", \"name\": "
                  "\"music_data_backup_20240301_000000_2.json\", \"time\": \"2024-03-01 "
                  "00:00:00\", \"size\": 12, \"songs\": null, \"added\": null, \"removed\": null, "
                  "\"changed\": null, \"error\": \""
                  "invalid JSON format ({data_ver, data: []} required)\"}\n"));
}

TEST(BackupsCommand, ATableInAFolderListsItsBackupsByTheirPath) {
    ASSERT_TRUE(QDir::current().mkdir(u"db"_s));
    write_table(u"db/songs.json"_s, {song(1, "a")});
    write_table(u"db/"_s + OLD, {song(1, "a")});
    const ToolRun r = run_tool({u"backups"_s, u"db/songs.json"_s});
    EXPECT_EQ(r.status, 0) << r.err;
    // The first 43 characters are "db/" (3), the 38-character backup name and two spaces. The path
    // is therefore listed with the table's folder in front, not as a bare name.
    EXPECT_EQ(r.out.substr(0, 43), "db/music_data_backup_20240305_070809.json  ");
    // The path listed is what restore takes.
    EXPECT_EQ(run_tool({u"restore"_s, u"db/songs.json"_s, u"db/"_s + OLD}).status, 0);
}

TEST(BackupsCommand, AnUnreadableTableListsWithoutTheComparisonAndFails) {
    plant();
    write_bytes(TABLE, "{ broken");
    const ToolRun r = run_tool({u"backups"_s, TABLE});
    EXPECT_EQ(r.status, 1);
    // Without a readable table, the backup's own time and song count are still printed.
    EXPECT_NE(r.out.find("07:08:09  "), std::string::npos);
    // The line ends right after "4 songs", so the comparison columns are dropped rather than shown
    // empty.
    EXPECT_NE(r.out.find("  4 songs" + platform_lines("\n")), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("music-data: music_data.json: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; the backups are listed without the songs added, removed and changed"),
              std::string::npos)
        << r.err;
}

TEST(BackupsCommand, PruneRemovesOnlyOldBackupsAndListsThem) {
    plant();
    const std::string table_bytes = read_bytes(TABLE);
    // The expected folder is the snapshot taken before the prune, minus the one backup to be
    // removed. Any other change, including to the decoys, fails the comparison.
    QStringList expected = folder();
    expected.removeAll(OLDER);
    const ToolRun r = run_tool({u"backups"_s, TABLE, u"--prune"_s, u"1"_s});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, platform_lines("removed: music_data_backup_20240301_000000_2.json\n"));
    EXPECT_EQ(folder(), expected);
    EXPECT_EQ(read_bytes(TABLE), table_bytes);

    // Options come here before and after the table, in another order. Keeping 0 removes OLD as
    // well, and the JSON record of each backup gains "removed": true.
    const ToolRun all = run_tool({u"backups"_s, u"--prune"_s, u"0"_s, u"--json"_s, TABLE});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out.rfind("{\"path\": \"music_data_backup_20240305_070809.json\", ", 0), 0u)
        << all.out;
    EXPECT_NE(all.out.find(", \"removed\": true}"), std::string::npos);
    expected.removeAll(OLD);
    EXPECT_EQ(folder(), expected);
    EXPECT_TRUE(QFileInfo(u"music_data_backup_20240102_000000.json"_s).isDir());
    EXPECT_EQ(read_bytes(TABLE), table_bytes);
}

TEST(BackupsCommand, PruneTakesACountOnly) {
    plant();
    const QStringList before = folder();
    // Each rejected count, whether negative, not a number, signed with a plus, empty or with a
    // trailing space, is quoted back exactly. The run exits with status 2 and removes nothing.
    for (const QString& keep : {u"-1"_s, u"x"_s, u"+2"_s, u""_s, u"2 "_s}) {
        const ToolRun r = run_tool({u"backups"_s, u"--prune"_s, keep, TABLE});
        EXPECT_EQ(r.status, 2) << keep.toStdString();
        EXPECT_NE(r.err.find("--prune takes the number of backups to keep, not '" +
                             keep.toStdString() + "'"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(folder(), before);
}

TEST(RestoreCommand, TheTableHoldsTheBackupAndItsOwnContentIsBackedUpFirst) {
    plant();
    const std::string table_bytes = read_bytes(TABLE);
    // Restore replaces the table's bytes with the backup's, after first saving the table's current
    // bytes as a new backup.
    const ToolRun r = run_tool({u"restore"_s, TABLE, OLD});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(TABLE), read_bytes(OLD));
    EXPECT_NE(r.err.find("[INFO] backup created: music_data_backup_"), std::string::npos);
    EXPECT_NE(r.err.find("[INFO] saved: music_data.json"), std::string::npos);
    // The newest backup is the table as it was: a second restore undoes the first.
    const ToolRun listed = run_tool({u"backups"_s, u"--json"_s, TABLE});
    // The --json output begins with {"path": " (10 characters), so the newest backup's path runs
    // from index 10 up to the next quote.
    const std::string newest = listed.out.substr(10, listed.out.find('"', 10) - 10);
    EXPECT_EQ(read_bytes(QString::fromStdString(newest)), table_bytes);
    // Restoring that newest backup makes another backup of its own and brings the original bytes
    // back.
    EXPECT_EQ(run_tool({u"restore"_s, TABLE, QString::fromStdString(newest)}).status, 0);
    EXPECT_EQ(read_bytes(TABLE), table_bytes);
}

TEST(RestoreCommand, AnUnreadableBackupIsRefusedAndNothingWritten) {
    plant();
    const QStringList before = folder();
    const std::string table_bytes = read_bytes(TABLE);
    // A table whose song_id is an array: valid JSON that is still not an acceptable table.
    write_bytes(u"songs_with_a_bad_id.json"_s, "{\"data_ver\": 1, \"data\": [{\"song_id\": []}]}");
    // The four refusals cover JSON without data_ver, a directory, a missing file and a bad
    // song_id. Each error begins with the backup's name and ends with "; nothing restored".
    for (const QString& backup : {OLDER, u"music_data_backup_20240102_000000.json"_s,
                                  u"no such backup.json"_s, u"songs_with_a_bad_id.json"_s}) {
        const ToolRun r = run_tool({u"restore"_s, TABLE, backup});
        EXPECT_EQ(r.status, 1) << backup.toStdString();
        EXPECT_EQ(r.err.rfind("music-data: " + backup.toStdString() + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("; nothing restored"), std::string::npos) << r.err;
        EXPECT_EQ(read_bytes(TABLE), table_bytes);
    }
    // Apart from the file this test wrote, the folder is as before, so no refused restore created
    // a backup.
    QStringList now = folder();
    now.removeAll(u"songs_with_a_bad_id.json"_s);
    EXPECT_EQ(now, before);
}

TEST(RestoreCommand, MendsATableThatNoLongerReads) {
    plant();
    write_bytes(TABLE, "{ broken");
    // Restore does not need the current table to parse. It only copies the backup in.
    const ToolRun r = run_tool({u"restore"_s, TABLE, OLD});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(TABLE), read_bytes(OLD));
    // Even the broken bytes are kept, in a backup of their own.
    bool kept = false;
    for (const QString& name : folder())
        kept = kept || (name.startsWith(u"music_data_backup_2"_s) && QFileInfo(name).isFile() &&
                        !QFileInfo(name).isSymLink() && read_bytes(name) == "{ broken");
    EXPECT_TRUE(kept);
}

}  // namespace
