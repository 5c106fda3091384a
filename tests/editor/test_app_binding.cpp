// Where typed text goes: the form belongs to one song, or to a new one not yet added, and no
// save, rebuild, New or dialog hands it to another.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>

#include "database/document.h"
#include "database/song_id.h"
#include "editor/form_field.h"
#include "editor/song_list_model.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "text/text.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

const QString NOT_ADDED_STATUS =
    u"新しい曲はまだ追加されていません（「変更を一時保存」で追加できます）"_s;
const QString DRAFT_QUESTION = u"新しい曲はまだ追加されていません。追加しますか？"_s;

// Long enough for every first-row selection a rebuild may have scheduled.
void let_timers_run() { QTest::qWait(3 * FIRST_ROW_DELAY_MS); }

class BindingTest : public AppTest {
protected:
    void SetUp() override { reopen(); }
    void reopen() {
        path = write_db(u"music_data.json"_s,
                        {song(1000, "夜明けのメロディ"), song(1001, "Alpha"), song(1002, "Beta"),
                         song(1003, "Zeta"), song(1004, "Omega")});
        QFile::remove(u"config.json"_s);
        dialogs = {};
        model_tester.reset();
        app.reset();
        start();
        open(path);
        dialogs.calls.clear();
    }
    // Types at the end of the field, as after a click behind its text.
    void type_at_end(std::string_view key, const QString& text) {
        FormField* f = field(key);
        f->setFocus();
        f->end(false);
        type_text(f, text);
    }
    // Replaces the field's whole text by typing.
    void type_over(std::string_view key, const QString& text) {
        FormField* f = field(key);
        f->setFocus();
        f->selectAll();
        if (text.isEmpty())
            QTest::keyClick(f, Qt::Key_Backspace);
        else
            type_text(f, text);
    }
    void control_s() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : app.get(), Qt::Key_S, Qt::ControlModifier);
    }
    void control_n() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : app.get(), Qt::Key_N, Qt::ControlModifier);
    }
    std::vector<DialogCall> calls_of(DialogCall::Kind kind) const {
        std::vector<DialogCall> out;
        for (const DialogCall& c : dialogs.calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    std::vector<QString> stored(std::string_view key) const {
        std::vector<QString> out;
        for (const Value& e : read_json(path).entries) out.push_back(member_text(e, key));
        return out;
    }
    std::vector<QString> in_memory(std::string_view key) const {
        std::vector<QString> out;
        for (const Value& e : access().entries()) out.push_back(member_text(e, key));
        return out;
    }
    QString path;
};

// Type, Control+S, type: both pieces reach the song being typed into, which stays selected with
// the cursor in its field.
TEST_F(BindingTest, TypingOnAfterControlSStaysInTheSameSong) {
    click_row(3);
    type_at_end("title", u" A"_s);
    control_s();
    ASSERT_EQ(status_text(), u"保存しました"_s);
    let_timers_run();
    EXPECT_EQ(selected_row(), 3);
    EXPECT_EQ(QApplication::focusWidget(), field("title"));
    type_text(field("title"), u" B"_s);
    control_s();
    let_timers_run();
    EXPECT_EQ(stored("title"), (std::vector<QString>{u"夜明けのメロディ"_s, u"Alpha"_s, u"Beta"_s,
                                                     u"Zeta A B"_s, u"Omega"_s}));
    EXPECT_EQ(selected_row(), 3);
    EXPECT_EQ(field_text("title"), u"Zeta A B"_s);
}

// With a long list Save leaves it scrolled where it was.
TEST_F(BindingTest, SaveKeepsTheListWhereItWas) {
    std::vector<Value> songs;
    for (int i = 0; i < 400; ++i)
        songs.push_back(song(2000 + i, QStringLiteral("s%1").arg(i).toStdString()));
    path = write_db(u"long.json"_s, songs);
    open(path);
    QListView* list = listbox();
    list->scrollTo(list_model()->index(300), QAbstractItemView::PositionAtCenter);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    click_row(300);
    type_at_end("title", u"!"_s);
    control_s();
    let_timers_run();
    EXPECT_EQ(selected_row(), 300);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(field_text("title"), u"s300!"_s);
    EXPECT_EQ(stored("title")[300], u"s300!"_s);
}

// A refused Save one changes no entry, also when its dialog takes the keyboard focus from the
// numeric field being edited (whose leaving would otherwise write the form back).
TEST_F(BindingTest, ARefusedSaveOneWhoseDialogTakesTheFocusChangesNoEntry) {
    const struct {
        const char* what;
        std::function<void()> edit;
        QString refusal;
    } cases[] = {
        {"a taken song_id", [&] { type_over("song_id", u"1000"_s); },
         u"song_id 1000 は既に存在します。"_s},
        {"an emptied title",
         [&] {
             type_over("title", QString());
             type_over("volume", u"50"_s);
         },
         u"必須項目（title/artist/genre/bga_filename）は空にできません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        dialogs.while_error_shown = [] {
            QDialog box(QApplication::activeWindow());
            box.setModal(true);
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.close();
        };
        click_row(1);
        const std::vector<Value> before = access().entries();
        c.edit();
        QTest::mouseClick(child<QPushButton>("btn_save_one"), Qt::LeftButton);
        ASSERT_EQ(dialogs.errors().size(), 1u);
        EXPECT_EQ(dialogs.errors()[0].text, c.refusal);
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(access().entries(), before);
        EXPECT_FALSE(log_has("[AUTO] idx=1 song_id=1000 自動一時保存"));
    }
}

// The duplicate number never reaches the file: Save refuses it as Save one did.
TEST_F(BindingTest, ATakenSongIdNeverReachesTheFile) {
    click_row(1);
    type_over("song_id", u"1000"_s);
    control_s();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0].text, u"保存に失敗しました。\nsong_id 1000 は既に存在します。"_s);
    EXPECT_EQ(stored("song_id"),
              (std::vector<QString>{u"1000"_s, u"1001"_s, u"1002"_s, u"1003"_s, u"1004"_s}));
    EXPECT_EQ(field_text("song_id"), u"1000"_s);  // the form keeps what was typed
}

