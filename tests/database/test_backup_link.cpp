// The backup that is a second name of the old table: what it keeps, what it passes over, and
// the save that fails after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "database/backup.h"
#include "database/document.h"
#include "database/document_session.h"
#include "fileio/hard_link.h"
#include "json/errors.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/songs.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace mde {

using namespace Qt::StringLiterals;
namespace {

#ifndef _WIN32
using test::read_bytes;
using test::song;

// A fixed time, so backup names are predictable.
const QDateTime WHEN(QDate(2024, 3, 5), QTime(7, 8, 9));

// lstat describes a link itself rather than its target, and the path is printed on failure.
struct stat stat_of(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class BackupLink : public ::testing::Test {
protected:
    // The table is written with two songs, given exact times and mode 0640, then opened. One
    // appended song gives save three entries to write.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath(u"songs.json"_s);
        write_json(table, Value(32), {song(1000, "a"), song(1001, "b")});
        // Times no write of this test could give it, to the nanosecond, and an unusual mode.
        const timespec times[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(table).constData(), times, 0), 0);
        // 0640 is later expected on both the backup and the new table.
        ASSERT_EQ(::chmod(QFile::encodeName(table).constData(), 0640), 0);
        session.open(table);
        session.append(song(1002, "c"));
    }
    QStringList backups() const {
        return QDir(dir.path())
            .entryList({u"music_data_backup_*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    // Matches by prefix, since the log lines carry a path or a reason after the fixed text.
    bool logged(const QString& text) const {
        for (const std::string& m : log.messages)
            if (QString::fromStdString(m).startsWith(text)) return true;
        return false;
    }
    QTemporaryDir dir;
    QString table;
    DocumentSession session;
    test::LogCapture log;
};

// When the table has one name, the backup is expected to be the old file itself under the backup
// name, and the table a newly made file.
TEST_F(BackupLink, TheBackupIsTheOldFileItselfAndTheTableANewOne) {
    const std::string old_bytes = read_bytes(table);
    const struct stat old = stat_of(table);
    session.save();
    ASSERT_EQ(backups().size(), 1u);
    const QString backup = dir.filePath(backups().front());
    const struct stat kept = stat_of(backup);
    EXPECT_EQ(read_bytes(backup), old_bytes);
    // The same inode and device show this is the very file the table was, not a copy of it.
    EXPECT_EQ(kept.st_ino, old.st_ino);
    EXPECT_EQ(kept.st_dev, old.st_dev);
    EXPECT_EQ(kept.st_mode, old.st_mode);
    EXPECT_EQ(kept.st_mtim.tv_sec, old.st_mtim.tv_sec);
    EXPECT_EQ(kept.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    EXPECT_EQ(kept.st_atim.tv_sec, old.st_atim.tv_sec);
    EXPECT_EQ(kept.st_atim.tv_nsec, old.st_atim.tv_nsec);
    EXPECT_EQ(kept.st_nlink, 1u);  // the table no longer shares it

    const struct stat now = stat_of(table);
    // A new inode: the table was replaced, not rewritten in place.
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_nlink, 1u);
    // The new table takes the old mode 0640 rather than a default.
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(read_json(table).entries.size(), 3u);
    // The log line begins with LOG_BACKUP_CREATED followed by the backup path.
    EXPECT_TRUE(logged(LOG_BACKUP_CREATED + backup));
}

// A symlink at _1 and a folder at _2 push the link to _3, and both occupants must stay as they
// were.
TEST_F(BackupLink, NamesAlreadyTakenArePassedOverAndLeftAsTheyWere) {
    namespace fs = std::filesystem;
    const QString outside = dir.filePath(u"outside.json"_s);
    test::write_bytes(outside, "outside");
    const QString first = backup_path_for(table, WHEN, 1);
    const QString second = backup_path_for(table, WHEN, 2);
    const QString third = backup_path_for(table, WHEN, 3);
    fs::create_symlink(outside.toStdString(), first.toStdString());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(second).fileName()));
    const MadeBackup made = backup_before_replacing(table, WHEN);
    // linked is true: a second name was made rather than a copy.
    EXPECT_TRUE(made.linked);
    EXPECT_EQ(made.path, third);
    // The _3 name shares the table's inode, so it is a second name of the current table.
    EXPECT_EQ(stat_of(third).st_ino, stat_of(table).st_ino);
    EXPECT_EQ(read_bytes(outside), "outside");
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(second).isDir());
}

