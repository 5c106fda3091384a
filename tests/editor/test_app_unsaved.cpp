// Nothing typed or stored is lost unasked: Save writes the form first, closing and opening ask
// when something is unsaved, and a Load that lists nothing leaves no song in the form.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "database/document.h"
#include "editor/form_field.h"
#include "editor/form_fields.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "text/text.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

const QString UNSAVED_QUESTION = QStringLiteral("保存されていない変更があります。保存しますか？");

class UnsavedTest : public AppTest {
protected:
    void SetUp() override { reopen(); }
    // A fresh file and a fresh window on it, its second song chosen.
    void reopen() {
        path = write_db(u"music_data.json"_s,
                        {song(1002, "Beta"), song(1000, "Alpha"), song(1005, "Gamma")});
        QFile::remove(QStringLiteral("config.json"));
        dialogs.calls.clear();
        model_tester.reset();
        app.reset();
        start();
        open(path);
        click_row(1);  // 1002 Beta, stored first
        dialogs.calls.clear();
    }
    void type_title(const QString& text) {
        FormField* title = field("title");
        title->setFocus();
        title->end(false);
        type_text(title, text);
    }
    std::vector<DialogCall> questions() const {
        std::vector<DialogCall> out;
        for (const DialogCall& c : dialogs.calls)
            if (c.kind == DialogCall::SaveQuestion) out.push_back(c);
        return out;
    }
    QString stored_title(size_t pos) { return member_text(read_json(path).entries[pos], "title"); }
    QString path;
};

// "保存", Control+S and "JSONを保存" all write what the form shows into the file.
TEST_F(UnsavedTest, SaveWritesTheFormFirst) {
    const struct {
        const char* how;
        std::function<void()> save;
    } ways[] = {
        {"menu", [&] { trigger("act_save"); }},
        {"Control+S in the field",
         [&] { QTest::keyClick(field("title"), Qt::Key_S, Qt::ControlModifier); }},
        {"button", [&] { QTest::mouseClick(child<QPushButton>("btn_save_json"), Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        reopen();
        type_title(u"!"_s);
        ASSERT_EQ(rows()[1], QStringLiteral("1002  Beta ●"));
        way.save();
        EXPECT_TRUE(dialogs.errors().empty());
        EXPECT_EQ(stored_title(0), QStringLiteral("Beta!"));
        EXPECT_TRUE(log_has("[AUTO] idx=0 song_id=1002 自動一時保存"));
        EXPECT_TRUE(access()._dirty_flags().empty());
        EXPECT_FALSE(access().has_unsaved_changes());
    }
}

TEST_F(UnsavedTest, SaveWritesNothingWhenTheFormFailsItsChecks) {
    const std::string before = read_bytes(path);
    type_title(u"!"_s);
    field("SPB_level")->setText(u"100"_s);
    QTest::keyClick(field("title"), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(dialogs.errors()[0].text,
              QStringLiteral("保存に失敗しました。\nSPB_level は 0〜99 で入力してください"));
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(QDir::current().entryList({u"music_data_backup_*"_s}).isEmpty());
    EXPECT_EQ(field_text("title"), QStringLiteral("Beta!"));
    EXPECT_EQ(field_text("SPB_level"), QStringLiteral("100"));
    EXPECT_EQ(member_text(access().entries()[0], "title"), QStringLiteral("Beta"));
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1002});
    EXPECT_FALSE(log_has("[STATUS] 保存しました"));
}

// After New the form's song is no entry's: Save writes the entries as they stand.
TEST_F(UnsavedTest, SaveWithoutACurrentEntryWritesTheEntriesAsTheyStand) {
    click("btn_new");
    field("title")->setText(u"new song"_s);
    field("SPB_level")->setText(u"x"_s);
    const std::vector<Value> before = access().entries();
    trigger("act_save");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(access().entries(), before);
    EXPECT_EQ(read_bytes(path), serialize_document(Value(32), before, LINE_ENDING));
}

// The window closes at once with nothing unsaved, and asks after each kind of change.
TEST_F(UnsavedTest, ClosingAsksOnlyWhenSomethingWouldBeLost) {
    const struct {
        const char* what;
        std::function<void()> change;  // nullptr: nothing changes
    } cases[] = {
        {"nothing", nullptr},
        {"a write-back",
         [&] {
             type_title(u"!"_s);
             click_row(0);
         }},
        {"Save one",
         [&] {
             field("artist")->setText(u"new artist"_s);
             QTest::mouseClick(child<QPushButton>("btn_save_one"), Qt::LeftButton);
         }},
        {"Delete",
         [&] {
             dialogs.question_answers = {true};
             click("btn_delete");
         }},
        {"Sort by song_id", [&] { click("btn_sort_id"); }},
        {"typed, not written back", [&] { type_title(u"!"_s); }},
        {"a new song after New",
         [&] {
             QTest::mouseClick(child<QPushButton>("btn_new"), Qt::LeftButton);
             type_title(u"new"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        if (c.change) c.change();
        dialogs.calls.clear();
        dialogs.save_choices = {SaveChoice::Cancel};
        const bool closed = app->close();
        if (!c.change) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(questions().empty());
            continue;
        }
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0].title, QStringLiteral("確認"));
        EXPECT_EQ(questions()[0].text, UNSAVED_QUESTION);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(app->isVisible());
        // Discarded, the window goes without writing.
        const std::string before = read_bytes(path);
        dialogs.save_choices = {SaveChoice::Discard};
        EXPECT_TRUE(app->close());
        EXPECT_FALSE(app->isVisible());
        EXPECT_EQ(read_bytes(path), before);
    }
}

TEST_F(UnsavedTest, SaveInTheQuestionSavesAndClosesUnlessTheSaveFails) {
    type_title(u"!"_s);
    // A save that fails keeps the window.
    access().set_json_path(QDir::current().absoluteFilePath(u"missing/dir/x.json"_s));
    dialogs.save_choices = {SaveChoice::Save};
    EXPECT_FALSE(app->close());
    EXPECT_TRUE(app->isVisible());
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(dialogs.errors()[0].text.startsWith(QStringLiteral("保存に失敗しました。\n")));
    // So does a first Save whose dialog is cancelled.
    access().set_json_path(QString());
    dialogs.save_choices = {SaveChoice::Save};
    EXPECT_FALSE(app->close());
    EXPECT_EQ(dialogs.calls.back().kind, DialogCall::Save);
    // A save that writes the file closes it.
    access().set_json_path(path);
    dialogs.save_choices = {SaveChoice::Save};
    EXPECT_TRUE(app->close());
    EXPECT_EQ(stored_title(0), QStringLiteral("Beta!"));
    // The menu's "終了" goes through the same question.
    reopen();
    type_title(u"?"_s);
    dialogs.save_choices = {SaveChoice::Cancel};
    child<QAction>("act_quit")->trigger();
    EXPECT_TRUE(app->isVisible());
    EXPECT_EQ(questions().size(), 1u);
}

// A new song typed after New is no entry's, so Save leaves it out: after 保存 the window stays
// with the song in the form and says so, instead of closing and losing it.
TEST_F(UnsavedTest, SaveInTheQuestionKeepsTheWindowForANewSongNotYetAdded) {
    click("btn_new");
    field("title")->setText(u"new song"_s);
    dialogs.save_choices = {SaveChoice::Save};
    EXPECT_FALSE(app->close());
    EXPECT_TRUE(app->isVisible());
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(field_text("title"), u"new song"_s);
    EXPECT_TRUE(
        log_has("[STATUS] 新しい曲はまだ追加されていません（「変更を一時保存」で追加できます）"));
    // Added by Save one, the song is saved and the window closes.
    for (const char* key : {"artist", "genre", "bga_filename"}) field(key)->setText(u"x"_s);
    child<QPushButton>("btn_save_one")->click();
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].text.toStdString();
    ASSERT_EQ(access().entries().size(), 4u);
    dialogs.save_choices = {SaveChoice::Save};
    EXPECT_TRUE(app->close());
    EXPECT_EQ(read_json(path).entries.size(), 4u);
}

TEST_F(UnsavedTest, OpenAsksBeforeReplacingUnsavedWork) {
    const QString other = write_db(u"other.json"_s, {song(7, "Other")});
    type_title(u"!"_s);
    dialogs.save_choices = {SaveChoice::Cancel};
    dialogs.open_answers = {other};
    trigger("act_open");
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0].text, UNSAVED_QUESTION);
    EXPECT_EQ(dialogs.calls.size(), 1u);  // no open dialog
    EXPECT_EQ(access().json_path(), path);
    EXPECT_EQ(field_text("title"), QStringLiteral("Beta!"));

    dialogs.save_choices = {SaveChoice::Save};
    trigger("act_open");
    EXPECT_EQ(stored_title(0), QStringLiteral("Beta!"));
    EXPECT_EQ(access().json_path(), other);
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
    // Nothing unsaved: no question.
    dialogs.calls.clear();
    dialogs.open_answers = {path};
    trigger("act_open");
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(access().json_path(), path);
}