// New with an edit in the form first writes it into its song, and marks no other song.
TEST_F(BindingTest, NewKeepsTheEditOfTheSongItLeaves) {
    const struct {
        const char* how;
        std::function<void()> press;
    } ways[] = {
        {"Control+N", [this] { control_n(); }},
        {"button", [this] { click("btn_new"); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        reopen();
        click_row(2);
        type_at_end("artist", u"★"_s);
        way.press();
        EXPECT_EQ(in_memory("artist")[2], u"art★"_s);
        EXPECT_EQ(field_text("song_id"), u"1005"_s);
        click_row(2);
        EXPECT_EQ(field_text("artist"), u"art★"_s);
        EXPECT_EQ(rows()[2], u"1002  Beta ●"_s);
        dialogs.save_choices = {SaveChoice::Cancel};
        EXPECT_FALSE(app->close());
        EXPECT_EQ(calls_of(DialogCall::SaveQuestion).size(), 1u);
    }
}

TEST_F(BindingTest, NewMarksNoUntouchedSong) {
    click_row(1);
    control_n();
    EXPECT_TRUE(access()._dirty_flags().empty());
    EXPECT_EQ(rows()[1], u"1001  Alpha"_s);
    EXPECT_FALSE(access().has_unsaved_changes());
}

// An edit that fails its check stops New: the form keeps the song and what was typed.
TEST_F(BindingTest, ARefusedLeaveStopsNew) {
    click_row(1);
    type_over("SPB_level", u"x"_s);
    click("btn_new");
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0].text, u"SPB_level は整数で入力してください"_s);
    EXPECT_EQ(field_text("song_id"), u"1001"_s);
    EXPECT_EQ(field_text("SPB_level"), u"x"_s);
    EXPECT_EQ(selected_row(), 1);
}

