// The file library's guarantees against planted names: the lock named from a link's target, a
// FIFO at the lock's name, an empty lock left behind, names too long, and the program's own
// files (append and replacement) that never go through a link or into a FIFO.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <chrono>
#include <future>
#include <string>

#include "fileio/file_error.h"
#include "fileio/lock_file.h"
#include "fileio/regular_file.h"
#include "support/fifo.h"
#include "support/files.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::write_bytes;

// Sets the file's modification time seconds into the past.
void age(const QString& path, int seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                              QFileDevice::FileModificationTime));
}

TEST(LockPath, IsNamedFromTheFileALinkLeadsTo) {
#ifdef Q_OS_UNIX
    QDir().mkdir(u"tables"_s);
    write_bytes(u"tables/music_data.json"_s, "{}");
    ASSERT_TRUE(QFile::link(u"tables/music_data.json"_s, u"link.json"_s));
    ASSERT_TRUE(QFile::link(u"link.json"_s, u"link_of_link.json"_s));
    const QString expected = QFileInfo(u"tables/music_data.json"_s).absoluteFilePath() + u".lock"_s;
    EXPECT_EQ(QFileInfo(lock_path_for(u"link.json"_s)).absoluteFilePath(), expected);
    EXPECT_EQ(QFileInfo(lock_path_for(u"link_of_link.json"_s)).absoluteFilePath(), expected);
    // A table by its own name keeps the name it was given.
    EXPECT_EQ(lock_path_for(u"tables/music_data.json"_s), u"tables/music_data.json.lock"_s);
    // Two sessions on the two names exclude each other.
    FileLock by_link(lock_path_for(u"link.json"_s));
    ASSERT_FALSE(by_link.take(0).has_value());
    FileLock by_name(lock_path_for(u"tables/music_data.json"_s));
    EXPECT_EQ(by_name.take(50), LockRefusal::Held);
#else
    GTEST_SKIP() << "links need rights Windows gives few users";
#endif
}

TEST(FileLock, RefusesAFifoAtItsNameAtOnce) {
#ifdef Q_OS_UNIX
    const test::Fifo fifo(u"music_data.json.lock"_s, std::chrono::seconds(3));
    ASSERT_TRUE(fifo.made());
    FileLock lock(u"music_data.json.lock"_s);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(lock.take(2000), LockRefusal::NameNotRegular);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_FALSE(fifo.released());
#else
    GTEST_SKIP() << "no FIFOs here";
#endif
}

TEST(FileLock, TakesOverAnEmptyOrUnreadableLockLeftForSeconds) {
    struct Case {
        const char* what;
        std::string bytes;
        int age_seconds;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"empty and old", "", 60, true},
        {"no process number, old", "\nprogram\nhost\n", 60, true},
        {"garbage, old", "not a lock", 60, true},
        // Made this instant by a writer that has yet to write its lines: still held.
        {"empty and young", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(u"t.json.lock"_s, c.bytes);
        if (c.age_seconds) age(u"t.json.lock"_s, c.age_seconds);
        FileLock lock(u"t.json.lock"_s);
        const std::optional<LockRefusal> refused = lock.take(300);
        EXPECT_EQ(!refused.has_value(), c.taken);
        if (c.taken) {
            // The lock is this process's own now.
            const LockHolder holder = lock.holder();
            EXPECT_TRUE(holder.known);
        }
    }
    QFile::remove(u"t.json.lock"_s);
    // A live holder's lock is never taken over, however old.
    QLockFile held(u"t.json.lock"_s);
    ASSERT_TRUE(held.tryLock(0));
#ifndef Q_OS_WIN
    // Windows keeps a held lock's file shut to others: its time cannot be put back there.
    age(u"t.json.lock"_s, 3600);
#endif
    FileLock second(u"t.json.lock"_s);
    EXPECT_EQ(second.take(200), LockRefusal::Held);
}

