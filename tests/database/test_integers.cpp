// The song-id integer rule, the next free number, the duplicate lookup.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

#include "database/song_id.h"
#include "json/errors.h"
#include "json/json_value.h"

namespace mde {
namespace {

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

// expected is nullopt when the text must be refused.
struct TextCase {
    const char16_t* text;
    std::optional<std::int64_t> expected;
};

// A case as its text and result, which also names its test (by default its bytes would, with
// the text's pointer, and change from build to build): printable ASCII as it is, every other
// UTF-16 unit as \uXXXX.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"';
    for (const char16_t* unit = c.text; *unit; ++unit) {
        // The space (0x20), the quote and the backslash are escaped as well, so the printed text
        // is unambiguous inside its quotes.
        if (*unit > 0x20 && *unit < 0x7F && *unit != '"' && *unit != '\\') {
            *os << char(*unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(*unit));
            *os << escaped;
        }
    }
    *os << "\" -> ";
    if (c.expected)
        *os << *c.expected;
    else
        *os << "none";
}

class ParseIntText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParseIntText, FollowsTheTextRule) {
    // GetParam().text is zero-terminated, which fromUtf16 relies on when no length is given.
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(parse_int_text(text), GetParam().expected) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntText,
    ::testing::Values(
        TextCase{u"123", 123}, TextCase{u"0", 0}, TextCase{u"-0", 0}, TextCase{u"007", 7},
        TextCase{u"+5", 5}, TextCase{u"-5", -5},
        // white space of the program's set around the number
        TextCase{u" \t42\r\n", 42}, TextCase{u"\u30007\u3000", 7}, TextCase{u"\u001C5\u001F", 5},
        TextCase{u"\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F9", 9},
        // characters outside the set are not trimmed
        TextCase{u"\u200B1", std::nullopt}, TextCase{u"1\uFEFF", std::nullopt},
        TextCase{u"\u180E1", std::nullopt},
        // digits of every script
        TextCase{u"\uFF11\uFF12\uFF13", 123}, TextCase{u"\u0663\u0664", 34},
        TextCase{u"-\u0967\u0966", -10}, TextCase{u"\U0001D7CF\U0001D7CE", 10},
        TextCase{u"1\U0001D7CE_\uFF10", 100},
        // digits that are not decimal digits
        TextCase{u"\u00B2", std::nullopt}, TextCase{u"\u2167", std::nullopt},
        TextCase{u"\u00BD", std::nullopt},
        // a lone surrogate is not a digit
        TextCase{u"1\xD835", std::nullopt},
        // single underscores between digits only
        TextCase{u"1_000", 1000}, TextCase{u"1_2_3", 123}, TextCase{u"-1_0", -10},
        TextCase{u"_1", std::nullopt}, TextCase{u"1_", std::nullopt},
        TextCase{u"1__0", std::nullopt}, TextCase{u"+_1", std::nullopt},
        TextCase{u"_", std::nullopt},
        // signs need digits, only one sign, nothing inside
        TextCase{u"+", std::nullopt}, TextCase{u"-", std::nullopt}, TextCase{u"+-1", std::nullopt},
        TextCase{u"--1", std::nullopt}, TextCase{u"- 1", std::nullopt},
        TextCase{u"1 2", std::nullopt}, TextCase{u"1-", std::nullopt},
        // not integers
        TextCase{u"", std::nullopt}, TextCase{u" \u3000 ", std::nullopt},
        TextCase{u"1.0", std::nullopt}, TextCase{u"1e3", std::nullopt},
        TextCase{u"0x10", std::nullopt}, TextCase{u"abc", std::nullopt},
        // the 64-bit range
        TextCase{u"9223372036854775807", I64_MAX}, TextCase{u"-9223372036854775808", I64_MIN},
        TextCase{u"9223372036854775808", std::nullopt},
        TextCase{u"-9223372036854775809", std::nullopt},
        TextCase{u"99999999999999999999999999", std::nullopt}));

struct ValueCase {
    Value value;
    std::int64_t expected;
};

