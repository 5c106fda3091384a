// Tests of `music-data format`, `check`, `next-id` and the usage, run as the built tool.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "database/document.h"
#include "log/log.h"
#include "support/file_faults.h"
#include "support/files.h"
#include "support/song_tables.h"
#include "support/songs.h"
#include "support/tool_run.h"
#include "text/text.h"

namespace {

using mde::test::read_bytes;
using mde::test::write_bytes;

using mde::test::run_tool;
using mde::test::ToolRun;

// Copies a fixture into the working directory, so messages show its short name.
QString fixture(const char* name) {
    // QFile::copy does not overwrite an existing target, so a copy left by an earlier case of the
    // same name is removed first; otherwise the copy would fail and the old bytes would stay.
    const QString target = QString::fromLatin1(name);
    QFile::remove(target);
    if (!QFile::copy(mde::test::test_data(QStringLiteral("cli/") + target), target))
        ADD_FAILURE() << "cannot copy fixture " << name;
    // The copy keeps the source's permissions, so they are set to owner read and write; the
    // in-place tests must be able to rewrite the file and make its backup.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The fixtures are written with LF; Save writes the platform's line ending.
std::string with_line_ending(std::string text) {
    // Each LF becomes mde::LINE_ENDING and every other byte is kept, so the input must hold bare
    // LFs only: "a\nb" stays "a\nb" where the ending is LF and becomes "a\r\nb" where it is CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += mde::LINE_ENDING;
        else
            out += c;
    }
    return out;
}

// The bytes format prints for canonical.json, and also for messy.json, which must come out the
// same.
std::string canonical_bytes() {
    return with_line_ending(read_bytes(mde::test::test_data(QStringLiteral("cli/canonical.json"))));
}

// Only regular files in the working directory that match the backup pattern; the tests expect
// either none or exactly one.
QStringList backups() {
    return QDir::current().entryList({QStringLiteral("music_data_backup_*.json")}, QDir::Files);
}

TEST(Format, WritesTheBytesSaveWrites) {
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"canonical.json", canonical_bytes()},
        // Known keys shuffled, unknown keys among them, escapes, number spellings, CR LF, tabs,
        // a repeated key and an extra top-level member.
        {"messy.json", canonical_bytes()},
        {"empty_data.json", with_line_ending("{\n    \"data_ver\": \"v32\",\n    \"data\": []\n}")},
    };
    // Each case runs on a fresh copy: exit status 0, standard output exactly the expected bytes
    // and nothing on standard error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun r = run_tool({QStringLiteral("format"), fixture(c.file)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Format, InPlaceBacksUpThenRewrites) {
    const QString path = fixture("messy.json");
    // Read before the run, so the single backup can be compared with the original messy bytes
    // rather than with the rewritten ones.
    const std::string before = read_bytes(path);

    const ToolRun r = run_tool({QStringLiteral("format"), QStringLiteral("--in-place"), path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_bytes(path), canonical_bytes());
    // Exactly one backup must exist, holding the file as it was.
    const QStringList made = backups();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(read_bytes(made.front()), before);
    // The log lines go to standard error, the saved line as add prints it.
    const std::string nl(mde::LINE_ENDING);
    EXPECT_EQ(r.err, "[INFO] backup created: " + made.front().toStdString() + nl +
                         "[INFO] saved: messy.json" + nl);
    // The log lines of this command go only to standard error, so no app.log appears in the
    // working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("app.log")));
}

TEST(Format, InPlaceRefusalLeavesTheFile) {
    const QString path = fixture("missing_key.json");
    const std::string before = read_bytes(path);
    const ToolRun r = run_tool({QStringLiteral("format"), QStringLiteral("--in-place"), path});
    EXPECT_EQ(r.status, 1);
    // Searched rather than compared whole, since the refusal line goes on past the key's name.
    EXPECT_NE(r.err.find("music-data: missing_key.json: entry 2 lacks the key 'afp_flag'"),
              std::string::npos)
        << r.err;
    // A refused in-place format leaves the file byte for byte as it was.
    EXPECT_EQ(read_bytes(path), before);
}

