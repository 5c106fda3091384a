// The canonical writer of any value: layout, escapes, numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "text/text.h"

namespace mde {
namespace {

// Each finite double is written in the shortest digits that parse back to the same value. Integral
// values keep ".0" so they read back as doubles rather than integers. Exponents carry a sign and
// at least two digits. 1e15 is written out in full while 1e16 takes the exponent form, and 1e-5
// uses an exponent while 0.0001 does not.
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
    for (const auto& [d, text] : cases) {
        EXPECT_EQ(to_json_text(Value(d)), text);
        // Non-finite values are not round-tripped, since NaN never compares equal to itself.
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
    // The embedded NUL needs an explicit length, since a plain literal would end at it.
    EXPECT_EQ(to_json_text(Value(std::string("a\0b", 3))), "\"a\\u0000b\"");
    EXPECT_EQ(json_quote("タブ\tです"), "\"タブ\\tです\"");
}

// Long texts are passed eight bytes at a time: an escape is found at every place in them.
TEST(JsonWriter, EscapesAreFoundAtEveryPlaceOfALongText) {
    // Each case puts one byte at every index of a 23-byte text, which is two full eight-byte
    // blocks plus seven bytes. The byte therefore lands at every offset of a block and also in the
    // leftover tail. Bytes that need no escape are included, to check that the scan does not
    // escape them.
    const struct {
        char c;
        std::string written;
    } cases[] = {{'"', "\\\""},       {'\\', "\\\\"},      {'\n', "\\n"},
                 {'\x01', "\\u0001"}, {'\x1f', "\\u001f"}, {' ', " "},
                 {'!', "!"},          {'\x7f', "\x7f"},    {'#', "#"}};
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

// The default layout is a four-space indent with "\n" line endings. Empty containers stay on one
// line as [] and {}, and a 23-digit BigInt is written back digit for digit.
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
    // The two arguments are the indent width and the line ending.
    EXPECT_EQ(to_json_text(v, 2, "\r\n").substr(0, 16), "{\r\n  \"a\": [],\r\n ");
}

}  // namespace
}  // namespace mde
