// The tool on input that is not what it seems: a FIFO or a device where a table or chart should
// be, a bmson chart too large to read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>

#include "support/fifo.h"
#include "support/files.h"
#include "support/tool_run.h"

namespace {

using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::test_data;
using mde::test::ToolRun;
using mde::test::write_bytes;

// Far longer than any refusal takes; a run that waits on a FIFO is killed when it runs out.
constexpr int TIMEOUT_MS = 5000;

ToolRun run_briefly(const QStringList& args) { return run_tool(args, {}, TIMEOUT_MS); }

#ifdef Q_OS_UNIX
TEST(NotRegular, ATableThatIsAFifoIsRefusedByEveryCommand) {
    const QString table = QStringLiteral("music_data.json");
    mde::test::Fifo fifo(table);
    ASSERT_TRUE(fifo.made());
    write_bytes(QStringLiteral("chart.bms"), "#TITLE t\n");
    const QStringList commands[] = {
        {QStringLiteral("format"), table},
        {QStringLiteral("format"), QStringLiteral("--in-place"), table},
        {QStringLiteral("check"), table},
        {QStringLiteral("next-id"), table},
        {QStringLiteral("add"), table, QStringLiteral("chart.bms")},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_briefly(args);
        EXPECT_EQ(r.status, 1) << "killed after " << TIMEOUT_MS << " ms: it waited on the FIFO";
        EXPECT_EQ(r.err, "music-data: music_data.json: not a regular file\n");
    }
    EXPECT_TRUE(QDir().entryList({QStringLiteral("music_data_backup_*")}).isEmpty());
}

// A folder of charts with a FIFO and links to a device among them: each is a warning naming
// it, the good chart is still read.
TEST(NotRegular, ChartsThatAreNoRegularFilesAreRefusedInBmsAndAdd) {
    QDir().mkpath(QStringLiteral("charts"));
    write_bytes(QStringLiteral("charts/a.bms"), "#TITLE good\n");
    mde::test::Fifo fifo(QStringLiteral("charts/fifo.bms"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("charts/zero.bme")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("charts/zero.bmson")));
    ASSERT_TRUE(QFile::copy(test_data(QStringLiteral("cli/canonical.json")),
                            QStringLiteral("music_data.json")));
    QFile::setPermissions(QStringLiteral("music_data.json"), QFile::ReadOwner | QFile::WriteOwner);
    const std::string before = read_bytes(QStringLiteral("music_data.json"));
    const std::string refusals[] = {
        "[WARN] BMS parse failed: cannot open charts/fifo.bms: not a regular file\n",
        "[WARN] BMS parse failed: cannot open charts/zero.bme: not a regular file\n",
        "[WARN] BMS parse failed: charts/zero.bmson: not a regular file\n",
    };
    const QStringList commands[] = {
        {QStringLiteral("bms"), QStringLiteral("charts")},
        {QStringLiteral("bms"), QStringLiteral("--encoding"), QStringLiteral("auto"),
         QStringLiteral("charts")},
        {QStringLiteral("bms"), QStringLiteral("--encoding"), QStringLiteral("utf-8"),
         QStringLiteral("charts")},
        {QStringLiteral("add"), QStringLiteral("music_data.json"), QStringLiteral("charts")},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_briefly(args);
        EXPECT_EQ(r.status, 1) << "killed after " << TIMEOUT_MS << " ms: it waited on a chart";
        for (const std::string& refusal : refusals)
            EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        if (args.front() == QStringLiteral("bms")) {
            EXPECT_NE(r.out.find("{\"path\": \"charts/a.bms\", \"title\": \"good\""),
                      std::string::npos)
                << r.out;
        }
    }
    EXPECT_EQ(read_bytes(QStringLiteral("music_data.json")), before);
    EXPECT_FALSE(fifo.released());
}
#endif

// Read whole, a bmson chart costs about ten times its size in memory: a larger one than the
// bound is refused by size, naming it, before a byte is read.
TEST(BmsonBound, AChartAboveTheBoundIsRefusedNamingIt) {
    QFile big(QStringLiteral("big.bmson"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const qint64 size = (qint64(32) << 20) + 1;
    ASSERT_TRUE(big.resize(size));  // sparse: no time spent writing
    big.close();
    write_bytes(QStringLiteral("small.bmson"), "{\"info\": {\"title\": \"s\"}}");
    const ToolRun r = run_briefly(
        {QStringLiteral("bms"), QStringLiteral("big.bmson"), QStringLiteral("small.bmson")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, mde::test::platform_lines(
                         "[WARN] BMS parse failed: big.bmson: " + std::to_string(size) +
                         " bytes, more than the 32 MiB a bmson chart is "
                         "read up to\n"));
    EXPECT_NE(r.out.find("{\"path\": \"small.bmson\", \"title\": \"s\""), std::string::npos);
}

}  // namespace
