// Whole-file replacement, write_json on top of it, and the verification read after a save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "database/backup.h"
#include "database/document.h"
#include "database/key_table.h"
#include "fileio/file_identity.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "log/log.h"
#include "support/file_faults.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::write_bytes;
namespace fs = std::filesystem;

using test::as_stored;
using test::mode_of;

// Runs f and returns the what() text of an exception of type E; an exception of any other type
// leaves the test. When nothing is thrown it returns the marker "(nothing thrown)", and
// CheckReplaceableNamesWhatRefusesTheSave compares against that same literal.
template <typename E>
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// rfind starting at position 0 can only match at index 0, so this is a prefix test that never
// scans the rest of s; an empty prefix always matches.
bool starts_with(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Each test gets a fresh temporary directory, which is removed with its contents when the fixture
// is destroyed. path names music_data.json inside it, but SetUp does not create that file.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"music_data.json"_s);
    }
    // Lists every entry, hidden ones included, leaving out only . and .., so a temporary file left
    // beside the target would fail the EXPECT_EQ(files(), ...) checks whatever its name.
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
    QString path;
};

// Three cases in turn: creating a missing file, replacing it with bytes that hold a NUL and a
// CRLF, and replacing it with nothing at all.
TEST_F(FileIo, WritesANewFileAndReplacesAnOldOne) {
    write_file_atomically(path, "first");
    EXPECT_EQ(read_bytes(path), "first");
    // The explicit length of 9 (one NUL, six letters, CR and LF) keeps the leading NUL, which a
    // plain literal would cut off at zero length.
    write_file_atomically(path, std::string("\0second\r\n", 9));
    EXPECT_EQ(read_bytes(path), std::string("\0second\r\n", 9));
    write_file_atomically(path, "");
    EXPECT_EQ(read_bytes(path), "");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
}

TEST_F(FileIo, KeepsThePermissionBitsOfTheFileItReplaces) {
    write_bytes(path, "old");
    // The mode is 0741, an unusual combination, so a writer that fell back to a default mode would
    // not pass by chance; as_stored maps it to what the platform actually keeps.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                           fs::perms::others_read;
    fs::permissions(path.toStdString(), mode);
    write_file_atomically(path, "new");
    EXPECT_EQ(read_bytes(path), "new");
    EXPECT_EQ(mode_of(path), as_stored(mode));
}

TEST_F(FileIo, WritesThroughASymbolicLinkAndKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "links are shortcuts there";
#endif
    const QString real = dir.filePath(u"real.json"_s);
    write_bytes(real, "old");
    // path becomes the link, so the writer must resolve it and replace real.json rather than the
    // link entry itself; the next two checks prove both halves.
    ASSERT_TRUE(QFile::link(real, path));
    write_file_atomically(path, "new");
    EXPECT_TRUE(fs::is_symlink(path.toStdString()));
    EXPECT_EQ(read_bytes(real), "new");
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
#ifndef MDE_HAVE_FILE_SIZE_LIMIT
    GTEST_SKIP() << "needs a file size limit";
#else
    // Small writes fail only when the buffer is flushed, large ones while being written.
    for (size_t size : {4000, 64 * 1024}) {
        // Restored at the start of each round, because the loop runs once for each size.
        write_bytes(path, "old content");
        std::string message;
        {
            // The limit lives only in this block, so the read-back checks below run without it.
            test::FileSizeLimit limit(1024);
            message =
                message_of<IoError>([&] { write_file_atomically(path, std::string(size, 'x')); });
        }
        EXPECT_TRUE(starts_with(message, path.toStdString() + ": ")) << size << ": " << message;
        // The message must hold more than "path: ", so a reason follows the name.
        EXPECT_GT(message.size(), path.size() + 2);
        EXPECT_EQ(read_bytes(path), "old content") << size;
        EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
    }
#endif
}