// A save sure to fail is refused before its backup, naming the file or the folder that refuses
// it: no copy per attempt.
TEST(Format, InPlaceRefusedBeforeItsBackupWhenItCannotSucceed) {
    const QString path = fixture("messy.json");
    const std::string before = read_bytes(path);
    // The first case locks the file itself, the second the working directory, so the tool cannot
    // create its new file beside the table.
    const struct {
        QString locked;
        std::string reason;
    } cases[] = {
        {path, "messy.json: Existing file is not writable: "},
        {QDir::currentPath(), "cannot create a file in " +
                                  QDir::toNativeSeparators(QDir::currentPath()).toStdString() +
                                  ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const mde::test::Immutable locked(c.locked);
        // GTEST_SKIP ends the whole test, so when the flag cannot be set the remaining case is
        // skipped as well.
        if (!locked.ok()) GTEST_SKIP() << "the immutable flag cannot be set here";
        const ToolRun r = run_tool({QStringLiteral("format"), QStringLiteral("--in-place"), path});
        EXPECT_EQ(r.status, 1);
        // The "messy.json: " prefix is added only when the reason does not already start with the
        // file name; the folder case gives "music-data: messy.json: cannot create a file in
        // <folder>: " followed by strerror(EPERM).
        EXPECT_EQ(r.err, "music-data: " +
                             std::string(c.reason.starts_with("messy") ? "" : "messy.json: ") +
                             c.reason + std::strerror(EPERM) + "\n");
        // The refusal comes before the backup, so no backup file may exist after either case.
        EXPECT_TRUE(backups().isEmpty());
        EXPECT_EQ(read_bytes(path), before);
    }
}

#ifdef Q_OS_LINUX
// After the rename the folder is flushed, so that the new name survives a power loss: seen in
// the system calls of a save.
TEST(Format, InPlaceFlushesTheFolderAfterTheRename) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) GTEST_SKIP() << "needs strace";
    const QString path = fixture("messy.json");
    QProcess p;
    // Only the rename calls, openat and fsync are traced, into calls.txt, which keeps the log
    // short enough to search line by line.
    p.start(strace, {QStringLiteral("-o"), QStringLiteral("calls.txt"), QStringLiteral("-e"),
                     QStringLiteral("trace=rename,renameat,renameat2,openat,fsync"),
                     QStringLiteral(MDE_MUSIC_DATA), QStringLiteral("format"),
                     QStringLiteral("--in-place"), path});
    // A timeout, a failed trace or a missing calls.txt skips the test rather than failing it,
    // since strace may not be allowed to trace here.
    if (!p.waitForFinished(60000) || p.exitCode() != 0 ||
        !QFile::exists(QStringLiteral("calls.txt")))
        GTEST_SKIP() << "strace cannot trace here: " << p.readAllStandardError().toStdString();
    QStringList calls =
        QString::fromStdString(read_bytes(QStringLiteral("calls.txt"))).split(u'\n');
    for (QString& call : calls) call = call.simplified();  // strace pads short calls
    // Matches a successful rename whose last argument, the target, is "messy.json".
    const QRegularExpression renamed(QStringLiteral("^rename.*\"messy\\.json\"\\) = 0$"));
    // The working directory opened read-only as a directory; the descriptor number follows "= "
    // and is taken from the line found.
    const QString folder =
        QStringLiteral("openat(AT_FDCWD, \"%1\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ")
            .arg(QDir::currentPath());
    // The search for the folder starts right after the first successful rename, so an earlier open
    // of the folder does not count.
    qsizetype at = calls.indexOf(renamed);
    ASSERT_GE(at, 0) << read_bytes(QStringLiteral("calls.txt"));
    QString opened;
    // The loop stops on the first matching line with at one past it, so the fsync is looked for
    // only after the folder was opened.
    for (++at; at < calls.size() && opened.isEmpty(); ++at)
        if (calls[at].startsWith(folder)) opened = calls[at].mid(folder.size());
    ASSERT_FALSE(opened.isEmpty()) << "the folder is not opened after the rename";
    bool flushed = false;
    for (; at < calls.size(); ++at)
        flushed = flushed || calls[at] == QStringLiteral("fsync(%1) = 0").arg(opened);
    EXPECT_TRUE(flushed) << read_bytes(QStringLiteral("calls.txt"));
}
#endif

