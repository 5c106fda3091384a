// The tool against names it cannot keep or cannot lengthen, a FIFO at the lock's name, and a
// standard output that fails after the save.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <string>
#include <vector>

#include "database/document.h"
#include "json/json_value.h"
#include "support/fifo.h"
#include "support/files.h"
#include "support/songs.h"
#include "support/tool_run.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::ToolRun;
using mde::test::write_bytes;
using namespace Qt::StringLiterals;

// Marked [[maybe_unused]] because the tests that call it are compiled only on Unix.
[[maybe_unused]] QStringList backups() {
    return QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files);
}

// Songs take song_ids from 1000 up and titles with non-ASCII text, saved with data_ver 32.
[[maybe_unused]] void write_table(const QString& path, int songs) {
    std::vector<mde::Value> entries;
    for (int i = 0; i < songs; ++i)
        entries.push_back(mde::test::song(1000 + i, "曲 " + std::to_string(i)));
    mde::write_json(path, mde::Value(32), entries);
}

#ifdef Q_OS_UNIX
// Writes bytes to a file named by raw bytes (Qt cannot name it).
void write_raw(const std::string& name, const std::string& bytes) {
    // Names are passed to open as raw bytes; an existing file is truncated, and a failed ASSERT
    // returns from this function only.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

std::string read_raw(const std::string& name) {
    std::string out;
    const int fd = ::open(name.c_str(), O_RDONLY);
    // "(missing)" stands for an unopenable file, so a comparison with expected bytes fails visibly
    // instead of matching an empty read.
    if (fd < 0) return "(missing)";
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

// Runs a bash script with the tool as $0: names of raw bytes and redirections QProcess cannot
// give.
ToolRun run_script(const QString& script) {
    QProcess p;
    p.setWorkingDirectory(QDir::currentPath());
    // The tool's path is the argument after the script, so it is $0 inside it.
    p.start(u"bash"_s, {u"-c"_s, script, QStringLiteral(MDE_MUSIC_DATA)});
    ToolRun r;
    // On a timeout or a crash the ToolRun is returned as default-constructed, without the
    // process's output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}
#endif

TEST(PlantedNames, ATableNameThatIsNotUtf8IsRefusedAndNoOtherFileWritten) {
#ifdef Q_OS_UNIX
    write_table(u"x.json"_s, 2);
    const std::string table = read_bytes(u"x.json"_s);
    write_raw("\xff.json", table);
    write_raw("\xef\xbf\xbd.json", "untouched");  // the name U+FFFD would make of it
    // Bash's $'\xff.json' quoting passes the single byte 0xff in the name.
    const ToolRun r = run_script(uR"("$0" format --in-place $'\xff.json')"_s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "music-data: \xff.json: the file name is not valid in the system's encoding and "
              "cannot be kept byte for byte; rename it\n");
    EXPECT_EQ(read_raw("\xff.json"), table);
    EXPECT_EQ(read_raw("\xef\xbf\xbd.json"), "untouched");
    EXPECT_TRUE(backups().isEmpty());
#else
    GTEST_SKIP() << "Windows keeps every name in UTF-16";
#endif
}

TEST(PlantedNames, ChartsWhoseNamesAreNotUtf8AreNamedWhenSkipped) {
#ifdef Q_OS_UNIX
    ASSERT_TRUE(QDir().mkdir(u"charts"_s));
    write_bytes(u"charts/plain.bms"_s, "#TITLE plain\n");
    write_raw("charts/\x8b\xc8.bms", "#TITLE sjis\n");  // 曲 in Shift_JIS
    // Not a chart by its suffix, so it is passed over without a message.
    write_raw("charts/\x8b\xc8.txt", "not a chart\n");
    const ToolRun r = run_tool({u"bms"_s, u"charts"_s});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"title\": \"plain\""), std::string::npos) << r.out;
    // Only the unreadable chart's name is reported, and status stays 0 since the good chart was
    // read.
    EXPECT_EQ(r.err,
              "music-data: charts/\x8b\xc8.bms: skipped: the file name is not valid in the "
              "system's encoding (rename it to read it)\n");
#else
    GTEST_SKIP() << "Windows keeps every name in UTF-16";
#endif
}

TEST(PlantedNames, ANameTooLongForItsLockIsRefusedBeforeAnythingIsWritten) {
#ifdef Q_OS_UNIX
    // 249 and 251 are refused, and so is 244, which is 255 minus 12 plus 1; the next length down,
    // 243, is saved below.
    for (const int length : {249, 251, 255 - 12 + 1}) {
        SCOPED_TRACE(length);
        // length minus 5 letters plus ".json" give a name of exactly length bytes.
        const QString name = QString(qsizetype(length - 5), u'a') + u".json"_s;
        write_table(name, 2);
        const std::string before = read_bytes(name);
        const ToolRun r = run_tool({u"format"_s, u"--in-place"_s, name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "music-data: " + name.toStdString() + ": File name too long\n");
        EXPECT_EQ(read_bytes(name), before);
        EXPECT_TRUE(backups().isEmpty());
        // After the refusal the table is the only file in the folder.
        EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{name});
        QFile::remove(name);
    }
    // The longest name that fits is saved.
    const QString fits = QString(qsizetype(255 - 12 - 5), u'a') + u".json"_s;
    write_table(fits, 2);
    EXPECT_EQ(run_tool({u"format"_s, u"--in-place"_s, fits}).status, 0);
#else
    GTEST_SKIP() << "the limit is counted in bytes on POSIX";
#endif
}

TEST(PlantedNames, AFifoAtTheLocksNameIsRefusedAtOnce) {
#ifdef Q_OS_UNIX
    write_table(u"music_data.json"_s, 2);
    write_bytes(u"a.bms"_s, "#TITLE a\n");
    const mde::test::Fifo fifo(u"music_data.json.lock"_s, std::chrono::seconds(8));
    ASSERT_TRUE(fifo.made());
    QElapsedTimer took;
    took.start();
    const ToolRun r = run_tool({u"add"_s, u"music_data.json"_s, u"a.bms"_s});
    // The tool must give up on the FIFO well within five seconds instead of waiting on it.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "music-data: music_data.json: cannot create the lock file music_data.json.lock: not "
              "a regular file\n");
    EXPECT_FALSE(fifo.released());
#else
    GTEST_SKIP() << "no FIFOs here";
#endif
}

