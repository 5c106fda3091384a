// Text conventions shared by the core libraries: white space, JSON string literals, the
// platform's line ending and the conversion of stored UTF-8 text.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace mde {

// The platform's text line ending, used by the log and the database writer alike.
#ifdef _WIN32
inline constexpr std::string_view LINE_ENDING = "\r\n";
#else
inline constexpr std::string_view LINE_ENDING = "\n";
#endif

// The byte-order mark as UTF-8 bytes. No reader takes it for one: a table that starts with it is
// refused, a chart header line drops it, a stored text keeps it as a character.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// JSON's white space between tokens: space, line feed, carriage return and tab. The byte test
// names the four literals rather than reading JSON_SPACE: GCC turns this form into a cheaper
// test, which the reader's instruction count shows. The check below keeps the two the same set.
inline constexpr char JSON_SPACE[4] = {' ', '\n', '\r', '\t'};
constexpr bool is_json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
namespace text_detail {
constexpr bool json_space_is_one_set() {
    for (int b = -128; b < 128; ++b) {
        int listed = 0;
        for (char c : JSON_SPACE) listed += c == char(b) ? 1 : 0;
        if (listed != (is_json_space(char(b)) ? 1 : 0)) return false;
    }
    return true;
}
}  // namespace text_detail
static_assert(text_detail::json_space_is_one_set(), "is_json_space tests exactly JSON_SPACE");

// The program's white space set (U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000); QString::trimmed and
// QChar::isSpace use a different one.
bool is_space(char32_t c);
// text without the white space at either end.
QStringView trimmed_view(QStringView text);
QString trimmed(QStringView text);
bool is_blank(QStringView text);

// Appends UTF-8 text as a JSON string literal: the quotation mark, the backslash and control
// characters escaped, every other byte (non-ASCII included) kept.
void append_json_string(std::string& out, std::string_view utf8);
// The same literal as a string of its own.
std::string json_quote(std::string_view utf8);

// Input quoted in a message (a number's digits, a key, a text) is cut after this many bytes,
// so a hostile file cannot make a message as long as itself.
inline constexpr size_t MESSAGE_QUOTE_LIMIT = 100;
// utf8 itself when it is at most MESSAGE_QUOTE_LIMIT bytes long; else its first characters
// within that limit followed by "…".
std::string cut_for_message(std::string_view utf8);

// Every conversion of stored UTF-8 text (values, keys, paths read from files) into a QString
// goes through here: unlike QString::fromUtf8 it keeps a leading U+FEFF as a character.
QString text_from_utf8(std::string_view utf8);

// A message of the core's, as UTF-8: wording (a QString::arg template, %1, %2, ...) filled in at
// once with texts held as UTF-8, so a text that looks like a placeholder stays as it is.
template <typename... Utf8>
std::string fill_utf8(QStringView wording, const Utf8&... texts) {
    return wording.arg(text_from_utf8(texts)...).toStdString();
}

}  // namespace mde
