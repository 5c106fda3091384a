// The settings file: a missing, broken or foreign file gives an empty object; other members
// survive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "editor/settings.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "support/fifo.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

using test::LogCapture;
using test::read_bytes;
using test::write_bytes;

// config.json lives in the working directory, which is fresh for every test.
class Config : public ::testing::Test {
protected:
    // Each test sees only the warnings it caused itself, because gtest builds a new fixture, and
    // with it a new capture, for every test.
    LogCapture log;
};

TEST_F(Config, AMissingFileIsAnEmptyObjectWithoutComplaint) {
    // With no config.json present, loading yields an empty object and logs nothing, so a first run
    // stays silent.
    EXPECT_TRUE(load_config().empty());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(Config, AnUnusableFileIsAnEmptyObjectAndAWarning) {
    struct Case {
        std::string bytes;
        std::string reason_start;
    };
    // The cases are a cut-off object, an array and a string at top level (both reported as not an
    // object), a lone 0xFF byte inside a string, and an empty file; where the reason comes from
    // the parser, only the file-name prefix is fixed.
    const std::vector<Case> cases = {
        {"{\"last_json\": ", "config.json: "},
        {"[\"last_json\"]", "config.json: the settings are not a JSON object"},
        {"\"text\"", "config.json: the settings are not a JSON object"},
        {"{\"last_json\": \"\xff\"}", "config.json: "},
        {"", "config.json: "},
    };
    for (const Case& c : cases) {
        // Cleared per case so that the count of exactly one warning below belongs to this case
        // alone.
        log.messages.clear();
        write_bytes(CONFIG_FILE, c.bytes);
        EXPECT_TRUE(load_config().empty()) << c.bytes;
        // ASSERT rather than EXPECT, so messages[0] is never read when no warning was logged.
        ASSERT_EQ(log.messages.size(), 1u) << c.bytes;
        const std::string prefix = "[WARN] config load failed: " + c.reason_start;
        EXPECT_EQ(log.messages[0].substr(0, prefix.size()), prefix);
        // The message must run past the bare prefix, so even the cases that fix only "config.json:
        // " still demand some reason after it.
        EXPECT_GT(log.messages[0].size(),
                  std::string("[WARN] config load failed: config.json: ").size());
    }
}

TEST_F(Config, SavesWithTwoSpacesAndJapaneseUnescaped) {
    // The nested object, the array inside it and the empty array check indentation at every depth
    // and that an empty array stays on one line.
    save_config(
        Object{{"last_json", Value("/曲/music_data.json")},
               {"window", Value(Object{{"w", Value(1200)}, {"tags", Value(Array{Value("a")})}})},
               {"empty", Value(Array{})}});
    // The expected text is joined with LINE_ENDING rather than a literal newline, so it matches
    // what the writer puts between lines.
    const std::string nl(LINE_ENDING);
    EXPECT_EQ(read_bytes(CONFIG_FILE), "{" + nl + "  \"last_json\": \"/曲/music_data.json\"," + nl +
                                           "  \"window\": {" + nl + "    \"w\": 1200," + nl +
                                           "    \"tags\": [" + nl + "      \"a\"" + nl + "    ]" +
                                           nl + "  }," + nl + "  \"empty\": []" + nl + "}");
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(Config, RememberLastJsonKeepsOtherMembersInPlace) {
    // Members sit before and after last_json, one holding a nested array with a null, so rewriting
    // one key must neither reorder nor alter the rest.
    write_bytes(CONFIG_FILE, R"({"a": 1, "last_json": "old.json", "z": [true, {"k": null}]})");
    remember_last_json(u"/データ/新しい.json"_s);
    const Object cfg = load_config();
    ASSERT_EQ(cfg.size(), 3u);
    // Checked by index: last_json keeps its middle place instead of moving to the end.
    EXPECT_EQ(cfg[0].key().str(), "a");
    EXPECT_EQ(cfg[1].key().str(), "last_json");
    EXPECT_EQ(cfg[1].value(), Value("/データ/新しい.json"));
    // Compared as a parsed value, so what must survive is the nested structure, not its spacing.
    EXPECT_EQ(cfg[2].value(), parse_json(R"([true, {"k": null}])"));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(Config, RememberLastJsonAddsTheMemberAndReplacesABrokenFile) {
    write_bytes(CONFIG_FILE, R"({"other": "x"})");
    remember_last_json(u"a.json"_s);
    // When last_json is absent, it is appended after the existing members.
    EXPECT_EQ(load_config(), (Object{{"other", Value("x")}, {"last_json", Value("a.json")}}));

    // A file that does not parse is replaced outright, and only last_json remains in it.
    write_bytes(CONFIG_FILE, "not json");
    remember_last_json(u"b.json"_s);
    EXPECT_EQ(load_config(), (Object{{"last_json", Value("b.json")}}));
}

TEST_F(Config, ADirectoryInItsPlaceIsWarnedAboutOnLoadAndSave) {
    // With a directory named config.json, load returns empty and save fails; each logs one
    // warning, the load warning first.
    ASSERT_TRUE(QDir().mkdir(CONFIG_FILE));
    EXPECT_TRUE(load_config().empty());
    save_config(Object{{"last_json", Value("x.json")}});
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].rfind("[WARN] config load failed: config.json: ", 0), 0u)
        << log.messages[0];
    EXPECT_EQ(log.messages[1].rfind("[WARN] config save failed: config.json: ", 0), 0u)
        << log.messages[1];
    // The failed save neither removed nor replaced the directory.
    EXPECT_TRUE(QFileInfo(CONFIG_FILE).isDir());
}

#ifdef Q_OS_UNIX
// At start the settings are read; a FIFO in their place is a warning, not a wait.
TEST(NotRegular, ASettingsFileThatIsAFifoIsWarnedAboutAndIgnored) {
    // This is not a fixture test, so it sets up its own capture.
    test::LogCapture log;
    // Opening a FIFO for reading blocks until a writer appears, so load must reject it by its file
    // type instead of opening it.
    test::Fifo fifo(CONFIG_FILE);
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(load_config().empty());
    EXPECT_FALSE(fifo.released()) << "the settings were waited for";
    ASSERT_EQ(log.messages.size(), 1u);
    // The whole message is fixed here, including the reason "not a regular file".
    EXPECT_EQ(log.messages[0], "[WARN] config load failed: config.json: not a regular file");
}
#endif

#ifdef Q_OS_UNIX
// The working folder may be shared: a link planted at config.json is neither read nor written
// through; the settings go on without the file, with a warning each way.
TEST_F(Config, ALinkPlantedAtTheNameIsRefusedAndItsTargetKept) {
    // The link's target holds content that must come through the save unchanged.
    write_bytes(u"victim.json"_s, "{\"theirs\": 1}");
    ASSERT_TRUE(QFile::link(u"victim.json"_s, CONFIG_FILE));
    // remember_last_json loads and then saves, which yields the two warnings below, in that order.
    remember_last_json(u"/data/music_data.json"_s);
    EXPECT_EQ(read_bytes(u"victim.json"_s), "{\"theirs\": 1}");
    // config.json is still the link; the save did not swap a regular file into its place.
    EXPECT_TRUE(QFileInfo(CONFIG_FILE).isSymLink());
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{
                  "[WARN] config load failed: config.json: is a symbolic link; not followed",
                  "[WARN] config save failed: config.json: is a symbolic link; not followed"}));
    // A dangling link does not create its target either.
    QFile::remove(CONFIG_FILE);
    // The target does not exist, so writing through the link would create it; the check below
    // shows it was not created.
    ASSERT_TRUE(QFile::link(u"made_by_settings.json"_s, CONFIG_FILE));
    remember_last_json(u"/data/music_data.json"_s);
    EXPECT_FALSE(QFileInfo::exists(u"made_by_settings.json"_s));
}
#endif

}  // namespace
}  // namespace mde
