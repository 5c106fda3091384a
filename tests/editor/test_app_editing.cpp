// The editing commands: change tracking, New, Save one, the saved row's selection and Delete.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "database/document.h"
#include "database/merges.h"
#include "database/song_id.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/form_fields.h"
#include "editor/song_list_model.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

class EditingTest : public AppTest {
protected:
    // Loads three songs: 1000 Alpha, 1002 Beta, and 1005 Gamma with an extra "comment" key. The
    // rows are in that order.
    void SetUp() override {
        Object commented = song(1005, "Gamma").as_object();
        commented.set("comment", Value("unknown key"));
        path =
            write_db(u"songs.json"_s, {song(1000, "Alpha"), song(1002, "Beta"), Value(commented)});
        start();
        open(path);
    }
    // Returns a copy of the stored value, or a null Value when the entry lacks the key, so a
    // missing key compares equal to Value().
    static Value member(const Value& entry, std::string_view key) {
        const Value* v = entry.as_object().find(key);
        return v ? *v : Value();
    }
    // setText fills the field at once, without keystrokes. Contrast with type_into.
    void set(std::string_view key, const QString& text) { field(key)->setText(text); }
    // Types after the text, where a click behind it puts the cursor (a filled field has its
    // cursor at the start).
    void type_into(QLineEdit* field, const QString& text) {
        field->setFocus();
        // end(false) moves the cursor to the end without selecting, so the typed text is appended
        // rather than replacing the selection.
        field->end(false);
        type_text(field, text);
    }
    // Returns only the error dialogs recorded by the fake dialogs.
    std::vector<DialogCall> errors() const { return dialogs.errors(); }
    QString path;
};

TEST(EditingNew, ProposesTheNextFreeNumber) {
    const struct {
        std::vector<std::int64_t> ids;
        const char* next;
    } cases[] = {{{}, "1000"}, {{1000, 1002, 1005}, "1006"}, {{7, 3}, "8"}};
    for (const auto& c : cases) {
        FakeDialogs dialogs;
        App app(dialogs);
        // A bare App with no file loaded. Songs are appended straight to its document.
        for (std::int64_t id : c.ids) AppAccess(app).document().append(song(id, "x"));
        const auto field = [&](const char* key) { return find_child<FormField>(app, key); };
        // Title and volume are filled first, so New must reset them to their defaults: an empty
        // title, volume 100, SPB_level 0.
        field("title")->setText(QStringLiteral("old"));
        field("volume")->setText(QStringLiteral("5"));
        find_child<QPushButton>(app, "btn_new")->click();
        EXPECT_EQ(field("song_id")->text(), QString::fromUtf8(c.next));
        EXPECT_EQ(field("title")->text(), QString());
        EXPECT_EQ(field("volume")->text(), QStringLiteral("100"));
        EXPECT_EQ(field("SPB_level")->text(), QStringLiteral("0"));
        EXPECT_EQ(find_child<ElidedLabel>(app, "status_label")->text(),
                  QStringLiteral("新規作成モード（必要項目を入力して『変更を保存』）"));
        EXPECT_EQ(AppAccess(app).entries().size(), c.ids.size());  // New adds nothing yet
    }
}

// Typing into a selected song keeps it selected: Save one then updates that very song.
TEST_F(EditingTest, TypingKeepsTheRowAndSaveOneUpdatesIt) {
    click_row(1);
    QSignalSpy changed(list_model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list_model(), &QAbstractItemModel::modelReset);
    // Stdout stays empty, so typing ran no row selection handler.
    testing::internal::CaptureStdout();
    type_into(field("title"), QStringLiteral("!"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no selection event
    // The new mark repaints its own row, nothing else; further keystrokes change no row.
    type_into(field("title"), QStringLiteral("?"));
    // Of two keystrokes only the first changes the row, by adding the mark. dataChanged covers row
    // 1 alone, and the model is never reset.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(reset.count(), 0);
    // Removes the "?", leaving "Beta!".
    field("title")->backspace();
    EXPECT_EQ(rows()[1], QStringLiteral("1002  Beta ●"));
    EXPECT_EQ(selected_row(), 1);
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1002});

    click_row(1);  // clicking the song's own row keeps what was typed
    EXPECT_EQ(field_text("title"), QStringLiteral("Beta!"));

    QTest::mouseClick(child<QPushButton>("btn_save_one"), Qt::LeftButton);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(status_text(), QStringLiteral("1曲を更新しました"));
    EXPECT_EQ(member(access().entries()[1], "title"), Value("Beta!"));
    EXPECT_EQ(access().entries().size(), 3u);
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1002});  // Save one keeps the marks
    // The saved row wins over the first-row selection of the rebuild.
    QTest::qWait(2 * FIRST_ROW_DELAY_MS);
    EXPECT_EQ(selected_row(), 1);
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: 1006"));
}

