// Shift_JIS decoding as Windows writes charts: the standard JIS X 0208 table and code page 932's
// vendor rows (NEC's special characters, the NEC-selected IBM and the IBM extensions).
#pragma once

#include <QString>
#include <string_view>

namespace mde {

// Decodes chunk by chunk: a lead byte at the end of one chunk is paired with the first byte of
// the next. Bytes that do not begin a character are dropped and decoding resumes at the next
// byte, so a lead byte with an unusable trail byte loses only itself.
class ShiftJisDecoder {
public:
    // Appends the characters of chunk to out.
    void decode(std::string_view chunk, QString& out);
    // The input has ended: a lead byte still waiting for its trail byte is dropped.
    void finish() { pending_lead_ = -1; }
    bool has_pending_lead() const { return pending_lead_ >= 0; }

private:
    int pending_lead_ = -1;  // the waiting lead byte
};

// The whole of bytes at once; a lead byte at the end is dropped.
QString decode_shift_jis(std::string_view bytes);

}  // namespace mde
