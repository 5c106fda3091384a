// `music-data add` against the window: the same charts added to the same table, once with New,
// the BMS import, Save one and Save, once with the tool, give the same songs by the one
// chart-to-song rule, apart from what its parameter and the form say.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <string>

#include "database/document.h"
#include "editor/bms_drop.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "support/tool_run.h"
#include "text/text.h"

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

    // The window's Save one demands a BGA name, which the tool leaves at its default.
    const std::string bga = "bg";
    start();
    open(by_editor);
    for (const QString& chart : charts) {
        click("btn_new");
        dialogs.open_answers.push_back(chart);
        QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
        access().set_field("bga_filename", QString::fromStdString(bga));
        click("btn_save_one");
    }
    trigger("act_save");
    for (const DialogCall& e : dialogs.errors()) ADD_FAILURE() << e.text.toStdString();

    const ToolRun r = run_tool(QStringList{QStringLiteral("add"), by_tool} + charts);
    EXPECT_EQ(r.status, 0) << r.err;
    // One rule made both: each song is the tool's with the title also in title_ascii (the
    // import's ChartTitle::AlsoTitleAscii) and the BGA name the form asked for.
    Document expected = read_json(by_tool);
    const size_t stored = read_json(table).entries.size();
    ASSERT_EQ(expected.entries.size(), stored + size_t(charts.size()));
    for (size_t i = stored; i < expected.entries.size(); ++i) {
        Object& song = expected.entries[i].as_object();
        EXPECT_EQ(song.find("title_ascii")->as_string(), "");
        const Value title = *song.find("title");
        song.set("title_ascii", title);
        song.set("bga_filename", Value(bga));
    }
    EXPECT_EQ(read_bytes(by_editor),
              serialize_document(expected.data_ver, expected.entries, LINE_ENDING));
    EXPECT_NE(read_bytes(by_tool), read_bytes(table));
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
