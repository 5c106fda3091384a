// Tests of the tool's shell habits: check --strict on repeated song numbers, check --json, and
// "-" for standard input.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <string>

#include "database/document.h"
#include "json/json_value.h"
#include "support/files.h"
#include "support/songs.h"
#include "support/tool_run.h"

namespace {

using namespace Qt::StringLiterals;
using mde::test::platform_lines;
using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::run_tool_with_input;
using mde::test::ToolRun;

// Copies the fixture cli/<name> from the test data into the working directory under the same name.
// The old copy is removed first because QFile::copy does not overwrite an existing target. A
// failed copy only records a failure and still returns the name, so the test goes on and fails
// later on the missing file. Owner read and write are set so that commands which rewrite the
// table, and the next removal, work whatever rights the source file had.
QString fixture(const char* name) {
    const QString target = QString::fromLatin1(name);
    QFile::remove(target);
    if (!QFile::copy(mde::test::test_data(QStringLiteral("cli/") + target), target))
        ADD_FAILURE() << "cannot copy fixture " << name;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Songs 1000, 1005, 1000, 1005, 1000, 1001 in canonical form: repeats and no warning.
QString repeated_table() {
    // Writes data_ver 32 and six songs through the library's own writer. Entries 1, 3 and 5 share
    // 1000 and entries 2 and 4 share 1005, counting from 1. So check finds two repeated numbers,
    // and the next free song_id is 1006: the highest number, 1005, plus one. Callers ignore the
    // returned path.
    const QString path = QStringLiteral("repeated.json");
    mde::write_json(
        path, mde::Value(32),
        {mde::test::song(1000, "a"), mde::test::song(1005, "b"), mde::test::song(1000, "c"),
         mde::test::song(1005, "d"), mde::test::song(1000, "e"), mde::test::song(1001, "f")});
    return path;
}

// Parses the tool's standard output as one JSON document. A parse error is reported together with
// the raw output. An object is still returned (an empty one when the output is not an object), so
// later field checks fail instead of stopping the test.
QJsonObject json_of(const ToolRun& r) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << r.out;
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

TEST(CheckStrict, RepeatedSongNumbersFailNamingEachNumberAndItsEntries) {
    repeated_table();
    fixture("duplicates.json");
    fixture("canonical.json");
    // Without --strict, repeated numbers only appear in the report and the status is 0. With
    // --strict, each repeated number gets an error line listing its entries, numbers in ascending
    // order (1002 before 1005 even though 1005's entries come first). The closing line "2 warnings
    // and --strict" appears only for duplicates.json, because repeated.json has no warnings.
    const struct {
        const char* file;
        bool strict;
        int status;
        std::string err;
    } cases[] = {
        {"repeated.json", false, 0, ""},
        {"repeated.json", true, 1,
         "music-data: repeated.json: song_id 1000 is used by more than one entry (entries 1, 3, "
         "5)\n"
         "music-data: repeated.json: song_id 1005 is used by more than one entry (entries 2, "
         "4)\n"},
        {"duplicates.json", true, 1,
         "music-data: duplicates.json: song_id 1002 is used by more than one entry (entries 2, "
         "4)\n"
         "music-data: duplicates.json: song_id 1005 is used by more than one entry (entries 1, "
         "3)\n"
         "music-data: duplicates.json: 2 warnings and --strict\n"},
        {"canonical.json", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.strict ? " --strict" : ""));
        QStringList args = {QStringLiteral("check"), QString::fromLatin1(c.file)};
        // Inserting at index 1 gives "check --strict FILE", with the option before the file name.
        if (c.strict) args.insert(1, QStringLiteral("--strict"));
        const ToolRun r = run_tool(args);
        EXPECT_EQ(r.status, c.status);
        // The expected text goes through platform_lines, so its line endings are those the tool
        // writes on this platform.
        EXPECT_EQ(r.err, platform_lines(c.err));
    }
    // The report itself is the same with and without --strict.
    EXPECT_EQ(run_tool({QStringLiteral("check"), QStringLiteral("--strict"),
                        QStringLiteral("repeated.json")})
                  .out,
              platform_lines("songs: 6\n"
                             "next free song_id: 1006\n"
                             "duplicate song_id: 1000 (entries 1, 3, 5)\n"
                             "duplicate song_id: 1005 (entries 2, 4)\n"));
}

TEST(CheckJson, OneDocumentWithTheCountsDuplicatesAndWarnings) {
    fixture("duplicates.json");
    const ToolRun r = run_tool(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("duplicates.json")});
    // Warnings and repeated numbers alone do not fail check without --strict.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // One document, ended by one line ending of the platform.
    EXPECT_EQ(r.out.substr(r.out.find_last_not_of("\r\n") + 1), platform_lines("\n"));
    const QJsonObject report = json_of(r);
    // QJsonObject::keys() returns the keys sorted, so the expected list is alphabetical. Comparing
    // whole lists also rules out any extra member.
    EXPECT_EQ(report.keys(),
              (QStringList{QStringLiteral("data_ver"), QStringLiteral("duplicate_song_ids"),
                           QStringLiteral("next_free_song_id"), QStringLiteral("path"),
                           QStringLiteral("songs"), QStringLiteral("warnings")}));
    EXPECT_EQ(report[u"path"], QJsonValue(QStringLiteral("duplicates.json")));
    EXPECT_EQ(report[u"songs"], QJsonValue(5));
    EXPECT_EQ(report[u"next_free_song_id"], QJsonValue(1011));
    EXPECT_EQ(report[u"data_ver"], QJsonValue(32));
    EXPECT_EQ(report[u"duplicate_song_ids"],
              QJsonValue(
                  QJsonArray{QJsonObject{{u"song_id"_s, 1002}, {u"entries"_s, QJsonArray{2, 4}}},
                             QJsonObject{{u"song_id"_s, 1005}, {u"entries"_s, QJsonArray{1, 3}}}}));
    // Entry 3 stores its song_id as the text "１００５", and the duplicate list above counts it as
    // 1005 together with entry 1.
    const QJsonArray warnings = report[u"warnings"].toArray();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(
        warnings[0].toObject(),
        (QJsonObject{
            {u"kind"_s, u"song_id_form"_s},
            {u"entry"_s, 3},
            {u"song_id"_s, QString::fromUtf8("１００５")},
            {u"stored_as"_s, u"text"_s},
            {u"written"_s, 1005},
            {u"message"_s, QString::fromUtf8("entry 3: song_id \"１００５\" is stored as text; the "
                                             "form writes it back as 1005 once its song_id is "
                                             "edited")}}));
    EXPECT_EQ(warnings[1].toObject()[u"stored_as"], QJsonValue(u"fraction"_s));
    EXPECT_EQ(warnings[1].toObject()[u"song_id"], QJsonValue(1002.9));
}

