// A chart's lines as bytes, read a chunk at a time, each kept up to a bound.
#include "bms/chart_lines.h"

#include <algorithm>

#include "bms/bms_header.h"
#include "text/utf8.h"

namespace mde {
namespace {

// The length a UTF-8 character that begins with lead has; 1 for a byte that begins none.
size_t expected_length(unsigned char lead) {
    // 0xC0, 0xC1 and 0xF5 to 0xFF never begin a valid character, so they count as length 1:
    // nothing waits for further bytes, and is_utf8 refuses them.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where an incomplete character at the end of bytes begins (bytes.size() when none does).
size_t incomplete_tail(std::string_view bytes) {
    // A character has at most four bytes, so at most three bytes are looked back at. E3 81 at the
    // end gives a tail two bytes from the end (3 > 2); E3 81 82 is whole (3 is not > 3).
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (is_continuation(c)) continue;
        return expected_length(c) > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

}  // namespace

void Utf8Check::feed(std::string_view piece) {
    if (!valid_) return;
    // The character held back from the last piece is completed first. With waiting E3 and piece
    // 81, the waiting bytes grow to two of three, and the check waits for the next piece.
    if (!waiting_.empty()) {
        const size_t need = expected_length(static_cast<unsigned char>(waiting_[0]));
        const size_t take = std::min(need - waiting_.size(), piece.size());
        waiting_.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (waiting_.size() < need) return;
        // The joined character is checked on its own, so a bad sequence across the boundary ends
        // the check for good.
        valid_ = is_utf8(waiting_.data(), waiting_.size());
        waiting_.clear();
        if (!valid_) return;
    }
    // The piece's incomplete end is held back; if no later piece completes it, valid() stays
    // false.
    const size_t tail = incomplete_tail(piece);
    valid_ = is_utf8(piece.data(), tail);
    waiting_.assign(piece.substr(tail));
}

std::string_view without_cut_character(std::string_view line) {
    return line.substr(0, incomplete_tail(line));
}

bool ChartLines::fill() {
    if (at_end_) return false;
    chunk_.resize(size_t(BMS_READ_CHUNK));
    const qint64 got = file_.read(chunk_.data(), BMS_READ_CHUNK);
    // A read of 0 bytes is the end and a negative one a failure; at_end_ keeps later calls from
    // reading again.
    if (got <= 0) {
        chunk_.clear();
        pos_ = 0;
        at_end_ = true;
        failed_ = got < 0;
        return false;
    }
    bytes_read_ += got;
    chunk_.resize(size_t(got));
    pos_ = 0;
    return true;
}

bool ChartLines::next(std::string& line, LineFacts* facts) {
    line.clear();
    if (facts) *facts = LineFacts{};
    bool any = false;  // a byte of this line (or its ending) has been read
    for (;;) {
        // At the end of the file, a last line without an ending counts only if a byte of it was
        // read, and never after a failed read.
        if (pos_ == chunk_.size() && !fill()) return any && !failed_;
        // skip_lf_ outlives a refill, so a CR at the end of one chunk and an LF at the start of
        // the next still end a single line.
        if (skip_lf_) {
            skip_lf_ = false;
            if (chunk_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        const std::string_view rest = std::string_view(chunk_).substr(pos_);
        size_t end = 0;
        while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r') ++end;
        if (end == rest.size()) end = std::string_view::npos;
        const std::string_view piece = rest.substr(0, end);
        any = true;
        // Bytes past the bound are still walked and fed to facts, so a 70000-byte line keeps 65536
        // bytes while its UTF-8 check covers all 70000.
        if (line.size() < BMS_MAX_LINE_BYTES)
            line.append(piece.substr(0, BMS_MAX_LINE_BYTES - line.size()));
        if (facts) {
            facts->non_ascii =
                facts->non_ascii || std::any_of(piece.begin(), piece.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                });
            facts->utf8.feed(piece);
        }
        // No ending in this chunk: the rest of the chunk belongs to the line, and the loop reads
        // the next chunk.
        if (end == std::string_view::npos) {
            pos_ = chunk_.size();
            continue;
        }
        skip_lf_ = rest[end] == '\r';
        pos_ += end + 1;
        return true;
    }
}

}  // namespace mde
