// The song list in the window: search typing, the sort selector, the first-row selection and
// Sort by song_id.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "database/document.h"
#include "database/song_id.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/song_filter.h"
#include "editor/song_list_model.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

class ListTest : public AppTest {
protected:
    void SetUp() override {
        path = write_db(u"songs.json"_s, {song(1002, "beta", "Zed"), song(1000, "Alpha", "bob"),
                                          song(1001, "apple", "Ann"), song(2000, "gamma", "x")});
        start();
        open(path);
    }
    QString path;
};

TEST_F(ListTest, EveryKeystrokeRebuildsAndSelectsTheFirstRowLater) {
    search_var()->setFocus();
    const struct {
        char key;
        std::vector<QString> rows;
    } steps[] = {
        {'1', {u"1000  Alpha"_s, u"1001  apple"_s, u"1002  beta"_s}},
        {'0', {u"1000  Alpha"_s, u"1001  apple"_s, u"1002  beta"_s}},
        {'0', {u"1000  Alpha"_s, u"1001  apple"_s, u"1002  beta"_s}},
        {'0', {u"1000  Alpha"_s}},
        {' ', {u"1000  Alpha"_s}},
        {'a', {u"1000  Alpha"_s}},  // number, space and title in one keyword
        {'x', {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(1, step.key));
        QTest::keyClick(search_var(), step.key);
        EXPECT_EQ(rows(), step.rows);
        EXPECT_EQ(selected_row(), -1);
        if (!step.rows.empty()) {
            EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
            EXPECT_EQ(access()._current_index(), list_model()->rows()[0]);
        }
    }
    EXPECT_EQ(search_var()->text(), QStringLiteral("1000 ax"));
}

TEST_F(ListTest, IdeographicSpacesListEverySong) {
    search_var()->setFocus();
    type_text(search_var(), QStringLiteral("\u3000\u3000"));
    EXPECT_EQ(rows().size(), 4u);
    type_text(search_var(), QStringLiteral("ＡＰＰ"));  // full-width capitals fold to...
    EXPECT_TRUE(rows().empty());                        // ...full-width, not ASCII
    search_var()->setText(QStringLiteral("\u3000APP\u3000"));
    EXPECT_EQ(rows(), std::vector<QString>{u"1001  apple"_s});
}

TEST_F(ListTest, SelectorReordersRowsNotEntries) {
    const std::vector<Value> stored = access().entries();
    const struct {
        int index;
        std::vector<QString> rows;
    } cases[] = {
        {1, {u"2000  gamma"_s, u"1002  beta"_s, u"1001  apple"_s, u"1000  Alpha"_s}},
        {2, {u"1000  Alpha"_s, u"1001  apple"_s, u"1002  beta"_s, u"2000  gamma"_s}},
        {3, {u"2000  gamma"_s, u"1002  beta"_s, u"1001  apple"_s, u"1000  Alpha"_s}},
        {4, {u"1001  apple"_s, u"1002  beta"_s, u"1000  Alpha"_s, u"2000  gamma"_s}},
        {5, {u"2000  gamma"_s, u"1000  Alpha"_s, u"1002  beta"_s, u"1001  apple"_s}},
        {0, {u"1000  Alpha"_s, u"1001  apple"_s, u"1002  beta"_s, u"2000  gamma"_s}},
    };
    child<QComboBox>("sort_combo")->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        while (child<QComboBox>("sort_combo")->currentIndex() < c.index)
            QTest::keyClick(child<QComboBox>("sort_combo"), Qt::Key_Down);
        while (child<QComboBox>("sort_combo")->currentIndex() > c.index)
            QTest::keyClick(child<QComboBox>("sort_combo"), Qt::Key_Up);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
    }
    EXPECT_EQ(access().entries(), stored);
}

TEST_F(ListTest, RowsShowMissingTitlesAndDirtyMarks) {
    const QString other = write_db(u"other.json"_s, {song(7, "x"), song(7, "y"), song(8, "z")});
    Object untitled = song(9, "").as_object();
    untitled.erase("title");
    open(other);
    access().document().append(Value(untitled));
    access().document().clear_dirty();
    access().document().mark_dirty(7);
    access().refresh_list();
    EXPECT_EQ(rows(), (std::vector<QString>{u"7  x ● ⚠"_s, u"7  y ● ⚠"_s, u"8  z"_s, u"9  "_s}));
}