// Every kind of warning, each with what it names; the message is the text report's line.
TEST(CheckJson, EachWarningHasItsKindAndWhatItNames) {
    fixture("messy.json");
    const ToolRun text = run_tool({QStringLiteral("check"), QStringLiteral("messy.json")});
    const ToolRun r =
        run_tool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("messy.json")});
    EXPECT_EQ(r.status, 0);
    const QJsonArray warnings = json_of(r)[u"warnings"].toArray();
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0].toObject(),
              (QJsonObject{{u"kind"_s, u"top_level_member"_s},
                           {u"member"_s, u"editor_note"_s},
                           {u"message"_s,
                            u"the top-level member \"editor_note\" is not written "
                            u"by a save"_s}}));
    const QJsonObject repeated_key = warnings[1].toObject();
    EXPECT_EQ(repeated_key[u"kind"], QJsonValue(u"duplicate_key"_s));
    // The pointer is zero-based JSON Pointer, while entry counts from 1: /data/0 is entry 1.
    EXPECT_EQ(repeated_key[u"pointer"], QJsonValue(u"/data/0"_s));
    EXPECT_EQ(repeated_key[u"entry"], QJsonValue(1));
    EXPECT_EQ(repeated_key[u"key"], QJsonValue(u"comment"_s));
    EXPECT_EQ(warnings[2].toObject(),
              (QJsonObject{{u"kind"_s, u"key_order"_s},
                           {u"entries"_s, 2},
                           {u"first_entry"_s, 1},
                           {u"message"_s,
                            u"a save writes 2 entries in another key order (the "
                            u"first is entry 1)"_s}}));
    // Each JSON message must appear in the plain report as its own "warning: " line, so both
    // outputs share one wording.
    for (const QJsonValue& w : warnings)
        EXPECT_NE(text.out.find("warning: " + w.toObject()[u"message"].toString().toStdString() +
                                platform_lines("\n")),
                  std::string::npos);

    // Numbers a save writes otherwise; JSON has no Infinity, so the data version shows null.
    mde::test::write_bytes(
        QStringLiteral("numbers.json"),
        "{\"data_ver\": [1e400, 2, {\"a/~b\": [0.30000000000000000001]}], \"data\": []}");
    const QJsonObject numbers = json_of(run_tool(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("numbers.json")}));
    // The tool prints infinity as null, which parses to a default QJsonValue().
    EXPECT_EQ(numbers[u"data_ver"],
              QJsonValue(QJsonArray{QJsonValue(), 2, QJsonObject{{u"a/~b"_s, QJsonArray{0.3}}}}));
    const QJsonArray changed = numbers[u"warnings"].toArray();
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0].toObject()[u"kind"], QJsonValue(u"number_changed"_s));
    EXPECT_EQ(changed[0].toObject()[u"pointer"], QJsonValue(u"/data_ver/0"_s));
    EXPECT_EQ(changed[0].toObject()[u"number"], QJsonValue(u"1e400"_s));
    EXPECT_EQ(changed[0].toObject()[u"written"], QJsonValue(u"Infinity"_s));
    // A warning outside the data array names no entry.
    EXPECT_FALSE(changed[0].toObject().contains(u"entry"));
    // JSON Pointer escaping turns "~" into "~0" and "/" into "~1", so the key "a/~b" becomes
    // "a~1~0b".
    EXPECT_EQ(changed[1].toObject()[u"pointer"], QJsonValue(u"/data_ver/2/a~1~0b/0"_s));
    EXPECT_EQ(changed[1].toObject()[u"written"], QJsonValue(u"0.3"_s));
}

