// The window from the keyboard: shortcuts, the drop box as a button, the Tab order, and the
// wait cursor while the long commands run.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <optional>

#include "editor/bms_drop.h"
#include "editor/form_field.h"
#include "editor/song_list_model.h"
#include "editor/window_texts.h"
#include "log/log.h"
#include "support/app_fixture.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

class KeyboardTest : public AppTest {
protected:
    // The stored path is reused by the wait-cursor test, which queues it as the Open dialog's
    // answer to reopen the same table.
    void SetUp() override {
        path = write_db(u"songs.json"_s,
                        {song(1000, "Alpha"), song(1001, "Beta"), song(1002, "Gamma")});
        start();
        open(path);
        // Clearing after open() means dialogs.calls starts empty, so in each test the first dialog
        // it causes is at index 0.
        dialogs.calls.clear();
    }
    QString path;
};

TEST_F(KeyboardTest, ShortcutsOpenCreateSearchAndDelete) {
    // The menu item keeps its text and shows its accelerator.
    EXPECT_EQ(child<QAction>("act_open")->text(), QStringLiteral("開く..."));
    EXPECT_EQ(child<QAction>("act_open")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));

    // Control+O is sent while a form field holds the focus, so the shortcut is shown to work
    // window-wide and not only from the list.
    field("title")->setFocus();
    QTest::keyClick(field("title"), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Open);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("music_data.json を選択"));

    // The text is deselected first, so the selection checked after Control+F can only come from
    // the shortcut itself.
    search_var()->setText(QStringLiteral("a"));
    search_var()->deselect();
    listbox()->setFocus();
    QTest::keyClick(listbox(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), search_var());
    EXPECT_EQ(search_var()->selectedText(), QStringLiteral("a"));
    // Clearing the search rebuilds the list, and the first row is selected only after a delay, so
    // the test must wait for it before Delete can act on row 0.
    search_var()->clear();
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));

    // Delete on the list asks the question of Delete; answered No nothing changes.
    listbox()->setFocus();
    // Row 0 is song 1000 "Alpha", which the question names. The entry count still being 3 shows
    // the No answer removed nothing.
    QTest::keyClick(listbox(), Qt::Key_Delete);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, DialogCall::Question);
    EXPECT_EQ(dialogs.calls[1].text,
              QStringLiteral("songID（1000）のデータを削除しますか？\n『Alpha』"));
    EXPECT_EQ(access().entries().size(), 3u);
    // In a field Delete deletes a character, nothing else.
    field("title")->setFocus();
    // home(false) moves the caret to the start without selecting. Delete then removes the "A" of
    // "Alpha", and the dialog count staying at 2 shows no question was asked.
    field("title")->home(false);
    QTest::keyClick(field("title"), Qt::Key_Delete);
    EXPECT_EQ(field_text("title"), QStringLiteral("lpha"));
    EXPECT_EQ(dialogs.calls.size(), 2u);

    // New gives the next number after the highest stored id: 1002 + 1 = 1003. It also clears the
    // list selection, so the selected row is -1.
    QTest::keyClick(field("title"), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(status_text(), STATUS_NEW);
    EXPECT_EQ(field_text("song_id"), QStringLiteral("1003"));
    EXPECT_EQ(selected_row(), -1);
}

