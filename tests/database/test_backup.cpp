// The timestamped backup beside the database: name, bytes, times, permissions, failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>

#include "database/backup.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::LogCapture;
using test::read_bytes;
using test::write_bytes;
namespace fs = std::filesystem;

fs::perms mode_of(const QString& path) { return fs::status(path.toStdString()).permissions(); }

// What the file system keeps of a mode: all of it on POSIX; on NTFS only whether the file is
// read-only (the C runtime reports read for all, and write for all unless it is).
fs::perms as_stored(fs::perms mode) {
#ifdef _WIN32
    constexpr fs::perms read =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (mode & fs::perms::owner_write) != fs::perms::none ? read | write : read;
#else
    return mode;
#endif
}

const QDateTime WHEN(QDate(2024, 3, 5), QTime(7, 8, 9));

TEST(BackupPathFor, NamesTheCopyAfterTheLocalTimeInTheDatabasesDirectory) {
    struct Case {
        QString path, expected;
    };
    const std::vector<Case> cases = {
        {u"/data/music_data.json"_s, u"/data/music_data_backup_20240305_070809.json"_s},
        {u"/data/songs/other name.json"_s, u"/data/songs/music_data_backup_20240305_070809.json"_s},
        {u"rel/dir/x.json"_s, u"rel/dir/music_data_backup_20240305_070809.json"_s},
        {u"x.json"_s, u"music_data_backup_20240305_070809.json"_s},
        {u"/x.json"_s, u"/music_data_backup_20240305_070809.json"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup_path_for(c.path, WHEN), c.expected) << c.path.toStdString();
    EXPECT_EQ(backup_path_for(u"/d/a.json"_s, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))),
              u"/d/music_data_backup_19991231_235958.json"_s);
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(u"songs.json"_s);
    }
    QStringList backups() const {
        return QDir(dir.path())
            .entryList({u"music_data_backup_*"_s}, QDir::AllEntries | QDir::Hidden);
    }
    QTemporaryDir dir;
    QString db;
    LogCapture log;
};

TEST_F(Backup, CopiesBytesTimesAndPermissions) {
    const std::string content = "{\r\n  \"data\": [] }\n\xff\xfe tail";
    write_bytes(db, content);
    const QDateTime accessed(QDate(2021, 6, 7), QTime(8, 9, 10));
    const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(accessed, QFileDevice::FileAccessTime));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_exec |
                           fs::perms::others_read;
    fs::permissions(db.toStdString(), mode);

    const QString made = backup_json(db, WHEN);
    const QString expected = dir.filePath(u"music_data_backup_20240305_070809.json"_s);
    ASSERT_EQ(made, expected);
    // times first: reading the copy may move its access time
    const QFileInfo info(made);
    EXPECT_EQ(info.fileTime(QFileDevice::FileModificationTime), modified);
    EXPECT_EQ(info.fileTime(QFileDevice::FileAccessTime), accessed);
    EXPECT_EQ(mode_of(made), as_stored(mode));
    EXPECT_EQ(read_bytes(made), content);
    EXPECT_EQ(read_bytes(db), content);
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"[INFO] backup created: " + expected.toStdString()});
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
}

TEST_F(Backup, CopiesFilesOfAnySizeWhole) {
    for (size_t size : {size_t(0), size_t(1), size_t(1) << 20, (size_t(2) << 20) + 17}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) content[i] = char(i * 7 % 251);
        write_bytes(db, content);
        const QString made = backup_json(db, WHEN);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(read_bytes(made), content) << size;
    }
}

TEST_F(Backup, TwoWithinOneSecondLeaveOneCopyOfTheContentBeforeTheSecond) {
    write_bytes(db, "first");
    ASSERT_FALSE(backup_json(db, WHEN).isEmpty());
    write_bytes(db, "second");
    fs::permissions(db.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    const QString made = backup_json(db, WHEN);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
    EXPECT_EQ(read_bytes(made), "second");
    EXPECT_EQ(mode_of(made), as_stored(fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_EQ(log.messages.size(), 2u);
}

TEST_F(Backup, UsesTheCurrentLocalTime) {
    write_bytes(db, "x");
    const QDateTime before = QDateTime::currentDateTime();
    const QString made = backup_json(db);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_FALSE(made.isEmpty());
    const QRegularExpressionMatch m =
        QRegularExpression(u"/music_data_backup_(\\d{8}_\\d{6})\\.json$"_s).match(made);
    ASSERT_TRUE(m.hasMatch()) << made.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), u"yyyyMMdd_HHmmss"_s);
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
    EXPECT_EQ(read_bytes(made), "x");
}

TEST_F(Backup, AFailureIsLoggedNamingTheFileAndNotThrown) {
    write_bytes(db, "content");
    const QString target = backup_path_for(db, WHEN);
    ASSERT_TRUE(QDir().mkdir(target));

    QString made = u"unset"_s;
    EXPECT_NO_THROW(made = backup_json(db, WHEN));
    EXPECT_TRUE(made.isEmpty());
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string prefix = "[ERROR] backup failed: " + target.toStdString() + ": ";
    EXPECT_EQ(log.messages[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(log.messages[0].size(), prefix.size());
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
    EXPECT_EQ(read_bytes(db), "content");
}

TEST_F(Backup, AFailedWriteKeepsTheEarlierCopyOfThatSecond) {
#ifndef MDE_HAVE_FILE_SIZE_LIMIT
    GTEST_SKIP() << "needs a file size limit";
#else
    write_bytes(db, "earlier");
    const QString made = backup_json(db, WHEN);
    ASSERT_FALSE(made.isEmpty());
    write_bytes(db, std::string(4000, 'x'));
    {
        test::FileSizeLimit limit(1024);
        EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    }
    ASSERT_EQ(log.messages.size(), 2u);
    const std::string prefix = "[ERROR] backup failed: " + made.toStdString() + ": ";
    EXPECT_EQ(log.messages[1].substr(0, prefix.size()), prefix);
    EXPECT_EQ(read_bytes(made), "earlier");
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
#endif
}

TEST_F(Backup, AMissingDatabaseIsLoggedAndLeavesNoCopy) {
    EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string prefix = "[ERROR] backup failed: " + db.toStdString() + ": ";
    EXPECT_EQ(log.messages[0].substr(0, prefix.size()), prefix);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(Backup, AReadOnlyDirectoryIsLoggedAndLeavesNoCopy) {
    write_bytes(db, "content");
    const QFileDevice::Permissions open = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool writable = QFile(dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::remove(dir.filePath(u"probe"_s));
        QFile::setPermissions(dir.path(), open);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    QFile::setPermissions(dir.path(), open);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].rfind("[ERROR] backup failed: ", 0), 0u);
    EXPECT_TRUE(backups().isEmpty());
}

}  // namespace
}  // namespace mde
