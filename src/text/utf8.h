// Well-formed UTF-8 (the Unicode standard's table of byte sequences): one character's length and
// a whole text's check, shared by the readers and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mde {

// Length (1 to 4) of the well-formed UTF-8 character that starts at s, 0 when none does: an
// invalid or overlong lead byte, a surrogate, a value past U+10FFFF, or a sequence cut short by
// the end of the available bytes. Reads no byte after the first that fails.
inline int utf8_char_length(const unsigned char* s, std::size_t available) {
    if (available == 0) return 0;
    const unsigned c = s[0];
    if (c < 0x80) return 1;
    auto tail = [](unsigned b) { return (b & 0xC0u) == 0x80u; };
    if (c < 0xC2) return 0;
    if (c < 0xE0) return available >= 2 && tail(s[1]) ? 2 : 0;
    if (c < 0xF0) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        if (available < 3 || s[1] < lo || s[1] > hi) return 0;
        return tail(s[2]) ? 3 : 0;
    }
    if (c < 0xF5) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        if (available < 4 || s[1] < lo || s[1] > hi || !tail(s[2])) return 0;
        return tail(s[3]) ? 4 : 0;
    }
    return 0;
}

// True when bytes are well-formed UTF-8 throughout. ASCII runs are passed eight bytes at a time.
inline bool is_utf8(const char* bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + size;
    while (p != end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080u) == 0) {
                p += 8;
                continue;
            }
        }
        const int n = utf8_char_length(p, std::size_t(end - p));
        if (!n) return false;
        p += n;
    }
    return true;
}

}  // namespace mde
