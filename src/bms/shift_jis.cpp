// Shift_JIS decoding: ASCII, half-width katakana and the generated JIS X 0208 pair table.
#include "bms/shift_jis.h"

#include <cstdint>
#include <cstring>

#include "bms/jisx0208_table.h"

namespace mde {
namespace {

constexpr char16_t HALF_WIDTH_KATAKANA_FIRST = 0xFF61;  // the character of byte 0xA1

// The character of a pair, 0 when the trail byte does not complete one.
inline char16_t pair_char(int lead_row, unsigned char trail) {
    if (trail < jisx0208::TRAIL_FIRST || trail > jisx0208::TRAIL_LAST) return 0;
    return jisx0208::TABLE[lead_row][trail - jisx0208::TRAIL_FIRST];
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
        if (const char16_t c = pair_char(pending_lead_, p[0])) {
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
        } else if (const int row = jisx0208::lead_index(b); row >= 0) {
            if (i + 1 == n) {
                pending_lead_ = row;
                ++i;
            } else if (const char16_t c = pair_char(row, p[i + 1])) {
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
