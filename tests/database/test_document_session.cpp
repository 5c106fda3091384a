// The document session: open with its refusal, the stamp and change check, the lock, and the
// tool's save guarantees (changed file refused, backup required).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/document.h"
#include "database/document_session.h"
#include "support/file_faults.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/songs.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::song;
using test::write_bytes;

QStringList backups() {
    return QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files);
}

QString write_table(int songs, const QString& name = u"music_data.json"_s) {
    std::vector<Value> entries;
    for (int i = 0; i < songs; ++i) entries.push_back(song(1000 + i, "曲 " + std::to_string(i)));
    write_json(name, Value(32), entries);
    return name;
}

// Sets the file's modification time back, as a table last saved long ago has it.
void age(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
}

TEST(ContentHash, DoesNotDependOnHowTheBytesArrive) {
    std::string bytes(300 * 1024 + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 + (i >> 9));
    ContentHash whole;
    whole.add(bytes.data(), bytes.size());
    for (const size_t piece :
         {size_t(1), size_t(4095), size_t(65536), size_t(65537), size_t(262144)}) {
        SCOPED_TRACE(piece);
        ContentHash cut;
        for (size_t at = 0; at < bytes.size(); at += piece)
            cut.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(cut.value(), whole.value());
        EXPECT_EQ(cut.size(), qint64(bytes.size()));
    }
    std::string other = bytes;
    other[200 * 1024] ^= 1;
    ContentHash changed;
    changed.add(other.data(), other.size());
    EXPECT_NE(changed.value(), whole.value());
}

TEST(DocumentSession, OpenRemembersWhatItRead) {
    const QString path = write_table(3);
    write_bytes(u"extra.json"_s, R"({"data_ver": "v", "note": 1, "data": [], "more": 2})");
    DocumentSession s;
    s.open(path);
    EXPECT_EQ(s.path(), path);
    EXPECT_EQ(s.entries().size(), 3u);
    EXPECT_EQ(s.stamp().size, QFileInfo(path).size());
    EXPECT_EQ(s.stamp().hash, stamp_of_file(path).hash);
    EXPECT_EQ(s.stamp().modified, QFileInfo(path).lastModified());
    EXPECT_FALSE(s.changed_on_disk());
    s.open(u"extra.json"_s);
    EXPECT_EQ(s.data_ver(), Value("v"));
    EXPECT_EQ(s.dropped_members(), (std::vector<std::string>{"note", "more"}));
}

// One rule, the tool's words (the window's are checked through the window).
TEST(DocumentSession, RefusedOpenKeepsTheSession) {
    const QString good = write_table(2);
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {R"({"data_ver": 1, "data": [{"song_id": 1}, 5]})", "bad.json: entry 2 is not an object"},
        {R"({"data_ver": 1, "data": [{"song_id": "12a"}]})",
         "bad.json: entry 1: song_id \"12a\" is not an integer"},
        {R"({"data_ver": 1, "data": [{}, {"song_id": 99999999999999999999}]})",
         "bad.json: entry 2: song_id 99999999999999999999 is out of range"},
        // a stored text that looks like a placeholder is quoted as it is
        {R"({"data_ver": 1, "data": [{"song_id": "%2 %1"}]})",
         "bad.json: entry 1: song_id \"%2 %1\" is not an integer"},
    };
    DocumentSession s;
    s.open(good);
    s.mark_dirty(7);
    const FileStamp before = s.stamp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_bytes(u"bad.json"_s, c.text);
        try {
            s.open(u"bad.json"_s);
            ADD_FAILURE() << "opened";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(s.path(), good);
        EXPECT_EQ(s.entries().size(), 2u);
        EXPECT_EQ(s.stamp().hash, before.hash);
        EXPECT_EQ(s.dirty_flags(), std::set<std::int64_t>{7});
    }
}

