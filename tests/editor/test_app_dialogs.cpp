// Where the window's file dialogs start: the current database's folder, the last folder a file
// was chosen in, the home folder; the first Save proposes music_data.json there.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "editor/bms_drop.h"
#include "editor/window_texts.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

class DialogStartTest : public AppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir::current().mkpath(u"tables/old"_s));
        ASSERT_TRUE(QDir::current().mkpath(u"charts/set"_s));
        start();
    }
    static QString in(const QString& relative) {
        return QDir::current().absoluteFilePath(relative);
    }
    // The start of the last dialog shown, which must be of this kind.
    QString last_start(DialogCall::Kind kind) const {
        if (dialogs.calls.empty() || dialogs.calls.back().kind != kind) {
            ADD_FAILURE() << "no such dialog was the last one shown";
            return {};
        }
        return dialogs.calls.back().start;
    }
};

TEST_F(DialogStartTest, OpenStartsAtTheDatabaseElseTheLastFolderElseHome) {
    trigger("act_open");  // cancelled
    EXPECT_EQ(last_start(DialogCall::Open), QDir::homePath());
    trigger("act_save");  // the first Save, cancelled
    EXPECT_EQ(last_start(DialogCall::Save), QDir::home().filePath(u"music_data.json"_s));

    // A file chosen that cannot be read: no database, but its folder is the last one used.
    dialogs.open_answers.push_back(write_text(u"tables/old/broken.json"_s, "{"));
    trigger("act_open");
    ASSERT_TRUE(access().json_path().isEmpty());
    trigger("act_open");
    EXPECT_EQ(last_start(DialogCall::Open), in(u"tables/old"_s));
    trigger("act_save");
    EXPECT_EQ(last_start(DialogCall::Save), in(u"tables/old/music_data.json"_s));

    // With a database open, its folder, whatever folder was used before.
    const QString table = write_db(u"tables/songs.json"_s, {song(1000, "Alpha")});
    open(table);
    trigger("act_open");
    EXPECT_EQ(last_start(DialogCall::Open), in(u"tables"_s));
    EXPECT_EQ(access().json_path(), table);
}

TEST_F(DialogStartTest, TheFirstSaveRemembersItsFolderForTheNextOpen) {
    dialogs.save_answers.push_back(in(u"tables/old/new.json"_s));
    click("btn_new");
    trigger("act_save");
    ASSERT_EQ(access().json_path(), in(u"tables/old/new.json"_s));
    EXPECT_EQ(last_start(DialogCall::Save), QDir::home().filePath(u"music_data.json"_s));
    trigger("act_open");
    EXPECT_EQ(last_start(DialogCall::Open), in(u"tables/old"_s));
}

TEST_F(DialogStartTest, TheChartDialogStartsWhereTheLastChartWasPicked) {
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);  // cancelled
    EXPECT_EQ(last_start(DialogCall::Open), QDir::homePath());
    const QString chart = write_text(u"charts/set/a.bms"_s, "#TITLE A\r\n");
    dialogs.open_answers.push_back(chart);
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"),
                      Qt::LeftButton);  // cancelled: the folder stays
    EXPECT_EQ(last_start(DialogCall::Open), in(u"charts/set"_s));
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    EXPECT_EQ(last_start(DialogCall::Open), in(u"charts/set"_s));
    // The database dialogs keep their own folder (the imported chart's texts are discarded).
    dialogs.save_choices = {SaveChoice::Discard};
    trigger("act_open");
    EXPECT_EQ(last_start(DialogCall::Open), QDir::homePath());
}

}  // namespace
}  // namespace mde::test
