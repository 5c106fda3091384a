// The document: its shape, the file read, the verification read and the canonical save with
// the known keys in their order.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "database/document.h"
#include "database/key_table.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "support/files.h"
#include "support/json_suite.h"
#include "support/outcomes.h"

namespace mde {
namespace {

using test::outcome_of;
using test::suite_files;
using test::suite_text;

Object full_entry(std::int64_t song_id) {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(song_id));
    e.set("title", Value("曲"));
    return e;
}

// Each accepted suite case is wrapped as the data version, since the reader wants an object with
// an array under "data" but takes any value for data_ver. The second write must equal the first,
// so writing is checked as a fixed point, not against the suite's own spelling. The size floor
// keeps a missing suite folder from passing with no cases.
TEST(JsonSuite, EveryValidCaseIsAcceptedAndWrittenBackToTheSameValue) {
    const QStringList files = suite_files(QStringLiteral("y_"));
    ASSERT_GT(files.size(), 90);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::string wrapped = "{\"data_ver\": " + suite_text(name) + ", \"data\": []}";
        Document doc;
        ASSERT_NO_THROW(doc = document_from_value(parse_json(wrapped)));
        // The last argument is the line ending put into the written text, as the "\r\n" case of
        // the empty-data test shows.
        const std::string written = serialize_document(doc.data_ver, doc.entries, "\n");
        const Document back = document_from_value(parse_json(written));
        EXPECT_EQ(back.data_ver, doc.data_ver);
        EXPECT_EQ(serialize_document(back.data_ver, back.entries, "\n"), written);
    }
}

// Every text here lacks the object shape or an array under "data", and each gets the same message
// and the BadShape kind.
TEST(JsonReader, ShapeIsCheckedWithTheFixedMessage) {
    for (const char* text :
         {"[]", "1", "{}", R"({"data_ver": 1})", R"({"data": []})",
          R"({"data_ver": 1, "data": {}})", R"({"data_ver": 1, "data": null})"}) {
        SCOPED_TRACE(text);
        try {
            document_from_value(parse_json(text));
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            // The tool's English; the window words the kind (its failure table's test).
            EXPECT_STREQ(e.what(), "invalid JSON format ({data_ver, data: []} required)");
            EXPECT_EQ(e.facts().kind, ErrorKind::BadShape);
        }
    }
    // The reader checks only the shape: members in any order, an unknown member, a string version
    // and entries that are not objects all pass.
    const Document doc =
        document_from_value(parse_json(R"({"x": 0, "data": [1, "two", {}], "data_ver": "v"})"));
    EXPECT_EQ(doc.data_ver, Value("v"));
    ASSERT_EQ(doc.entries.size(), 3u);  // entries are not validated by the reader
}

TEST(ReadJson, ReadsFilesAndNamesThemInFailures) {
    test::write_bytes(QStringLiteral("ok.json"), R"({"data_ver": 32, "data": [{"song_id": 1}]})");
    const Document doc = read_json(QStringLiteral("ok.json"));
    EXPECT_EQ(doc.data_ver, Value(32));
    ASSERT_EQ(doc.entries.size(), 1u);

    // The third line is "  tru]}", so the ']' that breaks the literal sits at column 6, after two
    // spaces and "tru".
    test::write_bytes(QStringLiteral("bad.json"), "{\"data_ver\": 32,\n \"data\": [\n  tru]}");
    try {
        read_json(QStringLiteral("bad.json"));
        ADD_FAILURE();
    } catch (const ParseError& e) {
        EXPECT_STREQ(e.what(), "bad.json: invalid value at line 3, column 6");
    }
    test::write_bytes(QStringLiteral("bom.json"), "\xEF\xBB\xBF{\"data_ver\": 1, \"data\": []}");
    EXPECT_THROW(read_json(QStringLiteral("bom.json")), ParseError);
    try {
        read_json(QStringLiteral("missing.json"));
        ADD_FAILURE();
    } catch (const IoError& e) {
        // rfind at position 0 is a prefix test, so only the leading file name is fixed and the
        // system's wording may vary.
        EXPECT_EQ(std::string(e.what()).rfind("missing.json: ", 0), 0u) << e.what();
    }
    QDir().mkdir(QStringLiteral("folder.json"));
    // Only the common Error type is asserted for a folder.
    EXPECT_THROW(read_json(QStringLiteral("folder.json")), Error);
}

