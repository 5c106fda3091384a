// Song numbers that more than one entry holds: named on the status line after Load, marked on
// their rows until none is left.
#include <QSignalSpy>
#include <QTest>

#include "editor/song_list_model.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "support/songs.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

class RepeatedTest : public AppTest {
protected:
    void SetUp() override { start(); }
};

TEST_F(RepeatedTest, LoadNamesTheRepeatedNumbersAndTheirRowsCarryTheMark) {
    open(write_db(u"repeated.json"_s, {song(1005, "a"), song(1000, "b"), song(1005, "c"),
                                       song(1000, "d"), song(1001, "e")}));
    EXPECT_EQ(status_text(), u"song_id の重複があります: 1000, 1005"_s);
    EXPECT_TRUE(log_has("[STATUS] 読み込み完了"));
    EXPECT_TRUE(log_has("[STATUS] song_id の重複があります: 1000, 1005"));
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  b ⚠"_s, u"1000  d ⚠"_s, u"1001  e"_s,
                                            u"1005  a ⚠"_s, u"1005  c ⚠"_s}));

    // Beside the dirty mark.
    access().song_table().mark_dirty(1005);
    EXPECT_EQ(rows()[3], u"1005  a ● ⚠"_s);

    // Save one gives the second 1000 another number: both of its rows lose the mark.
    click_row(1);
    access().set_field("song_id", u"1002"_s);
    click("btn_save_one");
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  b"_s, u"1001  e"_s, u"1002  d"_s,
                                            u"1005  a ● ⚠"_s, u"1005  c ● ⚠"_s}));

    // A change in place that leaves no repeat repaints every row, not only its own.
    QSignalSpy repainted(list_model(), &SongListModel::dataChanged);
    access().song_table().replace(2, song(1003, "c"));
    // (The rows keep their order until the next rebuild.)
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  b"_s, u"1001  e"_s, u"1002  d"_s,
                                            u"1005  a ●"_s, u"1003  c"_s}));
    ASSERT_FALSE(repainted.isEmpty());
    EXPECT_EQ(repainted.last().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(repainted.last().at(1).toModelIndex().row(), 4);
}

TEST_F(RepeatedTest, TheStatusLineNamesTheFirstFiveAndALoadWithoutRepeatsSaysNothing) {
    std::vector<Value> songs;
    for (int n = 7; n >= 1; --n) {
        songs.push_back(song(n, "x"));
        songs.push_back(song(n, "y"));
    }
    open(write_db(u"many.json"_s, songs));
    EXPECT_EQ(status_text(), u"song_id の重複があります: 1, 2, 3, 4, 5"_s);

    open(write_db(u"plain.json"_s, {song(1000, "a"), song(1001, "b")}));
    EXPECT_EQ(status_text(), u"読み込み完了"_s);
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  a"_s, u"1001  b"_s}));
}

}  // namespace
}  // namespace mde::test
