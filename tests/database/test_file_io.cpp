// Whole-file replacement, write_json on top of it, and the verification read after a save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "database/document.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/json_writer.h"
#include "database/key_table.h"
#include "log/log.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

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

template <typename E>
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"music_data.json"_s);
    }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(FileIo, WritesANewFileAndReplacesAnOldOne) {
    write_file_atomically(path, "first");
    EXPECT_EQ(read_bytes(path), "first");
    write_file_atomically(path, std::string("\0second\r\n", 9));
    EXPECT_EQ(read_bytes(path), std::string("\0second\r\n", 9));
    write_file_atomically(path, "");
    EXPECT_EQ(read_bytes(path), "");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
}

TEST_F(FileIo, KeepsThePermissionBitsOfTheFileItReplaces) {
    write_bytes(path, "old");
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
        write_bytes(path, "old content");
        std::string message;
        {
            test::FileSizeLimit limit(1024);
            message =
                message_of<IoError>([&] { write_file_atomically(path, std::string(size, 'x')); });
        }
        EXPECT_TRUE(starts_with(message, path.toStdString() + ": ")) << size << ": " << message;
        EXPECT_GT(message.size(), path.size() + 2);
        EXPECT_EQ(read_bytes(path), "old content") << size;
        EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
    }
#endif
}

TEST_F(FileIo, FailuresNameTheFile) {
    const QString in_place_of_dir = dir.filePath(u"a_dir"_s);
    ASSERT_TRUE(QDir().mkdir(in_place_of_dir));
    const QString under_missing = dir.filePath(u"missing/x.json"_s);
    const QString under_file = path + u"/x.json"_s;
    write_bytes(path, "plain file");
    for (const QString& p : {in_place_of_dir, under_missing, under_file}) {
        const std::string message = message_of<IoError>([&] { write_file_atomically(p, "x"); });
        EXPECT_TRUE(starts_with(message, p.toStdString() + ": ")) << message;
    }
    EXPECT_TRUE(QFileInfo(in_place_of_dir).isDir());
    EXPECT_EQ(read_bytes(path), "plain file");
}

std::vector<Value> one_song() {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(1000));
    e.set("title", Value("曲名"));
    e.set("comment", Value("unknown key"));
    return {Value(std::move(e))};
}

TEST_F(FileIo, WriteJsonWritesTheCanonicalBytesAndKeepsPermissions) {
    write_bytes(path, "{}");
    fs::permissions(path.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<Value> entries = one_song();
    const std::vector<Value> before = entries;
    write_json(path, Value("v32"), entries);
    EXPECT_EQ(read_bytes(path), serialize_document(Value("v32"), entries, LINE_ENDING));
    EXPECT_EQ(mode_of(path), as_stored(fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_EQ(entries, before);
    const Document back = read_json(path);
    EXPECT_EQ(back.data_ver, Value("v32"));
    EXPECT_EQ(back.entries, entries);
}

TEST_F(FileIo, WriteJsonWithAMissingKeyLeavesTheFileUntouched) {
    write_bytes(path, "previous bytes");
    std::vector<Value> entries = one_song();
    Object second = DEFAULT_ENTRY;
    second.erase("afp_flag");
    second.erase("afp_data");
    entries.push_back(Value(std::move(second)));
    EXPECT_EQ(message_of<FormatError>([&] { write_json(path, Value(32), entries); }), "'afp_flag'");
    EXPECT_EQ(read_bytes(path), "previous bytes");
    EXPECT_EQ(files(), QStringList{u"music_data.json"_s});
}

TEST_F(FileIo, WriteJsonThatFailsWhileWritingLeavesTheOldFile) {
#ifndef MDE_HAVE_FILE_SIZE_LIMIT
    GTEST_SKIP() << "needs a file size limit";
#else
    write_bytes(path, "previous bytes");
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
        EXPECT_TRUE(starts_with(message, path.toStdString() + ": ")) << message;
    }
}

}  // namespace
}  // namespace mde
