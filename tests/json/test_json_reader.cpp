// The reader: conformance suite, the extensions it accepts, and every refusal worded clearly.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <string>
#include <vector>

#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "support/files.h"
#include "support/json_suite.h"

namespace mde {
namespace {

using test::suite_files;
using test::suite_text;

// The NaN and Infinity literals are part of the format this program reads.
const QStringList ACCEPTED_EXTENSIONS = {QStringLiteral("n_number_NaN.json"),
                                         QStringLiteral("n_number_infinity.json"),
                                         QStringLiteral("n_number_minus_infinity.json")};

// Walks the suite's n_ files and requires each one to throw a ParseError whose message either
// gives a position or names the byte-order mark. The size check makes an empty or truncated file
// list fail instead of passing with nothing checked. The three NaN and Infinity files are skipped
// because the reader accepts them.
TEST(JsonSuite, EveryInvalidCaseIsRefusedWithAMessage) {
    const QStringList files = suite_files(QStringLiteral("n_"));
    ASSERT_GT(files.size(), 180);
    for (const QString& name : files) {
        if (ACCEPTED_EXTENSIONS.contains(name)) continue;
        SCOPED_TRACE(name.toStdString());
        try {
            parse_json(suite_text(name));
            // Reaching this line means the text parsed, which is itself the failure for an n_
            // case.
            ADD_FAILURE() << "accepted";
        } catch (const ParseError& e) {
            const std::string message = e.what();
            // The byte-order-mark refusal carries no position, as the message table in
            // RefusalsSayWhatAndWhere shows, so it is recognised by "(BOM)" instead.
            EXPECT_TRUE(message.find(" at line ") != std::string::npos ||
                        message.find("(BOM)") != std::string::npos)
                << message;
        }
    }
}

// An i_ case may be accepted or refused. If it is accepted, the value must survive a round trip
// through to_json_text and parse_json unchanged. If it is refused, only ParseError is caught, so
// any other exception type still fails the test.
TEST(JsonSuite, ImplementationDefinedCasesNeverCrash) {
    for (const QString& name : suite_files(QStringLiteral("i_"))) {
        SCOPED_TRACE(name.toStdString());
        try {
            const Value v = parse_json(suite_text(name));
            EXPECT_EQ(parse_json(to_json_text(v)), v);
        } catch (const ParseError&) {
        }
    }
}

// The first three checks show that exactly NaN, Infinity and -Infinity are read as non-finite
// doubles. NaN is checked with isnan because it never compares equal. The list that follows shows
// that abbreviations, other cases, extra signs and truncated spellings are all refused.
TEST(JsonReader, AcceptsNanAndInfinityButNoOtherSpelling) {
    const Value v = parse_json("[NaN, Infinity, -Infinity]");
    EXPECT_TRUE(std::isnan(v.as_array()[0].as_double()));
    EXPECT_EQ(v.as_array()[1].as_double(), HUGE_VAL);
    EXPECT_EQ(v.as_array()[2].as_double(), -HUGE_VAL);
    for (const char* text :
         {"[Inf]", "[-NaN]", "[-Inf]", "[+Inf]", "[nan]", "[infinity]", "[Infinit]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_json(text), ParseError);
    }
}

// Each text must be refused with exactly this message. Lines and columns count from 1, and columns
// count characters rather than bytes. For example, in ["日本", x] the x is byte 12 but column 8,
// because each of the two CJK characters counts once. The "[1e400, 1.e5]" row also shows that the
// overflowing 1e400 is accepted and that the error falls on column 11, just after the point.
TEST(JsonReader, RefusalsSayWhatAndWhere) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF{}", "the text begins with a byte-order mark (BOM), which is not allowed"},
        {"[\"a\xFF\"]", "invalid UTF-8 at line 1, column 4"},
        {"[\"\\udc00\"]", "lone surrogate escape in string at line 1, column 10"},
        {"[\"\\ud800\"]", "invalid surrogate pair in a \\u escape at line 1, column 3"},
        {"{\n  \"a\": \"x\ty\"\n}",
         "control character U+0009 inside a string at line 2, column 10"},
        {"[\"\x1F\"]", "control character U+001F inside a string at line 1, column 3"},
        {std::string("[1]\0[2]", 7), "NUL byte in the text at line 1, column 4"},
        {"{\"a\" 1}", "missing a colon after a member name at line 1, column 6"},
        {"[1,]", "invalid value at line 1, column 4"},
        {"", "the document is empty at line 1, column 1"},
        {"日本 x", "invalid value at line 1, column 1"},
        {"[\"日本\", x]", "invalid value at line 1, column 8"},
        {"[1e400, 1.e5]", "missing digits after the decimal point at line 1, column 11"},
        {"[1, 2", "the text ends before the JSON text is complete at line 1, column 6"},
        {"{\"a\": \"tex", "the text ends before the JSON text is complete at line 1, column 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_json(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ParseError& e) {
            // The whole message is compared, so any change to the wording or to how columns are
            // counted breaks this table.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Integers that fit in int64 stay integers, larger ones become BigInt holding their digits, and
// any text with a point or an exponent becomes a double. An integer -0 equals 0, while the double
// -1e-400 underflows but keeps its sign bit. That sign bit is checked with signbit because -0.0 ==
// 0.0.
TEST(JsonReader, NumbersKeepTheirKind) {
    const Value v = parse_json(
        "[0, -0, 9223372036854775807, -9223372036854775808, 9223372036854775808,"
        " -123456789012345678901234567890, 1.0, 1e2, -1E-2, 1e-400, -1e-400, 0.5e-323]");
    const Array& a = v.as_array();
    EXPECT_EQ(a[0], Value(0));
    EXPECT_EQ(a[1], Value(0));
    EXPECT_EQ(a[2], Value(INT64_MAX));
    EXPECT_EQ(a[3], Value(INT64_MIN));
    // 9223372036854775808 is one past INT64_MAX, so it is the smallest positive integer that
    // becomes a BigInt.
    EXPECT_EQ(a[4], Value(BigInt{"9223372036854775808"}));
    EXPECT_EQ(a[5], Value(BigInt{"-123456789012345678901234567890"}));
    EXPECT_EQ(a[6], Value(1.0));
    EXPECT_EQ(a[7], Value(100.0));
    EXPECT_EQ(a[8], Value(-0.01));
    EXPECT_EQ(a[9], Value(0.0));
    EXPECT_TRUE(a[10].is_double() && std::signbit(a[10].as_double()));
    EXPECT_EQ(a[11], Value(5e-324));
}

// A repeated key replaces the earlier value but keeps the earlier position. Here "a" stays at
// index 0 with the value 3, and the object has two members rather than three.
TEST(JsonReader, LaterDuplicateKeyWinsAtTheFirstPlace) {
    const Object o = parse_json(R"({"a": 1, "b": 2, "a": 3})").as_object();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].key().str(), "a");
    EXPECT_EQ(o[0].value(), Value(3));
    EXPECT_EQ(o[1].key().str(), "b");

    // Past the size where members are indexed by a table, the rule is the same.
    std::string big = "{";
    // Writes 100 distinct keys, k0 to k99, and then repeats k7, so the size must stay 100 and
    // index 7 must hold the later string.
    for (int i = 0; i < 100; ++i)
        big += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    big += "\"k7\": \"again\"}";
    const Object b = parse_json(big).as_object();
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(b[7].value(), Value("again"));
    EXPECT_EQ(b[99].key().str(), "k99");
}

// With indent 0 and an empty line ending, the writer separates members with a bare "," and writes
// ": " after each key. The expected text therefore shows source order at every level: z before a,
// y before b, q before a.
TEST(JsonReader, MemberOrderIsKeptAtEveryLevel) {
    const Value v = parse_json(R"({"z": {"y": 1, "b": [ {"q": 1, "a": 2} ]}, "a": null})");
    EXPECT_EQ(to_json_text(v, 0, ""), R"({"z": {"y": 1,"b": [{"q": 1,"a": 2}]},"a": null})");
}

// MAX_JSON_DEPTH levels of brackets are accepted, while one level more and 100000 levels are
// refused. The rfind(prefix, 0) == 0 test is a starts-with check, which leaves the column
// unchecked. The literal 1000 ties this test to the current MAX_JSON_DEPTH.
TEST(JsonReader, NestingUpToTheLimitWorksAndDeeperIsRefused) {
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
    };
    EXPECT_NO_THROW(parse_json(nested(500)));
    EXPECT_NO_THROW(parse_json(nested(MAX_JSON_DEPTH)));
    for (int depth : {MAX_JSON_DEPTH + 1, 100000}) {
        try {
            parse_json(nested(depth));
            ADD_FAILURE() << depth << " accepted";
        } catch (const ParseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "nesting deeper than 1000 levels at line 1, column ", 0),
                      0u)
                << e.what();
        }
    }
    // Unclosed nesting far beyond the limit fails the same way, without exhausting the stack.
    EXPECT_THROW(parse_json(std::string(1000000, '[')), ParseError);
    EXPECT_THROW(parse_json(std::string(1000000, '{')), ParseError);
}