TEST(DocumentSession, TellsWhetherTheFileChangedSince) {
    const QString path = write_table(3);
    age(path);
    DocumentSession s;
    s.open(path);
    EXPECT_FALSE(s.stamp().racy());
    EXPECT_FALSE(s.changed_on_disk());
    const std::string bytes = read_bytes(path);

    // Touched only: the same bytes are no change.
    write_bytes(path, bytes);
    EXPECT_FALSE(s.changed_on_disk());
    // Another song, and then the same size with other bytes.
    write_table(4, path);
    EXPECT_TRUE(s.changed_on_disk());
    std::string same_size = bytes;
    same_size[same_size.find("曲 1") + 4] = '7';
    write_bytes(path, same_size);
    EXPECT_TRUE(s.changed_on_disk());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(s.changed_on_disk());

    // Read right after it was written: a change in the same clock tick is still seen.
    write_bytes(path, bytes);
    s.open(path);
    EXPECT_TRUE(s.stamp().racy());
    write_bytes(path, same_size);
    EXPECT_TRUE(s.changed_on_disk());

    // A save remembers what it wrote.
    s.open(path);
    s.append(song(2000, "new"));
    s.save();
    EXPECT_FALSE(s.changed_on_disk());
    EXPECT_EQ(s.stamp().hash, stamp_of_file(path).hash);
    EXPECT_FALSE(QFile::exists(lock_path_for(path)));  // the window's save lets go of the lock
}

TEST(DocumentSession, SaveRefusesAFileChangedSinceItWasRead) {
    const QString path = write_table(3);
    DocumentSession s;
    s.open(path);
    s.append(song(2000, "mine"));
    write_table(5, path);  // another program's version
    const std::string theirs = read_bytes(path);
    SaveOptions tool;
    tool.refuse_if_changed = true;
    try {
        s.save(tool);
        ADD_FAILURE() << "saved";
    } catch (const ChangedOnDiskError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "music_data.json: changed on disk since it was read; nothing written");
    }
    EXPECT_EQ(read_bytes(path), theirs);
    EXPECT_TRUE(backups().isEmpty());
}

// A document Save would refuse (a song without one of the known keys) is refused before its
// backup: a refused save leaves no copy behind.
TEST(DocumentSession, AnUnsaveableDocumentIsRefusedBeforeItsBackup) {
    const QString path = write_table(2);
    const std::string before = read_bytes(path);
    DocumentSession s;
    s.open(path);
    Object incomplete = song(2000, "new").as_object();
    incomplete.erase("artist");
    s.append(Value(std::move(incomplete)));
    EXPECT_THROW(s.save(), FormatError);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(backups().isEmpty());
}

TEST(DocumentSession, ASaveWithoutAPathSaysSo) {
    DocumentSession s;
    try {
        s.save();
        ADD_FAILURE() << "saved";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "no file to save to");
    }
}

TEST(DocumentSession, AHeldLockMakesASaveFailNamingTheHolder) {
    const QString path = write_table(2);
    const std::string before = read_bytes(path);
    DocumentSession s;
    s.open(path);
    QLockFile held(lock_path_for(path));
    ASSERT_TRUE(held.tryLock(0));
    qint64 pid = 0;
    QString host, program;
    ASSERT_TRUE(held.getLockInfo(&pid, &host, &program));
    SaveOptions quick;
    quick.lock_wait_ms = 100;
    try {
        s.save(quick);
        ADD_FAILURE() << "saved";
    } catch (const LockError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  u"music_data.json: locked by %1 (process %2 on %3); nothing written"_s
                      .arg(QCoreApplication::applicationName())
                      .arg(QCoreApplication::applicationPid())
                      .arg(host));
    }
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(backups().isEmpty());
    held.unlock();
    EXPECT_NO_THROW(s.save(quick));
}

// An empty lock file left for seconds (a writer killed while making it) is taken over; one made
// this instant is still held, as the window's own lock is empty for a moment while it is made.
TEST(DocumentSession, AnOldEmptyLockIsTakenOverAndAYoungOneCountsAsHeld) {
    const QString path = write_table(2);
    DocumentSession s;
    s.open(path);
    s.append(song(2000, "mine"));
    write_bytes(lock_path_for(path), "");
    SaveOptions quick;
    quick.lock_wait_ms = 300;
    try {
        s.save(quick);
        ADD_FAILURE() << "saved over a young lock";
    } catch (const LockError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "music_data.json: locked by another program (see music_data.json.lock); "
                  "nothing written");
    }
    age(lock_path_for(path));
    EXPECT_TRUE(s.save(quick));
    EXPECT_EQ(read_json(path).entries.size(), 3u);
    EXPECT_FALSE(QFile::exists(lock_path_for(path)));
}

