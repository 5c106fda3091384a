// The log file: record format, line counting, rotation to the first free app_N.log, silent failure.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <functional>
#include <future>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "log/log.h"
#include "support/files.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::write_bytes;

// Returns count copies of text, each followed by ending, to prefill a log with a known number of
// lines. For example, lines(2) gives "old line\nold line\n".
std::string lines(int count, std::string_view text = "old line", std::string_view ending = "\n") {
    std::string out;
    for (int i = 0; i < count; ++i) (out += text) += ending;
    return out;
}

// Every test starts in a fresh working directory, so without log files.
class Log : public ::testing::Test {
protected:
    // Between the cases of one test.
    static void clean() {
        // Removes every app*.log entry, hidden ones included. An entry may be a directory, because
        // one test turns app.log into a folder.
        QDir here;
        for (const QString& name :
             here.entryList({u"app*.log"_s}, QDir::AllEntries | QDir::Hidden)) {
            // QFile::remove cannot delete a directory, so directories go through
            // removeRecursively.
            if (QFileInfo(name).isDir())
                QDir(name).removeRecursively();
            else
                QFile::remove(name);
        }
    }
    static int lines_in(const QString& name) { return count_log_lines(read_bytes(name)); }
};

// The file must hold exactly one record: a local timestamp to the second, a space, the message and
// one LINE_ENDING. The lower bound drops the milliseconds of before, since the stamp has none.
TEST_F(Log, RecordIsLocalTimeThenTheMessage) {
    const QDateTime before = QDateTime::currentDateTime();
    log("[INFO] 保存しました");
    const QDateTime after = QDateTime::currentDateTime();

    const QString text = QString::fromStdString(read_bytes(LOG_FILE));
    const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) \\[INFO\\] 保存しました") +
        QString::fromLatin1(LINE_ENDING.data(), qsizetype(LINE_ENDING.size())) + u'$');
    const QRegularExpressionMatch m = pattern.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), u"yyyy-MM-dd HH:mm:ss"_s);
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
}

// A "\n" inside a message is written as LINE_ENDING, so these two calls leave three lines. The
// final check is sized for the 5 bytes of "three" plus the ending.
TEST_F(Log, AppendsAndWritesEmbeddedLineFeedsAsTheLineEnding) {
    log("[INFO] one");
    log(QStringLiteral("[WARN] two\nthree"));
    const std::string text = read_bytes(LOG_FILE);
    const std::string le(LINE_ENDING);
    EXPECT_NE(text.find(" [INFO] one" + le), std::string::npos);
    EXPECT_NE(text.find(" [WARN] two" + le + "three" + le), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - (le.size() + 5)), "three" + le);
    EXPECT_EQ(lines_in(LOG_FILE), 3);
}

// CR, LF and CRLF each end one line, so "\r\r\n" is two lines. A final line without an ending
// counts only if it holds a decodable character. Undecodable bytes alone after the last ending add
// nothing.
TEST(CountLogLines, CountsEveryKindOfLineEnding) {
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {"a", 1},
        {"a\n", 1},
        {"a\nb", 2},
        {"a\r\nb\r\n", 2},
        {"a\rb\r", 2},
        {"\n\n", 2},
        {"\r\n\r\n", 2},
        {"\r\r\n", 2},
        {"\n\r", 2},
        {"a\xff\n", 1},
        {"\xff\n\xfe\n", 2},
        {"\n\xff\xfe", 1},
        {"\n\xe3\x81", 1},
        {"\n\xe3\x81\x82", 2},
        {"\xed\xa0\x80", 0},
        {"\xc0\xaf", 0},
        {"\xf4\x90\x80\x80", 0},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(count_log_lines(bytes), expected) << bytes;
}

TEST_F(Log, RotatesOnceTheFileHoldsAThousandLines) {
    write_bytes(LOG_FILE, lines(999));
    log("[INFO] line 1000");
    EXPECT_EQ(lines_in(LOG_FILE), 1000);
    EXPECT_FALSE(QFileInfo::exists(u"app_2.log"_s));

    log("[INFO] line 1001");
    EXPECT_EQ(lines_in(u"app_2.log"_s), 1000);
    const std::string rotated = read_bytes(u"app_2.log"_s);
    EXPECT_EQ(rotated.substr(0, lines(999).size()), lines(999));
    EXPECT_NE(rotated.find("[INFO] line 1000"), std::string::npos);
    EXPECT_EQ(lines_in(LOG_FILE), 1);
    EXPECT_NE(read_bytes(LOG_FILE).find("[INFO] line 1001"), std::string::npos);
}