TEST_F(ListTest, SortByIdReordersTheStoredEntries) {
    click("btn_sort_id");
    std::vector<std::int64_t> ids;
    for (const auto& e : access().entries()) ids.push_back(entry_song_id(e));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1000, 1001, 1002, 2000}));
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(),
              QStringLiteral("song_idで並び替えました"));
    EXPECT_TRUE(log_has("[INFO] sort by song_id"));
    // The current entry (1000, stored second before) moved with its song to the front.
    EXPECT_EQ(access()._current_index(), std::optional<size_t>(0));
    EXPECT_EQ(selected_row(), -1);
    EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
    trigger("act_save");
    EXPECT_EQ(read_json(path).entries, access().entries());
}

// Typing into the selected song and then sorting: the current entry moves with its song, so
// the song keeps the form and its row, and the write-back of the next selection puts the text
// into the song it was typed for.
TEST_F(ListTest, SortByIdKeepsWhatIsTypedForTheSelectedSong) {
    click_row(2);  // 1002 beta, stored first
    ASSERT_EQ(access()._current_index(), std::optional<size_t>(0));
    field("title")->setFocus();
    field("title")->end(false);
    type_text(field("title"), QStringLiteral("X"));
    ASSERT_EQ(rows()[2], QStringLiteral("1002  beta ●"));
    QTest::mouseClick(child<QPushButton>("btn_sort_id"), Qt::LeftButton);
    // Stored order now 1000, 1001, 1002, 2000: the song went from position 0 to 2, and the
    // rebuild leaves the form with it, its row selected.
    EXPECT_EQ(access()._current_index(), std::optional<size_t>(2));
    QTest::qWait(3 * FIRST_ROW_DELAY_MS);
    EXPECT_EQ(access()._current_index(), std::optional<size_t>(2));
    EXPECT_EQ(selected_row(), 2);
    EXPECT_EQ(field_text("title"), QStringLiteral("betaX"));
    click_row(0);
    EXPECT_EQ(member_text(access().entries()[2], "title"), QStringLiteral("betaX"));
    EXPECT_EQ(member_text(access().entries()[0], "title"), QStringLiteral("Alpha"));
    EXPECT_EQ(field_text("title"), QStringLiteral("Alpha"));
    EXPECT_TRUE(log_has("[AUTO] idx=2 song_id=1002 自動一時保存"));
}

// A click below the last row selects the last row; Control+click and Control+Space on the
// selected row keep it, so the form stays tied to its song.
TEST_F(ListTest, NoClickOrKeyLeavesTheListWithoutASelection) {
    QWidget* viewport = listbox()->viewport();
    const QRect last = listbox()->visualRect(list_model()->index(3));
    const QPoint below(last.center().x(), last.bottom() + 30);
    ASSERT_LT(below.y(), viewport->height());
    ASSERT_FALSE(listbox()->indexAt(below).isValid());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_EQ(selected_row(), 3);
    EXPECT_EQ(access()._current_index(), std::optional<size_t>(3));
    EXPECT_EQ(field_text("title"), QStringLiteral("gamma"));

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, last.center());
    EXPECT_EQ(selected_row(), 3);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, below);
    EXPECT_EQ(selected_row(), 3);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_EQ(selected_row(), 3);
    listbox()->setFocus();
    QTest::keyClick(listbox(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selected_row(), 3);

    // Save one still updates the selected song instead of refusing it as existing.
    click("btn_save_one");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(status_text(), QStringLiteral("1曲を更新しました"));
    // Control+click on another row still moves the selection there.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      listbox()->visualRect(list_model()->index(1)).center());
    EXPECT_EQ(selected_row(), 1);
}

TEST_F(ListTest, FailedSortByIdKeepsTheOrder) {
    access().document().append(Value(Object{{"song_id", Value("not a number")}}));
    const std::vector<Value> before = access().entries();
    click("btn_sort_id");
    EXPECT_EQ(access().entries(), before);
    const auto errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
    const QString prefix = QStringLiteral("並び替えに失敗しました。\n");
    ASSERT_TRUE(errors[0].text.startsWith(prefix));
    EXPECT_TRUE(logged_after("[ERROR] sort_by_id failed: "));  // in the core's English
    EXPECT_FALSE(has_english_sentence(errors[0].text)) << errors[0].text.toStdString();
    EXPECT_FALSE(log_has("[INFO] sort by song_id"));
}

}  // namespace
}  // namespace mde::test