TEST(NameFits, RefusesANameWhoseLockOrTemporaryNameCannotBeMade) {
#ifdef Q_OS_UNIX
    const long limit = pathconf(".", _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    const QString longest_fitting = QString(qsizetype(limit - 12 - 5), u'a') + u".json"_s;
    EXPECT_NO_THROW(check_name_fits(longest_fitting));
    for (const int over : {1, 4, 6}) {
        const QString name = QString(qsizetype(limit - 12 - 5 + over), u'a') + u".json"_s;
        try {
            check_name_fits(name);
            ADD_FAILURE() << "accepted " << name.size();
        } catch (const FileError& e) {
            EXPECT_EQ(e.facts().kind, ErrorKind::NameTooLong);
            EXPECT_EQ(e.facts().os_error, ENAMETOOLONG);
            EXPECT_EQ(QString::fromUtf8(e.what()), name + u": File name too long"_s);
        }
    }
    // Bytes count, not characters: a name of Japanese characters takes three bytes each.
    EXPECT_THROW(check_name_fits(QString(qsizetype(limit / 3), u'曲')), FileError);
#else
    GTEST_SKIP() << "the limit is counted in bytes on POSIX only";
#endif
}

TEST(OwnFileToAppend, NeverWritesThroughALinkOrIntoAFifo) {
#ifdef Q_OS_UNIX
    write_bytes(u"victim.txt"_s, "theirs\n");
    ASSERT_TRUE(QFile::link(u"victim.txt"_s, u"app.log"_s));
    {
        QFile log(u"app.log"_s);
        EXPECT_EQ(open_own_file_to_append(log), IS_A_SYMBOLIC_LINK);
    }
    EXPECT_EQ(read_bytes(u"victim.txt"_s), "theirs\n");
    // A dangling link does not create its target.
    QFile::remove(u"app.log"_s);
    ASSERT_TRUE(QFile::link(u"created_by_log.txt"_s, u"app.log"_s));
    {
        QFile log(u"app.log"_s);
        EXPECT_EQ(open_own_file_to_append(log), IS_A_SYMBOLIC_LINK);
    }
    EXPECT_FALSE(QFileInfo::exists(u"created_by_log.txt"_s));
    QFile::remove(u"app.log"_s);
    // A FIFO without a reader: refused at once instead of waiting for one.
    ASSERT_EQ(::mkfifo("app.log", 0600), 0);
    auto opened = std::async(std::launch::async, [] {
        QFile log(u"app.log"_s);
        return open_own_file_to_append(log);
    });
    if (opened.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        const int reader = ::open("app.log", O_RDONLY | O_NONBLOCK);  // lets the writer go
        opened.wait();
        ::close(reader);
        FAIL() << "the open waited for a reader";
    }
    EXPECT_EQ(opened.get(), NOT_A_REGULAR_FILE);
    QFile::remove(u"app.log"_s);
    // A regular file is appended to, and one is made where none is.
    {
        QFile log(u"app.log"_s);
        ASSERT_EQ(open_own_file_to_append(log), QString());
        log.write("one\n");
    }
    {
        QFile log(u"app.log"_s);
        ASSERT_EQ(open_own_file_to_append(log), QString());
        log.write("two\n");
    }
    EXPECT_EQ(read_bytes(u"app.log"_s), "one\ntwo\n");
#else
    GTEST_SKIP() << "links and FIFOs are POSIX cases";
#endif
}

TEST(ReplaceOwnFile, RefusesALinkAndKeepsItsTarget) {
#ifdef Q_OS_UNIX
    write_bytes(u"victim.json"_s, "theirs");
    ASSERT_TRUE(QFile::link(u"victim.json"_s, u"config.json"_s));
    try {
        replace_own_file(u"config.json"_s, "mine");
        ADD_FAILURE() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.facts().kind, ErrorKind::SymbolicLink);
        EXPECT_EQ(std::string(e.what()), "config.json: is a symbolic link; not followed");
    }
    EXPECT_EQ(read_bytes(u"victim.json"_s), "theirs");
    EXPECT_TRUE(QFileInfo(u"config.json"_s).isSymLink());
    QFile::remove(u"config.json"_s);
#endif
    write_bytes(u"config.json"_s, "old");
    replace_own_file(u"config.json"_s, "new");
    EXPECT_EQ(read_bytes(u"config.json"_s), "new");
    EXPECT_EQ(QDir().entryList({u"config.json.*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
}  // namespace mde
