// Saves that fail part-way, backups and logs that cannot be written: what is left on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "database/backup.h"
#include "database/document.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "log/log.h"
#include "support/child_process.h"
#include "support/file_faults.h"
#include "support/files.h"
#include "support/song_tables.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::read_bytes;
using test::write_bytes;

QStringList folder(const QString& dir) {
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QDateTime modified(const QString& path) { return QFileInfo(path).lastModified(); }

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

#ifndef _WIN32
using test::ChildRun;
using test::run_in_child;
// What a forked child that ran `body` under a file size limit reported back.
struct ChildOutcome {
    bool threw = false;            // an mde::Error escaped body
    std::string message;           // its text
    std::vector<std::string> log;  // messages logged in the child
};

// Runs body in a child process whose writes beyond `limit` bytes fail with EFBIG (SIGXFSZ
// ignored): a full disk that even root cannot override, and that ends with the child.
ChildOutcome run_with_file_size_limit(rlim_t limit, const std::function<void()>& body) {
    const ChildRun run = run_in_child([&](std::string& report) {
        // Records are NUL-separated: 'L' + a log message, or 'E' + the failure's text.
        set_log_sink([&report](std::string_view msg) {
            report += 'L';
            report += msg;
            report += '\0';
        });
        signal(SIGXFSZ, SIG_IGN);
        rlimit rl{};
        getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = limit;
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 3;
        try {
            body();
        } catch (const Error& e) {
            report += 'E';
            report += e.what();
            report += '\0';
        } catch (...) {
            return 2;
        }
        return 0;
    });
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        throw std::runtime_error("child failed with status " + std::to_string(run.status));
    const std::string& report = run.report;
    ChildOutcome out;
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\0', at);
        const std::string record = report.substr(at + 1, end - at - 1);
        if (report[at] == 'E') {
            out.threw = true;
            out.message = record;
        } else {
            out.log.push_back(record);
        }
        at = end + 1;
    }
    return out;
}
#endif

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"music_data.json"_s);
    }
    QTemporaryDir dir;
    QString path;
};

#ifndef _WIN32
// The limit cuts the new file at different points; the rename never happens, so the old file
// stays whole under its name and the temporary file goes away with the failure.
TEST_F(SaveFaults, WriteCutShortLeavesThePreviousFileAndNoTemporaryFile) {
    write_json(path, Value(31), test::make_songs(40, "old"));
    const std::string before = read_bytes(path);
    const QDateTime before_time = modified(path);
    const std::vector<Value> entries = test::make_songs(300, "new");
    const std::string after = serialize_document(Value(32), entries, LINE_ENDING);
    ASSERT_GT(after.size(), 300000u);

    for (rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(4096), rlim_t(16384), rlim_t(65536),
                         rlim_t(after.size() / 2), rlim_t(after.size() - 1)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const ChildOutcome out =
            run_with_file_size_limit(limit, [&] { write_json(path, Value(32), entries); });
        ASSERT_TRUE(out.threw);
        // The system's own reason, also when the disk filled up part way through a write.
        EXPECT_EQ(out.message, path.toStdString() + ": " + std::strerror(EFBIG));
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_EQ(modified(path), before_time);
        EXPECT_EQ(folder(dir.path()), QStringList{u"music_data.json"_s});
    }
    // The same write with room for every byte succeeds: the limit was the only fault.
    const ChildOutcome out = run_with_file_size_limit(
        rlim_t(after.size()), [&] { write_json(path, Value(32), entries); });
    EXPECT_FALSE(out.threw) << out.message;
    EXPECT_EQ(read_bytes(path), after);
    EXPECT_EQ(folder(dir.path()), QStringList{u"music_data.json"_s});
}

// The save's own order (backup, write, verification read) in a process whose disk fills up.
TEST_F(SaveFaults, FullDiskDuringTheWholeSave) {
    write_json(path, Value(32), test::make_songs(40, "old"));
    const std::string before = read_bytes(path);
    const std::vector<Value> entries = test::make_songs(300, "new");
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QString backup = backup_path_for(path, when);
    const auto save = [&] {
        backup_json(path, when);
        write_json(path, Value(32), entries);
        verify_json_file(path);
    };

    // Room for the backup but not for the new file: the backup holds the old content.
    ChildOutcome out = run_with_file_size_limit(rlim_t(before.size()), save);
    ASSERT_TRUE(out.threw);
    EXPECT_EQ(out.message, path.toStdString() + ": " + std::strerror(EFBIG));
    EXPECT_EQ(out.log, std::vector<std::string>{"[INFO] backup created: " + backup.toStdString()});
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(read_bytes(backup), before);
    EXPECT_EQ(folder(dir.path()),
              (QStringList{u"music_data.json"_s, u"music_data_backup_20240305_070809.json"_s}));

    // No room even for the backup: its failure is logged (under the next name, as the earlier
    // backup of that second holds the first), the write fails, the earlier backup stays as it
    // was and no half copy is left.
    ASSERT_TRUE(QFile::remove(backup));
    write_bytes(backup, "earlier backup");
    out = run_with_file_size_limit(rlim_t(before.size() / 2), save);
    ASSERT_TRUE(out.threw);
    EXPECT_EQ(out.message, path.toStdString() + ": " + std::strerror(EFBIG));
    EXPECT_EQ(out.log, std::vector<std::string>{"[ERROR] backup failed: " +
                                                backup_path_for(path, when, 2).toStdString() +
                                                ": " + std::strerror(EFBIG)});
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(read_bytes(backup), "earlier backup");
    EXPECT_EQ(folder(dir.path()),
              (QStringList{u"music_data.json"_s, u"music_data_backup_20240305_070809.json"_s}));
}
#endif

