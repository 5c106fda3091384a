// The timestamped backup beside the database: name, bytes, times, permissions, failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "database/backup.h"
#include "support/file_faults.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::LogCapture;
using test::read_bytes;
using test::write_bytes;
namespace fs = std::filesystem;

using test::as_stored;
using test::mode_of;

const QDateTime WHEN(QDate(2024, 3, 5), QTime(7, 8, 9));

// Each case keeps only the directory part of the database path and replaces the file name with a
// fixed one, whatever the database is called. For example, "/data/songs/other name.json" gives
// "/data/songs/music_data_backup_20240305_070809.json".
TEST(BackupPathFor, NamesTheCopyAfterTheLocalTimeInTheDatabasesDirectory) {
    struct Case {
        QString path, expected;
    };
    // The cases cover an absolute path, a relative path, a bare name and a file at the root. A
    // bare name gives a bare result with no directory prefix added.
    const std::vector<Case> cases = {
        {u"/data/music_data.json"_s, u"/data/music_data_backup_20240305_070809.json"_s},
        {u"/data/songs/other name.json"_s, u"/data/songs/music_data_backup_20240305_070809.json"_s},
        {u"rel/dir/x.json"_s, u"rel/dir/music_data_backup_20240305_070809.json"_s},
        {u"x.json"_s, u"music_data_backup_20240305_070809.json"_s},
        {u"/x.json"_s, u"/music_data_backup_20240305_070809.json"_s},
    };
    // Streaming the input path labels which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(backup_path_for(c.path, WHEN), c.expected) << c.path.toStdString();
    // Every field is zero-padded and the year has four digits. So 1999-12-31 23:59:58 gives the
    // stamp 19991231_235958.
    EXPECT_EQ(backup_path_for(u"/d/a.json"_s, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))),
              u"/d/music_data_backup_19991231_235958.json"_s);
    // The names after a taken one, as the log numbers app_2.log, app_3.log, ...
    EXPECT_EQ(backup_path_for(u"/d/a.json"_s, WHEN, 1),
              u"/d/music_data_backup_20240305_070809.json"_s);
    // Number 1 and the default both give the plain name. From 2 on, the number goes after an
    // underscore, before ".json", with no padding.
    EXPECT_EQ(backup_path_for(u"/d/a.json"_s, WHEN, 2),
              u"/d/music_data_backup_20240305_070809_2.json"_s);
    EXPECT_EQ(backup_path_for(u"x.json"_s, WHEN, 13),
              u"music_data_backup_20240305_070809_13.json"_s);
}

// Each test gets a fresh temporary directory and the database path songs.json inside it. SetUp
// does not create that file, so each test writes it itself or tests its absence. LogCapture
// collects what backup_json reports.
class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        // Every path below lies in this directory, so the test stops here if it could not be made.
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(u"songs.json"_s);
    }
    // Lists every entry starting with the backup prefix, hidden, system and folder entries
    // included. A stray half-made file or a planted folder therefore shows up in the comparisons.
    QStringList backups() const {
        return QDir(dir.path())
            .entryList({u"music_data_backup_*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir;
    QString db;
    LogCapture log;
};

// One backup must reproduce the file byte for byte and carry over its access time, modification
// time and permission bits.
TEST_F(Backup, CopiesBytesTimesAndPermissions) {
    // Carriage returns and non-ASCII bytes make any text-mode or encoding conversion in the copy
    // visible.
    const std::string content = "{\r\n  \"data\": [] }\n\xff\xfe tail";
    write_bytes(db, content);
    // Both times lie in the past and differ from each other and from WHEN. A copy that took the
    // current time, or swapped the two, would fail the checks.
    const QDateTime accessed(QDate(2021, 6, 7), QTime(8, 9, 10));
    const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        // The QFile closes at the end of this block, before the backup reads the file.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(accessed, QFileDevice::FileAccessTime));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Group execute without group read is an unusual mix, so a copy that fell back to a default
    // mode would not match it.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_exec |
                           fs::perms::others_read;
    fs::permissions(db.toStdString(), mode);

    // backup_json returns the path it wrote. Here that is the plain name for WHEN, since nothing
    // holds it yet.
    const QString made = backup_json(db, WHEN);
    const QString expected = dir.filePath(u"music_data_backup_20240305_070809.json"_s);
    ASSERT_EQ(made, expected);
    // times first: reading the copy may move its access time
    const QFileInfo info(made);
    EXPECT_EQ(info.fileTime(QFileDevice::FileModificationTime), modified);
    EXPECT_EQ(info.fileTime(QFileDevice::FileAccessTime), accessed);
    EXPECT_EQ(mode_of(made), as_stored(mode));
    EXPECT_EQ(read_bytes(made), content);
    // The backup must leave the source unchanged.
    EXPECT_EQ(read_bytes(db), content);
    // Success logs exactly one info line, naming the backup path.
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"[INFO] backup created: " + expected.toStdString()});
    // Only one backup entry remains, so no temporary or second copy is left beside it.
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
}