TEST_F(FileIo, FailuresNameTheFile) {
    // There are three ways the write cannot start: the target is a directory, its folder is
    // missing, or its "folder" is a regular file.
    const QString in_place_of_dir = dir.filePath(u"a_dir"_s);
    ASSERT_TRUE(QDir().mkdir(in_place_of_dir));
    const QString under_missing = dir.filePath(u"missing/x.json"_s);
    const QString under_file = path + u"/x.json"_s;
    write_bytes(path, "plain file");
    for (const QString& p : {in_place_of_dir, under_missing, under_file}) {
        const std::string message = message_of<IoError>([&] { write_file_atomically(p, "x"); });
        EXPECT_TRUE(starts_with(message, p.toStdString() + ": ")) << message;
    }
    // Neither the directory nor the plain file may be touched by the failed attempts.
    EXPECT_TRUE(QFileInfo(in_place_of_dir).isDir());
    EXPECT_EQ(read_bytes(path), "plain file");
}

// A single-entry table built from DEFAULT_ENTRY, with a non-ASCII title and an extra "comment"
// key, so writers must carry keys beyond the default set.
std::vector<Value> one_song() {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(1000));
    e.set("title", Value("曲名"));
    e.set("comment", Value("unknown key"));
    return {Value(std::move(e))};
}

#ifdef MDE_HAVE_FILE_FAULTS
// On failure it records the failure but still returns a zeroed struct, so the caller's EXPECTs
// fail instead of reading uninitialised fields.
struct stat stat_of(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        ADD_FAILURE() << "no " << path.toStdString();
    return st;
}

// The two ways a file is replaced: the table, and any other whole file (the settings).
struct Writer {
    // Shown through SCOPED_TRACE so that a failure names the writer.
    const char* name;
    std::function<void(const QString&)> write;
    // For write_json this is serialize_document with LINE_ENDING, so tests compare the result with
    // the canonical bytes.
    std::string bytes;  // what it writes
};
std::vector<Writer> writers() {
    return {{"write_json", [](const QString& p) { write_json(p, Value(32), one_song()); },
             serialize_document(Value(32), one_song(), LINE_ENDING)},
            {"write_file_atomically", [](const QString& p) { write_file_atomically(p, "new"); },
             "new"}};
}

// The ids 12345 and 23456 belong to no account; only root may chown to them, and afterwards owner,
// group, mode 0640 and content must all come through each writer.
TEST_F(FileIo, RootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        write_bytes(path, "old");
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), 12345, 23456), 0);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
        w.write(path);
        const struct stat st = stat_of(path);
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(read_bytes(path), w.bytes);
        EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
    }
}

// A user saving a file of someone else's that it may write (through the group): the group
// stays where the user belongs to it; the owner becomes the user, who made the new file.
TEST_F(FileIo, AUserKeepsAGroupItBelongsTo) {
    // run_as switches to numeric ids, which needs root.
    if (geteuid() != 0) GTEST_SKIP() << "a second user is only at hand for root (numeric ids)";
    // The folder is opened to everyone so the unprivileged user can create the new version beside
    // the old file.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    struct Case {
        unsigned file_gid, kept_gid;
    };
    // First case: the file's group 23456 is one the user belongs to and is kept. Second case: the
    // user is not in 34567, so the new file falls back to UNUSED_GID, the first group passed to
    // run_as.
    for (const Case c : {Case{23456, 23456}, Case{34567, test::UNUSED_GID}}) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(w.name) + " group " + std::to_string(c.file_gid));
            write_bytes(path, "old");
            // The owner is root, so the owner the test expects afterwards (UNUSED_UID) can only
            // come from the user creating the new file.
            ASSERT_EQ(chown(QFile::encodeName(path).constData(), 0, c.file_gid), 0);
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
            // run_as returns an empty string when the callback succeeded and a message otherwise.
            EXPECT_EQ(
                test::run_as(test::UNUSED_UID, {test::UNUSED_GID, 23456}, [&] { w.write(path); }),
                "");
            const struct stat st = stat_of(path);
            EXPECT_EQ(st.st_uid, test::UNUSED_UID);
            EXPECT_EQ(st.st_gid, c.kept_gid);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
            EXPECT_EQ(read_bytes(path), w.bytes);
        }
    }
}

