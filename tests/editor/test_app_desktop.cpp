// The desktop's ways with the window: the table named on the command line, a .json file dropped
// onto the window, the shortcuts the menu shows, and the help menu.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QShortcut>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "app_version.h"
#include "editor/bms_drop.h"
#include "editor/form_field.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

// The error dialog's text starts with this line; whatever follows it is the reason, which the
// tests cut off with mid(LOAD_FAILED.size()).
const QString LOAD_FAILED = QStringLiteral("JSONの読み込みに失敗しました。\n");

// Every shortcut of the window and what the shortcuts dialog says it does; the manual page's
// name of the keys beside it.
struct KnownShortcut {
    // A list, because a platform binding such as Undo or Redo can give more than one sequence; the
    // dialog shows them all in one row.
    QList<QKeySequence> keys;
    const char* what;
    // Searched for in the manual page as a line of its own after ".B".
    const char* manual;
};
// Made when asked: the platform's keys are known only once the application exists.
std::vector<KnownShortcut> known_shortcuts() {
    // Built fresh on each call, so keyBindings is asked only after the application exists.
    return {
        {{QKeySequence(Qt::CTRL | Qt::Key_O)}, "JSONファイルを開く", "Ctrl+O"},
        {{QKeySequence(Qt::CTRL | Qt::Key_S)}, "JSONを保存", "Ctrl+S"},
        {{QKeySequence(Qt::CTRL | Qt::Key_Q)}, "終了", "Ctrl+Q"},
        {{QKeySequence(Qt::CTRL | Qt::Key_N)}, "新規楽曲追加", "Ctrl+N"},
        {{QKeySequence(Qt::CTRL | Qt::Key_F)}, "検索欄へ移動", "Ctrl+F"},
        {{QKeySequence(Qt::Key_Delete)}, "曲一覧で選んだ曲データを削除", "Delete"},
        // The platform's own keys (Windows adds Control+Y for redo).
        {QKeySequence::keyBindings(QKeySequence::Undo),
         "表の変更を元に戻す（入力欄では入力を元に戻す）", "Ctrl+Z"},
        {QKeySequence::keyBindings(QKeySequence::Redo), "元に戻した表の変更をやり直す",
         "Ctrl+Shift+Z"},
    };
}

// Joins the native text of every sequence with ", ", the form the shortcuts dialog uses when one
// action has several keys.
QString keys_text(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& k : keys) texts.append(k.toString(QKeySequence::NativeText));
    return texts.join(u", "_s);
}

// Sets the table the editor remembers, so a test can check whether start() opens it or something
// else.
void write_last_json(const QString& path) {
    write_text(u"config.json"_s, "{\"last_json\": \"" + path.toStdString() + "\"}");
}

class DesktopTest : public AppTest {
protected:
    // The first table open, its first song's title typed over: something is unsaved.
    void open_with_edits() {
        // Two tables: first is opened and edited, second is left on disk for the drops to open.
        first = write_db(u"first.json"_s, {song(1000, "Alpha"), song(1001, "Beta")});
        second = write_db(u"second.json"_s, {song(2000, "Other")});
        start();
        open(first);
        field("title")->setFocus();
        type_text(field("title"), u"x"_s);
        ASSERT_TRUE(access().has_unsaved_changes());
        // Clears the dialogs raised during setup, so questions() counts only those the test itself
        // causes.
        dialogs.calls.clear();
    }
    // Counts the save questions asked so far, whatever the answer was.
    size_t questions() const {
        return size_t(std::count_if(dialogs.calls.begin(), dialogs.calls.end(), [](const auto& c) {
            return c.kind == DialogCall::SaveQuestion;
        }));
    }
    QString first, second;
};

TEST_F(DesktopTest, TheFileGivenOpensInsteadOfTheLastTable) {
    const QString last = write_db(u"last.json"_s, {song(1000, "Last")});
    const QString given = write_db(u"given.json"_s, {song(2000, "Given"), song(2001, "Other")});
    write_last_json(last);
    // The file given to start() stands for the command line and wins over last_json.
    start(given);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(access().json_path(), given);
    EXPECT_EQ(access().entries().size(), 2u);
    EXPECT_EQ(config_last_json(), given);
    EXPECT_EQ(status_text(), QStringLiteral("読み込み完了"));
    // The selection arrives after loading, so the test polls for it before reading the form.
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
    EXPECT_EQ(field_text("title"), QStringLiteral("Given"));
}