#ifdef MDE_HAVE_FILE_FAULTS
// Another user's writable table in a sticky folder (as /tmp) may be written but not replaced
// there: it is rewritten in place after its backup instead of failing after it.
TEST(DocumentSession, AnotherUsersTableInAStickyFolderIsRewrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user is only at hand for root (numeric ids)";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_TRUE(QDir().mkdir(u"shared"_s));
    ASSERT_EQ(::chmod("shared", 01777), 0);
    const QString path = write_table(3, u"shared/music_data.json"_s);
    ASSERT_EQ(::chown("shared/music_data.json", 12345, 12345), 0);
    ASSERT_EQ(::chmod("shared/music_data.json", 0666), 0);
    const std::string before = read_bytes(path);
    struct stat old {};
    ASSERT_EQ(::stat("shared/music_data.json", &old), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(test::run_as(test::UNUSED_UID, {test::UNUSED_GID},
                               [&] {
                                   DocumentSession s;
                                   s.open(path);
                                   s.append(song(2000 + attempt, "mine"));
                                   SaveOptions tool;
                                   tool.backup_required = true;
                                   tool.refuse_if_changed = true;
                                   s.save(tool);
                               }),
                  "");
    }
    struct stat now {};
    ASSERT_EQ(::stat("shared/music_data.json", &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_uid, 12345u);
    EXPECT_EQ(read_json(path).entries.size(), 5u);
    const QStringList made =
        QDir(u"shared"_s).entryList({u"music_data_backup_*.json"_s}, QDir::Files);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(read_bytes(u"shared/"_s + made[0]), before);
}
#endif

// A table torn by a rewrite in place that was killed part way does not parse: Open's reason
// names the newest backup beside it, which holds the version before.
TEST(DocumentSession, AnOpenThatFailsToParseNamesTheNewestBackup) {
    const QString path = write_table(3, u"t.json"_s);
    const std::string whole = read_bytes(path);
    write_bytes(path, whole.substr(0, whole.size() / 2));
    DocumentSession s;
    std::string without;
    try {
        s.open(path);
    } catch (const ParseError& e) {
        without = e.what();
    }
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.find("backup"), std::string::npos);  // none beside it: the reason as it was
    write_bytes(u"music_data_backup_20240305_070809.json"_s, whole);
    write_bytes(u"music_data_backup_20240305_070809_2.json"_s, whole);
    write_bytes(u"music_data_backup_20240305_070809_10.json"_s, whole);
    write_bytes(u"music_data_backup_20240101_000000.json"_s, whole);
    try {
        s.open(path);
        ADD_FAILURE() << "opened";
    } catch (const ParseError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            without + " (the newest backup beside it: music_data_backup_20240305_070809_10.json)");
    }
    EXPECT_TRUE(s.path().isEmpty());
}

// The window's way: the question about another program's version is asked with the lock let go,
// and the file is compared again under the lock after the answer. A change made while the
// question is open is asked about again instead of being overwritten by the first Yes.
TEST(DocumentSession, AChangeDuringTheQuestionIsAskedAboutAgain) {
    const QString path = write_table(3);
    DocumentSession s;
    s.open(path);
    s.append(song(2000, "mine"));
    write_table(4, path);  // another program saved after the open
    int asked = 0;
    SaveOptions window;
    window.replace_changed = [&] {
        ++asked;
        // The lock is free while the user reads the question: another writer gets it.
        QLockFile other(lock_path_for(path));
        EXPECT_TRUE(other.tryLock(0));
        if (asked == 1) write_table(5, path);  // and saves once more
        return true;
    };
    EXPECT_TRUE(s.save(window));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(read_json(path).entries.size(), 4u);  // the session's 3 + 1, as the user agreed
    // Declined: nothing written, no backup.
    write_table(6, path);
    const std::string theirs = read_bytes(path);
    const QStringList before = backups();
    window.replace_changed = [] { return false; };
    EXPECT_FALSE(s.save(window));
    EXPECT_EQ(read_bytes(path), theirs);
    EXPECT_EQ(backups(), before);
}