// "-" reads the table from standard input: the same report, the same bytes, the same refusals,
// naming the input "-".
TEST(StandardInput, CheckAndFormatReadTheTableFromADash) {
    fixture("duplicates.json");
    fixture("canonical.json");
    // The fixture's exact bytes are fed on standard input, so both runs see the same table.
    const QByteArray table =
        QByteArray::fromStdString(read_bytes(QStringLiteral("duplicates.json")));
    const QStringList commands[] = {
        {QStringLiteral("check")},
        {QStringLiteral("check"), QStringLiteral("--strict")},
        {QStringLiteral("format")},
        {QStringLiteral("next-id")},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        // Each command runs once on the file and once on "-". Status and standard output must
        // match, and for format that means the same formatted bytes. Error text must match once
        // the file name is replaced by "-".
        const ToolRun from_file =
            run_tool(command + QStringList{QStringLiteral("duplicates.json")});
        const ToolRun from_stdin =
            run_tool_with_input(command + QStringList{QStringLiteral("-")}, table);
        EXPECT_EQ(from_stdin.status, from_file.status);
        EXPECT_EQ(from_stdin.out, from_file.out);
        const std::string err = QString::fromStdString(from_file.err)
                                    .replace(u"duplicates.json"_s, u"-"_s)
                                    .toStdString();
        EXPECT_EQ(from_stdin.err, err);
    }
    const ToolRun json = run_tool_with_input(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("-")}, table);
    EXPECT_EQ(json_of(json)[u"path"], QJsonValue(u"-"_s));

    const struct {
        const char* what;
        QByteArray input;
        std::string err;
    } refused[] = {
        {"syntax", "{\"data_ver\": 1, \"data\": [}",
         "music-data: -: invalid value at line 1, column 26\n"},
        {"empty", "", "music-data: -: "},
        {"byte-order mark", "\xEF\xBB\xBF{}", "music-data: -: "},
        {"shape", "[]", "music-data: -: "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const ToolRun r =
            run_tool_with_input({QStringLiteral("check"), QStringLiteral("-")}, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(r.err.rfind(platform_lines(c.err), 0), 0u) << r.err;
    }
    // The byte-order mark is refused in a file's words, as for a file.
    mde::test::write_bytes(QStringLiteral("bom.json"), "\xEF\xBB\xBF{}");
    const ToolRun bom_file = run_tool({QStringLiteral("check"), QStringLiteral("bom.json")});
    const ToolRun bom_stdin =
        run_tool_with_input({QStringLiteral("check"), QStringLiteral("-")}, "\xEF\xBB\xBF{}");
    // The search starts at index 12, the length of "music-data: ", so it finds the ": " that
    // follows the input name. That is index 13 for "-" and 20 for "bom.json". The remaining text
    // must be identical.
    EXPECT_EQ(bom_stdin.err.substr(bom_stdin.err.find(": ", 12)),
              bom_file.err.substr(bom_file.err.find(": ", 12)));
}

// --in-place with "-" is a usage error, status 2, with or without --no-backup. It is refused
// before anything is locked or written: no file named "-" and no "-.lock" lock file appears.
TEST(StandardInput, InPlaceRefusesADash) {
    for (const QStringList& args :
         {QStringList{QStringLiteral("format"), QStringLiteral("--in-place"), QStringLiteral("-")},
          QStringList{QStringLiteral("format"), QStringLiteral("--in-place"),
                      QStringLiteral("--no-backup"), QStringLiteral("-")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ToolRun r = run_tool_with_input(args, "{\"data_ver\": 1, \"data\": []}");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, platform_lines("music-data: --in-place needs a file: standard input (-) "
                                        "cannot be rewritten\n"
                                        "usage: music-data format [--in-place [--no-backup]] "
                                        "FILE\n"));
        EXPECT_FALSE(QFile::exists(QStringLiteral("-")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("-.lock")));
    }
}

}  // namespace