TEST(ReadJson, LargeFilesAreReadAcrossBufferBoundaries) {
    // Several read buffers' worth, with multi-byte text straddling the boundaries.
    std::string text = R"({"data_ver": 32, "data": [)";
    for (int i = 0; i < 20000; ++i) {
        if (i) text += ',';
        text += R"({"song_id": )" + std::to_string(i) + R"(, "title": "曲名テスト)" +
                std::to_string(i) + "\"}";
    }
    text += "]}";
    test::write_bytes(QStringLiteral("big.json"), text);
    const Document doc = read_json(QStringLiteral("big.json"));
    ASSERT_EQ(doc.entries.size(), 20000u);
    // The last entry's title arrives whole, so no multi-byte character was lost or split where one
    // read buffer ends and the next begins.
    EXPECT_EQ(*doc.entries[19999].as_object().find("title"), Value("曲名テスト19999"));
    text.back() = ' ';  // the closing brace lost near the end of the last buffer
    test::write_bytes(QStringLiteral("cut.json"), text);
    EXPECT_THROW(read_json(QStringLiteral("cut.json")), ParseError);
}

// Numbers beyond the double range read as a double reading gives them, and integers of any
// length stay exact, through parse, file read, canonical write and the verification read.
TEST(JsonReader, NumbersBeyondTheDoubleRangeAndIntegersOfAnyLength) {
    // 1 + 398 + 1 gives 400 digits and 1 + 4998 + 1 gives 5000, far beyond any machine integer.
    // They must come back as BigInt with every digit kept.
    const std::string digits400 = "9" + std::string(398, '0') + "7";
    const std::string digits5000 = "1" + std::string(4998, '3') + "1";
    const std::string text = "[1e400, -1e400, 0e400, 0.0e999, 1E+0000400, 1e-400, " + digits400 +
                             ", -" + digits400 + ", " + digits5000 + ", -" + digits5000 +
                             ", 12.5e1]";
    // 1e400 overflows to HUGE_VAL, 0e400 and 0.0e999 stay zero, 1e-400 underflows to 0.0, and
    // 12.5e1 is the double 125.0.
    const Value v = parse_json(text);
    const Array& a = v.as_array();
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[0], Value(HUGE_VAL));
    EXPECT_EQ(a[1], Value(-HUGE_VAL));
    EXPECT_EQ(a[2], Value(0.0));
    EXPECT_EQ(a[3], Value(0.0));
    EXPECT_EQ(a[4], Value(HUGE_VAL));
    EXPECT_EQ(a[5], Value(0.0));
    EXPECT_EQ(a[6], Value(BigInt{digits400}));
    EXPECT_EQ(a[7], Value(BigInt{"-" + digits400}));
    EXPECT_EQ(a[8], Value(BigInt{digits5000}));
    EXPECT_EQ(a[9], Value(BigInt{"-" + digits5000}));
    EXPECT_EQ(a[10], Value(125.0));
    // The written text keeps the kinds apart: infinities as Infinity, doubles with ".0", big
    // integers as plain digits.
    EXPECT_EQ(to_json_text(v, 0, ""), "[Infinity,-Infinity,0.0,0.0,Infinity,0.0," + digits400 +
                                          ",-" + digits400 + "," + digits5000 + ",-" + digits5000 +
                                          ",125.0]");

    // The same as a file: read, saved, verified and read back.
    const std::string doc_text =
        "{\"data_ver\": " + text + ", \"data\": [{\"n\": -1e400, \"id\": " + digits5000 + "}]}";
    test::write_bytes(QStringLiteral("big.json"), doc_text);
    const Document doc = read_json(QStringLiteral("big.json"));
    EXPECT_EQ(doc.data_ver, v);
    EXPECT_EQ(doc.entries[0].as_object().find("id")->as_bigint(), digits5000);
    EXPECT_EQ(*doc.entries[0].as_object().find("n"), Value(-HUGE_VAL));
    // The verification read must accept what the file read accepted, including Infinity-sized
    // numbers and 5000-digit integers.
    EXPECT_NO_THROW(verify_json_file(QStringLiteral("big.json")));
    const std::string written = to_json_text(
        Value(Object{{"data_ver", doc.data_ver}, {"data", Value(Array(doc.entries))}}));
    test::write_bytes(QStringLiteral("again.json"), written);
    // The re-read equals the first read, so Infinity and big integers survive the write and read
    // cycle.
    EXPECT_EQ(read_json(QStringLiteral("again.json")).data_ver, v);
    EXPECT_EQ(read_json(QStringLiteral("again.json")).entries, doc.entries);
}

