// Layout of the generated table of code page 932's vendor rows, looked up where JIS X 0208 has
// none.
#pragma once

#include "bms/jisx0208_table.h"

namespace mde::cp932_vendor {

// NEC's special characters (lead byte 0x87), the NEC-selected IBM extensions (0xED, 0xEE) and
// the IBM extensions (0xFA to 0xFC); trail bytes as in the JIS X 0208 table.
inline constexpr int LEAD_COUNT = 6;

// The character of a pair, 0 where the pair has none.
extern const char16_t TABLE[LEAD_COUNT][jisx0208::TRAIL_COUNT];

// Row of a lead byte in TABLE, -1 for a byte that leads no vendor row.
constexpr int lead_index(unsigned char b) {
    if (b == 0x87) return 0;
    if (b == 0xED || b == 0xEE) return b - 0xED + 1;
    if (b >= 0xFA && b <= 0xFC) return b - 0xFA + 3;
    return -1;
}

}  // namespace mde::cp932_vendor
