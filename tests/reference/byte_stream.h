// The byte stream the reference reader hands RapidJSON: a memory block or a file read in large
// pieces, with the numbers past the library's range patched out and handed back from their text.
#pragma once

#include <QFile>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/reader.h>

#include "text/text.h"

namespace mde::reference {

// A byte source for RapidJSON: either a memory block or a file read in large pieces, so a big
// database never sits in memory twice (once as bytes, once as values).
class ByteStream {
public:
    using Ch = char;

    explicit ByteStream(std::string_view bytes)
        : cur_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    explicit ByteStream(QFile* file) : file_(file), buffer_(new char[BUFFER_SIZE]) {
        cur_ = end_ = buffer_.get();
        refill();
    }

    Ch Peek() {
        if (cur_ == end_ && !refill()) return '\0';
        return *cur_;
    }
    Ch Take() {
        if (cur_ == end_ && !refill()) return '\0';
        return *cur_++;
    }
    size_t Tell() const { return consumed_before_ + size_t(cur_ - begin_of_block()); }

    // The white space between tokens (most of a song table's bytes are indentation), skipped
    // in the buffer without a refill check per byte.
    void skip_whitespace() {
        do {
            while (cur_ != end_ && is_json_space(*cur_)) ++cur_;
        } while (cur_ == end_ && refill());
    }

    // Numbers the library cannot take stand in this text as "0" padded with spaces to the
    // same length (so every offset, line and column stays the same); their own text is kept
    // here, in order, and handed back for the "0" read at each place.
    struct Patch {
        size_t offset;
        std::string text;
    };
    void set_patches(const std::vector<Patch>* patches) { patches_ = patches; }
    std::string_view number_text(const char* str, size_t len) {
        if (patches_ && next_patch_ < patches_->size() && len == 1 &&
            (*patches_)[next_patch_].offset + 1 == Tell())
            return (*patches_)[next_patch_++].text;
        return {str, len};
    }
    bool at_end() { return cur_ == end_ && !refill(); }
    bool is_file() const { return file_ != nullptr || patched_file_; }
    // A file's bytes read again into memory (the patched second reading) still name a file.
    void mark_as_file() { patched_file_ = true; }
    bool read_failed() const { return read_failed_; }
    // Read with FAST_FLAGS: the handlers check texts for well-formed UTF-8 themselves.
    bool handlers_check_utf8() const { return handlers_check_utf8_; }
    void set_handlers_check_utf8(bool on) { handlers_check_utf8_ = on; }

    // Unused: the reader never writes in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    static constexpr qint64 BUFFER_SIZE = 1 << 18;

    const char* begin_of_block() const { return file_ ? buffer_.get() : block_start_; }

    bool refill() {
        if (!file_) return false;
        consumed_before_ += size_t(end_ - buffer_.get());
        const qint64 n = file_->read(buffer_.get(), BUFFER_SIZE);
        if (n < 0) read_failed_ = true;
        cur_ = buffer_.get();
        end_ = cur_ + (n > 0 ? n : 0);
        return n > 0;
    }

    QFile* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    const char* block_start_ = cur_;
    size_t consumed_before_ = 0;
    bool read_failed_ = false;
    const std::vector<Patch>* patches_ = nullptr;
    size_t next_patch_ = 0;
    bool patched_file_ = false;
    bool handlers_check_utf8_ = false;
};

}  // namespace mde::reference

namespace rapidjson {
template <>
inline void SkipWhitespace(mde::reference::ByteStream& is) {
    is.skip_whitespace();
}
}  // namespace rapidjson
