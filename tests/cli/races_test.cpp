// Races between writers of one table, many rounds each: adds through a symbolic link and by the
// table's own name, through two hard links, and the window's save against an add. Whatever the
// timing, no song whose writer exited 0 is lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/document.h"
#include "database/document_session.h"
#include "json/json_value.h"
#include "support/files.h"
#include "support/songs.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using mde::test::write_bytes;
using namespace Qt::StringLiterals;

struct Run {
    int status = -1;
    std::string err;
};

void write_table(const QString& path, int songs) {
    std::vector<mde::Value> entries;
    for (int i = 0; i < songs; ++i)
        entries.push_back(mde::test::song(1000 + i, "曲 " + std::to_string(i)));
    mde::write_json(path, mde::Value(32), entries);
}

bool has_title(const QString& path, const std::string& title) {
    for (const mde::Value& e : mde::read_json(path).entries)
        if (e.as_object().find("title")->as_string() == title) return true;
    return false;
}

void remove_backups() {
    for (const QString& b : QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files))
        QFile::remove(b);
}

// Starts every command at once; their outcomes in order.
[[maybe_unused]] std::vector<Run> race(const std::vector<QStringList>& commands) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& args : commands) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QStringLiteral(MDE_MUSIC_DATA), args);
    }
    std::vector<Run> out;
    for (auto& p : running) {
        Run r;
        if (p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit) {
            r.status = p->exitCode();
            r.err = p->readAllStandardError().toStdString();
        }
        out.push_back(r);
    }
    return out;
}

// Every add that exited 0 has its song in the table; the others failed saying why.
[[maybe_unused]] void expect_no_song_lost(const std::vector<Run>& runs, const QString& table) {
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        if (runs[i].status == 0) {
            EXPECT_TRUE(has_title(table, "song " + std::to_string(i)))
                << "exited 0 but its song is gone";
        } else {
            EXPECT_EQ(runs[i].status, 1) << runs[i].err;
        }
    }
}

[[maybe_unused]] std::vector<QStringList> adds(int count, const std::vector<QString>& names) {
    std::vector<QStringList> commands;
    for (int i = 0; i < count; ++i) {
        const QString chart = u"c%1.bms"_s.arg(i);
        write_bytes(chart,
                    "#TITLE song " + std::to_string(i) + "\n#ARTIST a" + std::to_string(i) + "\n");
        commands.push_back({u"add"_s, names[size_t(i) % names.size()], chart});
    }
    return commands;
}

// A symbolic link and the table's own name share one lock: the adds through either wait for
// each other instead of saving over each other.
TEST(Races, AddsThroughALinkAndByNameLoseNoSong) {
#ifdef Q_OS_UNIX
    ASSERT_TRUE(QDir().mkdir(u"tables"_s));
    ASSERT_TRUE(QFile::link(u"tables/music_data.json"_s, u"link.json"_s));
    const std::vector<QStringList> commands =
        adds(12, {u"link.json"_s, u"tables/music_data.json"_s});
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        write_table(u"tables/music_data.json"_s, 300);
        expect_no_song_lost(race(commands), u"tables/music_data.json"_s);
        QDir(u"tables"_s).removeRecursively();
        ASSERT_TRUE(QDir().mkdir(u"tables"_s));
    }
#else
    GTEST_SKIP() << "links need rights Windows gives few users";
#endif
}

// Two hard links are two names with two locks: the change check under each lock refuses the
// save that would overwrite the other's.
TEST(Races, AddsThroughTwoHardLinksLoseNoSong) {
#ifdef Q_OS_UNIX
    const std::vector<QStringList> commands = adds(10, {u"one.json"_s, u"two.json"_s});
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(u"one.json"_s);
        QFile::remove(u"two.json"_s);
        write_table(u"one.json"_s, 300);
        ASSERT_EQ(::link("one.json", "two.json"), 0);
        expect_no_song_lost(race(commands), u"one.json"_s);
        remove_backups();
    }
#else
    GTEST_SKIP() << "hard links as POSIX keeps them";
#endif
}

// The window's save (change check and question under the lock) against an add started at a
// random moment of it: the add's song is never overwritten. The question is answered No, so the
// window writes only over the file it read.
TEST(Races, TheWindowsSaveNeverOverwritesAnAdd) {
    write_bytes(u"c.bms"_s, "#TITLE from add\n#ARTIST x\n");
    std::mt19937 random(20261217);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        write_table(u"music_data.json"_s, 2000);
        mde::DocumentSession window;
        window.open(u"music_data.json"_s);
        window.append(mde::test::song(9000, "from window"));
        QProcess add;
        add.start(QStringLiteral(MDE_MUSIC_DATA), {u"add"_s, u"music_data.json"_s, u"c.bms"_s});
        QThread::usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        mde::SaveOptions options;
        options.replace_changed = [] { return false; };
        bool saved = false;
        try {
            saved = window.save(options);
        } catch (const mde::LockError&) {
        }
        ASSERT_TRUE(add.waitForFinished(60000));
        const bool added = add.exitCode() == 0;
        if (added) {
            EXPECT_TRUE(has_title(u"music_data.json"_s, "from add"));
        }
        if (saved) {
            EXPECT_TRUE(has_title(u"music_data.json"_s, "from window"));
        }
        remove_backups();
    }
}

}  // namespace
