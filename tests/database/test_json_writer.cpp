// The canonical writer: layout, escapes, numbers, key order and the missing-key refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/document.h"
#include "database/key_table.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "text/text.h"

namespace mde {
namespace {

Object full_entry(std::int64_t song_id) {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(song_id));
    e.set("title", Value("曲"));
    return e;
}

// Each case pairs a double with the exact text expected from the writer. Positional and exponent
// forms meet at fixed points: 1e15 is written as "1000000000000000.0", but 1e16 is written as
// "1e+16". Likewise 0.0001 stays positional, but 1e-5 becomes "1e-05", with a two-digit exponent.
// Whole values keep a ".0", as 100.0 and -0.0 show, and 1234567890123456.7 is written as the
// nearest text that reads back, "1234567890123456.8".
TEST(JsonWriter, DoublesInTheShortestFormThatReadsBack) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {1e16, "1e+16"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {123.456, "123.456"},
        {1e15, "1000000000000000.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1.5e-7, "1.5e-07"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.1, "0.1"},
        {100.0, "100.0"},
        {1234567890123456.7, "1234567890123456.8"},
        {2.5e-5, "2.5e-05"},
        {9999999999999998.0, "9999999999999998.0"},
        {12345678.9e-10, "0.00123456789"},
        {-1.25e20, "-1.25e+20"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    // Only finite values are read back and compared. NaN and the two infinities are checked only
    // for their written words.
    for (const auto& [d, text] : cases) {
        EXPECT_EQ(to_json_text(Value(d)), text);
        if (std::isfinite(d)) {
            EXPECT_EQ(parse_json(text), Value(d)) << text;
        }
    }
}

TEST(JsonWriter, EscapesOnlyWhatMustBeEscaped) {
    const std::string text =
        "\"\\/\b\f\n\r\t\x01\x1f\x7f"
        "日本\xF0\x9F\x8E\xB5";
    EXPECT_EQ(to_json_text(Value(text)),
              "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f"
              "日本\xF0\x9F\x8E\xB5\"");
    EXPECT_EQ(to_json_text(Value(std::string("a\0b", 3))), "\"a\\u0000b\"");
    EXPECT_EQ(json_quote("タブ\tです"), "\"タブ\\tです\"");
}

// Long texts are passed eight bytes at a time: an escape is found at every place in them.
TEST(JsonWriter, EscapesAreFoundAtEveryPlaceOfALongText) {
    // The last five cases are bytes written unchanged: space, '!', 0x7F and '#'. They check that
    // the scan does not escape a byte near the escaped range.
    const struct {
        char c;
        std::string written;
    } cases[] = {{'"', "\\\""},       {'\\', "\\\\"},      {'\n', "\\n"},
                 {'\x01', "\\u0001"}, {'\x1f', "\\u001f"}, {' ', " "},
                 {'!', "!"},          {'\x7f', "\x7f"},    {'#', "#"}};
    // The text is 23 bytes, two full groups of eight plus seven. Moving the changed byte over all
    // 23 places puts it at every offset of a group and in the short tail.
    const std::string plain = "abcdefghijklmnopqrstuvw";
    for (const auto& c : cases) {
        for (size_t at = 0; at < plain.size(); ++at) {
            std::string text = plain;
            text[at] = c.c;
            const std::string expected =
                '"' + plain.substr(0, at) + c.written + plain.substr(at + 1) + '"';
            EXPECT_EQ(json_quote(text), expected) << int(c.c) << " at " << at;
        }
    }
}

// By default each member or element goes on its own line, indented four spaces per level. Empty
// containers stay inline as [] and {}. A 23-digit integer too large for 64 bits comes back with
// all its digits.
TEST(JsonWriter, LayoutOfNestedAndEmptyContainers) {
    const Value v = parse_json(
        R"({"a": [], "b": {}, "c": [1, [true, null], {"d": "x"}], "e": {"f": {"g": []}}, "h": 12345678901234567890123})");
    EXPECT_EQ(to_json_text(v),
              "{\n"
              "    \"a\": [],\n"
              "    \"b\": {},\n"
              "    \"c\": [\n"
              "        1,\n"
              "        [\n"
              "            true,\n"
              "            null\n"
              "        ],\n"
              "        {\n"
              "            \"d\": \"x\"\n"
              "        }\n"
              "    ],\n"
              "    \"e\": {\n"
              "        \"f\": {\n"
              "            \"g\": []\n"
              "        }\n"
              "    },\n"
              "    \"h\": 12345678901234567890123\n"
              "}");
    // The second and third arguments set the indent width and the line end. With 2 and "\r\n", the
    // first 16 bytes are the brace and "\r\n" (3), two spaces (5), "\"a\": []," (13), "\r\n" (15)
    // and one space of the next indent (16).
    EXPECT_EQ(to_json_text(v, 2, "\r\n").substr(0, 16), "{\r\n  \"a\": [],\r\n ");
}

// With no entries, "data": [] stands on its own line after data_ver, and no line end follows the
// closing brace. The first argument may be a number or a string.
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
    // "zeta" is set first, so in the input it comes before every known key.
    shuffled.set("zeta", Value("z"));
    const Object defaults = full_entry(1000);
    // The loop "i-- > 0" runs i from size()-1 down to 0, inserting the known keys backwards. When
    // i is 4, the nested "comment" is inserted, after zeta in the input. The two unknown keys are
    // therefore expected in that same relative order.
    for (size_t i = defaults.size(); i-- > 0;) {
        shuffled.set(defaults[i].key().view(), defaults[i].value());
        if (i == 4) shuffled.set("comment", Value(Object{{"nested", Value(Array{Value(1)})}}));
    }
    const std::string out = serialize_document(Value(32), {Value(shuffled)}, "\n");
    std::vector<std::string> keys;
    // The order is checked after the text is parsed back, so it is the order the writer put on the
    // bytes.
    const Document back = document_from_value(parse_json(out));
    for (const auto& [k, v] : back.entries[0].as_object()) keys.push_back(k.str());
    std::vector<std::string> expected(KEY_ORDER.begin(), KEY_ORDER.end());
    expected.push_back("zeta");
    expected.push_back("comment");
    EXPECT_EQ(keys, expected);
    // Entry objects are indented eight spaces and their members twelve, and song_id and title
    // lead.
    EXPECT_NE(
        out.find("        {\n            \"song_id\": 1000,\n            \"title\": \"曲\",\n"),
        std::string::npos);
    // The elements of afp_data are indented sixteen spaces, and the first one is an empty string.
    EXPECT_NE(out.find("            \"afp_data\": [\n                \"\",\n"), std::string::npos);
    // The unknown keys follow afp_data. The nested object's layout is matched through to the end
    // of the document.
    EXPECT_NE(
        out.find("            \"zeta\": \"z\",\n            \"comment\": {\n                "
                 "\"nested\": [\n"
                 "                    1\n                ]\n            }\n        }\n    ]\n}"),
        std::string::npos);
    // The text ends with the closing brace, with no line end after it.
    EXPECT_NE(out.back(), '\n');
}

// Writing, reading and writing again must give the same bytes. The entries include an unknown
// double, a non-ASCII key, a string holding a tab and a BigInt beyond the 64-bit range.
TEST(SerializeDocument, CanonicalTextComesBackByteIdentical) {
    Object with_unknown = full_entry(1001);
    with_unknown.set("extra", Value(1.5));
    with_unknown.set("タグ", Value(Array{Value("a\tb"), Value(BigInt{"-99999999999999999999"})}));
    const std::vector<Value> entries = {Value(full_entry(1000)), Value(with_unknown)};
    const std::string canonical = serialize_document(Value(32), entries, "\n");
    const Document doc = document_from_value(parse_json(canonical));
    EXPECT_EQ(serialize_document(doc.data_ver, doc.entries, "\n"), canonical);
    // Neither a space before a line end nor a raw tab may appear. The tab inside "a\tb" must
    // therefore come out escaped.
    for (const auto& line : {std::string(" \n"), std::string("\t")})
        EXPECT_EQ(canonical.find(line), std::string::npos) << "trailing white space or raw tab";
}

// Two entries are faulty. The reported key is afp_flag, the first missing known key of the earlier
// faulty entry. It is reported ahead of afp_data, which follows it in the key order, and ahead of
// the third entry's title.
TEST(SerializeDocument, MissingKeyFailsWithTheKeyInQuotesBeforeAnythingIsWritten) {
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
        EXPECT_STREQ(e.what(), "'afp_flag'");
    }
    try {
        // An array where an object belongs is named by its 1-based place, so the second entry
        // gives "song entry 2".
        serialize_document(Value(32), {Value(full_entry(1000)), Value(Array())}, "\n");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "song entry 2 is not an object");
    }
}

}  // namespace
}  // namespace mde
