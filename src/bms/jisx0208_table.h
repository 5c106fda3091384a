// Layout of the generated JIS X 0208 table that the Shift_JIS decoder looks pairs up in.
#pragma once

namespace mde::jisx0208 {

// Lead bytes 0x81..0x9F and 0xE0..0xEA (rows 1 to 84), trail bytes 0x40..0xFC (0x7F never
// holds a character but keeps the index a plain subtraction).
inline constexpr int LEAD_COUNT = 42;
inline constexpr unsigned char TRAIL_FIRST = 0x40;
inline constexpr unsigned char TRAIL_LAST = 0xFC;
inline constexpr int TRAIL_COUNT = TRAIL_LAST - TRAIL_FIRST + 1;

// The character of a pair, 0 where the pair has none.
extern const char16_t TABLE[LEAD_COUNT][TRAIL_COUNT];

// Row of a lead byte in TABLE, -1 for a byte that does not lead a pair.
constexpr int lead_index(unsigned char b) {
    if (b >= 0x81 && b <= 0x9F) return b - 0x81;
    if (b >= 0xE0 && b <= 0xEA) return b - 0xE0 + (0x9F - 0x81 + 1);
    return -1;
}

}  // namespace mde::jisx0208