// The sizes 0, 1, 1 MiB and 2 MiB + 17 cover an empty file and a length that ends partway through
// any power-of-two block. A copy loop that dropped or repeated a final partial chunk would fail.
TEST_F(Backup, CopiesFilesOfAnySizeWhole) {
    for (size_t size : {size_t(0), size_t(1), size_t(1) << 20, (size_t(2) << 20) + 17}) {
        std::string content(size, '\0');
        // i*7 % 251 repeats only every 251 bytes, which no power-of-two block size divides, so a
        // shifted or duplicated block changes the content. For example, byte 36 is 252 % 251 = 1.
        for (size_t i = 0; i < size; ++i) content[i] = char(i * 7 % 251);
        write_bytes(db, content);
        // Every round uses WHEN. Only the returned copy's bytes are checked, not which numbered
        // name it took.
        const QString made = backup_json(db, WHEN);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(read_bytes(made), content) << size;
    }
}

// Each save keeps the content before it: the second backup of a second takes the next name.
TEST_F(Backup, TwoWithinOneSecondKeepBothCopies) {
    write_bytes(db, "first");
    const QString first = backup_json(db, WHEN);
    ASSERT_EQ(first, dir.filePath(u"music_data_backup_20240305_070809.json"_s));
    write_bytes(db, "second");
    // The mode changes before the second save, so the second copy is checked against the table's
    // mode at that moment.
    fs::permissions(db.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    // The first copy already holds the plain name for this second, so the second copy must go to
    // the _2 name.
    const QString second = backup_json(db, WHEN);
    ASSERT_EQ(second, dir.filePath(u"music_data_backup_20240305_070809_2.json"_s));
    EXPECT_EQ(backups(), (QStringList{u"music_data_backup_20240305_070809.json"_s,
                                      u"music_data_backup_20240305_070809_2.json"_s}));
    // The second backup must not overwrite the first copy.
    EXPECT_EQ(read_bytes(first), "first");
    EXPECT_EQ(read_bytes(second), "second");
    EXPECT_EQ(mode_of(second), as_stored(fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"[INFO] backup created: " + first.toStdString(),
                                        "[INFO] backup created: " + second.toStdString()}));
}

