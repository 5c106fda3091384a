// Save through the window when the disk will not take it: the dialog, and what stays on disk.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "database/backup.h"
#include "database/document.h"
#include "editor/elided_label.h"
#include "json/json_value.h"
#include "log/log.h"
#include "support/app_fixture.h"
#include "support/file_faults.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "text/text.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace mde::test {
namespace {

// Name → bytes of every entry in a folder ("<dir>" for a directory), to compare before and after.
std::map<QString, std::string> snapshot(const QString& dir) {
    std::map<QString, std::string> out;
    const QDir d(dir);
    for (const QFileInfo& info :
         d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        out[info.fileName()] = info.isDir() ? "<dir>" : read_bytes(info.filePath());
    }
    return out;
}

const QString EARLIER_BACKUP = QStringLiteral("music_data_backup_20240101_000000.json");

class SaveFaultsWindow : public AppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_dir.isValid());
        folder = db_dir.path();
        std::vector<Value> songs;
        for (int i = 0; i < 20; ++i) songs.push_back(song(1000 + i, "曲 " + std::to_string(i)));
        path = write_db(folder + QStringLiteral("/music_data.json"), songs);
        old_bytes = read_bytes(path);
        // A backup from an earlier session, which no failure may touch.
        write_bytes(folder + u'/' + EARLIER_BACKUP, "earlier backup");
        start();
        open(path);
        // An edit the failed save must not lose from memory either.
        Value edited = access().entries()[0];
        edited.as_object().set("title", Value("編集した曲名"));
        access().document().replace(0, std::move(edited));
        access().document().clear_dirty();
        access().document().mark_dirty(1000);
        dialogs.calls.clear();
    }

    // Runs Save and returns the reason of its one error dialog, after checking its wording.
    std::string failed_save() {
        trigger("act_save");
        const auto errors = dialogs.errors();
        EXPECT_EQ(errors.size(), 1u);
        if (errors.empty()) return {};
        EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
        const QString prefix = QStringLiteral("保存に失敗しました。\n");
        EXPECT_TRUE(errors[0].text.startsWith(prefix)) << errors[0].text.toStdString();
        const std::string reason = errors[0].text.mid(prefix.size()).toStdString();
        EXPECT_TRUE(logged_after("[ERROR] save failed: "));
        EXPECT_FALSE(log_has("[STATUS] 保存しました"));
        // The document stays as it was in memory, and its path is still the one remembered.
        EXPECT_EQ(access().json_path(), path);
        EXPECT_EQ(config_last_json(), path);
        EXPECT_EQ(access().entries()[0].as_object().find("title")->as_string(), "編集した曲名");
        EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1000});
        return reason;
    }

    QTemporaryDir db_dir{QDir::current().absoluteFilePath(QStringLiteral("db_XXXXXX"))};
    QString folder, path;
    std::string old_bytes;
};

