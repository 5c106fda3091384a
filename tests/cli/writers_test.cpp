// Tests of the tool as one writer among others: the lock, the change check, the backup that
// must succeed before a table is replaced, and what add lists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <memory>
#include <string>
#include <vector>

#include "database/document.h"
#include "database/document_session.h"
#include "json/json_value.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/songs.h"
#include "support/tool_run.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::ToolRun;
using mde::test::write_bytes;
using namespace Qt::StringLiterals;

QStringList backups() {
    return QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files);
}

QString write_table(int songs) {
    std::vector<mde::Value> entries;
    for (int i = 0; i < songs; ++i)
        entries.push_back(mde::test::song(1000 + i, "曲 " + std::to_string(i)));
    mde::write_json(u"music_data.json"_s, mde::Value(32), entries);
    return u"music_data.json"_s;
}

std::vector<std::string> titles(const QString& path) {
    std::vector<std::string> out;
    for (const mde::Value& e : mde::read_json(path).entries)
        out.emplace_back(e.as_object().find("title")->as_string());
    return out;
}

bool has_title(const QString& path, const std::string& title) {
    const std::vector<std::string> all = titles(path);
    return std::find(all.begin(), all.end(), title) != all.end();
}

// Runs the commands at the same moment; their outcomes in order.
std::vector<ToolRun> race(const std::vector<QStringList>& commands) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& args : commands) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QStringLiteral(MDE_MUSIC_DATA), args);
    }
    std::vector<ToolRun> out;
    for (auto& p : running) {
        ToolRun r;
        if (p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit) {
            r.status = p->exitCode();
            r.out = p->readAllStandardOutput().toStdString();
            r.err = p->readAllStandardError().toStdString();
        }
        out.push_back(r);
    }
    return out;
}

// A writer that lost the race says who held the table; one that won has its change saved.
void expect_saved_or_refused(const ToolRun& r, bool saved) {
    if (r.status == 0) {
        EXPECT_TRUE(saved) << "status 0 but the change is not in the file: " << r.err;
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("music-data: music_data.json: locked by music-data (process "),
                  std::string::npos)
            << r.err;
    }
}

TEST(Writers, TwoAddsAtOnceLoseNoSong) {
    write_bytes(u"a.bms"_s, "#TITLE first\n#ARTIST x\n");
    write_bytes(u"b.bms"_s, "#TITLE second\n#ARTIST y\n");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        write_table(200);
        const std::vector<ToolRun> runs = race({{u"add"_s, u"music_data.json"_s, u"a.bms"_s},
                                                {u"add"_s, u"music_data.json"_s, u"b.bms"_s}});
        expect_saved_or_refused(runs[0], has_title(u"music_data.json"_s, "first"));
        expect_saved_or_refused(runs[1], has_title(u"music_data.json"_s, "second"));
        for (const QString& b : backups()) QFile::remove(b);
    }
}

TEST(Writers, FormatInPlaceRacingAddLosesNoSong) {
    // Large enough that the two reads and writes overlap.
    write_bytes(u"a.bms"_s, "#TITLE added\n#ARTIST x\n");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        write_table(3000);
        const std::vector<ToolRun> runs =
            race({{u"format"_s, u"--in-place"_s, u"music_data.json"_s},
                  {u"add"_s, u"music_data.json"_s, u"a.bms"_s}});
        expect_saved_or_refused(runs[0], true);
        expect_saved_or_refused(runs[1], has_title(u"music_data.json"_s, "added"));
        EXPECT_EQ(titles(u"music_data.json"_s).size(), runs[1].status == 0 ? 3001u : 3000u);
        for (const QString& b : backups()) QFile::remove(b);
    }
}