// Failures that need no limit: each names the file, and nothing in the folder changes.
TEST_F(SaveFaults, RefusedWritesLeaveTheFolderAsItWas) {
    write_json(path, Value(32), test::make_songs(3));
    const std::string before = read_bytes(path);
    const QString taken = dir.filePath(u"taken.json"_s);
    ASSERT_TRUE(QDir().mkdir(taken));
    std::vector<Value> missing_key = test::make_songs(3);
    missing_key[2].as_object().erase("title_ascii");

    struct Case {
        const char* name;
        QString target;
        std::vector<Value> entries;
        std::string message_start;  // the message, or its start when the OS words the rest
        bool exact;
    };
    const std::vector<Case> cases = {
        {"entry lacks a key", path, missing_key,
         "song entry 3 (song_id 1002) lacks the key 'title_ascii'", true},
        {"a directory in the file's place", taken, test::make_songs(2), taken.toStdString() + ": ",
         false},
        {"the folder does not exist", dir.filePath(u"gone/music_data.json"_s), test::make_songs(2),
         dir.filePath(u"gone/music_data.json"_s).toStdString() + ": ", false},
        {"a file where the folder should be", QString(path + u"/x.json"_s), test::make_songs(2),
         QString(path + u"/x.json"_s).toStdString() + ": ", false},
    };
    const QStringList listing = folder(dir.path());
    const QDateTime before_time = modified(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = "(nothing thrown)";
        try {
            write_json(c.target, Value(32), c.entries);
        } catch (const Error& e) {
            message = e.what();
        }
        if (c.exact) {
            EXPECT_EQ(message, c.message_start);
        } else {
            EXPECT_TRUE(starts_with(message, c.message_start) &&
                        message.size() > c.message_start.size())
                << message;
        }
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_EQ(modified(path), before_time);
        EXPECT_EQ(folder(dir.path()), listing);
        EXPECT_TRUE(folder(taken).isEmpty());
    }
}

// The real app.log, not a diverted log: the line reaches the file and nothing is thrown.
TEST_F(SaveFaults, BackupFailuresReachAppLogAndTheSaveGoesOn) {
    write_bytes(path, "old");
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QString taken = backup_path_for(path, when);
    ASSERT_TRUE(QDir().mkdir(taken));
    // A folder that takes no new file, whoever asks.
    const QString locked_folder = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkdir(locked_folder));
    const QString locked_database = locked_folder + u"/music_data.json"_s;
    write_bytes(locked_database, "old");
    const test::Immutable locked(locked_folder);
    struct Case {
        const char* name;
        QString database;
        QString named_in_reason;
    };
    const std::vector<Case> cases = {
        {"the folder takes no new file", locked_database, backup_path_for(locked_database, when)},
        {"the database is a directory", dir.path(), dir.path()},
        {"the database vanished", dir.filePath(u"vanished.json"_s),
         dir.filePath(u"vanished.json"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.database == locked_database && !locked.ok()) continue;  // no immutable flag here
        QFile::remove(LOG_FILE);
        QString made = u"unset"_s;
        EXPECT_NO_THROW(made = backup_json(c.database, when));
        EXPECT_TRUE(made.isEmpty());
        const std::string logged = read_bytes(LOG_FILE);
        const std::string expected =
            " [ERROR] backup failed: " + c.named_in_reason.toStdString() + ": ";
        // "yyyy-MM-dd HH:mm:ss" precedes the message; one line only.
        ASSERT_GT(logged.size(), 19 + expected.size());
        EXPECT_EQ(logged.substr(19, expected.size()), expected) << logged;
        EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    }
    // The save itself is not held up by the failed backup.
    write_json(path, Value(32), test::make_songs(2));
    EXPECT_NO_THROW(verify_json_file(path));
    EXPECT_TRUE(QFileInfo(taken).isDir());
}

// A log that cannot be written costs the message and nothing else.
TEST_F(SaveFaults, UnwritableLogCostsOnlyTheMessage) {
    write_json(path, Value(32), test::make_songs(2));
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"app.log is a directory", [] { ASSERT_TRUE(QDir().mkdir(LOG_FILE)); }},
        {"app.log is a link into a missing folder",
         [this] { ASSERT_TRUE(QFile::link(dir.filePath(u"no/such/dir/app.log"_s), LOG_FILE)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(LOG_FILE);
        QDir().rmdir(LOG_FILE);
        c.arrange();
        const QStringList work_dir = folder(QDir::currentPath());
        EXPECT_NO_THROW(log("[INFO] lost message"));
        // Everything that logs carries on: a backup is still made, the save still written.
        const QString made = backup_json(path);
        EXPECT_FALSE(made.isEmpty());
        EXPECT_EQ(read_bytes(made), read_bytes(path));
        QFile::remove(made);
        EXPECT_NO_THROW(write_json(path, Value(32), test::make_songs(3)));
        EXPECT_EQ(read_json(path).entries.size(), 3u);
        EXPECT_EQ(folder(QDir::currentPath()), work_dir) << "no rotated or stray log file";
    }
    QDir().rmdir(LOG_FILE);
    QFile::remove(LOG_FILE);
}

}  // namespace
}  // namespace mde
