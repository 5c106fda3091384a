// White space, JSON string literals and stored UTF-8 text, one definition each.
#include "text/text.h"

#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <cstring>

namespace mde {
namespace {

// Bytes a string literal cannot hold as they are: the quotation mark, the backslash and controls.
constexpr std::array<bool, 256> NEEDS_ESCAPE = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[size_t(c)] = true;
    t['"'] = t['\\'] = true;
    return t;
}();

// Length of the leading part of s that needs no escape, found eight bytes at a time (the bytes
// below 0x20, the quotation mark and the backslash stop it): most texts are plain.
size_t plain_prefix(std::string_view s) {
    constexpr std::uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
    const auto has_zero_byte = [](std::uint64_t w) { return (w - ONES) & ~w & HIGHS; };
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        const std::uint64_t control = (w - 0x20 * ONES) & ~w & HIGHS;
        if (control | has_zero_byte(w ^ ('"' * ONES)) | has_zero_byte(w ^ ('\\' * ONES))) break;
    }
    return i;
}

}  // namespace

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Every member of the set lies in the Basic Multilingual Plane, so looking at single UTF-16
// units never splits a surrogate pair.
QStringView trimmed_view(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_space(text[begin].unicode())) ++begin;
    while (end > begin && is_space(text[end - 1].unicode())) --end;
    return text.sliced(begin, end - begin);
}

QString trimmed(QStringView text) { return trimmed_view(text).toString(); }

bool is_blank(QStringView text) {
    for (QChar c : text)
        if (!is_space(c.unicode())) return false;
    return true;
}

void append_json_string(std::string& out, std::string_view s) {
    out += '"';
    size_t run = 0;
    for (size_t i = plain_prefix(s); i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!NEEDS_ESCAPE[c]) continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

std::string json_quote(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    append_json_string(out, utf8);
    return out;
}

std::string cut_for_message(std::string_view utf8) {
    if (utf8.size() <= MESSAGE_QUOTE_LIMIT) return std::string(utf8);
    size_t end = MESSAGE_QUOTE_LIMIT;
    // Not inside a character: its further bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return std::string(utf8.substr(0, end)) + "\u2026";
}

QString text_from_utf8(std::string_view utf8) {
    // QString::fromUtf8 treats a leading EF BB BF as a byte-order mark and drops it; in a
    // stored value it is a character like any other. Only such texts pay for a decoder.
    if (!utf8.starts_with(UTF8_BOM)) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace mde