// Whatever holds a name (a file, a folder, a link, even one to nowhere) is passed over and left
// as it was; the log names the file used.
TEST_F(Backup, TakenNamesArePassedOverAndLeftAsTheyWere) {
#ifdef _WIN32
    GTEST_SKIP() << "links are shortcuts there";
#else
    // outside is an existing file that a link points at. nowhere must stay absent, so a write
    // through the dangling link would show up as its creation.
    const QString outside = dir.filePath(u"outside.txt"_s);
    const QString nowhere = dir.filePath(u"nowhere.txt"_s);
    struct Case {
        const char* name;
        // plant puts one kind of occupant at the given path.
        std::function<void(const QString& at)> plant;
    };
    const std::vector<Case> cases = {
        {"a file", [](const QString& at) { write_bytes(at, "an older backup"); }},
        {"a folder", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); }},
        {"a link to a file", [&](const QString& at) { ASSERT_TRUE(QFile::link(outside, at)); }},
        {"a link to nowhere", [&](const QString& at) { ASSERT_TRUE(QFile::link(nowhere, at)); }},
    };
    write_bytes(db, "the table");
    // Tries every ordered pair of occupants, one at the plain name and one at _2: 16 combinations,
    // each expected to send the backup to _3.
    for (const Case& first : cases) {
        for (const Case& second : cases) {
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
            // Clears the previous round. remove handles files and links, and rmdir handles the
            // folder; whichever call does not fit the entry just returns false.
            for (const QString& name : backups()) {
                QFile::remove(dir.filePath(name));
                QDir().rmdir(dir.filePath(name));
            }
            // Rewritten each round, so a write through a link in an earlier round cannot hide in
            // this one.
            write_bytes(outside, "not to be written");
            log.messages.clear();
            const QString base = backup_path_for(db, WHEN);
            const QString next = backup_path_for(db, WHEN, 2);
            first.plant(base);
            second.plant(next);
            // Joins link-ness, folder-ness, link target and content into one string. Any
            // replacement, retargeting or write through an occupant then changes the string.
            const auto state = [&](const QString& at) {
                const QFileInfo info(at);
                return std::to_string(info.isSymLink()) + std::to_string(info.isDir()) +
                       info.symLinkTarget().toStdString() + read_bytes(at);
            };
            const std::string base_before = state(base), next_before = state(next);

            // Both occupied names must be skipped, so the copy is expected at the _3 name.
            const QString made = backup_json(db, WHEN);
            const QString expected = backup_path_for(db, WHEN, 3);
            EXPECT_EQ(made, expected);
            EXPECT_EQ(read_bytes(made), "the table");
            // The new backup must be a plain file, not a link that was created or followed at that
            // name.
            EXPECT_FALSE(QFileInfo(made).isSymLink());
            EXPECT_EQ(log.messages,
                      std::vector<std::string>{"[INFO] backup created: " + expected.toStdString()});
            EXPECT_EQ(state(base), base_before);
            EXPECT_EQ(state(next), next_before);
            EXPECT_EQ(read_bytes(outside), "not to be written");
            // Following the dangling link would have created its target.
            EXPECT_FALSE(QFileInfo::exists(nowhere));
            // Three entries are expected: the two planted occupants and the new copy.
            EXPECT_EQ(backups().size(), 3);
        }
    }
#endif
}

// The one name a planted link would make root write through: its target keeps its bytes,
// owner and mode, and the copy goes to the next name.
TEST_F(Backup, ALinkPlantedAtTheNameKeepsItsTargetUnchanged) {
#ifdef _WIN32
    GTEST_SKIP() << "links are shortcuts there";
#else
    // The link target lives in a separate temporary directory, outside the backup listing.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.filePath(u"victim.conf"_s);
    write_bytes(victim, "precious");
    fs::permissions(victim.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    write_bytes(db, "the table");
    // A symbolic link occupies the plain backup name and points at that outside file.
    ASSERT_TRUE(QFile::link(victim, backup_path_for(db, WHEN)));

    const QString made = backup_json(db, WHEN);
    EXPECT_EQ(made, backup_path_for(db, WHEN, 2));
    EXPECT_EQ(read_bytes(made), "the table");
    // Both the target's content and its owner-only mode must be unchanged.
    EXPECT_EQ(read_bytes(victim), "precious");
    EXPECT_EQ(mode_of(victim), fs::perms::owner_read | fs::perms::owner_write);
    // The link stays in place; it is neither removed nor replaced by the copy.
    EXPECT_TRUE(QFileInfo(backup_path_for(db, WHEN)).isSymLink());
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"[INFO] backup created: " + made.toStdString()});
#endif
}

// Without an explicit time, the test expects the name to carry the current local time.
TEST_F(Backup, UsesTheCurrentLocalTime) {
    write_bytes(db, "x");
    const QDateTime before = QDateTime::currentDateTime();
    const QString made = backup_json(db);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_FALSE(made.isEmpty());
    // The stamp is read back from the file name of the returned path.
    const QRegularExpressionMatch m =
        QRegularExpression(u"/music_data_backup_(\\d{8}_\\d{6})\\.json$"_s).match(made);
    ASSERT_TRUE(m.hasMatch()) << made.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), u"yyyyMMdd_HHmmss"_s);
    // The name holds whole seconds, so the lower bound drops before's milliseconds. For example, a
    // before of 07:08:09.640 allows a stamp of 07:08:09.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    // after needs no rounding, because the truncated stamp can only be at or below it.
    EXPECT_LE(stamp, after);
    EXPECT_EQ(read_bytes(made), "x");
}

