// "バックアップから復元...": the unsaved question first, the backups listed against the open
// table, the chosen one loaded as unsaved content that the next Save writes after its backup.
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "database/backup_list.h"
#include "database/document.h"
#include "editor/restore_dialog.h"
#include "editor/window_texts.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

// The fixture only adds the helper that lays out the table and its backup files before start().
class RestoreTest : public AppTest {
protected:
    // The table, to be opened in the window, with two backups beside it (one unreadable), and a
    // folder and a file named almost like one.
    QString open_with_backups();
};

const QString OLD = u"music_data_backup_20240305_070809.json"_s;
const QString OLDER = u"music_data_backup_20240301_000000.json"_s;

// Lists the files in the working folder matching the backup pattern. QDir::Files leaves out the
// folder named like a backup, and the ".json.txt" name does not match the pattern.
QStringList backups() {
    return QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files);
}

// Writes every file before the window starts, then queues the table's path as an answer for the
// Open dialog.
QString RestoreTest::open_with_backups() {
    const QString path = write_db(u"songs.json"_s, {song(1000, "A"), song(1001, "B")});
    // This backup holds 1000 unchanged, 1001 retitled "b" instead of "B", and 1007 and 1008, which
    // the table lacks.
    write_db(OLD, {song(1000, "A"), song(1001, "b"), song(1007, "G"), song(1008, "H")});
    write_text(OLDER, "{ not a table");
    // These two near-misses must not be listed: a file with an extra suffix and a folder with a
    // backup's name.
    write_text(u"music_data_backup_20240306_000000.json.txt"_s, "{}");
    QDir::current().mkdir(u"music_data_backup_20240307_000000.json"_s);
    dialogs.open_answers.push_back(path);
    return path;
}

TEST_F(RestoreTest, ListsTheBackupsAgainstTheOpenTableAndLoadsTheChosenAsUnsaved) {
    const QString path = open_with_backups();
    start();
    open(path);
    // The table's bytes are kept to show that restoring writes nothing, and that the backup made
    // at Save holds them.
    const std::string table_bytes = read_bytes(path);
    // The restore dialog answers with OLD's absolute path.
    dialogs.backup_answers.push_back(QDir::current().absoluteFilePath(OLD));
    trigger("act_restore_backup");

    ASSERT_EQ(dialogs.backups_offered.size(), 1u);
    const std::vector<BackupSummary>& offered = dialogs.backups_offered.front();
    // Only the two real backups are offered; the folder and the ".txt" file are left out.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(QFileInfo(offered[0].file.path).fileName(), OLD);
    ASSERT_TRUE(offered[0].songs && offered[0].changes);
    EXPECT_EQ(*offered[0].songs, 4u);
    // The counts compare the table against the backup. No table song is missing from OLD (added
    // 0). 1007 and 1008 are in OLD but not in the table (removed 2). 1001's title differs (changed
    // 1).
    EXPECT_EQ(offered[0].changes->added, 0u);
    EXPECT_EQ(offered[0].changes->removed, 2u);
    EXPECT_EQ(offered[0].changes->changed, 1u);
    EXPECT_EQ(QFileInfo(offered[1].file.path).fileName(), OLDER);
    // OLDER does not parse, so it has no song count.
    EXPECT_FALSE(offered[1].songs);

    // Loaded, not written: the path stays the table's and the window has unsaved changes.
    EXPECT_EQ(access().json_path(), path);
    EXPECT_EQ(access().entries().size(), 4u);
    EXPECT_TRUE(access().has_unsaved_changes());
    EXPECT_EQ(read_bytes(path), table_bytes);
    EXPECT_EQ(status_text(), STATUS_BACKUP_LOADED.arg(OLD));
    // The next free id comes from the restored songs: 1008 + 1 = 1009.
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), u"次の空き song_id: 1009"_s);
    EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));

    // Save writes it after a backup of what the table held.
    trigger("act_save");
    EXPECT_EQ(status_text(), u"保存しました"_s);
    // Save writes the restored content over the table. Of the backups, only the one this Save made
    // is new, and it holds the table's earlier bytes.
    EXPECT_EQ(read_bytes(path), read_bytes(OLD));
    EXPECT_FALSE(access().has_unsaved_changes());
    QStringList now = backups();
    now.removeAll(OLD);
    now.removeAll(OLDER);
    ASSERT_EQ(now.size(), 1) << now.join(u' ').toStdString();
    EXPECT_EQ(read_bytes(now.front()), table_bytes);
}

TEST_F(RestoreTest, TheUnsavedQuestionComesFirst) {
    const QString path = open_with_backups();
    start();
    open(path);
    access().document().append(song(1002, "C"));
    ASSERT_TRUE(access().has_unsaved_changes());
    dialogs.save_choices.push_back(SaveChoice::Cancel);
    trigger("act_restore_backup");
    // With Cancel the restore stops at the question. The only calls are open()'s Open and the
    // question, and the appended song stays.
    ASSERT_EQ(dialogs.calls.size(), 2u);  // Open, then the question only
    EXPECT_EQ(dialogs.calls[1].kind, DialogCall::SaveQuestion);
    EXPECT_EQ(access().entries().size(), 3u);

    // After Discard the listing is shown. No backup answer is queued, so the dialog is cancelled
    // and the three entries stay.
    dialogs.save_choices.push_back(SaveChoice::Discard);
    trigger("act_restore_backup");  // listed, then cancelled
    ASSERT_EQ(dialogs.calls.size(), 4u);
    EXPECT_EQ(dialogs.calls[2].kind, DialogCall::SaveQuestion);
    EXPECT_EQ(dialogs.calls[3].kind, DialogCall::Restore);
    // Compared with the open table as it stands, the unsaved song included.
    EXPECT_EQ(dialogs.backups_offered.back().front().changes->added, 1u);
    EXPECT_EQ(access().entries().size(), 3u);
}

