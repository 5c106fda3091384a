// The window refuses at once a table that is not a regular file: through Open, and at start
// through the settings file (its "last_json" naming a FIFO, or the settings file a FIFO).
#include <QDir>

#include "support/app_fixture.h"
#include "support/fifo.h"
#include "support/files.h"

namespace mde::test {
namespace {

using namespace Qt::StringLiterals;

class NotRegularWindow : public AppTest {};

#ifdef Q_OS_UNIX
TEST_F(NotRegularWindow, OpenRefusesAFifoNamingIt) {
    start();
    const QString path = QDir::current().absoluteFilePath(u"music_data.json"_s);
    Fifo fifo(path);
    ASSERT_TRUE(fifo.made());
    std::string reason;
    ASSERT_NO_FATAL_FAILURE(open_refused(path, reason));
    EXPECT_EQ(reason, path.toStdString() + ": 通常のファイルではありません");
    EXPECT_TRUE(log_has("[ERROR] open failed: " + path.toStdString() + ": not a regular file"));
    EXPECT_FALSE(fifo.released()) << "Open waited on the FIFO";
    EXPECT_TRUE(access().json_path().isEmpty());
}

TEST_F(NotRegularWindow, ALastDatabaseThatIsAFifoIsRefusedAtStart) {
    const QString path = QDir::current().absoluteFilePath(u"music_data.json"_s);
    Fifo fifo(path);
    ASSERT_TRUE(fifo.made());
    write_text(u"config.json"_s, "{\"last_json\": \"" + path.toStdString() + "\"}");
    start();
    const auto errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, u"エラー"_s);
    EXPECT_EQ(errors[0].text,
              u"JSONの読み込みに失敗しました。\n"_s + path + u": 通常のファイルではありません"_s);
    EXPECT_FALSE(fifo.released()) << "the start waited on the FIFO";
    EXPECT_TRUE(access().json_path().isEmpty());
    EXPECT_EQ(log_lines().back(), "[INFO] App started");
}

TEST_F(NotRegularWindow, ASettingsFileThatIsAFifoIsAWarningAtStart) {
    Fifo fifo(u"config.json"_s);
    ASSERT_TRUE(fifo.made());
    start();
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_TRUE(log_has("[WARN] config load failed: config.json: not a regular file"));
    EXPECT_EQ(log_lines().back(), "[INFO] App started");
    EXPECT_FALSE(fifo.released()) << "the start waited on the settings";

    // An Open records the path: the settings are written as a file in the FIFO's place.
    open(write_db(u"good.json"_s, {song(1000, "A")}));
    EXPECT_FALSE(fifo.released()) << "the settings were waited for when written";
    EXPECT_EQ(config_last_json(), access().json_path());
}
// Save's dialog naming a FIFO: refused before the backup, which would read it and wait.
TEST_F(NotRegularWindow, SaveRefusesAFifoNamingItAndMakesNoBackup) {
    start();
    const QString path = QDir::current().absoluteFilePath(u"music_data.json"_s);
    Fifo fifo(path);
    ASSERT_TRUE(fifo.made());
    dialogs.save_answers.push_back(path);
    trigger("act_save");
    const auto errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              u"保存に失敗しました。\n"_s + path + u": 通常のファイルではありません"_s);
    EXPECT_FALSE(fifo.released()) << "Save waited on the FIFO";
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{u"app.log"_s, u"config.json"_s, u"music_data.json"_s}));
}
#else
TEST_F(NotRegularWindow, OpenRefusesAFifoNamingIt) { GTEST_SKIP() << "FIFOs are POSIX"; }
#endif

}  // namespace
}  // namespace mde::test
