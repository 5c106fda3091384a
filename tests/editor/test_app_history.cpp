// Undo and redo of the table's steps: each kind taken back and done again, the clean state after
// Save, the edit menu's texts, a text field's own Control+Z, and what starts the history afresh.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <tuple>

#include "database/song_document.h"
#include "database/song_id.h"
#include "editor/bms_drop.h"
#include "editor/form_field.h"
#include "editor/song_history.h"
#include "editor/song_list_pane.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

// What undo must put back: the entries in their places, the marks of the rows (dirty and
// repeated), the dirty marks themselves, the next free number and whether anything is unsaved.
using TableState =
    std::tuple<std::vector<Value>, std::vector<QString>, std::set<std::int64_t>, QString, bool>;

class HistoryTest : public AppTest {
protected:
    void SetUp() override {
        // Two entries share 1000, so the rows carry repeated marks a step can change.
        path = write_db(u"songs.json"_s, {song(1000, "Alpha"), song(1005, "Gamma"),
                                          song(1002, "Beta"), song(1000, "Again")});
        chart = write_text(u"chart.bms"_s, "#TITLE Chart\n#GENRE cg\n#ARTIST ca\n");
        start();
        open(path);
    }
    TableState state() const {
        return {access().entries(), rows(), access()._dirty_flags(),
                child<QLabel>("next_id_label")->text(), access().has_unsaved_changes()};
    }
    int row_of(const QString& start) const {
        const std::vector<QString> shown = rows();
        for (size_t row = 0; row < shown.size(); ++row)
            if (shown[row].startsWith(start)) return int(row);
        ADD_FAILURE() << "no row " << start.toStdString();
        return -1;
    }
    void select(const QString& start) { click_row(row_of(start)); }
    void type_into(const char* key, const QString& text) {
        field(key)->setFocus();
        field(key)->end(false);
        type_text(field(key), text);
    }
    // The first-row selection a rebuild schedules has run.
    static void settle() { QTest::qWait(3 * FIRST_ROW_DELAY_MS); }
    // The song the list selects and the form is bound to and shows, by its number.
    std::optional<std::int64_t> shown_song() const {
        const std::optional<size_t> pos = access()._current_index();
        if (!pos || selected_row() < 0) return std::nullopt;
        const Value& entry = access().entries()[*pos];
        EXPECT_EQ(field_text("title").toStdString(), entry.as_object().find("title")->as_string());
        return entry_song_id(entry, -1);
    }
    QAction* undo_item() const { return child<QAction>("act_undo"); }
    QAction* redo_item() const { return child<QAction>("act_redo"); }
    QString path, chart;
};