// A writer that holds the lock when the save starts and saves before letting go is seen: the
// comparison runs once the lock is the session's own.
TEST(DocumentSession, TheChangeCheckRunsUnderTheLock) {
    const QString path = write_table(3);
    DocumentSession s;
    s.open(path);
    s.append(song(2000, "mine"));
    auto other = std::make_unique<QLockFile>(lock_path_for(path));
    ASSERT_TRUE(other->tryLock(0));
    std::thread writer([&] {
        QThread::msleep(300);
        write_table(7, path);  // the holder saves while the session waits for the lock
        other.reset();
    });
    int asked = 0;
    SaveOptions window;
    window.replace_changed = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(s.save(window));
    writer.join();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(read_json(path).entries.size(), 7u);
}

// A same-size change whose modification time is put back is found all the same: the bytes are
// hashed before every save.
TEST(DocumentSession, ASameSizeChangeWithItsTimePutBackIsSeen) {
    const QString path = write_table(3);
    age(path);
    DocumentSession s;
    s.open(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    std::string bytes = read_bytes(path);
    bytes[bytes.find("1001")] = '7';  // same length
    write_bytes(path, bytes);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_TRUE(s.changed_on_disk());
}

#ifdef MDE_HAVE_FILE_SIZE_LIMIT
// The backup cannot be written (the disk takes less than the table): with a backup required
// the table stays as it was; the window's way logs the failure and goes on.
TEST(DocumentSession, RequiredBackupThatFailsWritesNothing) {
    const QString path = write_table(30);
    const std::string before = read_bytes(path);
    // A second name: the backup must be a copy, which the limit stops (a single-named table's
    // backup is a hard link, which writes nothing).
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), "second name.json"), 0);
    DocumentSession s;
    s.open(path);
    s.append(song(3000, "new"));
    SaveOptions tool;
    tool.backup_required = true;
    {
        test::FileSizeLimit limit(rlim_t(before.size() / 2));
        try {
            s.save(tool);
            ADD_FAILURE() << "saved";
        } catch (const BackupFailedError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "music_data.json: the backup failed, so nothing was written (--no-backup "
                      "writes without one)");
        }
    }
    EXPECT_EQ(read_bytes(path), before);
    tool.no_backup = true;
    s.save(tool);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(read_json(path).entries.size(), 31u);
}

// The window's question when the backup cannot be made (here the disk takes the small new table
// but not a copy of the large old one; the table's second name makes its backup a copy, not a
// link): No writes nothing, Yes saves without a backup.
TEST(DocumentSession, AFailedBackupAsksWhetherToSaveWithoutOne) {
    const QString path = write_table(40);
    const std::string before = read_bytes(path);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), "second_name.json"), 0);
    DocumentSession s;
    s.open(path);
    while (s.entries().size() > 2) s.erase(s.entries().size() - 1);
    std::vector<std::string> reasons;
    bool answer = false;
    SaveOptions window;
    window.save_without_backup = [&](const FileError& why) {
        reasons.push_back(why.what());
        EXPECT_EQ(why.facts().kind, ErrorKind::CannotWrite);
        return answer;
    };
    test::FileSizeLimit limit(rlim_t(before.size() / 2));
    EXPECT_FALSE(s.save(window));
    EXPECT_EQ(read_bytes(path), before);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("File too large"), std::string::npos) << reasons[0];
    answer = true;
    EXPECT_TRUE(s.save(window));
    EXPECT_EQ(reasons.size(), 2u);
    EXPECT_EQ(read_json(path).entries.size(), 2u);
    EXPECT_TRUE(backups().isEmpty());
}
#endif

}  // namespace
}  // namespace mde