// Numbers are tried upward from 2 and the first free name is taken. Here that is 3, existing files
// are left untouched, and no app_5.log appears.
TEST_F(Log, RotatesToTheFirstFreeNumber) {
    write_bytes(u"app_2.log"_s, "two");
    write_bytes(u"app_4.log"_s, "four");
    write_bytes(LOG_FILE, lines(1000));
    log("[INFO] fresh");
    EXPECT_EQ(read_bytes(u"app_3.log"_s), lines(1000));
    EXPECT_EQ(read_bytes(u"app_2.log"_s), "two");
    EXPECT_EQ(read_bytes(u"app_4.log"_s), "four");
    EXPECT_FALSE(QFileInfo::exists(u"app_5.log"_s));
    EXPECT_EQ(lines_in(LOG_FILE), 1);
}

// Two messages after the given file content: has the file reached 1000 lines on the way?
TEST_F(Log, CountsTheLinesInTheFileNotTheCalls) {
    struct Case {
        std::string existing;
        std::string message;
        bool rotated;
    };
    // Row one has 998 lines plus a two-line message, which makes 1000, so "next" rotates. Row four
    // has 998 lines plus one message, which makes 999, so it does not. Lines with undecodable
    // bytes still count as lines.
    const std::vector<Case> cases = {
        {lines(998), "[INFO] a\nb", true},  // a line break inside a message is two lines
        {lines(998), "[INFO] a", false},
        {lines(1000, "bad \xff\xfe bytes"), "[INFO] x", true},  // undecodable bytes skipped
        {lines(998, "bad \xff"), "[INFO] x", false},
        {lines(1000, "cr", "\r"), "[INFO] x", true},
        {lines(1000, "crlf", "\r\n"), "[INFO] x", true},
        {lines(999) + "no ending", "[INFO] x", true},
    };
    for (const Case& c : cases) {
        // A rotation left over from the previous case would make app_2.log exist and spoil this
        // case's check.
        clean();
        write_bytes(LOG_FILE, c.existing);
        log(c.message);
        log("[INFO] next");
        EXPECT_EQ(QFileInfo::exists(u"app_2.log"_s), c.rotated)
            << c.message << " after " << count_log_lines(c.existing) << " lines";
    }
}

#ifdef Q_OS_LINUX
// The working folder may be shared: a link planted at app.log gets nothing appended to its
// target, a dangling one creates nothing, and a FIFO does not hold the first log line.
TEST_F(Log, NeverWritesThroughALinkOrWaitsOnAFifoAtItsName) {
    write_bytes(u"victim.txt"_s, "theirs\n");
    ASSERT_TRUE(QFile::link(u"victim.txt"_s, LOG_FILE));
    log("[INFO] not for the victim");
    EXPECT_EQ(read_bytes(u"victim.txt"_s), "theirs\n");
    QFile::remove(LOG_FILE);
    ASSERT_TRUE(QFile::link(u"created_by_log.txt"_s, LOG_FILE));
    log("[INFO] not for a new file");
    EXPECT_FALSE(QFileInfo::exists(u"created_by_log.txt"_s));
    QFile::remove(LOG_FILE);
    // Opening a FIFO for writing can block until a reader appears. The log call therefore runs on
    // another thread with a three-second limit.
    ASSERT_EQ(::mkfifo("app.log", 0600), 0);
    auto logged = std::async(std::launch::async, [] { log("[INFO] into no FIFO"); });
    if (logged.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        const int reader = ::open("app.log", O_RDONLY | O_NONBLOCK);  // lets the writer go
        logged.wait();
        ::close(reader);
        ADD_FAILURE() << "the log waited for a reader of the FIFO";
    }
    QFile::remove(LOG_FILE);
    // Once the FIFO is gone, logging must create an ordinary file again.
    log("[INFO] a file again");
    EXPECT_EQ(lines_in(LOG_FILE), 1);
}
#endif