TEST_F(HistoryTest, EachStepIsTakenBackAndDoneAgain) {
    struct Case {
        const char* step;
        std::function<void()> make;
        std::optional<std::int64_t> shown_after_undo, shown_after_redo;
    } cases[] = {
        {"曲 1005 の変更",
         [this] {
             select(u"1005"_s);
             type_into("title", u"!"_s);
             select(u"1002"_s);  // leaving writes the form into 1005
         },
         1005, 1005},
        {"曲 1005 へのBMS取り込み",
         [this] {
             select(u"1005"_s);
             dialogs.open_answers.push_back(chart);
             QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
             select(u"1002"_s);
         },
         1005, 1005},
        {"曲 1005 の更新",
         [this] {
             select(u"1005"_s);
             type_into("title", u"!"_s);
             click("btn_save_one");
         },
         1005, 1005},
        {"曲 1006 の追加",
         [this] {
             click("btn_new");
             for (const char* key : {"title", "artist", "genre", "bga_filename"})
                 field(key)->setText(u"new"_s);
             click("btn_save_one");
         },
         std::nullopt, 1006},
        {"曲 1005 の削除",
         [this] {
             select(u"1005"_s);
             dialogs.question_answers.push_back(true);
             click("btn_delete");
         },
         1005, std::nullopt},
        {"曲 1000 の削除",  // the second 1000: the repeated marks go with it
         [this] {
             select(u"1000  Again"_s);
             dialogs.question_answers.push_back(true);
             click("btn_delete");
         },
         1000, std::nullopt},
        {"song_idで並び替え", [this] { click("btn_sort_id"); }, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const QString step = QString::fromUtf8(c.step);
        // Open starts the history afresh, the last case's unsaved steps thrown away.
        if (access().has_unsaved_changes()) dialogs.save_choices.push_back(SaveChoice::Discard);
        open(path);
        EXPECT_FALSE(undo_item()->isEnabled());
        EXPECT_EQ(undo_item()->text(), u"元に戻す"_s);
        EXPECT_FALSE(redo_item()->isEnabled());
        EXPECT_EQ(redo_item()->text(), u"やり直し"_s);
        const TableState before = state();

        c.make();
        settle();
        const TableState after = state();
        ASSERT_NE(after, before);
        EXPECT_TRUE(dialogs.errors().empty());
        EXPECT_TRUE(undo_item()->isEnabled());
        EXPECT_EQ(undo_item()->text(), u"元に戻す: "_s + step);
        EXPECT_FALSE(redo_item()->isEnabled());

        trigger("act_undo");
        EXPECT_EQ(status_text(), u"元に戻しました: "_s + step);
        if (c.shown_after_undo) {
            EXPECT_EQ(shown_song(), c.shown_after_undo);
        }
        settle();
        EXPECT_EQ(state(), before);
        if (c.shown_after_undo) {
            EXPECT_EQ(shown_song(), c.shown_after_undo);
        }
        EXPECT_FALSE(undo_item()->isEnabled());
        EXPECT_TRUE(redo_item()->isEnabled());
        EXPECT_EQ(redo_item()->text(), u"やり直し: "_s + step);

        trigger("act_redo");
        EXPECT_EQ(status_text(), u"やり直しました: "_s + step);
        if (c.shown_after_redo) {
            EXPECT_EQ(shown_song(), c.shown_after_redo);
        }
        settle();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(undo_item()->text(), u"元に戻す: "_s + step);
        EXPECT_FALSE(redo_item()->isEnabled());
    }
}

// Back at what was saved nothing is unsaved and closing asks nothing; past it, the song that
// differs from the file again is marked and the table is unsaved.
TEST_F(HistoryTest, SaveMarksTheCleanState) {
    const auto delete_row = [this](const QString& start) {
        select(start);
        dialogs.question_answers.push_back(true);
        click("btn_delete");
        settle();
    };
    delete_row(u"1005"_s);
    trigger("act_save");
    ASSERT_FALSE(access().has_unsaved_changes());
    EXPECT_EQ(undo_item()->text(), u"元に戻す: 曲 1005 の削除"_s);  // Save keeps the history
    delete_row(u"1002"_s);
    EXPECT_TRUE(access().has_unsaved_changes());

    trigger("act_undo");
    EXPECT_FALSE(access().has_unsaved_changes());
    trigger("act_undo");
    EXPECT_TRUE(access().has_unsaved_changes());
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1005});
    EXPECT_EQ(rows()[size_t(row_of(u"1005"_s))], u"1005  Gamma ●"_s);
    trigger("act_redo");
    EXPECT_FALSE(access().has_unsaved_changes());
    settle();

    dialogs.calls.clear();
    EXPECT_TRUE(app->close());
    EXPECT_TRUE(dialogs.calls.empty());
}

