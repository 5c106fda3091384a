// Tests of `music-data bms`, run as the built tool in the test's working directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <string>

#include "support/files.h"
#include "support/tool_run.h"

namespace {

using mde::test::platform_lines;
using mde::test::ToolRun;

// Each run passes "bms" first and then the given paths, in order, to the built tool. The result
// holds its exit status, standard output and standard error.
ToolRun run_bms(const QStringList& files) {
    return mde::test::run_tool(QStringList{QStringLiteral("bms")} + files);
}

TEST(BmsCommand, OneJsonLinePerFileAndFailureAtTheEnd) {
#ifdef _WIN32
    GTEST_SKIP() << "the chart's name holds a quotation mark and a backslash, which Windows does "
                    "not allow in file names";
#endif
    const QString odd_name = QStringLiteral("odd \"name\"\\1.bms");
    mde::test::write_bytes(odd_name,
                           "#TITLE a\"b\\c\td\x01"
                           "e\x81\x60\r\n"
                           "#GENRE x\x08y\x0cz\x1fw\x7fv\r\n");
    const QString chart = mde::test::test_data(QStringLiteral("bms/lvf__9k_mixed_channels.pms"));

    // The missing file sits between two readable ones. It still gets its own all-null line in its
    // place, the third file is still read, and the status is 1 only because of it.
    const ToolRun r = run_bms({odd_name, QStringLiteral("missing.bms"), chart});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        platform_lines(
            "{\"path\": \"odd \\\"name\\\"\\\\1.bms\", \"title\": \"a\\\"b\\\\c\\td\\u0001e〜\", "
            "\"genre\": \"x\\by\\fz\\u001fw\x7fv\", \"artist\": null}\n"
            "{\"path\": \"missing.bms\", \"title\": null, \"genre\": null, \"artist\": null}\n"
            "{\"path\": \"" +
            chart.toStdString() +
            "\", \"title\": \"Calamity Fortune[9 THOUGHTLESS]\", "
            "\"genre\": \"EMOTIONAL HARDCORE TECHNO\", \"artist\": \"ZUN remixed by LeaF\"}\n"));
    // find is used because the reason's wording is the platform's, taken from
    // missing_file_reason(), and the warning sits among any other standard-error text.
    EXPECT_NE(r.err.find("[WARN] BMS parse failed: cannot open missing.bms: " +
                         mde::test::missing_file_reason().toStdString()),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(QFile::exists(QStringLiteral("app.log")));  // the tool logs to standard error
}

TEST(BmsCommand, AllReadableIsSuccess) {
    // An empty chart is readable, not a failure. It gives a line of nulls, and with the second
    // file it leaves status 0 and standard error empty.
    mde::test::write_bytes(QStringLiteral("empty.bms"), "");
    const ToolRun r = run_bms(
        {QStringLiteral("empty.bms"), mde::test::test_data(QStringLiteral("bms/lvf__5k.bms"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(
        r.out.find(platform_lines(
            "{\"path\": \"empty.bms\", \"title\": null, \"genre\": null, \"artist\": null}\n")),
        std::string::npos);
    // Only the tail of the second file's line is matched, so the test data's location never enters
    // the check.
    EXPECT_NE(
        r.out.find(platform_lines("\"title\": \"title\", \"genre\": null, \"artist\": null}\n")),
        std::string::npos);
}

TEST(BmsCommand, NoFilesIsUsage) {
    const ToolRun r = run_bms({});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: music-data bms FILE..."), std::string::npos) << r.err;
}

// A chart saved on Windows in code page 932, with NEC's and IBM's characters in its title and
// artist: the tool gives them as Windows wrote them, whichever way the encoding is chosen.
TEST(BmsCommand, WindowsChartsGiveTheirVendorCharacters) {
    const QString chart = mde::test::test_data(QStringLiteral("charts/windows_vendor.bms"));
    const std::string expected =
        platform_lines("{\"path\": \"" + chart.toStdString() +
                       "\", \"title\": \"夏祭り〜Ⅱ①\", \"genre\": \"和風\", "
                       "\"artist\": \"㈱髙橋\"");
    // The same chart is read with no option, with Shift_JIS forced and with automatic detection.
    // Only the automatic case adds an "encoding" field naming the choice, so each case supplies
    // the line's ending.
    const struct {
        QStringList options;
        std::string tail;
    } cases[] = {
        {{}, "}\n"},
        {{QStringLiteral("--encoding"), QStringLiteral("shift_jis")}, "}\n"},
        {{QStringLiteral("--encoding"), QStringLiteral("auto")},
         ", \"encoding\": \"shift_jis\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const ToolRun r = run_bms(QStringList{chart} + c.options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected + platform_lines(c.tail));
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