// A folder that takes no new file: the failure is logged naming the backup, nothing is thrown,
// and no copy or temporary file is left.
TEST_F(Backup, AFailureIsLoggedNamingTheFileAndNotThrown) {
#ifndef MDE_HAVE_FILE_FAULTS
    GTEST_SKIP() << "needs the immutable flag";
#else
    write_bytes(db, "content");
    // Sets the immutable flag on the directory so no new entry can be created in it; ok() reports
    // whether that worked.
    const test::Immutable locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "the file system or this user cannot set the immutable flag";
    // A non-empty sentinel, so the next check proves backup_json really returned an empty string.
    QString made = u"unset"_s;
    EXPECT_NO_THROW(made = backup_json(db, WHEN));
    EXPECT_TRUE(made.isEmpty());
    // The error line names the intended backup path, not the database, followed by the system text
    // for EPERM.
    EXPECT_EQ(log.messages, std::vector<std::string>{"[ERROR] backup failed: " +
                                                     backup_path_for(db, WHEN).toStdString() +
                                                     ": " + std::strerror(EPERM)});
    // Only the database remains, with neither a backup nor a temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"songs.json"_s});
    EXPECT_EQ(read_bytes(db), "content");
#endif
}

// Access and modification times to the nanosecond, where QFileDevice would keep milliseconds.
TEST_F(Backup, KeepsTheTimesToTheNanosecond) {
#ifndef MDE_HAVE_FILE_FAULTS
    GTEST_SKIP() << "nanosecond times are set through utimensat";
#else
    write_bytes(db, "content");
    // utimensat takes the access time first and the modification time second. Each time here has
    // its own nanosecond part.
    const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(db).constData(), times, 0), 0);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(db).constData(), &st), 0);
    // If the file system rounds nanoseconds, the comparison could not tell a correct copy apart,
    // so the test is skipped.
    if (st.st_mtim.tv_nsec != times[1].tv_nsec)
        GTEST_SKIP() << "the file system keeps no nanoseconds";
    const QString made = backup_json(db, WHEN);
    ASSERT_FALSE(made.isEmpty());
    ASSERT_EQ(stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
#endif
}

// A backup that fails partway must leave nothing behind and keep an earlier backup of the same
// second.
TEST_F(Backup, AFailedWriteKeepsTheEarlierCopyOfThatSecond) {
#ifndef MDE_HAVE_FILE_SIZE_LIMIT
    GTEST_SKIP() << "needs a file size limit";
#else
    write_bytes(db, "earlier");
    const QString made = backup_json(db, WHEN);
    ASSERT_FALSE(made.isEmpty());
    // 4000 bytes exceed the 1024-byte limit set below, so the second copy cannot be written whole.
    write_bytes(db, std::string(4000, 'x'));
    {
        // The limit applies only inside this block, so the checks after it run without it.
        test::FileSizeLimit limit(1024);
        EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    }
    // The first message is the earlier backup's info line and the second is the failure.
    ASSERT_EQ(log.messages.size(), 2u);
    // The earlier copy holds the first name: the failed one was the next, and left nothing.
    const std::string prefix =
        "[ERROR] backup failed: " + backup_path_for(db, WHEN, 2).toStdString() + ": ";
    // Only the prefix is compared, since the reason text after it is not fixed here.
    EXPECT_EQ(log.messages[1].substr(0, prefix.size()), prefix);
    EXPECT_EQ(read_bytes(made), "earlier");
    // The partial _2 copy is gone; only the earlier copy remains.
    EXPECT_EQ(backups(), QStringList{u"music_data_backup_20240305_070809.json"_s});
#endif
}