// add's songs are printed after the save; when that fails, the status says the table was saved
// (a retry would add them twice), and a closed pipe does not end the tool by SIGPIPE.
TEST(AddReport, AFailedStandardOutputAfterTheSaveHasItsOwnStatus) {
#ifdef Q_OS_UNIX
    struct Case {
        const char* what;
        QString script;
    };
    const std::vector<Case> cases = {
        {"full disk", uR"("$0" add music_data.json a.bms > /dev/full)"_s},
        {"closed pipe",
         uR"("$0" add music_data.json a.bms | { exec 0<&-; sleep 1; }; exit "${PIPESTATUS[0]}")"_s},
    };
    write_bytes(u"a.bms"_s, "#TITLE a\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_table(u"music_data.json"_s, 2);
        const ToolRun r = run_script(c.script);
        // Status 3 marks a table that was saved while its report failed.
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("music-data: music_data.json: saved, but the report could not be "
                             "written (cannot write to standard output: "),
                  std::string::npos)
            << r.err;
        // The table was saved with three entries: the two written plus a.bms.
        EXPECT_EQ(mde::read_json(u"music_data.json"_s).entries.size(), 3u);
        // Backups are removed so the next case starts without any.
        for (const QString& b : backups()) QFile::remove(b);
    }
    // A dry run saves nothing: its failed report is the ordinary failure.
    const ToolRun dry =
        run_script(uR"("$0" add --dry-run --allow-duplicates music_data.json a.bms > /dev/full)"_s);
    // With --dry-run nothing is saved, so the failed write gives the ordinary status 1.
    EXPECT_EQ(dry.status, 1);
#else
    GTEST_SKIP() << "/dev/full and SIGPIPE are POSIX";
#endif
}

}  // namespace