TEST(Writers, AHeldLockFailsNamingItsHolder) {
    const QString db = write_table(3);
    const std::string before = read_bytes(db);
    write_bytes(u"a.bms"_s, "#TITLE first\n#ARTIST x\n");
    QLockFile held(mde::lock_path_for(db));
    ASSERT_TRUE(held.tryLock(0));
    qint64 pid = 0;
    QString host, program;
    ASSERT_TRUE(held.getLockInfo(&pid, &host, &program));
    const std::string expected = mde::test::platform_lines(
        u"music-data: music_data.json: locked by %1 (process %2 on %3); nothing written\n"_s
            .arg(QCoreApplication::applicationName())
            .arg(QCoreApplication::applicationPid())
            .arg(host)
            .toStdString());
    for (const QStringList& args :
         {QStringList{u"add"_s, db, u"a.bms"_s}, QStringList{u"format"_s, u"--in-place"_s, db}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(read_bytes(db), before);
        EXPECT_TRUE(backups().isEmpty());
    }
    // Reading needs no lock.
    EXPECT_EQ(run_tool({u"next-id"_s, db}).out, mde::test::platform_lines("1003\n"));
}

// A lock left by a process that is gone (killed during a save) does not block the table.
TEST(Writers, AStaleLockIsTakenOver) {
    const QString db = write_table(3);
    write_bytes(u"a.bms"_s, "#TITLE first\n#ARTIST x\n");
    std::string held;
    {
        QLockFile mine(mde::lock_path_for(db));
        ASSERT_TRUE(mine.tryLock(0));
        held = read_bytes(mde::lock_path_for(db));
    }
    QProcess gone;
    gone.start(QStringLiteral(MDE_MUSIC_DATA), {u"--version"_s});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 dead = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    // The same lock, as the gone process would have left it.
    write_bytes(mde::lock_path_for(db), std::to_string(dead) + held.substr(held.find('\n')));
    const ToolRun r = run_tool({u"add"_s, db, u"a.bms"_s});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_title(db, "first"));
    EXPECT_FALSE(QFile::exists(mde::lock_path_for(db)));
}

#ifdef MDE_HAVE_FILE_SIZE_LIMIT
// The disk takes less than the table: the backup fails, so nothing is replaced and add lists
// no song; --no-backup replaces the table without one.
TEST(Writers, AFailedBackupFailsTheCommand) {
    const QString db = write_table(30);
    const std::string before = read_bytes(db);
    // A second name: the backup must be a copy, which the limit stops (a single-named table's
    // backup is a hard link, which writes nothing).
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), "second name.json"), 0);
    write_bytes(u"a.bms"_s, "#TITLE first\n#ARTIST x\n");
    const std::string refusal =
        "music-data: music_data.json: the backup failed, so nothing was written (--no-backup "
        "writes without one)\n";
    for (const QStringList& args :
         {QStringList{u"add"_s, db, u"a.bms"_s}, QStringList{u"format"_s, u"--in-place"_s, db}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        ToolRun r;
        {
            mde::test::FileSizeLimit limit(rlim_t(before.size() / 2));
            r = run_tool(args);
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");  // no song is listed that is not in the file
        EXPECT_EQ(r.err.rfind("[ERROR] backup failed: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with(refusal)) << r.err;
        EXPECT_EQ(read_bytes(db), before);
    }
    const ToolRun r = run_tool({u"add"_s, u"--no-backup"_s, db, u"a.bms"_s});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[INFO] saved: music_data.json\n");
    EXPECT_NE(r.out.find("\"title\": \"first\""), std::string::npos) << r.out;
    EXPECT_TRUE(has_title(db, "first"));
    EXPECT_TRUE(backups().isEmpty());
}
#endif

TEST(Writers, NoBackupBelongsToInPlace) {
    const QString db = write_table(1);
    const ToolRun r = run_tool({u"format"_s, u"--no-backup"_s, db});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--no-backup goes with --in-place"), std::string::npos) << r.err;
    const ToolRun help = run_tool({u"format"_s, u"--help"_s});
    EXPECT_NE(help.out.find("--no-backup"), std::string::npos);
}

}  // namespace
