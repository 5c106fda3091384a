// Memory for one read document: large blocks handed out by bumping a pointer, freed together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace mde {

// A 100,000-song table is millions of small texts, arrays and objects; one heap allocation each
// costs more than reading them. The arena takes them from blocks of a few megabytes that the
// kernel may back with huge pages (fewer first-touch faults), and never frees one by one.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    // Uninitialised storage of bytes, aligned to 8.
    void* allocate(size_t bytes) {
        size_t pad = (8 - reinterpret_cast<std::uintptr_t>(cur_) % 8) % 8;
        if (size_t(end_ - cur_) < bytes + pad) {
            refill(bytes);  // blocks start aligned
            pad = 0;
        }
        char* p = cur_ + pad;
        cur_ = p + bytes;
        return p;
    }
    template <typename T>
    T* allocate_array(size_t n) {
        static_assert(alignof(T) <= 8);
        return static_cast<T*>(allocate(n * sizeof(T)));
    }
    // A copy of text in the arena (not NUL-terminated). Texts are packed without alignment:
    // a song's dozen short texts lie side by side.
    const char* copy_text(std::string_view text);

    // Bytes taken from the system so far.
    size_t reserved_bytes() const { return reserved_; }

private:
    static constexpr size_t BLOCK_SIZE = size_t(4) << 20;

    void refill(size_t at_least);

    std::vector<std::pair<void*, size_t>> blocks_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    size_t reserved_ = 0;
};

}  // namespace mde