TEST_F(EditingTest, TypedTextReachesTheSongWhenAnotherRowIsChosen) {
    click_row(1);
    type_into(field("artist"), QStringLiteral("アーティスト"));
    click_row(2);
    // Typing was appended after the stored artist, and choosing row 2 wrote the form back into
    // entry 1.
    EXPECT_EQ(member(access().entries()[1], "artist"), Value("artアーティスト"));
    EXPECT_EQ(field_text("title"), QStringLiteral("Gamma"));
    // Beta's row now shows the edit mark.
    EXPECT_EQ(rows()[1], QStringLiteral("1002  Beta ●"));
}

TEST_F(EditingTest, NewAfterASelectedSongAddsAndNeverTouchesIt) {
    click_row(0);
    const Value alpha = access().entries()[0];
    click("btn_new");
    // New drops both the selection and the current index, so a later Save one adds rather than
    // updates.
    EXPECT_EQ(selected_row(), -1);
    EXPECT_FALSE(access()._current_index().has_value());
    EXPECT_EQ(rows()[0], QStringLiteral("1000  Alpha"));  // filling the new song marks none
    EXPECT_EQ(field_text("song_id"), QStringLiteral("1006"));
    set("title", QStringLiteral("Delta"));
    set("artist", QStringLiteral("a"));
    set("genre", QStringLiteral("g"));
    set("bga_filename", QStringLiteral("b"));
    click("btn_save_one");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(status_text(), QStringLiteral("1曲を追加しました"));
    ASSERT_EQ(access().entries().size(), 4u);
    // The added song goes at the end, equal to the collected form merged with defaults.
    EXPECT_EQ(access().entries()[3], Value(merge_with_defaults(access().collect_form())));
    EXPECT_EQ(access().entries()[0], alpha);
    EXPECT_EQ(selected_row(), 3);
    EXPECT_EQ(access()._current_index(), 3u);
    // 1006 is now taken, so 1007 is next.
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: 1007"));

    // New again, then choosing a row: the unsaved new song is written nowhere.
    click("btn_new");
    set("title", QStringLiteral("never stored"));
    const std::vector<Value> before = access().entries();
    click_row(1);
    // After a second New there is no current index, so choosing a row writes the unsaved song into
    // nothing.
    EXPECT_EQ(access().entries(), before);
}

TEST_F(EditingTest, RequiredFieldsMustNotBeBlank) {
    const struct {
        std::string_view key;
        QString text;
    } cases[] = {
        {"title", u"   "_s},      {"title", u"\u3000\u3000"_s},  {"artist", u""_s},
        {"genre", u"\t\u2003"_s}, {"bga_filename", u"\u00a0"_s},
    };
    click_row(0);
    const std::vector<Value> before = access().entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        dialogs.calls.clear();
        // The form is refilled from the stored entry each round, so only the case's field is
        // blank.
        access().fill_form(access().entries()[0]);
        set(c.key, c.text);
        click("btn_save_one");
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].title, QStringLiteral("エラー"));
        EXPECT_EQ(errors()[0].text,
                  QStringLiteral("必須項目（title/artist/genre/bga_filename）は空にできません。"));
        EXPECT_EQ(access().entries(), before);
    }
    dialogs.calls.clear();
    set("SPB_level", QStringLiteral("100"));
    // The form still holds the last case's blank bga_filename, yet the level's range error is the
    // one reported. The range check runs before the required-field check.
    click("btn_save_one");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, QStringLiteral("SPB_level は 0〜99 で入力してください"));
}

TEST_F(EditingTest, DuplicateNumbersAreRefused) {
    const QString exists = QStringLiteral("song_id 1000 は既に存在します。");
    // Without a target: a new song under a taken number.
    click("btn_new");
    access().fill_form(access().entries()[0]);
    // With the selection cleared there is no target, so number 1000 from entry 0 is saved as a new
    // song and collides.
    listbox()->clearSelection();
    click("btn_save_one");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, exists);
    // With a target: another song's number.
    click_row(1);
    set("song_id", QStringLiteral("1000"));
    click("btn_save_one");
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].text, exists);
    EXPECT_EQ(access().entries().size(), 3u);
    // The refused change leaves entry 1 with 1002.
    EXPECT_EQ(entry_song_id(access().entries()[1]), 1002);
}

