// The program's white space set, JSON string literals and the conversion of stored UTF-8 text.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <vector>

#include "text/text.h"

namespace mde {
namespace {

// Checks is_space against the listed set for every code point below 0x10000, so adding or removing
// any member fails here; the hex code point streamed on failure names the one that differs.
TEST(WhiteSpace, IsExactlyTheProgramsSet) {
    std::vector<char32_t> set = {0x1C,   0x1D,   0x1E,   0x1F,   0x20,   0x85,  0xA0,
                                 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // Tab through carriage return, 0x09 to 0x0D, are in the set.
    for (char32_t c = 0x09; c <= 0x0D; ++c) set.push_back(c);
    // The range stops at U+200A, so U+200B, the zero width space, is not white space (see the
    // trimmed and is_blank cases below).
    for (char32_t c = 0x2000; c <= 0x200A; ++c) set.push_back(c);
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool in_set = std::find(set.begin(), set.end(), c) != set.end();
        EXPECT_EQ(is_space(c), in_set) << std::hex << unsigned(c);
    }
    // A code point above the loop's range is checked once here: U+1D7CE is not white space.
    EXPECT_FALSE(is_space(0x1D7CE));
}

TEST(WhiteSpace, TrimmedAndBlank) {
    // Trimming removes any run of set members from both ends, U+3000 and U+001C included, and
    // keeps the text between them.
    EXPECT_EQ(trimmed(u"\u3000 \u001C曲名\t\u00A0"), QStringLiteral("曲名"));
    EXPECT_EQ(trimmed(u" a b "), QStringLiteral("a b"));
    EXPECT_EQ(trimmed(u"\u200Bx\u200B"), QStringLiteral("\u200Bx\u200B"));
    // A character stored as a surrogate pair survives whole while the trailing space goes.
    EXPECT_EQ(trimmed(u"\U0001D7CE "), QStringLiteral("\U0001D7CE"));
    EXPECT_EQ(trimmed(u" \u3000 "), QString());
    const QString line = QStringLiteral("\u3000#TITLE x\t");
    // trimmed_view gives a view into the same string: the U+3000 at index 0 and the tab at index 9
    // are dropped, leaving the 8 characters "#TITLE x".
    EXPECT_EQ(trimmed_view(line), QStringView(line).sliced(1, 8));
    EXPECT_TRUE(is_blank(u""));
    EXPECT_TRUE(is_blank(u"\u3000\u001F\u2029 "));
    EXPECT_FALSE(is_blank(u"\u3000x"));
    EXPECT_FALSE(is_blank(u"\u200B"));
}

TEST(JsonQuote, EscapesOnlyWhatMustBeEscaped) {
    const struct {
        std::string utf8;
        std::string literal;
    } cases[] = {
        {"", "\"\""},
        {"\"\\/", "\"\\\"\\\\/\""},
        {"\b\f\n\r\t\x01\x1f\x7f", "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\xE6\x9B\xB2\xF0\x9F\x8E\xB5", "\"\xE6\x9B\xB2\xF0\x9F\x8E\xB5\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_quote(c.utf8), c.literal);
        // append_json_string must append after what out already holds, not replace it.
        std::string out = "x";
        append_json_string(out, c.utf8);
        EXPECT_EQ(out, "x" + c.literal);
    }
}

TEST(TextFromUtf8, KeepsEveryCharacterALeadingByteOrderMarkIncluded) {
    const struct {
        std::string utf8;
        const char16_t* text;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE6\x9B\xB2\xE5\x90\x8D", u"曲名"},
        {"\xEF\xBB\xBF", u"\uFEFF"},
        {"\xEF\xBB\xBF+1611", u"\uFEFF+1611"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFF\uFEFFx"},
        {"a\xEF\xBB\xBF", u"a\uFEFF"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
    };
    for (const auto& c : cases) {
        const QString expected = QStringView(c.text).toString();  // fromUtf16 drops a BOM too
        EXPECT_EQ(text_from_utf8(c.utf8), expected) << c.utf8;
    }
}

// Each text goes in as it is, once: a leading U+FEFF stays, a placeholder in a text stays.
TEST(FillUtf8, FillsEachPlaceholderWithItsTextAsItIs) {
    const struct {
        const char16_t* wording;
        std::string first, second, expected;
    } cases[] = {
        {u"%1: %2", "a.json", "bad", "a.json: bad"},
        {u"%1: %2", "%2", "%1", "%2: %1"},
        {u"%2 before %1", "one", "two", "two before one"},
        {u"entry %1 is %2", "1", "\xEF\xBB\xBFx", "entry 1 is \xEF\xBB\xBFx"},
        {u"%1 is %2", "\xEF\xBB\xBF", "\xE6\x9B\xB2", "\xEF\xBB\xBF is \xE6\x9B\xB2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The wording may place %2 before %1, and each placeholder is filled from its own
        // argument.
        EXPECT_EQ(fill_utf8(QStringView(c.wording), c.first, c.second), c.expected);
    }
    // The one-text form fills %1, and the %1 inside that text stays as it is.
    EXPECT_EQ(fill_utf8(u"song_id %1", std::string_view("\"%1\" is not an integer")),
              "song_id \"%1\" is not an integer");
}

}  // namespace
}  // namespace mde