TEST_F(RestoreTest, NothingToListSaysSoOnTheStatusLine) {
    const QString path = write_db(u"songs.json"_s, {song(1000, "A")});
    start();
    // Before any table is open there is nothing to list backups against. After opening a table
    // with no backups beside it, no listing is offered at all.
    trigger("act_restore_backup");
    EXPECT_EQ(status_text(), STATUS_NO_TABLE_FOR_BACKUPS);
    open(path);
    trigger("act_restore_backup");
    EXPECT_EQ(status_text(), STATUS_NO_BACKUPS);
    EXPECT_TRUE(dialogs.backups_offered.empty());
}

TEST_F(RestoreTest, ABackupThatNoLongerReadsIsRefusedAndTheTableStays) {
    const QString path = open_with_backups();
    start();
    open(path);
    dialogs.backup_answers.push_back(QDir::current().absoluteFilePath(OLD));
    // The answer still names OLD, but its content is now "[]", so the load fails when it is
    // chosen.
    write_text(OLD, "[]");  // changed after the listing
    trigger("act_restore_backup");
    ASSERT_EQ(dialogs.errors().size(), 1u);
    const QString text = dialogs.errors()[0].text;
    EXPECT_TRUE(text.startsWith(MSG_LOAD_FAILED + u'\n'));
    // Worded by the window, as Open's reasons are; the log keeps the core's English.
    EXPECT_FALSE(has_english_sentence(text.mid(MSG_LOAD_FAILED.size() + 1),
                                      QDir::current().absoluteFilePath(OLD)))
        << text.toStdString();
    EXPECT_TRUE(logged_after("[ERROR] open failed: "));
    // The open table keeps its two songs and stays saved.
    EXPECT_EQ(access().entries().size(), 2u);
    EXPECT_FALSE(access().has_unsaved_changes());
}

// An unreadable backup's reason, on its row, is the window's Japanese, naming the backup.
TEST_F(RestoreTest, AnUnreadableBackupSaysWhyInJapanese) {
    const QString path = write_text(OLDER, "{ not a table");
    const BackupSummary bad =
        summarize_backup({path, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)), 1, 13}, nullptr);
    ASSERT_FALSE(bad.songs);
    RestoreDialog dialog(nullptr, {bad});
    auto* list = dialog.findChild<QTreeWidget*>(u"backup_list"_s);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The reason for an unreadable backup is carried in the tooltip of the row's first column.
    const QString reason = list->topLevelItem(0)->toolTip(0);
    EXPECT_TRUE(reason.startsWith(path + u": "_s)) << reason.toStdString();
    EXPECT_FALSE(has_english_sentence(reason, path)) << reason.toStdString();
}

TEST_F(RestoreTest, TheDialogShowsEachBackupAndOffersOnlyReadableOnes) {
    BackupSummary good;
    good.file = {u"/d/"_s + OLD, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), 1, 2048};
    good.songs = 1234;
    good.changes = SongChanges{1, 2, 3};
    BackupSummary bad;
    bad.file = {u"/d/"_s + OLDER, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)), 1, 13};
    bad.failure = u"broken"_s;
    RestoreDialog dialog(nullptr, {good, bad});
    EXPECT_EQ(dialog.windowTitle(), RESTORE_TITLE);
    auto* list = dialog.findChild<QTreeWidget*>(u"backup_list"_s);
    auto* restore = dialog.findChild<QPushButton*>(u"btn_restore"_s);
    ASSERT_TRUE(list && restore);
    EXPECT_EQ(restore->text(), RESTORE_BUTTON);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = list->topLevelItem(0);
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << first->text(c);
    // The first column shows the backup's time. From the third column on come the locale-formatted
    // song count and the three change counts, in the order the SongChanges was built.
    EXPECT_EQ(texts.mid(0, 1), QStringList{u"2024-03-05 07:08:09"_s});
    EXPECT_EQ(texts.mid(2), (QStringList{QLocale().toString(1234), u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(list->headerItem()->text(2), RESTORE_COLUMN_SONGS);
    const QTreeWidgetItem* second = list->topLevelItem(1);
    // An unreadable row shows RESTORE_UNREADABLE in the songs column, ends its tooltip with the
    // failure text, and cannot be selected, so it can never be chosen.
    EXPECT_EQ(second->text(2), RESTORE_UNREADABLE);
    EXPECT_TRUE(second->toolTip(0).endsWith(u"broken"_s));
    EXPECT_FALSE(second->flags() & Qt::ItemIsSelectable);

    // Restore stays disabled until a row is current. Clicking it then accepts the dialog, and
    // chosen() returns that row's path.
    EXPECT_FALSE(restore->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(restore->isEnabled());
    restore->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), u"/d/"_s + OLD);
}

}  // namespace
}  // namespace mde::test