// The callback receives the path of the enclosing container and the repeated key, and it fires in
// text order. Array indices appear in the path as digits. It fires even when the repeated value is
// equal, as with x: 1 given twice.
TEST(ReadJsonValue, ReportsEveryRepeatedKeyWithItsPlaceAndBuildsTheSameValue) {
    // A small object (scanned) and one with more than 128 members (indexed) both repeat keys.
    std::string wide = "{";
    for (int i = 0; i < 140; ++i)
        wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    wide += "\"k3\": -3}";
    const std::string text =
        R"({"data_ver": 1, "data": [{"a": 1}, {"a": 1, "b": {"c": 1, "c": 2}, "a": 3},
        {"afp_data": [0, {"x": 1, "x": 1}]}], "data_ver": 2, "w": )" +
        wide + "}";
    test::write_bytes(QStringLiteral("dups.json"), text);

    std::vector<std::string> seen;
    const Value heard =
        read_json_value(QStringLiteral("dups.json"),
                        [&](const std::vector<std::string>& path, std::string_view key) {
                            std::string where;
                            // At the root the path is empty, so the entry starts with the bare
                            // space expected in " data_ver".
                            for (const std::string& p : path) where += "/" + p;
                            seen.push_back(where + " " + std::string(key));
                        });
    EXPECT_EQ(seen, (std::vector<std::string>{"/data/1/b c", "/data/1 a", "/data/2/afp_data/1 x",
                                              " data_ver", "/w k3"}));
    // Passing a callback does not change the result: the value equals a plain file read and
    // parse_json of the same text, and the later duplicate wins.
    EXPECT_EQ(heard, read_json_value(QStringLiteral("dups.json")));
    EXPECT_EQ(heard, parse_json(text));
    EXPECT_EQ(*heard.as_object().find("data_ver"), Value(2));
    EXPECT_EQ(heard.as_object().find("data")->as_array()[1].as_object().find("a")->as_int64(), 3);
}

}  // namespace
}  // namespace mde