// The table already has a second hard link. The backup is expected to be a copy, and the table
// rewritten in place, so both names see the new content.
TEST_F(BackupLink, ATableWithOtherNamesGetsACopyAndIsRewrittenInPlace) {
    const QString other = dir.filePath(u"other name.json"_s);
    ASSERT_EQ(::link(QFile::encodeName(table).constData(), QFile::encodeName(other).constData()),
              0);
    const std::string old_bytes = read_bytes(table);
    const struct stat old = stat_of(table);
    session.save();
    ASSERT_EQ(backups().size(), 1u);
    const QString backup = dir.filePath(backups().front());
    // A different inode, so this is a copy, yet the old nanosecond modification time is kept.
    EXPECT_NE(stat_of(backup).st_ino, old.st_ino);
    EXPECT_EQ(read_bytes(backup), old_bytes);
    EXPECT_EQ(stat_of(backup).st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    // The same inode as before: the table was rewritten, not replaced.
    EXPECT_EQ(stat_of(table).st_ino, old.st_ino);
    EXPECT_EQ(read_bytes(other), read_bytes(table));
    EXPECT_EQ(read_json(other).entries.size(), 3u);
}

TEST_F(BackupLink, ASaveThatFailsAfterTheLinkLeavesNoBackupSharingTheTable) {
#ifdef MDE_HAVE_FILE_SIZE_LIMIT
    const std::string old_bytes = read_bytes(table);
    const struct stat old = stat_of(table);
    {
        // The link writes nothing; the new table's bytes stop at the limit.
        const test::FileSizeLimit limit(4096);
        // The save throws IoError once the new table's bytes reach the 4096-byte limit.
        EXPECT_THROW(session.save(), IoError);
    }
    // The table is again the old file with a single name, and no backup name still shares it.
    EXPECT_EQ(read_bytes(table), old_bytes);
    EXPECT_EQ(stat_of(table).st_ino, old.st_ino);
    EXPECT_EQ(stat_of(table).st_nlink, 1u);
    EXPECT_TRUE(backups().isEmpty()) << backups().join(u' ').toStdString();
    // LOG_BACKUP_DROPPED records that the linked backup was removed.
    EXPECT_TRUE(logged(LOG_BACKUP_DROPPED));
    // The next save is as the first would have been.
    session.save();
    ASSERT_EQ(backups().size(), 1u);
    // The retried save backs up the same old bytes.
    EXPECT_EQ(read_bytes(dir.filePath(backups().front())), old_bytes);
#else
    GTEST_SKIP() << "needs a file size limit";
#endif
}

// A linked backup is removed only while it still shares the table's file.
TEST_F(BackupLink, ABackupNoLongerSharingTheTableIsKeptWhateverFollows) {
    const MadeBackup made = backup_before_replacing(table, WHEN);
    ASSERT_TRUE(made.linked);
    // The table replaced by a new file (as a save does just before its verification read).
    const std::string old_bytes = read_bytes(table);
    // The table now has new content, which backup_before_replacing's link does not share.
    write_json(table, Value(33), {}, false);
    // The backup no longer shares the table, so the drop keeps it.
    drop_backup_sharing_table(made, table);
    EXPECT_EQ(read_bytes(made.path), old_bytes);
    // A copy is never taken for a link.
    drop_backup_sharing_table({made.path, false, std::nullopt}, table);
    EXPECT_TRUE(QFileInfo::exists(made.path));
}
#else
// NTFS takes hard links too (and Wine's drives map them onto the host's): the backup is the old
// file under a second name, and the table a new file.
TEST(BackupLink, OnWindowsTooTheBackupIsTheOldFileItself) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString probe = dir.filePath(u"probe"_s);
    test::write_bytes(probe, "x");
    // A probe link shows whether this drive takes hard links. Without them the backup is a copy
    // and these checks would not hold.
    if (link_exclusively(probe, dir.filePath(u"probe2"_s)) != LinkResult::Made)
        GTEST_SKIP() << "this drive takes no hard links: the backup is a copy";
    const QString table = dir.filePath(u"songs.json"_s);
    write_json(table, Value(32), {test::song(1000, "a")});
    const std::string old_bytes = test::read_bytes(table);
    // file_id_of identifies the file apart from its name. Its regular flag and name count are
    // checked before the save.
    const std::optional<FileId> old_id = file_id_of(table);
    ASSERT_TRUE(old_id && old_id->regular);
    EXPECT_EQ(old_id->names, 1u);
    DocumentSession session;
    session.open(table);
    session.append(test::song(1001, "b"));
    ASSERT_TRUE(session.save());
    const QStringList made =
        QDir(dir.path()).entryList({u"music_data_backup_*"_s}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(made.size(), 1);
    const QString backup = dir.filePath(made[0]);
    EXPECT_EQ(test::read_bytes(backup), old_bytes);
    const std::optional<FileId> backup_id = file_id_of(backup);
    const std::optional<FileId> new_id = file_id_of(table);
    ASSERT_TRUE(backup_id && new_id);
    // The same id: the backup is the old file under a new name.
    EXPECT_TRUE(*backup_id == *old_id);
    // The table is a different file now.
    EXPECT_FALSE(*new_id == *old_id);
    EXPECT_EQ(backup_id->names, 1u);  // the table no longer shares it
    EXPECT_EQ(read_json(table).entries.size(), 2u);
}

// Nothing at the new name is replaced, a folder included.
TEST(BackupLink, OnWindowsALinkNeverReplacesWhatHoldsTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"file"_s);
    const QString taken = dir.filePath(u"taken"_s);
    test::write_bytes(file, "mine");
    test::write_bytes(taken, "theirs");
    // An occupied name gives NameTaken, and the occupant's bytes stay as they were.
    EXPECT_EQ(link_exclusively(file, taken), LinkResult::NameTaken);
    EXPECT_EQ(test::read_bytes(taken), "theirs");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder"_s));
    // For a folder, any result but Made is accepted; the folder must remain.
    EXPECT_NE(link_exclusively(file, dir.filePath(u"folder"_s)), LinkResult::Made);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"folder"_s)).isDir());
}
#endif

}  // namespace
}  // namespace mde