// A Load that lists no row leaves the form empty and tied to no entry.
TEST_F(UnsavedTest, ALoadListingNoRowEmptiesTheForm) {
    const QString other = write_db(u"other.json"_s, {song(7, "Other"), song(8, "More")});
    search_var()->setText(u"zzz"_s);
    ASSERT_TRUE(rows().empty());
    ASSERT_EQ(field_text("title"), QStringLiteral("Beta"));
    dialogs.open_answers = {other};
    trigger("act_open");
    EXPECT_EQ(access().json_path(), other);
    for (const FormFieldSpec& spec : FORM_FIELDS)
        EXPECT_EQ(field_text(spec.key), QString()) << spec.key;
    EXPECT_FALSE(access()._current_index().has_value());
    EXPECT_FALSE(access().has_unsaved_changes());
    // Leaving a numeric field, Save and Save one put nothing of the old song anywhere.
    field("volume")->setFocus();
    field("title")->setFocus();
    trigger("act_save");
    click("btn_save_one");
    EXPECT_EQ(read_json(other).entries, (std::vector<Value>{song(7, "Other"), song(8, "More")}));
    EXPECT_EQ(access().entries().size(), 2u);
}

// The Qt question: its title, text and the three buttons in the window's words; each button
// gives its answer, and closing the box cancels.
TEST(QtDialogsTest, TheSaveQuestionHasSaveDiscardAndCancel) {
    const struct {
        QMessageBox::StandardButton press;  // NoButton: Escape
        SaveChoice answer;
    } cases[] = {
        {QMessageBox::Save, SaveChoice::Save},
        {QMessageBox::Discard, SaveChoice::Discard},
        {QMessageBox::Cancel, SaveChoice::Cancel},
        {QMessageBox::NoButton, SaveChoice::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.press));
        QStringList texts;
        QString title, text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                texts << (box->button(b) ? box->button(b)->text() : QString());
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.ask_save_discard_cancel(nullptr, u"確認"_s, UNSAVED_QUESTION), c.answer);
        EXPECT_EQ(title, QStringLiteral("確認"));
        EXPECT_EQ(text, UNSAVED_QUESTION);
        EXPECT_EQ(texts, (QStringList{u"保存"_s, u"破棄"_s, u"キャンセル"_s}));
    }
}

}  // namespace
}  // namespace mde::test
