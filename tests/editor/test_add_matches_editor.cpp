// `music-data add` against the window: the same charts added to the same table, once with New,
// the BMS import, Save one and Save, once with the tool, give the same file byte for byte.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <string>

#include "editor/bms_drop.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "support/tool_run.h"

namespace mde::test {
namespace {

QString copy_into(const QString& dir, const QString& from) {
    QDir().mkpath(dir);
    const QString to = QDir(dir).absoluteFilePath(QStringLiteral("music_data.json"));
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

int backups_in(const QString& dir) {
    return int(
        QDir(dir).entryList({QStringLiteral("music_data_backup_*.json")}, QDir::Files).size());
}

class AddMatchesEditor : public AppTest {};

TEST_F(AddMatchesEditor, SameChartsSameBytes) {
    const QString table = test_data(QStringLiteral("cli/canonical.json"));
    // Save one takes only songs with title, genre and artist: charts that have all three.
    write_bytes(QStringLiteral("sjis.bms"),
                "#GENRE \x83\x57\x83\x83\x83\x93\x83\x8B\r\n"                  // ジャンル
                "#TITLE \x90\x46\x82\xcd\x93\xf5\x82\xd6\x82\xc7\x81\x60\r\n"  // 色は匂へど〜
                "#ARTIST \x8e\x55\x82\xe8\x82\xca\r\n");                       // 散りぬ
    const QStringList charts = {
        QFileInfo(test_data(QStringLiteral("bms_drop/full_header.BME"))).absoluteFilePath(),
        QFileInfo(test_data(QStringLiteral("charts/lvf__9k_mixed_channels.pms")))
            .absoluteFilePath(),
        QDir::current().absoluteFilePath(QStringLiteral("sjis.bms")),
    };
    const QString by_editor = copy_into(QStringLiteral("editor"), table);
    const QString by_tool = copy_into(QStringLiteral("tool"), table);

    // The window's Save one demands a BGA name; the tool leaves the default. A marker the
    // test puts back to the default after the save stands for that one difference.
    const std::string marker = "bga-name-typed-by-the-test";
    start();
    open(by_editor);
    for (const QString& chart : charts) {
        click("btn_new");
        dialogs.open_answers.push_back(chart);
        QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
        access().set_field("title_ascii", QString());  // the import copies the title there
        access().set_field("bga_filename", QString::fromStdString(marker));
        click("btn_save_one");
    }
    trigger("act_save");
    for (const DialogCall& e : dialogs.errors()) ADD_FAILURE() << e.text.toStdString();
    std::string expected = read_bytes(by_editor);
    for (size_t at; (at = expected.find(marker)) != std::string::npos;)
        expected.replace(at, marker.size(), "");

    const ToolRun r = run_tool(QStringList{QStringLiteral("add"), by_tool} + charts);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(by_tool), expected);
    EXPECT_NE(expected, read_bytes(table));
    EXPECT_EQ(backups_in(QStringLiteral("editor")), 1);
    EXPECT_EQ(backups_in(QStringLiteral("tool")), 1);
    // The editor's log lines of the save, on standard error.
    EXPECT_NE(r.err.find("[INFO] backup created: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(platform_lines("[INFO] saved: " + by_tool.toStdString() + "\n")),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace mde::test