// New, by key or button, puts the keyboard into the new song's title: typing there is not the
// list's type-ahead.
TEST_F(KeyboardTest, NewPutsTheFocusIntoTheTitle) {
    // Each way starts a new song from a selected row with the list focused. The loop runs the same
    // checks for every way.
    const struct {
        const char* how;
        std::function<void()> run;
    } ways[] = {
        {"Control+N in the list",
         [&] { QTest::keyClick(listbox(), Qt::Key_N, Qt::ControlModifier); }},
        {"button", [&] { QTest::mouseClick(child<QPushButton>("btn_new"), Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // On the second pass, click_row(1) leaves the first pass's unsaved new song, and the
        // queued Discard answers that question. Because of this, the id is again 1003 rather than
        // 1004.
        dialogs.draft_choices = {DraftChoice::Discard};  // the last way's new song
        click_row(1);
        listbox()->setFocus();
        way.run();
        EXPECT_EQ(QApplication::focusWidget(), field("title"));
        // The typed characters are digits that begin every row's text ("1000  Alpha"). Keys that
        // reached the list would move its selection by type-ahead. The title reading "104" and the
        // selection staying -1 show the field took them.
        QTest::keyClicks(QApplication::focusWidget(), u"104"_s);
        EXPECT_EQ(field_text("title"), QStringLiteral("104"));
        EXPECT_EQ(field_text("song_id"), QStringLiteral("1003"));
        EXPECT_EQ(selected_row(), -1);
    }
}

TEST_F(KeyboardTest, TheDropBoxTakesTheFocusAndOpensThePickDialog) {
    // Without TabFocus in its policy, Tab would skip the drop box and it could not be reached from
    // the keyboard.
    EXPECT_NE(child<FileDropLabel>("frame_bms_drop")->focusPolicy() & Qt::TabFocus, 0);
    // Accessibility tools see the drop box as a Button named by its visible label.
    QAccessibleInterface* iface =
        QAccessible::queryAccessibleInterface(child<FileDropLabel>("frame_bms_drop"));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), child<FileDropLabel>("frame_bms_drop")->text());

    // TabFocusReason makes the focus look as if Tab brought it there.
    child<FileDropLabel>("frame_bms_drop")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), child<FileDropLabel>("frame_bms_drop"));
    // Return and Space each open the pick dialog once. That gives exactly two calls, both Open
    // with the pick title, because SetUp cleared the earlier ones.
    QTest::keyClick(child<FileDropLabel>("frame_bms_drop"), Qt::Key_Return);
    QTest::keyClick(child<FileDropLabel>("frame_bms_drop"), Qt::Key_Space);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    for (const DialogCall& call : dialogs.calls) {
        EXPECT_EQ(call.kind, DialogCall::Open);
        EXPECT_EQ(call.title, BMS_PICK_TITLE);
    }
}

// Return and the keypad's Enter press a focused button as Space does: each runs its command.
TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButton) {
    // The first opener counts its calls and always reports success, so opening the log adds no
    // error dialog to the counts below.
    int log_opened = 0;
    access().set_log_openers([&](const QUrl&) { return ++log_opened > 0; },
                             [](const QString&, const QStringList&) {});
    // Delete first: it asks only while a row is selected, and New clears the selection.
    const std::vector<QPushButton*> buttons = {
        child<QPushButton>("btn_delete"),  child<QPushButton>("btn_open_json"),
        child<QPushButton>("btn_new"),     child<QPushButton>("btn_save_one"),
        child<QPushButton>("btn_sort_id"), child<QPushButton>("btn_save_json"),
        child<QPushButton>("open_log_btn")};
    // The keypad's Enter arrives with KeypadModifier, which is how it differs from Return. Each
    // button gets all three presses.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{Qt::Key_Return, Qt::NoModifier},
                   {Qt::Key_Enter, Qt::KeypadModifier},
                   {Qt::Key_Space, Qt::NoModifier}};
    for (QPushButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        // The spy counts clicked signals per button, so 3 means every key press clicked it.
        QSignalSpy clicks(button, &QPushButton::clicked);
        for (const auto& press : presses) {
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(button, press.key, press.modifiers);
        }
        EXPECT_EQ(clicks.count(), 3);
    }
    // The commands behind them ran: Open's and Delete's dialogs, New's status, the log viewer.
    const auto count = [&](DialogCall::Kind kind) {
        return std::count_if(dialogs.calls.begin(), dialogs.calls.end(),
                             [&](const DialogCall& c) { return c.kind == kind; });
    };
    // Each count comes from three presses of one button: Open from btn_open_json, Question from
    // btn_delete, and the log viewer from open_log_btn.
    EXPECT_EQ(count(DialogCall::Open), 3);
    EXPECT_EQ(count(DialogCall::Question), 3);
    EXPECT_EQ(log_opened, 3);
    // The sort and save buttons ran after New and overwrote the status line. New's status is
    // therefore checked with one more press on its own.
    dialogs.calls.clear();
    child<QPushButton>("btn_new")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QPushButton>("btn_new"), Qt::Key_Return);
    EXPECT_EQ(status_text(), STATUS_NEW);
}