// A new song typed after New stays in the form through everything that is not the user's
// choice to leave it, and it counts as unsaved.
TEST_F(BindingTest, ADraftSurvivesSaveClosingClicksAndSorting) {
    const struct {
        const char* how;
        std::function<void()> act;
    } ways[] = {
        {"close with 保存",
         [this] {
             dialogs.save_choices = {SaveChoice::Save};
             EXPECT_FALSE(app->close());
             EXPECT_EQ(status_text(), NOT_ADDED_STATUS);
         }},
        {"Control+S",
         [this] {
             control_s();
             EXPECT_EQ(status_text(), NOT_ADDED_STATUS);
         }},
        {"a row clicked, the question cancelled",
         [this] {
             click_row(2);
             EXPECT_EQ(calls_of(DialogCall::DraftQuestion).size(), 1u);
             EXPECT_EQ(selected_row(), -1);
         }},
        {"a sort key",
         [this] {
             auto* combo = child<QComboBox>("sort_combo");
             combo->setCurrentIndex(1);
             Q_EMIT combo->activated(1);
         }},
        {"a search", [this] { type_text(search_var(), u"a"_s); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        reopen();
        click_row(1);
        control_n();
        type_text(field("title"), u"新曲"_s);
        way.act();
        let_timers_run();
        EXPECT_EQ(field_text("title"), u"新曲"_s);
        EXPECT_EQ(field_text("song_id"), u"1005"_s);
        EXPECT_EQ(access().entries().size(), 5u);
        EXPECT_TRUE(access().has_unsaved_changes());
        dialogs.calls.clear();
        dialogs.save_choices = {SaveChoice::Cancel};
        EXPECT_FALSE(app->close());
        EXPECT_EQ(calls_of(DialogCall::SaveQuestion).size(), 1u);
    }
}

// Choosing a row while a new song holds typed text asks whether to add it first.
TEST_F(BindingTest, ChoosingARowAsksAboutTheDraft) {
    const auto type_draft = [&](bool complete) {
        reopen();
        control_n();
        type_text(field("title"), u"Delta"_s);
        if (complete)
            for (const char* key : {"artist", "genre", "bga_filename"}) type_at_end(key, u"x"_s);
        dialogs.calls.clear();
    };

    type_draft(true);
    dialogs.draft_choices = {DraftChoice::Add};
    click_row(0);
    ASSERT_EQ(calls_of(DialogCall::DraftQuestion).size(), 1u);
    EXPECT_EQ(calls_of(DialogCall::DraftQuestion)[0].title, u"確認"_s);
    EXPECT_EQ(calls_of(DialogCall::DraftQuestion)[0].text, DRAFT_QUESTION);
    ASSERT_EQ(access().entries().size(), 6u);
    EXPECT_EQ(member_text(access().entries()[5], "title"), u"Delta"_s);
    EXPECT_EQ(member_text(access().entries()[5], "song_id"), u"1005"_s);
    EXPECT_EQ(selected_row(), 0);
    EXPECT_EQ(field_text("title"), u"夜明けのメロディ"_s);

    type_draft(false);  // no artist: Save one refuses, the draft stays
    dialogs.draft_choices = {DraftChoice::Add};
    click_row(0);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0].text,
              u"必須項目（title/artist/genre/bga_filename）は空にできません。"_s);
    EXPECT_EQ(access().entries().size(), 5u);
    EXPECT_EQ(field_text("title"), u"Delta"_s);
    EXPECT_EQ(selected_row(), -1);

    type_draft(false);
    dialogs.draft_choices = {DraftChoice::Discard};
    click_row(2);
    EXPECT_EQ(access().entries().size(), 5u);
    EXPECT_EQ(selected_row(), 2);
    EXPECT_EQ(field_text("title"), u"Beta"_s);
    EXPECT_FALSE(access().has_unsaved_changes());

    type_draft(false);
    dialogs.draft_choices = {DraftChoice::Cancel};
    click_row(2);
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(field_text("title"), u"Delta"_s);
    let_timers_run();
    EXPECT_EQ(field_text("title"), u"Delta"_s);
}

// An edit hidden by a search stays in the form, and the status line says where it went.
TEST_F(BindingTest, ASearchThatHidesTheEditedSongKeepsTheForm) {
    click_row(3);
    type_at_end("title", u"!"_s);
    type_text(search_var(), u"omega"_s);
    let_timers_run();
    EXPECT_EQ(rows(), (std::vector<QString>{u"1004  Omega"_s}));
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(field_text("title"), u"Zeta!"_s);
    EXPECT_EQ(status_text(), u"編集中の曲は一覧に表示されていません"_s);
    search_var()->clear();
    let_timers_run();
    EXPECT_EQ(selected_row(), 3);
    EXPECT_EQ(field_text("title"), u"Zeta!"_s);
}

// A song without a key the form shows: Save names the song and the key, and typing the value
// the form shows into that field counts as an edit, so the song can be saved.
TEST_F(BindingTest, ASongLackingAShownKeyIsNamedAndCanBeMended) {
    Object lacking = song(1001, "Alpha").as_object();
    lacking.erase("bga_delay");
    path = write_raw_db(u"lacking.json"_s, {song(1000, "A"), Value(lacking)});
    open(path);
    control_s();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    const QString text = dialogs.errors()[0].text;
    EXPECT_TRUE(text.startsWith(u"保存に失敗しました。\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"song_id 1001"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"2 番目の曲"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"'bga_delay'"_s)) << text.toStdString();
    EXPECT_EQ(status_text(), u"保存に失敗しました"_s);

    dialogs.calls.clear();
    click_row(1);
    ASSERT_EQ(field_text("bga_delay"), u"0"_s);
    type_over("bga_delay", u"0"_s);
    control_s();
    EXPECT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].text.toStdString();
    EXPECT_EQ(status_text(), u"保存しました"_s);
    // The document is kept: the value found points into it.
    const Document saved = read_json(path);
    const Value* delay = saved.entries[1].as_object().find("bga_delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(*delay, Value(0));
}

// After a save that failed the status line no longer says the last one succeeded.
TEST_F(BindingTest, AFailedSaveSaysSoOnTheStatusLine) {
    click_row(1);
    type_at_end("title", u"!"_s);
    control_s();
    ASSERT_EQ(status_text(), u"保存しました"_s);
    type_at_end("title", u"?"_s);
    access().set_json_path(QDir::current().absoluteFilePath(u"missing/dir/x.json"_s));
    control_s();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(status_text(), u"保存に失敗しました"_s);
}

}  // namespace
}  // namespace mde::test