TEST_F(FileIo, KeepsExtendedAttributesAndAcls) {
    const QByteArray native = QFile::encodeName(path);
    const std::string acl = test::acl_with_a_named_user();
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        write_bytes(path, "old");
        // 9 is the length of "catalogue". A file system without user attributes skips the test
        // instead of failing it.
        if (setxattr(native.constData(), "user.origin", "catalogue", 9, 0) != 0)
            GTEST_SKIP() << "the file system refuses user attributes: " << std::strerror(errno);
        // The ACL is optional: where the file system refuses it, only the user attribute and the
        // content are checked.
        const bool has_acl =
            setxattr(native.constData(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        w.write(path);
        EXPECT_EQ(test::attribute(path, "user.origin"), "catalogue");
        if (has_acl) {
            EXPECT_EQ(test::attribute(path, "system.posix_acl_access"), acl);
            EXPECT_EQ(stat_of(path).st_mode & 0777, 0640u);
        }
        EXPECT_EQ(read_bytes(path), w.bytes);
        // Removed so the next writer starts from a new file that carries no attributes from this
        // round.
        QFile::remove(path);
    }
}

// Every name of the file sees the new bytes; the backup taken before holds the old ones.
TEST_F(FileIo, AFileWithOtherHardLinksIsRewrittenInPlace) {
    const QString other = dir.filePath(u"other name.json"_s);
    for (const Writer& w : writers()) {
        // One old content shorter than the new bytes and one far longer, so a rewrite in place
        // must also truncate; otherwise the tail of the 100000 'o's would remain.
        for (const std::string& old : {std::string("old"), std::string(100000, 'o')}) {
            SCOPED_TRACE(std::string(w.name) + " over " + std::to_string(old.size()) + " bytes");
            QFile::remove(path);
            QFile::remove(other);
            write_bytes(path, old);
            ASSERT_EQ(
                link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
            // The inode is recorded before the save; an unchanged inode and a link count of 2
            // afterwards prove the same file was rewritten rather than swapped.
            const ino_t inode = stat_of(path).st_ino;
            // Per the comment above, the backup is what allows rewriting in place; it must still
            // hold the old bytes afterwards.
            const QString backup = backup_json(path);
            ASSERT_FALSE(backup.isEmpty());
            w.write(path);
            EXPECT_EQ(read_bytes(path), w.bytes);
            EXPECT_EQ(read_bytes(other), w.bytes);
            EXPECT_EQ(read_bytes(backup), old);
            EXPECT_EQ(stat_of(path).st_ino, inode);
            EXPECT_EQ(stat_of(path).st_nlink, 2u);
            // Removed so that files() sees only the two names of the linked file.
            QFile::remove(backup);
            EXPECT_EQ(files(), (QStringList{u"music_data.json"_s, u"other name.json"_s}));
        }
    }
}

// Without a backup of the old bytes a rewrite in place cut short would lose the table: such a
// save replaces the file as a whole, and the other name keeps the old bytes.
TEST_F(FileIo, AHardLinkedFileWithoutABackupIsReplacedAsAWhole) {
    const QString other = dir.filePath(u"other name.json"_s);
    write_bytes(path, "old");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = stat_of(path).st_ino;
    // Per the comment above, the trailing false marks a save with no backup: the path gets a new
    // inode and the other name keeps "old".
    write_json(path, Value(32), one_song(), false);
    EXPECT_EQ(read_bytes(path), serialize_document(Value(32), one_song(), LINE_ENDING));
    EXPECT_EQ(read_bytes(other), "old");
    EXPECT_NE(stat_of(path).st_ino, inode);
    EXPECT_EQ(files(), (QStringList{u"music_data.json"_s, u"other name.json"_s}));
}

#ifdef MDE_HAVE_FILE_SIZE_LIMIT
// The rewrite in place is refused before its first byte when the new bytes would not fit: the
// file and its other names keep the old ones.
TEST_F(FileIo, AnInPlaceRewriteThatWouldNotFitLeavesTheFile) {
    const QString other = dir.filePath(u"other name.json"_s);
    write_bytes(path, "old bytes");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    // Both writes exceed the 1024-byte limit: 40 copies of the song as JSON, or 4000 raw bytes.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"write_json", [&] { write_json(path, Value(32), std::vector<Value>(40, one_song()[0])); }},
        {"write_file_atomically", [&] { write_file_atomically(path, std::string(4000, 'x')); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        std::string message;
        {
            test::FileSizeLimit limit(1024);
            message = message_of<IoError>(write);
        }
        // The exact message, the name followed by strerror(EFBIG), shows the rewrite was refused
        // before writing rather than failing partway.
        EXPECT_EQ(message, path.toStdString() + ": " + std::strerror(EFBIG));
        EXPECT_EQ(read_bytes(path), "old bytes");
        EXPECT_EQ(read_bytes(other), "old bytes");
    }
}
#endif

// A save that cannot succeed is refused before anything is written, naming what refuses it:
// the file, or the folder in which its new version would be made.
TEST_F(FileIo, CheckReplaceableNamesWhatRefusesTheSave) {
    // The two message prefixes: the folder refusing the new file, and the existing file refusing
    // to be written.
    const std::string folder_refuses = "cannot create a file in " + dir.path().toStdString() + ": ";
    const std::string file_refuses = path.toStdString() + ": Existing file is not writable: ";
    write_bytes(path, "old");
    // Runs check_replaceable, then each writer. When the check threw, every writer must fail with
    // exactly the same message; the check's own result is returned.
    const auto outcome = [&] {
        std::string check = "(nothing thrown)";
        try {
            check_replaceable(path);
        } catch (const IoError& e) {
            check = e.what();
        }
        // The writers make the same check, so the message is the same without it.
        for (const Writer& w : writers()) {
            const std::string written = message_of<IoError>([&] { w.write(path); });
            if (check != "(nothing thrown)") {
                EXPECT_EQ(written, check) << w.name;
            }
        }
        return check;
    };
    {
        // The immutable flag holds only for this block; where it cannot be set, the whole test is
        // skipped.
        const test::Immutable locked(path);
        if (!locked.ok()) GTEST_SKIP() << "the immutable flag cannot be set here";
        EXPECT_EQ(outcome(), file_refuses + std::strerror(EPERM));
    }
    {
        // An immutable folder refuses the new file even though the file itself is writable, so the
        // folder is named.
        const test::Immutable locked(dir.path());
        ASSERT_TRUE(locked.ok());
        EXPECT_EQ(outcome(), folder_refuses + std::strerror(EPERM));
    }
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
    // The remaining cases switch to another uid, which only root can do.
    if (geteuid() != 0) return;
    // As a user without the rights (numeric ids, created nowhere).
    const auto as_user = [&] {
        return test::run_as(test::UNUSED_UID, {test::UNUSED_GID}, [&] { check_replaceable(path); });
    };
    // The folder is 0755 and the file 0666: the file is writable but nothing can be created beside
    // it, so the folder is named with EACCES.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    EXPECT_EQ(as_user(), folder_refuses + std::strerror(EACCES));
    // The folder is 0777 and the file 0644: creating is allowed but the existing file is not
    // writable, so the file is named.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_EQ(as_user(), file_refuses + std::strerror(EACCES));
    // With both writable the check passes, and run_as returns "".
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    EXPECT_EQ(as_user(), "");
}

// A writable file, a directory and a path under a missing folder all pass the check;
// FailuresNameTheFile shows the write itself reporting the last two.
TEST_F(FileIo, CheckReplaceableLeavesOtherFaultsToTheWrite) {
    const QString in_place_of_dir = dir.filePath(u"a_dir"_s);
    ASSERT_TRUE(QDir().mkdir(in_place_of_dir));
    for (const QString& p : {path, in_place_of_dir, dir.filePath(u"missing/x.json"_s)})
        EXPECT_NO_THROW(check_replaceable(p)) << p.toStdString();
}
#endif

TEST_F(FileIo, WriteJsonWritesTheCanonicalBytesAndKeepsPermissions) {
    write_bytes(path, "{}");
    fs::permissions(path.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<Value> entries = one_song();
    // The copy taken before the save lets the test prove that write_json leaves the caller's
    // entries unchanged.
    const std::vector<Value> before = entries;
    write_json(path, Value("v32"), entries);
    EXPECT_EQ(read_bytes(path), serialize_document(Value("v32"), entries, LINE_ENDING));
    EXPECT_EQ(mode_of(path), as_stored(fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_EQ(entries, before);
    // The round trip through read_json must give back the same data_ver and entries.
    const Document back = read_json(path);
    EXPECT_EQ(back.data_ver, Value("v32"));
    EXPECT_EQ(back.entries, entries);
}

TEST_F(FileIo, WriteJsonWithAMissingKeyLeavesTheFileUntouched) {
    write_bytes(path, "previous bytes");
    std::vector<Value> entries = one_song();
    Object second = DEFAULT_ENTRY;
    // Both keys are erased, but the message names only afp_flag; it counts entries from 1, so this
    // second entry is "entry 2".
    second.erase("afp_flag");
    second.erase("afp_data");
    entries.push_back(Value(std::move(second)));
    EXPECT_EQ(message_of<FormatError>([&] { write_json(path, Value(32), entries); }),
              "song entry 2 (song_id 0) lacks the key 'afp_flag'");
    // The missing key is found before anything is written, so the old bytes and the lone file name
    // remain.
    EXPECT_EQ(read_bytes(path), "previous bytes");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
}

TEST_F(FileIo, WriteJsonThatFailsWhileWritingLeavesTheOldFile) {
#ifndef MDE_HAVE_FILE_SIZE_LIMIT
    GTEST_SKIP() << "needs a file size limit";
#else
    write_bytes(path, "previous bytes");
    // 40 copies of the song serialise to more than the 1024-byte limit set below.
    std::vector<Value> entries(40, one_song()[0]);
    {
        test::FileSizeLimit limit(1024);
        EXPECT_THROW(write_json(path, Value(32), entries), IoError);
    }
    EXPECT_EQ(read_bytes(path), "previous bytes");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
#endif
}

TEST_F(FileIo, VerifyAcceptsWhatWriteJsonWrote) {
    write_json(path, Value(32), one_song());
    EXPECT_NO_THROW(verify_json_file(path));
}

TEST_F(FileIo, VerifyRefusesWithTheFilesName) {
    struct Case {
        std::string bytes;
        bool io;  // missing file: IoError, otherwise ParseError
    };
    // An empty case with io set means the file is removed and not recreated, so the read fails
    // with IoError. The other cases are a cut-off array, an invalid UTF-8 byte inside a string,
    // and a leading byte-order mark; each must be refused by the parser.
    const std::vector<Case> cases = {
        {"", true},
        {"{\"data_ver\": 1, \"data\": [", false},
        {"{\"data_ver\": \"\xff\", \"data\": []}", false},
        {"\xEF\xBB\xBF{\"data_ver\": 1, \"data\": []}", false},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (!c.io) write_bytes(path, c.bytes);
        std::string message;
        if (c.io)
            message = message_of<IoError>([&] { verify_json_file(path); });
        else
            message = message_of<ParseError>([&] { verify_json_file(path); });
        // Whatever the error type, the message starts with the file's name.
        EXPECT_TRUE(starts_with(message, path.toStdString() + ": ")) << message;
    }
}

}  // namespace
}  // namespace mde