// A click on "変更を一時保存" leaves the focus in the numeric field, so no unchecked write-back
// stores what Save one then refuses.
TEST_F(EditingTest, ARefusedSaveOneByClickChangesNoEntry) {
    const struct {
        const char* what;
        std::string_view key;  // typed into
        QString text;
        QString refusal;
    } cases[] = {
        {"a taken number", "song_id", u"1000"_s, u"song_id 1000 は既に存在します。"_s},
        {"a blank title", "title", u"\u3000"_s,
         u"必須項目（title/artist/genre/bga_filename）は空にできません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.calls.clear();
        click_row(1);
        const std::vector<Value> before = access().entries();
        FormField* typed = field(c.key);
        typed->setFocus();
        // selectAll makes the typed text replace the stored value.
        typed->selectAll();
        type_text(typed, c.text);
        // A numeric field holds the focus when the button is clicked.
        FormField* numeric = is_num_field(c.key) ? typed : field("volume");
        numeric->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), numeric);
        QTest::mouseClick(child<QPushButton>("btn_save_one"), Qt::LeftButton);
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].text, c.refusal);
        EXPECT_EQ(access().entries(), before);
        // The Save one button does not take the focus, and the typed text stays in the form.
        EXPECT_EQ(QApplication::focusWidget(), numeric);
        EXPECT_EQ(field_text(c.key), c.text);
        // The form is reset from Beta's stored entry before the next case.
        access().fill_form(access().entries()[1]);
    }
    // The other buttons still take the focus.
    QTest::mouseClick(child<QPushButton>("btn_sort_id"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("btn_sort_id"));
}

TEST_F(EditingTest, OfTwoEqualNumbersOnlyTheEarlierCanBeSaved) {
    const QString twins = write_db(u"twins.json"_s, {song(1000, "first"), song(1000, "second")});
    open(twins);
    click_row(1);
    // Both songs are 1000, and row 1's save is refused against row 0's number.
    click("btn_save_one");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, QStringLiteral("song_id 1000 は既に存在します。"));
    click_row(0);
    set("title", QStringLiteral("first!"));
    click("btn_save_one");
    // Row 0's save adds no error: it updates its own entry.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(member(access().entries()[0], "title"), Value("first!"));
}

TEST_F(EditingTest, DeleteAsksAndOnlyYesRemoves) {
    click_row(1);
    dialogs.question_answers = {false};
    click("btn_delete");
    ASSERT_EQ(dialogs.calls.back().kind, DialogCall::Question);
    EXPECT_EQ(dialogs.calls.back().title, QStringLiteral("確認"));
    EXPECT_EQ(dialogs.calls.back().text,
              QStringLiteral("songID（1002）のデータを削除しますか？\n『Beta』"));
    EXPECT_EQ(access().entries().size(), 3u);
    EXPECT_EQ(selected_row(), 1);

    // The form of the deleted song is written into no other song.
    type_into(field("title"), QStringLiteral("typed"));
    const Value gamma = access().entries()[2];
    dialogs.question_answers = {true};
    click("btn_delete");
    ASSERT_EQ(access().entries().size(), 2u);
    // After the delete Gamma sits at index 1, unchanged by the deleted song's form.
    EXPECT_EQ(access().entries()[1], gamma);
    EXPECT_EQ(status_text(), QStringLiteral("1曲を削除しました"));
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: 1006"));
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1002});  // Delete keeps the marks
    EXPECT_FALSE(access()._current_index().has_value());
    // With no current index left, the delayed first-row selection picks row 0 and fills the form
    // with Alpha.
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
    EXPECT_EQ(access().entries()[1], gamma);
    EXPECT_EQ(field_text("title"), QStringLiteral("Alpha"));

    listbox()->clearSelection();
    const size_t questions = dialogs.calls.size();
    // With no selected row, Delete asks nothing.
    click("btn_delete");  // no row: no question
    EXPECT_EQ(dialogs.calls.size(), questions);
}

TEST_F(EditingTest, UnknownKeysSurviveASaveThroughTheForm) {
    click_row(2);
    // The appended text makes the title "Gamma II".
    type_into(field("title"), QStringLiteral(" II"));
    click("btn_save_one");
    trigger("act_save");
    const Value stored = read_json(path).entries[2];
    const Object& saved = stored.as_object();
    EXPECT_EQ(member(stored, "title"), Value("Gamma II"));
    EXPECT_EQ(member(stored, "comment"), Value("unknown key"));
    // The unknown key remains the stored entry's last key after Save one and the file save.
    EXPECT_EQ(saved[saved.size() - 1].key().view(), "comment");
    // The file save clears the mark that Save one kept.
    EXPECT_TRUE(access()._dirty_flags().empty());
}

}  // namespace
}  // namespace mde::test