// songs.json is never written here, so the error names the database path rather than a backup
// path.
TEST_F(Backup, AMissingDatabaseIsLoggedAndLeavesNoCopy) {
    EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string prefix = "[ERROR] backup failed: " + db.toStdString() + ": ";
    EXPECT_EQ(log.messages[0].substr(0, prefix.size()), prefix);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(Backup, AReadOnlyDirectoryIsLoggedAndLeavesNoCopy) {
    write_bytes(db, "content");
    // The original permissions are kept so they can be restored; otherwise the temporary directory
    // could not be cleaned up.
    const QFileDevice::Permissions open = QFile::permissions(dir.path());
    // With read and search only, existing files can still be read but no entry can be created.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Some users bypass permission bits, so a real create tells whether the restriction holds.
    const bool writable = QFile(dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::remove(dir.filePath(u"probe"_s));
        QFile::setPermissions(dir.path(), open);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    EXPECT_TRUE(backup_json(db, WHEN).isEmpty());
    // Permissions are restored before any assertion, so a failing check cannot leave the directory
    // locked.
    QFile::setPermissions(dir.path(), open);
    ASSERT_EQ(log.messages.size(), 1u);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix. The path and reason
    // after it are not fixed.
    EXPECT_EQ(log.messages[0].rfind("[ERROR] backup failed: ", 0), 0u);
    EXPECT_TRUE(backups().isEmpty());
}

#ifdef MDE_HAVE_FILE_FAULTS

// Uses stat, which follows links. A failure is recorded in the test, but the zero-filled struct is
// still returned.
struct stat stat_of(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}
#endif

// The backup is readable by whom the table is: its owner, group and ACL go with the copy.
TEST_F(Backup, TakesTheTablesOwnerGroupAndAcl) {
#ifdef MDE_HAVE_FILE_FAULTS
    // chown to another user needs root, so other users skip the test.
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    write_bytes(db, "content");
    const QByteArray native = QFile::encodeName(db);
    // Numeric ids other than root's, so a copy that kept the creating process's ids would fail.
    ASSERT_EQ(chown(native.constData(), 12345, 23456), 0);
    ASSERT_EQ(chmod(native.constData(), 0660), 0);
    const std::string acl = test::acl_with_a_named_user();
    // has_acl records whether the file system accepted the ACL. The ACL check below runs only in
    // that case.
    const bool has_acl =
        setxattr(native.constData(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    const QString made = backup_json(db, WHEN);
    ASSERT_FALSE(made.isEmpty());
    const struct stat st = stat_of(made);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    // Compared with the table's mode as it stands after the ACL was set, not with 0660.
    EXPECT_EQ(st.st_mode & 07777, stat_of(db).st_mode & 07777);
    if (has_acl) {
        EXPECT_EQ(test::attribute(made, "system.posix_acl_access"), acl);
    }
#else
    GTEST_SKIP() << "owners and ACLs as Linux keeps them";
#endif
}

// A user who may read another's table but not give the copy its group: the copy is left to
// its owner alone, so the user's own group cannot read what the table's group could.
TEST_F(Backup, WithoutTheTablesGroupTheCopyIsTheOwnersAlone) {
#ifdef MDE_HAVE_FILE_FAULTS
    // run_as switches to another uid, which needs root.
    if (geteuid() != 0) GTEST_SKIP() << "a second user is only at hand for root (numeric ids)";
    // The directory is made world-writable so the other user can create the backup in it.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    write_bytes(db, "content");
    // Root owns the table, and its group 23456 is not among those the other user runs with.
    ASSERT_EQ(chown(QFile::encodeName(db).constData(), 0, 23456), 0);
    // 0664 lets everyone read, so the other user can read the table.
    ASSERT_EQ(chmod(QFile::encodeName(db).constData(), 0664), 0);
    QString made;
    // The backup runs under the other user's ids, and run_as must return an empty string.
    EXPECT_EQ(
        test::run_as(test::UNUSED_UID, {test::UNUSED_GID}, [&] { made = backup_json(db, WHEN); }),
        "");
    const QString expected = dir.filePath(u"music_data_backup_20240305_070809.json"_s);
    ASSERT_TRUE(QFileInfo::exists(expected));
    const struct stat st = stat_of(expected);
    EXPECT_EQ(st.st_uid, test::UNUSED_UID);
    // The user could not hand the copy the table's group, so it has a different one.
    EXPECT_NE(st.st_gid, 23456u);
    // Since the group was not carried over, group and other bits are dropped: 0600 instead of
    // 0664.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_bytes(expected), "content");
#else
    GTEST_SKIP() << "owners and groups as POSIX keeps them";
#endif
}

}  // namespace
}  // namespace mde