TEST(ReadJson, AFileWithAByteOrderMarkIsRefusedNamingIt) {
    test::write_bytes(QStringLiteral("bom.json"), "\xEF\xBB\xBF{\"data_ver\": 1, \"data\": []}");
    const std::string want =
        "parse: bom.json: the file begins with a byte-order mark (BOM), which is not allowed";
    // outcome_of turns each call into one string: "ok" on success, else the kind and message. Both
    // readers must give the same words.
    EXPECT_EQ(outcome_of([] { (void)read_json(QStringLiteral("bom.json")); }), want);
    EXPECT_EQ(outcome_of([] { verify_json_file(QStringLiteral("bom.json")); }), want);
}

TEST(ReadJson, AFileCutShortSaysSo) {
    const std::string whole =
        "{\"data_ver\": 32,\n \"data\": [{\"title\": \"曲名\", \"n\": [1.5, 2]}]}";
    // The cuts stop at different points: 10 inside the "data_ver" key, 18 between members, 38 just
    // after the title's opening quote, 45 after its closing quote, and the last drops only the
    // final brace.
    for (size_t cut : {size_t(1), size_t(10), size_t(18), size_t(30), size_t(38), size_t(45),
                       whole.size() - 1}) {
        SCOPED_TRACE(cut);
        test::write_bytes(QStringLiteral("cut.json"), whole.substr(0, cut));
        const std::string open = outcome_of([] { (void)read_json(QStringLiteral("cut.json")); });
        EXPECT_EQ(
            open.rfind("parse: cut.json: the file ends before the JSON text is complete at line ",
                       0),
            0u)
            << open;
        // The verification read must give the cut file the same words, line and column as Open.
        EXPECT_EQ(outcome_of([] { verify_json_file(QStringLiteral("cut.json")); }), open);
    }
}

// The verification after a save builds nothing, so it must refuse exactly what Open refuses,
// with the same words: every suite case (bare and as a data version), the shapes, and seeded
// mutations of a small table.
TEST(VerifyJsonFile, AgreesWithOpenOnEveryText) {
    // The list holds duplicate "data" members in both orders, a "data_ver" nested inside the
    // version, and an out-of-range number inside data. Whatever Open does with these, the
    // verification must match it.
    std::vector<std::string> texts = {
        "[]",
        "{}",
        R"({"data_ver": 1})",
        R"({"data": []})",
        R"({"data_ver": 1, "data": {}})",
        R"({"data_ver": 1, "data": [], "data": 2})",
        R"({"data_ver": 1, "data": 2, "data": []})",
        R"({"data_ver": {"data": 1}, "data": [[], {"data_ver": 0}]})",
        R"({"data_ver": 1, "data": [1e999]})",
    };
    // Each suite case is tried bare, which mostly fails the shape, and as a version, which reaches
    // the value rules.
    for (const QString& prefix :
         {QStringLiteral("y_"), QStringLiteral("n_"), QStringLiteral("i_")}) {
        for (const QString& name : suite_files(prefix)) {
            texts.push_back(suite_text(name));
            texts.push_back("{\"data_ver\": " + suite_text(name) + ", \"data\": []}");
        }
    }
    const std::string table =
        R"({"data_ver": 32, "data": [{"song_id": 1000, "title": "曲\u3042\n", "afp_data": ["", "x"],)"
        R"( "volume": 1.5e3, "big": -123456789012345678901234567890, "n": null, "t": true}]})";
    // The fixed seed makes the 400 edited tables the same on every run. The edit characters mix
    // JSON punctuation with control and high bytes.
    std::mt19937 random(14);
    for (int i = 0; i < 400; ++i)
        texts.push_back(test::with_random_edits(table, random, "{}[]\",:0-9eE.\\u\x01\xED\xFF tn"));
    ASSERT_GT(texts.size(), 1000u);
    int refused = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString path = QStringLiteral("case.json");
        test::write_bytes(path, texts[i]);
        const std::string open = outcome_of([&] { (void)read_json(path); });
        EXPECT_EQ(outcome_of([&] { verify_json_file(path); }), open) << texts[i];
        // Any outcome other than "ok" counts as refused.
        refused += open != "ok";
    }
    // The bounds need more than 500 refusals and at least 50 accepted texts, so agreement is
    // tested on both sides.
    EXPECT_GT(refused, 500);
    EXPECT_LT(refused, int(texts.size()) - 50);
}

