// Shift_JIS decoding: ASCII, half-width katakana, the JIS X 0208 pairs and code page 932's vendor
// rows.
#include "bms/shift_jis.h"

#include <cstdint>
#include <cstring>

#include "bms/cp932_vendor_table.h"
#include "bms/jisx0208_table.h"

namespace mde {
namespace {

constexpr char16_t HALF_WIDTH_KATAKANA_FIRST = 0xFF61;  // the character of byte 0xA1

bool is_lead(unsigned char b) {
    return jisx0208::lead_index(b) >= 0 || cp932_vendor::lead_index(b) >= 0;
}

// The character of a pair, 0 when the trail byte does not complete one. The standard table
// comes first, so a code both tables have keeps its standard character.
inline char16_t pair_char(unsigned char lead, unsigned char trail) {
    if (trail < jisx0208::TRAIL_FIRST || trail > jisx0208::TRAIL_LAST) return 0;
    const int column = trail - jisx0208::TRAIL_FIRST;
    if (const int row = jisx0208::lead_index(lead); row >= 0)
        if (const char16_t c = jisx0208::TABLE[row][column]) return c;
    if (const int row = cp932_vendor::lead_index(lead); row >= 0)
        return cp932_vendor::TABLE[row][column];
    return 0;
}

}  // namespace

void ShiftJisDecoder::decode(std::string_view chunk, QString& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const size_t n = chunk.size();
    // Every character takes at least one byte and is one UTF-16 unit (the table has nothing
    // beyond the Basic Multilingual Plane), so the chunk's size bounds the growth.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(n));
    char16_t* const base = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = base + start;

    size_t i = 0;
    if (pending_lead_ >= 0 && n > 0) {
        if (const char16_t c = pair_char(static_cast<unsigned char>(pending_lead_), p[0])) {
            *w++ = c;
            i = 1;
        }
        pending_lead_ = -1;
    }
    while (i < n) {
        // Charts are mostly ASCII: take eight such bytes at a time.
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                for (int k = 0; k < 8; ++k) w[k] = p[i + k];
                w += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            *w++ = b;
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            *w++ = char16_t(HALF_WIDTH_KATAKANA_FIRST + (b - 0xA1));
            ++i;
        } else if (is_lead(b)) {
            if (i + 1 == n) {
                pending_lead_ = b;
                ++i;
            } else if (const char16_t c = pair_char(b, p[i + 1])) {
                *w++ = c;
                i += 2;
            } else {
                ++i;  // only the lead byte is lost; its successor starts afresh
            }
        } else {
            ++i;
        }
    }
    out.truncate(w - base);
}

QString decode_shift_jis(std::string_view bytes) {
    QString out;
    ShiftJisDecoder decoder;
    decoder.decode(bytes, out);
    decoder.finish();
    return out;
}

}  // namespace mde