// Control+Z in a focused text field is the field's own; elsewhere it is the table's.
TEST_F(HistoryTest, ControlZInAFieldUndoesTheTypingThereNotTheTable) {
    select(u"1002"_s);
    dialogs.question_answers.push_back(true);
    click("btn_delete");
    settle();
    const std::vector<Value> after_delete = access().entries();

    select(u"1005"_s);
    FormField* title = field("title");
    title->setFocus();
    title->end(false);
    QTest::keyClick(title, Qt::Key_X);
    ASSERT_EQ(title->text(), u"Gammax"_s);
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title->text(), u"Gamma"_s);
    EXPECT_EQ(access().entries(), after_delete);
    QTest::keyClick(search_var(), Qt::Key_Z, Qt::ControlModifier);  // an empty field's own too
    EXPECT_EQ(access().entries(), after_delete);

    listbox()->setFocus();
    QTest::keyClick(listbox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(access().entries().size(), after_delete.size() + 1);
    EXPECT_EQ(shown_song(), 1002);
    QTest::keyClick(listbox(), Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(access().entries(), after_delete);
}

// The menu acts on the table even from a field: typing not yet written is written as the step
// the menu names, then taken back, so redo can bring it again.
TEST_F(HistoryTest, TheMenuNamesAndTakesBackTheFormsUnwrittenEdits) {
    select(u"1005"_s);
    const std::vector<Value> loaded = access().entries();
    type_into("title", u"!"_s);
    QMenu* edit_menu = app->menuBar()->actions()[1]->menu();
    Q_EMIT edit_menu->aboutToShow();
    EXPECT_EQ(undo_item()->text(), u"元に戻す: 曲 1005 の変更"_s);
    EXPECT_TRUE(undo_item()->isEnabled());

    trigger("act_undo");
    EXPECT_EQ(access().entries(), loaded);
    EXPECT_EQ(field_text("title"), u"Gamma"_s);
    EXPECT_FALSE(access().has_unsaved_changes());
    trigger("act_redo");
    EXPECT_EQ(field_text("title"), u"Gamma!"_s);
    EXPECT_EQ(*access().entries()[1].as_object().find("title"), Value("Gamma!"));
}

// A new song typed after New gets the draft question first: added, it is the newest step and the
// undo stops there; discarded, it goes and the undo runs.
TEST_F(HistoryTest, ANewSongInTheFormIsSettledFirst) {
    for (const DraftChoice choice : {DraftChoice::Add, DraftChoice::Discard}) {
        if (access().has_unsaved_changes()) dialogs.save_choices.push_back(SaveChoice::Discard);
        open(path);
        select(u"1005"_s);
        dialogs.question_answers.push_back(true);
        click("btn_delete");
        settle();
        click("btn_new");
        for (const char* key : {"title", "artist", "genre", "bga_filename"})
            field(key)->setText(u"new"_s);
        dialogs.draft_choices.push_back(choice);
        trigger("act_undo");
        settle();
        const std::vector<QString> shown = rows();
        if (choice == DraftChoice::Add) {
            EXPECT_EQ(shown.size(), 4u);
            EXPECT_TRUE(shown.back().startsWith(u"1003  new"_s));  // 1005 is still deleted
            EXPECT_EQ(undo_item()->text(), u"元に戻す: 曲 1003 の追加"_s);
        } else {
            EXPECT_EQ(shown.size(), 4u);
            EXPECT_TRUE(shown.back().startsWith(u"1005  Gamma"_s));
            EXPECT_EQ(shown_song(), 1005);
            EXPECT_FALSE(access().has_unsaved_changes());
        }
    }
}

// Content no file holds has no clean state: after a restored backup the history starts afresh
// and undoing every later step still leaves it unsaved.
TEST_F(HistoryTest, ARestoredBackupStartsTheHistoryAndStaysUnsaved) {
    select(u"1005"_s);
    dialogs.question_answers.push_back(true);
    click("btn_delete");
    trigger("act_save");  // its backup holds the table as loaded
    const QStringList backups =
        QDir::current().entryList({u"music_data_backup_*.json"_s}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    dialogs.backup_answers.push_back(QDir::current().absoluteFilePath(backups.front()));
    trigger("act_restore_backup");
    ASSERT_EQ(access().entries().size(), 4u);
    EXPECT_FALSE(undo_item()->isEnabled());
    EXPECT_TRUE(access().has_unsaved_changes());
    settle();

    click("btn_sort_id");
    trigger("act_undo");
    EXPECT_TRUE(access().has_unsaved_changes());
}

// The history keeps its last hundred steps; a sort keeps only where each entry went.
TEST(SongHistory, KeepsTheLastHundredSteps) {
    SongDocument document;
    SongHistory history(document);
    std::vector<Value> entries;
    for (int i = 0; i < 150; ++i) entries.push_back(song(2000 - i, "s"));
    document.replace_all(entries);
    history.sort_by_song_id();
    const std::vector<Value> sorted = document.entries();
    for (int i = 0; i < HISTORY_LIMIT + 20; ++i) history.erase(0);
    EXPECT_EQ(history.stack().count(), HISTORY_LIMIT);
    for (int i = 0; i < HISTORY_LIMIT; ++i) history.undo();
    EXPECT_FALSE(history.stack().canUndo());
    EXPECT_EQ(document.entries(), std::vector<Value>(sorted.begin() + 20, sorted.end()));
}

}  // namespace
}  // namespace mde::test