// Members are indented four spaces, the given ending goes after each line, and the text ends at
// the brace.
TEST(SerializeDocument, EmptyDataStandsOnTheDataLine) {
    EXPECT_EQ(serialize_document(Value(32), {}, "\n"),
              "{\n    \"data_ver\": 32,\n    \"data\": []\n}");
    EXPECT_EQ(serialize_document(Value("v1"), {}, "\r\n"),
              "{\r\n    \"data_ver\": \"v1\",\r\n    \"data\": []\r\n}");
}

TEST(SerializeDocument, KnownKeysInCanonicalOrderThenUnknownInTheirOwnOrder) {
    // Keys shuffled, with unknown keys in between: the known ones come out in the table's
    // order, the unknown ones behind afp_data in the order they had.
    Object shuffled;
    shuffled.set("zeta", Value("z"));
    const Object defaults = full_entry(1000);
    // i-- > 0 runs i from the last index down to 0, so the known keys go in reverse, with
    // "comment" dropped among them when i is 4 and "zeta" already first.
    for (size_t i = defaults.size(); i-- > 0;) {
        shuffled.set(defaults[i].key().view(), defaults[i].value());
        if (i == 4) shuffled.set("comment", Value(Object{{"nested", Value(Array{Value(1)})}}));
    }
    const std::string out = serialize_document(Value(32), {Value(shuffled)}, "\n");
    std::vector<std::string> keys;
    const Document back = document_from_value(parse_json(out));
    // The key order is read back from the parsed text, so it shows the order the serializer wrote.
    for (const auto& [k, v] : back.entries[0].as_object()) keys.push_back(k.str());
    std::vector<std::string> expected(KEY_ORDER.begin(), KEY_ORDER.end());
    expected.push_back("zeta");
    expected.push_back("comment");
    EXPECT_EQ(keys, expected);
    // Entries sit at eight spaces and their members at twelve, so each nesting level adds four.
    EXPECT_NE(
        out.find("        {\n            \"song_id\": 1000,\n            \"title\": \"曲\",\n"),
        std::string::npos);
    // Array elements inside an entry go one level deeper, at sixteen spaces.
    EXPECT_NE(out.find("            \"afp_data\": [\n                \"\",\n"), std::string::npos);
    EXPECT_NE(
        out.find("            \"zeta\": \"z\",\n            \"comment\": {\n                "
                 "\"nested\": [\n"
                 "                    1\n                ]\n            }\n        }\n    ]\n}"),
        std::string::npos);
    // No line ending follows the closing brace.
    EXPECT_NE(out.back(), '\n');
}

TEST(SerializeDocument, CanonicalTextComesBackByteIdentical) {
    // The entry adds an unknown double, a non-ASCII key, a tab inside a string and a negative
    // integer past 64 bits.
    Object with_unknown = full_entry(1001);
    with_unknown.set("extra", Value(1.5));
    with_unknown.set("タグ", Value(Array{Value("a\tb"), Value(BigInt{"-99999999999999999999"})}));
    const std::vector<Value> entries = {Value(full_entry(1000)), Value(with_unknown)};
    const std::string canonical = serialize_document(Value(32), entries, "\n");
    const Document doc = document_from_value(parse_json(canonical));
    EXPECT_EQ(serialize_document(doc.data_ver, doc.entries, "\n"), canonical);
    // The tab in "a\tb" must come out escaped, and no line may end in a space.
    for (const auto& line : {std::string(" \n"), std::string("\t")})
        EXPECT_EQ(canonical.find(line), std::string::npos) << "trailing white space or raw tab";
}

TEST(SerializeDocument, MissingKeyFailsWithTheKeyInQuotesBeforeAnythingIsWritten) {
    // Entries are counted from 1, so the first incomplete one is entry 2 with song_id 1001. It
    // lacks two keys, yet only 'afp_flag' is named, and entry 3's missing title is never reached.
    Object lacks_flag = full_entry(1001);
    lacks_flag.erase("afp_flag");
    lacks_flag.erase("afp_data");
    Object lacks_title = full_entry(1002);
    lacks_title.erase("title");
    try {
        serialize_document(Value(32),
                           {Value(full_entry(1000)), Value(lacks_flag), Value(lacks_title)}, "\n");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "song entry 2 (song_id 1001) lacks the key 'afp_flag'");
    }
    try {
        // An entry that is not an object is reported by its number alone, without a song_id.
        serialize_document(Value(32), {Value(full_entry(1000)), Value(Array())}, "\n");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "song entry 2 is not an object");
    }
}

}  // namespace
}  // namespace mde