TEST_F(KeyboardTest, TabWalksTopBarListFieldsButtonsAndStatusBar) {
    // The expected ring runs from the top bar to the list, then the 20 form fields, the seven
    // bottom widgets, and back to sort_combo to show that Tab wraps.
    std::vector<QWidget*> order = {child<QComboBox>("sort_combo"), search_var(),
                                   child<QPushButton>("btn_open_json"), listbox()};
    for (const char* key :
         {"song_id",   "title",        "title_ascii", "genre",        "artist",
          "font_idx",  "game_version", "volume",      "bga_filename", "bga_delay",
          "SPB_level", "SPN_level",    "SPH_level",   "SPA_level",    "SPL_level",
          "DPB_level", "DPN_level",    "DPH_level",   "DPA_level",    "DPL_level"})
        order.push_back(field(key));
    for (QWidget* w : std::initializer_list<QWidget*>{
             child<QPushButton>("btn_new"), child<QPushButton>("btn_save_one"),
             child<QPushButton>("btn_delete"), child<FileDropLabel>("frame_bms_drop"),
             child<QPushButton>("btn_sort_id"), child<QPushButton>("btn_save_json"),
             child<QPushButton>("open_log_btn")})
        order.push_back(w);
    order.push_back(child<QComboBox>("sort_combo"));  // and round again

    child<QComboBox>("sort_combo")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), child<QComboBox>("sort_combo"));
    for (size_t i = 1; i < order.size(); ++i) {
        // Each Tab goes to whatever widget has the focus now, so one wrong step shows up at its
        // index. The message names the widget that actually got the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i])
            << "step " << i << ": " << QApplication::focusWidget()->metaObject()->className();
    }
}

// The override cursor as each of these log lines was written, and none once the command is
// done, on success and on failure alike.
TEST_F(KeyboardTest, WaitCursorWhileOpenSaveAndSortRun) {
    // Each log line is paired with the override cursor's shape at the moment it was written, or
    // nullopt if no override was set.
    std::vector<std::pair<std::string, std::optional<Qt::CursorShape>>> seen;
    set_log_sink([&](std::string_view msg) {
        const QCursor* c = QGuiApplication::overrideCursor();
        seen.emplace_back(std::string(msg),
                          c ? std::optional<Qt::CursorShape>(c->shape()) : std::nullopt);
    });
    // Returns the shape of the first matching line. A line that was never logged fails the test
    // and yields nullopt.
    const auto shape_at = [&](const std::string& line) -> std::optional<Qt::CursorShape> {
        for (const auto& [msg, shape] : seen)
            if (msg == line) return shape;
        ADD_FAILURE() << "not logged: " << line;
        return std::nullopt;
    };
    // A case with an empty line is a failure case: it is checked through its error dialog instead
    // of a status line.
    const struct {
        const char* what;
        std::function<void()> run;
        std::string line;
        std::optional<Qt::CursorShape> shape;
    } cases[] = {
        {"open",
         [&] {
             dialogs.open_answers.push_back(path);
             trigger("act_open");
         },
         "[STATUS] 読み込み完了", Qt::WaitCursor},
        {"save", [&] { trigger("act_save"); }, "[STATUS] 保存しました", Qt::WaitCursor},
        {"sort", [&] { click("btn_sort_id"); }, "[STATUS] song_idで並び替えました", Qt::WaitCursor},
        {"failed open",
         [&] {
             // "{" cannot be parsed as JSON, so the open fails.
             dialogs.open_answers.push_back(write_text(u"bad.json"_s, "{"));
             trigger("act_open");
         },
         "", std::nullopt},
        {"failed save",
         [&] {
             // The folder does not exist, so the save cannot write the file.
             access().set_json_path(QDir::current().absoluteFilePath(u"missing/dir/x.json"_s));
             trigger("act_save");
         },
         "", std::nullopt},
        {"failed sort",
         [&] {
             // A song_id that is not a number makes the sort by song_id fail.
             access().document().append(Value(Object{{"song_id", Value("x")}}));
             click("btn_sort_id");
         },
         "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are cleared per case, so every check sees only what that case's command
        // caused.
        seen.clear();
        dialogs.calls.clear();
        c.run();
        if (!c.line.empty()) {
            EXPECT_EQ(shape_at(c.line), c.shape);
            EXPECT_TRUE(dialogs.errors().empty());
        } else {
            // The error is logged and shown with the pointer given back.
            ASSERT_EQ(dialogs.errors().size(), 1u);
            // The error dialog was recorded after the wait cursor had been taken back, and every
            // [ERROR] line below was written with no override.
            EXPECT_FALSE(dialogs.errors()[0].wait_cursor);
            for (const auto& [msg, shape] : seen) {
                if (msg.starts_with("[ERROR]")) {
                    EXPECT_EQ(shape, std::nullopt) << msg;
                }
            }
        }
        // No case may leave an override behind; a leaked one would also skew the cursor seen by
        // the next case.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The sink captures the local seen by reference, so it must be removed before the test
    // returns.
    set_log_sink({});
}

}  // namespace
}  // namespace mde::test
