// Well-formed UTF-8 (the Unicode standard's table of byte sequences), checked at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mde {

// True when bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short. ASCII runs are passed eight bytes at a time.
inline bool is_utf8(const char* bytes, size_t size) {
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
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The continuation bytes after c, and the range the first of them must lie in.
        size_t more = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c == 0xE0)
            more = 2, low = 0xA0;
        else if (c == 0xED)
            more = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            more = 2;
        else if (c == 0xF0)
            more = 3, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            more = 3;
        else if (c == 0xF4)
            more = 3, high = 0x8F;
        else
            return false;
        if (size_t(end - p) <= more || p[1] < low || p[1] > high) return false;
        for (size_t k = 2; k <= more; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

}  // namespace mde