// A table of several megabytes leaves in many pieces; together they are the bytes Save writes.
TEST(Format, ALargeTableIsPrintedAsSaveWritesIt) {
    // 3000 generated songs make a table of more than 3 MiB, which the assertion below checks, so
    // the output leaves in many pieces.
    const std::vector<mde::Value> songs = mde::test::make_songs(3000);
    mde::write_json(QStringLiteral("large.json"), mde::Value("v32"), songs);
    const std::string saved = read_bytes(QStringLiteral("large.json"));
    ASSERT_GT(saved.size(), size_t(3) << 20);
    const ToolRun r = run_tool({QStringLiteral("format"), QStringLiteral("large.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared with EXPECT_TRUE rather than EXPECT_EQ so that a failure prints the two sizes
    // instead of megabytes of text.
    EXPECT_TRUE(r.out == saved) << "format printed " << r.out.size() << " bytes, Save wrote "
                                << saved.size();
}

#ifdef Q_OS_LINUX
TEST(Format, FullOutputIsAFailure) {
    // Standard output goes to /dev/full, where every write fails with ENOSPC; the tool must turn
    // that into status 1 and a message naming the input file.
    const ToolRun r = run_tool({QStringLiteral("format"), fixture("canonical.json")},
                               QStringLiteral("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "music-data: canonical.json: cannot write to standard output: No space left on "
              "device\n");
}
#endif

TEST(Check, ReportsCountNextIdAndDuplicates) {
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"duplicates.json",
         "songs: 5\n"
         "next free song_id: 1011\n"
         "duplicate song_id: 1002 (entries 2, 4)\n"
         "duplicate song_id: 1005 (entries 1, 3)\n"
         "warning: entry 3: song_id \"１００５\" is stored as text; the form writes it back as "
         "1005 once its song_id is edited\n"
         "warning: entry 4: song_id 1002.9 is stored as a number with a fraction; the form "
         "writes it back as 1002 once its song_id is edited\n"},
        {"canonical.json", "songs: 2\nnext free song_id: 1002\n"},
        {"empty_data.json", "songs: 0\nnext free song_id: 1000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun r = run_tool({QStringLiteral("check"), fixture(c.file)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, with_line_ending(c.expected));
        EXPECT_EQ(r.err, "");
    }
    // check, like format, writes no app.log.
    EXPECT_FALSE(QFile::exists(QStringLiteral("app.log")));
}

TEST(NextId, PrintsTheNextFreeNumber) {
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"duplicates.json", "1011\n"},  // "１００５" and 1002.9 count as 1005 and 1002
        {"empty_data.json", "1000\n"},
        {"missing_key.json", "1003\n"},  // the file opens; only Save would refuse it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun r = run_tool({QStringLiteral("next-id"), fixture(c.file)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, with_line_ending(c.expected));
        EXPECT_EQ(r.err, "");
    }
}

// Every refusal: status 1, nothing on standard output, one line naming the file and the reason.
TEST(Refusals, NameTheFileAndTheReason) {
    // The one message for a top level that is not the {data_ver, data} shape, shared by check and
    // next-id.
    const std::string shape = "invalid JSON format ({data_ver, data: []} required)";
    const struct {
        const char* command;
        const char* file;
        std::string reason;
    } cases[] = {
        {"check", "not_object.json", "entry 2 is not an object"},
        {"format", "not_object.json", "entry 2 is not an object"},
        {"next-id", "not_object.json", "entry 2 is not an object"},
        {"check", "bad_song_id.json", "entry 2: song_id \"12a\" is not an integer"},
        {"next-id", "bad_song_id.json", "entry 2: song_id \"12a\" is not an integer"},
        {"check", "missing_key.json",
         "entry 2 lacks the key 'afp_flag', so the editor cannot save this file"},
        {"format", "missing_key.json",
         "entry 2 lacks the key 'afp_flag', so the editor cannot save this file"},
        {"check", "bad_shape.json", shape},
        {"next-id", "bad_shape.json", shape},
    };
    // Each refusal is a single line on standard error, prefixed with the tool's name and the
    // file's name, with nothing on standard output.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file);
        const ToolRun r = run_tool({QString::fromLatin1(c.command), fixture(c.file)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  with_line_ending("music-data: " + std::string(c.file) + ": " + c.reason + "\n"));
    }
}

TEST(Refusals, ReaderFailuresNameTheFileOnce) {
    const struct {
        const char* file;
        bool exists;
        const char* detail;
    } cases[] = {
        {"syntax_error.json", true, "line 2, column 20"},
        {"no_such_file.json", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Only the existing case is copied in; no_such_file.json is never created, so check meets
        // a missing file.
        if (c.exists) fixture(c.file);
        const ToolRun r = run_tool({QStringLiteral("check"), QString::fromLatin1(c.file)});
        EXPECT_EQ(r.status, 1);
        const std::string prefix = "music-data: " + std::string(c.file) + ": ";
        // rfind from position 0 checks that standard error starts with the prefix.
        EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
        // The file name may not appear a second time after the prefix.
        EXPECT_EQ(r.err.find(c.file, prefix.size()), std::string::npos) << r.err;
        // For the missing file the detail is empty, and find("") always returns 0, so this check
        // passes for it.
        EXPECT_NE(r.err.find(c.detail), std::string::npos) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
    }
}

// A message quotes at most a hundred bytes of the input, then "…".
TEST(Refusals, MessagesCutTheInputTheyQuote) {
    // 100000 nines far exceed the limit; shown is the first hundred of them followed by U+2026.
    const std::string digits(100000, '9');
    const std::string shown = std::string(100, '9') + "\u2026";
    const struct {
        const char* file;
        std::string text;
        std::string err;
    } cases[] = {
        {"number.json", "{\"data_ver\": 1, \"data\": [{\"song_id\": " + digits + "}]}",
         "music-data: number.json: entry 1: song_id " + shown + " is out of range\n"},
        {"text.json", "{\"data_ver\": 1, \"data\": [{\"song_id\": \"" + digits + "\"}]}",
         "music-data: text.json: entry 1: song_id \"" + shown + "\" is out of range\n"},
        {"spelt.json", "{\"data_ver\": 1, \"data\": [NaNe" + digits + "]}",
         "music-data: spelt.json: invalid number \"NaNe" + std::string(96, '9') +
             "\u2026\" (only NaN, Infinity and -Infinity) at line 1, column 26\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_bytes(QString::fromLatin1(c.file), c.text);
        const ToolRun r = run_tool({QStringLiteral("check"), QString::fromLatin1(c.file)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, mde::test::platform_lines(c.err));
    }
}

TEST(Usage, WrongUsageIsStatusTwo) {
    // In order: no arguments, an unknown command, format without a file, check with two files,
    // --in-place given to next-id, and an unknown option; each must give status 2 and the usage on
    // standard error only.
    const std::vector<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("format")},
        {QStringLiteral("check"), QStringLiteral("a.json"), QStringLiteral("b.json")},
        {QStringLiteral("next-id"), QStringLiteral("--in-place"), QStringLiteral("a.json")},
        {QStringLiteral("format"), QStringLiteral("--bogus"), QStringLiteral("a.json")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_tool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: music-data"), std::string::npos) << r.err;
    }
}

TEST(Usage, HelpExplainsEveryCommand) {
    // Each of the three spellings of help prints to standard output with status 0 and names every
    // command's form.
    for (const char* word : {"--help", "-h", "help"}) {
        SCOPED_TRACE(word);
        const ToolRun r = run_tool({QString::fromLatin1(word)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const char* command :
             {"format FILE", "format --in-place FILE", "check FILE", "next-id FILE", "bms FILE..."})
            EXPECT_NE(r.out.find(command), std::string::npos) << command;
    }
}

TEST(Usage, PathAfterDoubleDashMayStartWithADash) {
    QFile::copy(mde::test::test_data(QStringLiteral("cli/empty_data.json")),
                QStringLiteral("-songs.json"));
    // "--" ends the options, so the name that begins with a dash is taken as the file; the empty
    // table it copies gives 1000.
    const ToolRun r =
        run_tool({QStringLiteral("next-id"), QStringLiteral("--"), QStringLiteral("-songs.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, with_line_ending("1000\n"));
}

// One rule for every line the tool prints, on either stream: the platform's text line ending
// (CR LF on Windows), never a bare LF beside it.
TEST(LineEndings, EveryCommandEndsItsLinesThePlatformsWay) {
    fixture("canonical.json");
    fixture("duplicates.json");
    fixture("not_object.json");
    QFile::copy(mde::test::test_data(QStringLiteral("charts/sjis_title.bms")),
                QStringLiteral("song.bms"));
    // Cases cover version, help, each command's normal output, a refusal and three kinds of usage
    // error, so both streams and every exit path are checked.
    const std::vector<QStringList> cases = {
        {QStringLiteral("--version")},
        {QStringLiteral("--help")},
        {QStringLiteral("help")},
        {QStringLiteral("format"), QStringLiteral("--help")},
        {QStringLiteral("format"), QStringLiteral("canonical.json")},
        {QStringLiteral("check"), QStringLiteral("duplicates.json")},
        {QStringLiteral("next-id"), QStringLiteral("canonical.json")},
        {QStringLiteral("bms"), QStringLiteral("song.bms")},
        {QStringLiteral("add"), QStringLiteral("--dry-run"), QStringLiteral("canonical.json"),
         QStringLiteral("song.bms")},
        {QStringLiteral("check"), QStringLiteral("not_object.json")},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("format"), QStringLiteral("--bogus"), QStringLiteral("a.json")},
        {QStringLiteral("--bogus")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_tool(args);
        // A run that never reported a status has no output to check.
        ASSERT_NE(r.status, -1);
        // Both streams are judged together, since some cases print only to one of them.
        const std::string printed = r.out + r.err;
        EXPECT_NE(printed.find('\n'), std::string::npos) << "nothing printed";
        std::string bare = printed;
        // Removes the CR of each CR LF pair, so bare holds LFs only when every CR was part of a
        // pair.
        for (size_t at; (at = bare.find("\r\n")) != std::string::npos;) bare.erase(at, 1);
        // A CR left in bare stood alone.
        EXPECT_EQ(bare.find('\r'), std::string::npos) << printed;
        // Expanding bare again must give the printed bytes: on a CR LF platform "a\r\nb\n" gives
        // bare "a\nb\n", which expands to "a\r\nb\r\n" and fails on the bare LF; on an LF platform
        // any CR LF fails this check.
        EXPECT_EQ(printed, with_line_ending(bare));
    }
}

}  // namespace

namespace {

// A data version beyond the double range and an integer longer than any double: the tool opens
// the file as the editor does, and writes Infinity and the integer's own digits back.
TEST(Format, NumbersBeyondTheDoubleRangeAndLongIntegers) {
    // A negative integer of 400 digits, longer than any double can hold exactly.
    const std::string digits = "-" + std::string(400, '7');
    mde::test::write_bytes(QStringLiteral("big.json"),
                           "{\"data_ver\": [1e400, 0e400, " + digits + "], \"data\": []}");
    // check must accept these numbers before format is run on them.
    const ToolRun check = run_tool({QStringLiteral("check"), QStringLiteral("big.json")});
    EXPECT_EQ(check.status, 0) << check.err;
    const ToolRun r = run_tool({QStringLiteral("format"), QStringLiteral("big.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              with_line_ending("{\n    \"data_ver\": [\n        Infinity,\n        0.0,\n        " +
                               digits + "\n    ],\n    \"data\": []\n}"));
}

// A save writes a double: a number beyond the double range becomes Infinity, one with more
// digits than a double keeps is rounded; check says so, and stays silent for mere spellings.
TEST(Check, WarnsOfNumbersASaveChanges) {
    // One song with a gain of 0.5 is saved first, and the text is then edited so the numbers keep
    // their written spellings.
    mde::Object entry = mde::test::song(1000, "A").as_object();
    entry.set("gain", mde::Value(0.5));
    mde::write_json(QStringLiteral("numbers.json"), mde::Value(1), {mde::Value(entry)});
    std::string text = read_bytes(QStringLiteral("numbers.json"));
    // The first "0.5" in the saved text is replaced with a spelling that holds more digits than a
    // double keeps.
    text.replace(text.find("0.5"), 3, "0.50000000000000000001");
    // The 13 bytes "data_ver": 1 become an array of nine numbers at indexes 0 to 8.
    text.replace(text.find("\"data_ver\": 1"), 13,
                 "\"data_ver\": [1e400, -2E+999, 1.50, 1e2, 0.30000000000000004, 2.5e-3, 1e-400, "
                 "123456789012345678901.5, 0e400]");
    mde::test::write_bytes(QStringLiteral("numbers.json"), text);
    const ToolRun r = run_tool({QStringLiteral("check"), QStringLiteral("numbers.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only indexes 0, 1, 6 and 7 and the gain warn; 1.50, 1e2, 0.30000000000000004, 2.5e-3 and
    // 0e400 are other spellings of the double a save writes, so they stay silent.
    EXPECT_EQ(
        r.out,
        mde::test::platform_lines(
            "songs: 1\n"
            "next free song_id: 1001\n"
            "warning: data_ver/0: the number 1e400 is beyond the double range; a save writes "
            "it as Infinity\n"
            "warning: data_ver/1: the number -2E+999 is beyond the double range; a save writes "
            "it as -Infinity\n"
            "warning: data_ver/6: the number 1e-400 has more digits than a double keeps; a save "
            "writes it rounded, as 0.0\n"
            "warning: data_ver/7: the number 123456789012345678901.5 has more digits than a "
            "double keeps; a save writes it rounded, as 1.2345678901234568e+20\n"
            "warning: entry 1 at gain: the number 0.50000000000000000001 has more digits than "
            "a double keeps; a save writes it rounded, as 0.5\n"));
    const ToolRun strict = run_tool(
        {QStringLiteral("check"), QStringLiteral("--strict"), QStringLiteral("numbers.json")});
    // With --strict the same five warnings turn the status into 1, reported in one line that gives
    // their count.
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err,
              mde::test::platform_lines("music-data: numbers.json: 5 warnings and --strict\n"));
}

}  // namespace
