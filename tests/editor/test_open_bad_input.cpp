// Opening what is not a database: every refused file gives the dialog, the open one stays.
#include <QDir>
#include <QFile>
#include <random>

#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {
namespace {

// Accepted by the reader as numbers (the format allows them), so not refused as JSON.
const QStringList ACCEPTED_BY_THE_FORMAT = {
    QStringLiteral("n_number_NaN.json"),
    QStringLiteral("n_number_infinity.json"),
    QStringLiteral("n_number_minus_infinity.json"),
};

class OpenBadInput : public AppTest {
protected:
    void SetUp() override {
        const QString first = write_db(QStringLiteral("open.json"),
                                       {song(1000, "開いている曲"), song(1001, "second")});
        start();
        open(first);
        access().document().clear_dirty();
        access().document().mark_dirty(1001);
        kept_path = access().json_path();
        kept_entries = access().entries();
        kept_rows = rows();
    }

    // Opens path through the dialog and checks the refusal and that nothing else moved.
    void expect_refused(const QString& bad) {
        SCOPED_TRACE(bad.toStdString());
        std::string reason;
        ASSERT_NO_FATAL_FAILURE(open_refused(bad, reason));
        // Refused by the reader itself, not by the shape check after it: the reason names the file.
        EXPECT_EQ(reason.rfind(bad.toStdString() + ": ", 0), 0u) << reason;
        EXPECT_GT(reason.size(), size_t(bad.toUtf8().size()) + 2) << "the reason is missing";
        EXPECT_EQ(access().json_path(), kept_path);
        EXPECT_EQ(access().entries(), kept_entries);
        EXPECT_EQ(rows(), kept_rows);
        EXPECT_EQ(selected_row(), 0);
        EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1001});
        EXPECT_EQ(config_last_json(), kept_path);
    }

    QString kept_path;
    std::vector<Value> kept_entries;
    std::vector<QString> kept_rows;
};

TEST_F(OpenBadInput, EveryInvalidJsonOfTheConformanceSuite) {
    const QDir suite(test_data(QStringLiteral("JSONTestSuite/test_parsing")));
    const QStringList names =
        suite.entryList({QStringLiteral("n_*.json")}, QDir::Files, QDir::Name);
    ASSERT_GT(names.size(), 150);
    for (const QString& name : names) {
        if (ACCEPTED_BY_THE_FORMAT.contains(name)) continue;
        expect_refused(suite.filePath(name));
        if (HasFatalFailure()) return;
    }
}

TEST_F(OpenBadInput, BinaryAndMisencodedFiles) {
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = char(random() & 0xFF);
    const std::string document = "{\"data_ver\": 1, \"data\": []}";
    std::string utf16;
    for (char c : document) utf16 += std::string{c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"noise.json", noise},
        {"png.json", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"gzip.json", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10)},
        {"zeros.json", std::string(1024, '\0')},
        {"empty.json", ""},
        {"utf8_bom.json", "\xEF\xBB\xBF" + document},
        {"utf16le_bom.json", "\xFF\xFE" + utf16},
        {"utf16le.json", utf16},
        {"latin1.json", "{\"data_ver\": 1, \"data\": [{\"title\": \"caf\xe9\"}]}"},
        {"nul_after_document.json", document + std::string("\0{}", 3)},
        {"sjis_chart.json", read_bytes(test_data(QStringLiteral("bms/bmsjs__jp.sjis")))},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(std::string(c.name) == "sjis_chart.json" && c.bytes.empty());
        expect_refused(write_text(QString::fromUtf8(c.name), c.bytes));
        if (HasFatalFailure()) return;
    }
    // Neither a file that is not there nor a directory can be read.
    expect_refused(QDir::current().absoluteFilePath(QStringLiteral("missing.json")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("folder.json")));
    expect_refused(QDir::current().absoluteFilePath(QStringLiteral("folder.json")));
}

}  // namespace
}  // namespace mde::test