// As Open says it: the dialog, the log line, no table (not the last one either), and the last
// table still remembered.
TEST_F(DesktopTest, AFileGivenThatCannotBeOpenedGetsOpensErrorDialog) {
    const QString last = write_db(u"last.json"_s, {song(1000, "Last")});
    QDir().mkdir(u"folder"_s);
    // Three ways of failing: a path that does not exist, JSON that is not a song table, and a
    // folder.
    const std::pair<const char*, QString> cases[] = {
        {"missing", QDir::current().absoluteFilePath(u"gone.json"_s)},
        {"not a table", write_text(u"bad.json"_s, "{\"data_ver\": 1}")},
        {"a folder", QDir::current().absoluteFilePath(u"folder"_s)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        // Written again in each pass, because every pass starts a new window that reads the config
        // again and must still leave last unchanged.
        write_last_json(last);
        dialogs.calls.clear();
        start(file);
        const auto errors = dialogs.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
        ASSERT_TRUE(errors[0].text.startsWith(LOAD_FAILED)) << errors[0].text.toStdString();
        // Whatever follows the fixed first line is the reason, and it must not be empty.
        const QString reason = errors[0].text.mid(LOAD_FAILED.size());
        EXPECT_FALSE(reason.isEmpty());
        // The log keeps the core's English, the dialog says it in Japanese.
        const std::optional<std::string> logged = logged_after("[ERROR] open failed: ");
        ASSERT_TRUE(logged);
        // The logged core message and the dialog's reason must differ, since one is English and
        // the other Japanese.
        EXPECT_NE(*logged, reason.toStdString());
        EXPECT_FALSE(has_english_sentence(reason, file)) << reason.toStdString();
        EXPECT_TRUE(access().json_path().isEmpty());
        EXPECT_TRUE(access().entries().empty());
        EXPECT_EQ(config_last_json(), last);
        // Resets model_tester first and then the window, so the next pass's start() builds
        // everything anew.
        model_tester.reset();
        app.reset();
    }
}

TEST_F(DesktopTest, AJsonFileDroppedOnTheWindowOpensItAfterTheQuestion) {
    open_with_edits();
    // Cancelled: the open table and its edits stay.
    dialogs.save_choices.push_back(SaveChoice::Cancel);
    // The drop holds a .txt and a .json; one .json among the paths is enough for the window to
    // take it.
    EXPECT_TRUE(drop_paths(app.get(), {QDir::current().absoluteFilePath(u"notes.txt"_s), second}));
    // The question comes after the drop event has returned, so the test waits for it.
    ASSERT_TRUE(wait_until([this] { return questions() == 1; }));
    // Lets any queued open run; after Cancel, first and its edits must still be there.
    QCoreApplication::processEvents();
    EXPECT_EQ(access().json_path(), first);
    EXPECT_TRUE(access().has_unsaved_changes());
    // Discarded: the dropped table is open and remembered.
    dialogs.save_choices.push_back(SaveChoice::Discard);
    EXPECT_TRUE(drop_paths(app.get(), {second}));
    ASSERT_TRUE(wait_until([this] { return access().json_path() == second; }));
    // One question for each drop, so two in all.
    EXPECT_EQ(questions(), 2u);
    EXPECT_EQ(access().entries().size(), 1u);
    EXPECT_EQ(config_last_json(), second);
    EXPECT_TRUE(wait_until([this] { return field_text("title") == u"Other"_s; }));
}

// A text field would take the dragged file's name as text: the window takes a .json file first.
TEST_F(DesktopTest, AJsonFileDroppedOnATextFieldOpensIt) {
    first = write_db(u"first.json"_s, {song(1000, "Alpha")});
    // The upper-case name checks that ".JSON" counts as a table file too.
    second = write_db(u"SECOND.JSON"_s, {song(2000, "Other")});
    start();
    open(first);
    EXPECT_TRUE(drop_paths(field("genre"), {second}));
    ASSERT_TRUE(wait_until([this] { return access().json_path() == second; }));
    EXPECT_TRUE(dialogs.errors().empty());
    // No unsaved change, so the field did not take the file name as text and the new table opened
    // clean.
    EXPECT_FALSE(access().has_unsaved_changes());
}

TEST_F(DesktopTest, OtherDragsAndTheChartTargetsKeepTheirWays) {
    open_with_edits();
    const QString chart = QDir::current().absoluteFilePath(u"song.bms"_s);
    // Nothing to open: the window does not take the drag.
    EXPECT_FALSE(drop_paths(app.get(), {chart, QDir::current().absoluteFilePath(u"a.txt"_s)}));
    // The chart targets take their drags and pass over a .json file, as before.
    for (const char* target : {"frame_bms_drop", "dnd_label"}) {
        SCOPED_TRACE(target);
        // The chart targets accept even a .json drop, but do not open it as a table.
        EXPECT_TRUE(drop_paths(child<FileDropLabel>(target), {second}));
    }
    // Gives a queued open time to show itself before the test checks that none was asked for.
    QTest::qWait(50);
    EXPECT_EQ(questions(), 0u);
    EXPECT_EQ(access().json_path(), first);
    // A field still takes dragged text.
    QMimeData text;
    text.setText(u"typed"_s);
    // A drag that carries text and no URLs must still be accepted by a field.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field("genre"), &enter);
    EXPECT_TRUE(enter.isAccepted());
}

TEST_F(DesktopTest, TheMenuShowsTheShortcutsAndControlQQuitsAfterTheQuestion) {
    open_with_edits();
    const std::pair<const char*, QKeySequence> menu[] = {
        {"act_open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"act_save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"act_quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    // The menu actions must hold exactly these sequences, because the menu shows them beside the
    // items.
    for (const auto& [action, keys] : menu) EXPECT_EQ(child<QAction>(action)->shortcut(), keys);
    dialogs.save_choices.push_back(SaveChoice::Cancel);
    // Ctrl+Q pressed inside a text field still reaches quit; with Cancel the window stays.
    QTest::keyClick(field("title"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(questions(), 1u);
    EXPECT_TRUE(app->isVisible());
    dialogs.save_choices.push_back(SaveChoice::Discard);
    // With Discard the second Ctrl+Q closes the window.
    QTest::keyClick(field("title"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(questions(), 2u);
    EXPECT_FALSE(app->isVisible());
}

TEST_F(DesktopTest, TheHelpMenuListsEveryShortcut) {
    start();
    const QList<QAction*> menus = app->menuBar()->actions();
    // The help menu is the third of exactly three menus.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ヘルプ"));
    const QList<QAction*> items = menus[2]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], child<QAction>("act_shortcuts"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("キーボードショートカット"));
    EXPECT_EQ(items[1], child<QAction>("act_about"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("バージョン情報"));

    trigger("act_shortcuts");
    // A second trigger must not make a second dialog; the count of one below shows this.
    trigger("act_shortcuts");  // raises the one already open
    const auto dialogs_open = app->findChildren<QDialog*>(u"shortcuts_dialog"_s);
    ASSERT_EQ(dialogs_open.size(), 1);
    QDialog* dialog = dialogs_open.front();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("キーボードショートカット"));
    std::vector<std::pair<QString, QString>> rows;
    // The labels are read in pairs, keys then description, in the order findChildren gives them.
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size() % 2, 0);
    for (qsizetype i = 0; i < labels.size(); i += 2)
        rows.emplace_back(labels[i]->text(), labels[i + 1]->text());
    const std::vector<KnownShortcut> SHORTCUTS = known_shortcuts();
    std::vector<std::pair<QString, QString>> expected;
    for (const KnownShortcut& s : SHORTCUTS)
        expected.emplace_back(keys_text(s.keys), QString::fromUtf8(s.what));
    // Both lists are sorted, so the dialog's row order does not matter.
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    // Nothing the window reacts to is left out.
    std::vector<QKeySequence> bound;
    // Every binding the window has, from actions and from QShortcut objects alike.
    for (const QAction* a : app->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) bound.push_back(k);
    for (const QShortcut* s : app->findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys()) bound.push_back(k);
    size_t known = 0;
    // Counts sequences, not entries, so an Undo binding with two sequences counts as two.
    for (const KnownShortcut& s : SHORTCUTS) known += size_t(s.keys.size());
    // The same count, with every bound key found in the known list, means no binding is missing
    // from the dialog's list.
    EXPECT_EQ(bound.size(), known);
    for (const QKeySequence& k : bound)
        EXPECT_TRUE(std::any_of(std::begin(SHORTCUTS), std::end(SHORTCUTS),
                                [&](const KnownShortcut& s) { return s.keys.contains(k); }))
            << k.toString().toStdString();
    dialog->close();
    // The dialog must be gone from the window's children after closing, not just hidden.
    EXPECT_TRUE(wait_until([this] { return !app->findChild<QDialog*>(u"shortcuts_dialog"_s); }));
}

TEST_F(DesktopTest, TheVersionInformationNamesProgramVersionLicenseAndQt) {
    start();
    trigger("act_about");
    auto* box = app->findChild<QMessageBox*>(u"about_dialog"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("バージョン情報"));
    // The version and the Qt version come from APP_VERSION and qVersion() at run time, so the
    // check needs no change when either one changes.
    EXPECT_EQ(box->text(),
              QStringLiteral("Quavrel music_data.json エディタ\n"
                             "music-data-editor %1\nライセンス: MIT\nQt %2")
                  .arg(QString::fromLatin1(APP_VERSION), QString::fromLatin1(qVersion())));
    box->close();
}

// The manual page tells the same keys.
TEST(ManualPage, NamesEveryShortcut) {
    QFile page(QStringLiteral(MDE_EDITOR_MANUAL_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(page.readAll());
    for (const KnownShortcut& s : known_shortcuts())
        EXPECT_TRUE(text.contains(u"\n.B "_s + QString::fromLatin1(s.manual) + u'\n')) << s.manual;
}

// The program itself, as a desktop starts it: a relative FILE is remembered by its full path.
TEST(EditorCommandLine, OpensTheFileItIsGiven) {
    write_db(u"songs.json"_s, {song(1000, "A")});
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the real program run without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(QDir::currentPath());
    // A relative name resolved against the working directory set above.
    editor.start(QStringLiteral(MDE_EDITOR_PROGRAM), {u"songs.json"_s});
    ASSERT_TRUE(editor.waitForStarted());
    // The program does not exit on its own, so the test polls the log for up to 30000 ms and then
    // kills it.
    const bool started = wait_until([] { return log_has("[INFO] App started"); }, 30000);
    editor.kill();
    editor.waitForFinished();
    // On failure, stderr shows why the program did not start.
    ASSERT_TRUE(started) << editor.readAllStandardError().toStdString();
    EXPECT_TRUE(log_has("[STATUS] 読み込み完了"));
    // The remembered path is absolute even though the argument was relative.
    EXPECT_EQ(config_last_json(), QDir::current().absoluteFilePath(u"songs.json"_s));
}

TEST(EditorCommandLine, MoreThanOneFileIsWrongUse) {
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(QDir::currentPath());
    editor.start(QStringLiteral(MDE_EDITOR_PROGRAM), {u"a.json"_s, u"b.json"_s});
    // With two files the program exits on its own, so waiting for it to finish is enough.
    ASSERT_TRUE(editor.waitForFinished(30000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 2);
    // Its last line (Qt may warn before it).
    const QList<QByteArray> lines = editor.readAllStandardError().trimmed().split('\n');
    EXPECT_EQ(lines.back().trimmed(), "usage: music-data-editor [FILE]");
    // No app.log, so the usage error comes before the log is opened.
    EXPECT_FALSE(QFile::exists(u"app.log"_s));
}

}  // namespace
}  // namespace mde::test