// Doubles are truncated toward zero (1.9 to 1, -1.9 to -1, -0.5 to 0), booleans become 1 and 0,
// and strings follow the text rule. -9223372036854775808.0 equals I64_MIN exactly, so it is still
// in range.
TEST(ToInt, ConvertsStoredValues) {
    const std::vector<ValueCase> cases = {
        {Value(5), 5},
        {Value(I64_MIN), I64_MIN},
        {Value(1.9), 1},
        {Value(-1.9), -1},
        {Value(-0.5), 0},
        {Value(1e18), 1000000000000000000},
        {Value(-9223372036854775808.0), I64_MIN},
        {Value(true), 1},
        {Value(false), 0},
        {Value(" 12 "), 12},
        {Value("\xEF\xBC\x91\xEF\xBC\x92"), 12},  // full-width "１２"
        {Value("-3_0"), -30},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(to_int(c.value), c.expected);
}

struct FailureCase {
    Value value;
    std::string message;
};

TEST(ToInt, FailsWithAMessageShowingTheValue) {
    // 9223372036854775808.0 is 2^63, one past I64_MAX, so it is out of range. Strings are shown
    // quoted with escapes; other kinds are named by what they are.
    const std::vector<FailureCase> cases = {
        {Value(BigInt{"123456789012345678901234"}), "123456789012345678901234 is out of range"},
        {Value(BigInt{"-9223372036854775809"}), "-9223372036854775809 is out of range"},
        {Value(std::nan("")), "NaN is not an integer"},
        {Value(std::numeric_limits<double>::infinity()), "Infinity is not an integer"},
        {Value(-std::numeric_limits<double>::infinity()), "-Infinity is not an integer"},
        {Value(1.5e300), "1.5e+300 is out of range"},
        {Value(9223372036854775808.0), "9.223372036854776e+18 is out of range"},
        {Value("abc"), "\"abc\" is not an integer"},
        {Value(""), "\"\" is not an integer"},
        {Value("1.5"), "\"1.5\" is not an integer"},
        {Value("99999999999999999999"), "\"99999999999999999999\" is out of range"},
        {Value("a\tb\"c"), "\"a\\tb\\\"c\" is not an integer"},
        {Value("%1"), "\"%1\" is not an integer"},
        // U+FEFF is a letter like any other, also at the start of the text
        {Value("\xEF\xBB\xBF+1611"), "\"\xEF\xBB\xBF+1611\" is not an integer"},
        {Value("\xEF\xBB\xBF"), "\"\xEF\xBB\xBF\" is not an integer"},
        {Value(), "null is not an integer"},
        {Value(Array{Value(1)}), "an array is not an integer"},
        {Value(Object{{"song_id", Value(1)}}), "an object is not an integer"},
    };
    for (const FailureCase& c : cases) {
        try {
            to_int(c.value);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), c.message);
            // Exactly the numbers beyond the range are told apart, for Load's wording.
            const bool range = c.message.ends_with("is out of range");
            // An OutOfRangeError is thrown exactly when the message ends in "is out of range";
            // every other failure is a plain ConversionError.
            EXPECT_EQ(dynamic_cast<const OutOfRangeError*>(&e) != nullptr, range) << c.message;
        }
    }
}

Value entry_with_id(Value id) {
    return Value(Object{{"song_id", std::move(id)}, {"title", Value("t")}});
}
Value entry_without_id() { return Value(Object{{"title", Value("t")}}); }

TEST(EntrySongId, MissingCountsAsTheGivenValue) {
    // A missing song_id yields the second argument, or 0 when none is given.
    EXPECT_EQ(entry_song_id(entry_without_id()), 0);
    EXPECT_EQ(entry_song_id(entry_without_id(), -1), -1);
    // The surrounding spaces are trimmed by the text rule.
    EXPECT_EQ(entry_song_id(entry_with_id(Value("  8"))), 8);
}

TEST(EntrySongId, NamesTheFieldOrTheEntryWhenItFails) {
    try {
        entry_song_id(entry_with_id(Value("abc")));
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        // Failures on the field are prefixed with "song_id"; an entry that is not an object gets
        // its own wording.
        EXPECT_STREQ(e.what(), "song_id \"abc\" is not an integer");
    }
    try {
        entry_song_id(Value(Array{}));
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "the entry is an array, not an object");
    }
    EXPECT_THROW(entry_song_id(Value(5)), ConversionError);
}

TEST(FindUnusableEntry, FindsTheFirstEntryLoadWouldRefuse) {
    // An empty table and an entry without song_id are both usable, since a missing id counts as a
    // value.
    EXPECT_FALSE(find_unusable_entry({}));
    EXPECT_FALSE(find_unusable_entry({entry_with_id(Value(1)), entry_without_id()}));

    const auto not_object = find_unusable_entry({entry_with_id(Value(1)), Value("x"), Value(2)});
    ASSERT_TRUE(not_object);
    // position is a 0-based index, and the search stops at the first bad entry, so Value(2) after
    // it is not reported.
    EXPECT_EQ(not_object->position, 1u);
    EXPECT_TRUE(not_object->not_object);

    const auto bad_id =
        find_unusable_entry({entry_with_id(Value(1)), entry_with_id(Value(1.5e300)), Value(2)});
    ASSERT_TRUE(bad_id);
    EXPECT_EQ(bad_id->position, 1u);
    EXPECT_FALSE(bad_id->not_object);
    // reason carries the song_id prefix, and out_of_range tells the range failures apart from the
    // rest.
    EXPECT_EQ(bad_id->reason, "song_id 1.5e+300 is out of range");
    EXPECT_TRUE(bad_id->out_of_range);

    const struct {
        Value id;
        bool out_of_range;
        std::string reason;
    } kinds[] = {
        {Value(BigInt{"99999999999999999999"}), true,
         "song_id 99999999999999999999 is out of range"},
        {Value("-99999999999999999999"), true, "song_id \"-99999999999999999999\" is out of range"},
        {Value("x1"), false, "song_id \"x1\" is not an integer"},
        {Value("\xEF\xBB\xBF"
               "1"),
         false,
         "song_id \"\xEF\xBB\xBF"
         "1\" is not an integer"},
    };
    for (const auto& k : kinds) {
        const auto bad = find_unusable_entry({entry_with_id(k.id)});
        ASSERT_TRUE(bad) << k.reason;
        EXPECT_EQ(bad->reason, k.reason);
        EXPECT_EQ(bad->out_of_range, k.out_of_range) << k.reason;
    }
}