// Turning app.log into a directory makes every write fail. Both calls must return without
// throwing, and the directory must not be rotated away to app_2.log.
TEST_F(Log, AnUnwritableLogCostsOnlyTheMessage) {
    ASSERT_TRUE(QDir().mkdir(LOG_FILE));
    bool carried_on = false;
    EXPECT_NO_THROW({
        log("[INFO] lost");
        log(QStringLiteral("[INFO] lost too"));
        carried_on = true;
    });
    EXPECT_TRUE(carried_on);
    EXPECT_TRUE(QFileInfo(LOG_FILE).isDir());
    EXPECT_FALSE(QFileInfo::exists(u"app_2.log"_s));
}

// The log keeps its count between calls; what another program does to the file in between
// is seen: at every call the rotation happens exactly when the file holds 1000 lines.
TEST_F(Log, RotatesAtTheSameLineWhenAnotherProgramWritesInBetween) {
    // Opens the file separately from the log, standing in for another program writing to it.
    const auto append = [](std::string_view bytes) {
        QFile f(LOG_FILE);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(bytes.data(), qint64(bytes.size()));
    };
    const struct Step {
        const char* name;
        std::function<void()> other_program;
        int messages;
    } steps[] = {
        {"lines appended", [&] { append(lines(7)); }, 3},
        {"a last line without ending", [&] { append("partial"); }, 2},
        {"undecodable bytes without ending", [&] { append("\xff\xfe"); }, 2},
        {"a CR at the end", [&] { append("cr\r"); }, 2},
        {"an embedded line break", [] { log("[INFO] two\nlines"); }, 1},
        {"replaced by a shorter file", [] { write_bytes(LOG_FILE, lines(990)); }, 3},
        {"lines appended up to the limit", [&] { append(lines(5)); }, 4},
    };
    // Starts 40 lines below the limit.
    write_bytes(LOG_FILE, lines(960));
    int rotations = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.other_program();
        // Each step logs its own messages and then keeps logging, up to 20 more times, only while
        // the file is within 30 lines of the limit. The count therefore crosses 1000 within each
        // step that needs it.
        for (int i = 0; i < step.messages + 20; ++i) {
            const int before = lines_in(LOG_FILE);
            const QString next = QStringLiteral("app_%1.log").arg(rotations + 2);
            log("[INFO] message");
            const bool rotated = QFileInfo::exists(next);
            // Rotation must happen exactly when the file held LOG_ROTATE_LINES or more before the
            // call, whatever the other program changed in between.
            ASSERT_EQ(rotated, before >= LOG_ROTATE_LINES) << "after " << before << " lines";
            if (rotated) {
                ++rotations;
                // The rotated file must hold exactly the lines counted before the call, and the
                // new app.log only the message.
                EXPECT_EQ(lines_in(next), before);
                EXPECT_EQ(lines_in(LOG_FILE), 1);
            }
            if (i + 1 >= step.messages && before < LOG_ROTATE_LINES - 30) break;
        }
    }
    EXPECT_GE(rotations, 1);
}

#ifdef Q_OS_LINUX
// While only this process writes to it, the log is not read again: a long log without line
// breaks costs each call nothing (inotify tells every read of the file).
TEST_F(Log, ALogWrittenOnlyByThisProcessIsNotReadAgain) {
    // Writes one MiB with no line break, so recounting it on each call would be costly.
    write_bytes(LOG_FILE, std::string(1u << 20, 'x'));
    log("[INFO] first");  // counts the file once
    // IN_ACCESS reports reads of the file. With IN_NONBLOCK, a read that finds no events returns a
    // negative value, so got < 0 means none of the ten calls read the file.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(LOG_FILE).constData(), IN_ACCESS), 0);
    for (int i = 0; i < 10; ++i) log("[INFO] again");
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_LT(got, 0) << "app.log was read " << (got > 0 ? got / ssize_t(sizeof(inotify_event)) : 0)
                      << " times";
    EXPECT_EQ(lines_in(LOG_FILE), 11);
}
#endif

}  // namespace
}  // namespace mde