TEST_F(SaveFaultsWindow, DirectoryInTheFilesPlace) {
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    const auto before = snapshot(folder);
    const std::string reason = failed_save();
    EXPECT_EQ(reason.rfind(path.toStdString() + ": ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), path.size() + 2u) << "the reason is missing";
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_TRUE(snapshot(path).empty());
    // Something existed at the path, so a backup was tried; a directory cannot be copied.
    bool backup_failed = false;
    for (const std::string& line : log_lines())
        backup_failed =
            backup_failed || line.rfind("[ERROR] backup failed: " + path.toStdString(), 0) == 0;
    EXPECT_TRUE(backup_failed);
}

TEST_F(SaveFaultsWindow, FolderGone) {
    const QString moved = folder + QStringLiteral("_moved");
    ASSERT_TRUE(QDir().rename(folder, moved));
    const auto before = snapshot(moved);
    const std::string reason = failed_save();
    EXPECT_EQ(reason.rfind(path.toStdString() + ": ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), path.size() + 2u) << "the reason is missing";
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder was made again";
    EXPECT_EQ(snapshot(moved), before);
    EXPECT_EQ(read_bytes(moved + QStringLiteral("/music_data.json")), old_bytes);
}

#ifdef MDE_HAVE_FILE_SIZE_LIMIT
// The disk fills while the new file is written: room for the backup, none for the new file.
// The limit is lifted before the checks, and app.log and config.json stay far below it.
TEST_F(SaveFaultsWindow, DiskFullWhileWriting) {
    for (int i = 0; i < 40; ++i)
        access().document().append(song(2000 + i, "追加 " + std::to_string(i)));
    ASSERT_GT(serialize_document(access().data_ver(), access().entries(), LINE_ENDING).size(),
              2 * old_bytes.size());
    std::string reason;
    {
        FileSizeLimit limit(rlim_t(old_bytes.size() + 4096));
        reason = failed_save();
    }
    EXPECT_EQ(reason, path.toStdString() + ": 書き込めません: ファイルが大きすぎます");
    auto after = snapshot(folder);
    EXPECT_EQ(after[QStringLiteral("music_data.json")], old_bytes);
    EXPECT_EQ(after[EARLIER_BACKUP], "earlier backup");
    after.erase(QStringLiteral("music_data.json"));
    after.erase(EARLIER_BACKUP);
    // The backup of this save was a second name of the unchanged file, so it went with the
    // failure; no temporary file is left either.
    EXPECT_TRUE(after.empty()) << after.begin()->first.toStdString();
    bool dropped = false;
    for (const std::string& line : log_lines())
        dropped = dropped || line.rfind(LOG_BACKUP_DROPPED.toStdString(), 0) == 0;
    EXPECT_TRUE(dropped);
}
#endif

#ifdef MDE_HAVE_FILE_SIZE_LIMIT
// The backup cannot be made (a taken name is passed over, so the disk is what refuses it: no
// room for a copy of the old file, room for the new one of a single song): the failure is
// logged and the window asks whether to save without one, as the old version would be kept
// nowhere. いいえ writes nothing; はい saves.
TEST_F(SaveFaultsWindow, BackupImpossibleAsksWhetherToSaveWithoutOne) {
    std::vector<Value> one_song;
    one_song.push_back(song(1000, "一曲だけ"));
    access().document().replace_all(std::move(one_song));
    // A second name outside the folder: the backup must then be a copy, which the limit stops.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), "second name.json"), 0);
    access().document().mark_dirty(1000);
    const QString prefix = QStringLiteral("バックアップを作成できませんでした（");
    const QString suffix = QStringLiteral("）。バックアップなしで保存しますか？");
    dialogs.calls.clear();
    dialogs.question_answers.push_back(false);
    {
        FileSizeLimit limit(rlim_t(old_bytes.size() - 1));
        trigger("act_save");
    }
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Question);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("確認"));
    EXPECT_TRUE(dialogs.calls[0].text.startsWith(prefix + folder + u'/') &&
                dialogs.calls[0].text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))) &&
                dialogs.calls[0].text.endsWith(suffix))
        << dialogs.calls[0].text.toStdString();
    EXPECT_FALSE(dialogs.calls[0].wait_cursor);
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(),
              QStringLiteral("保存を中止しました（ファイルには何も書き込んでいません）"));
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1000});
    EXPECT_EQ(snapshot(folder).size(), 2u) << "no half backup or temporary file is left";

    dialogs.question_answers.push_back(true);
    {
        FileSizeLimit limit(rlim_t(old_bytes.size() - 1));
        trigger("act_save");
    }
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(read_bytes(path),
              serialize_document(access().data_ver(), access().entries(), LINE_ENDING));
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), QStringLiteral("保存しました"));
    const auto lines = log_lines();
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("[ERROR] backup failed: ", 0) == 0;
    });
    ASSERT_NE(failed, lines.end());
    const auto saved = std::find(lines.begin(), lines.end(), "[INFO] saved: " + path.toStdString());
    EXPECT_TRUE(saved != lines.end() && saved > failed);
    EXPECT_EQ(read_bytes(folder + u'/' + EARLIER_BACKUP), "earlier backup");
    EXPECT_TRUE(access()._dirty_flags().empty());
    EXPECT_EQ(snapshot(folder).size(), 2u) << "no half backup or temporary file is left";
}
#endif

// A save sure to fail is refused before its backup, naming what refuses it: a refused attempt
// leaves no new copy.
TEST_F(SaveFaultsWindow, ARefusedSaveMakesNoBackup) {
    struct Case {
        const char* name;
        QString locked;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"the file may not be written", path,
         path.toStdString() + ": 書き込めません: 権限がありません"},
        {"the folder takes no new file", folder,
         folder.toStdString() + " にファイルを作成できません: 権限がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        const auto before = snapshot(folder);
        const Immutable locked(c.locked);
        if (!locked.ok()) GTEST_SKIP() << "the immutable flag cannot be set here";
        EXPECT_EQ(failed_save(), c.reason);
        EXPECT_EQ(snapshot(folder), before);
        for (const std::string& line : log_lines())
            EXPECT_NE(line.rfind("[INFO] backup created: ", 0), 0u)
                << "a backup for a refused save";
    }
}

// Where permissions bind (not for root), a read-only folder refuses the new file.
TEST_F(SaveFaultsWindow, ReadOnlyFolder) {
    const QFileDevice::Permissions open = QFile::permissions(folder);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder, open);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    const auto before = snapshot(folder);
    const std::string reason = failed_save();
    QFile::setPermissions(folder, open);
    EXPECT_EQ(reason, folder.toStdString() + " にファイルを作成できません: 権限がありません");
    EXPECT_EQ(snapshot(folder), before);
}

}  // namespace
}  // namespace mde::test