TEST(SuggestNextId, IsOneAboveTheLargest) {
    struct Case {
        std::vector<Value> entries;
        std::int64_t expected;
    };
    // An empty table suggests 1000. A missing id counts as 0, so it gives 1, and so does a table
    // whose other id is -7. "12", " 3_000 " (3000) and 2.9 (2) give 3001, and true counts as 1,
    // giving 2.
    const std::vector<Case> cases = {
        {{}, 1000},
        {{entry_with_id(Value(1000)), entry_with_id(Value(1005)), entry_with_id(Value(1002))},
         1006},
        {{entry_without_id()}, 1},
        {{entry_without_id(), entry_with_id(Value(-7))}, 1},
        {{entry_with_id(Value(-7))}, -6},
        {{entry_with_id(Value("12")), entry_with_id(Value(" 3_000 ")), entry_with_id(Value(2.9))},
         3001},
        {{entry_with_id(Value(true))}, 2},
        {{entry_with_id(Value(I64_MAX - 1))}, I64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(suggest_next_id(c.entries), c.expected);
}

TEST(SuggestNextId, FailsOnAnUnconvertibleNumberAndAtTheTopOfTheRange) {
    EXPECT_THROW(suggest_next_id({entry_with_id(Value(1)), entry_with_id(Value("x"))}),
                 ConversionError);
    try {
        // I64_MAX has no successor; the call throws rather than wrapping to I64_MIN.
        suggest_next_id({entry_with_id(Value(I64_MAX))});
        ADD_FAILURE() << "wrapped around";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "song_id 9223372036854775807 leaves no next song number");
    }
}

TEST(FindSongId, ReturnsEveryPositionInStoredOrder) {
    const std::vector<Value> entries = {
        entry_with_id(Value(5)), entry_without_id(),        entry_with_id(Value("５")),
        entry_with_id(Value(0)), entry_with_id(Value(5.5)),
    };
    // The full-width "５" and 5.5, truncated, both match 5 alongside the plain 5.
    EXPECT_EQ(find_song_id(entries, 5), (std::vector<size_t>{0, 2, 4}));
    // Here the entry without song_id matches -1 and not 0, unlike duplicate_song_ids below, where
    // a missing id counts as 0.
    EXPECT_EQ(find_song_id(entries, -1), (std::vector<size_t>{1}));
    EXPECT_EQ(find_song_id(entries, 0), (std::vector<size_t>{3}));
    EXPECT_EQ(find_song_id(entries, 6), (std::vector<size_t>{}));
}

TEST(FindSongId, FailsOnAnUnconvertibleNumber) {
    EXPECT_THROW(find_song_id({entry_with_id(Value(1)), entry_with_id(Value(Array{}))}, 1),
                 ConversionError);
}

// Repeats by the integer rule ("５" and 5.5 are 5, a missing song_id is 0), ascending by number,
// each with its positions in stored order; numbers used once are not named.
TEST(DuplicateSongIds, NamesEachRepeatedNumberWithItsEntries) {
    const std::vector<Value> entries = {
        entry_with_id(Value(5)),    entry_without_id(),        entry_with_id(Value("５")),
        entry_with_id(Value(0)),    entry_with_id(Value(5.5)), entry_with_id(Value(-3)),
        entry_with_id(Value(1000)), entry_with_id(Value(-3)),
    };
    // Results are sorted by number (-3, 0, 5), and each lists its positions in stored order.
    EXPECT_EQ(duplicate_song_ids(entries),
              (std::vector<DuplicateSongId>{{-3, {5, 7}}, {0, {1, 3}}, {5, {0, 2, 4}}}));
    EXPECT_EQ(duplicate_song_ids({entry_with_id(Value(1)), entry_with_id(Value(2))}),
              std::vector<DuplicateSongId>{});
    EXPECT_EQ(duplicate_song_ids({}), std::vector<DuplicateSongId>{});
    // One unconvertible id makes the whole lookup throw instead of skipping that entry.
    EXPECT_THROW(duplicate_song_ids({entry_with_id(Value(1)), entry_with_id(Value(Array{}))}),
                 ConversionError);
}

}  // namespace
}  // namespace mde
