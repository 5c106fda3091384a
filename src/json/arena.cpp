// Block allocation for the document arena, with a huge-page hint where the system has one.
#include "json/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define MDE_ARENA_MMAP 1
#elif defined(_WIN32)
#include <malloc.h>
#endif

namespace mde {

namespace {
constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Blocks come straight from the system, not from malloc: freed, they go back at once. Taken
// from malloc they would raise its threshold for mapping large requests, and later blocks would
// come from the heap, where a freed one stays resident.
void* allocate_block(size_t size) {
#if defined(MDE_ARENA_MMAP)
    // Mapped with a huge page of slack, then trimmed to a huge-page aligned range.
    const size_t mapped = size + HUGE_PAGE;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(p);
    char* aligned =
        start + (HUGE_PAGE - reinterpret_cast<std::uintptr_t>(start) % HUGE_PAGE) % HUGE_PAGE;
    if (aligned != start) munmap(start, size_t(aligned - start));
    const size_t tail = size_t(start + mapped - (aligned + size));
    if (tail) munmap(aligned + size, tail);
#if defined(MADV_HUGEPAGE)
    // Only advice: without transparent huge pages the call fails and nothing changes.
    (void)madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
#elif defined(_WIN32)
    return _aligned_malloc(size, HUGE_PAGE);
#else
    return std::aligned_alloc(HUGE_PAGE, size);
#endif
}

void free_block(void* block, size_t size) {
#if defined(MDE_ARENA_MMAP)
    munmap(block, size);
#elif defined(_WIN32)
    (void)size;
    _aligned_free(block);
#else
    (void)size;
    std::free(block);
#endif
}
}  // namespace

Arena::~Arena() {
    for (const auto& [block, size] : blocks_) free_block(block, size);
}

const char* Arena::copy_text(std::string_view text) {
    if (text.empty()) return "";
    if (size_t(end_ - cur_) < text.size()) refill(text.size());
    char* p = cur_;
    cur_ += text.size();
    std::memcpy(p, text.data(), text.size());
    return p;
}

void Arena::refill(size_t at_least) {
    // A request larger than a block (a very long text) gets a block of its own; the rest of
    // the current block is left unused, which is at most one block per such text.
    size_t size = at_least > BLOCK_SIZE ? at_least : BLOCK_SIZE;
    size = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;  // whole huge pages
    void* block = allocate_block(size);
    if (!block) throw std::bad_alloc();
    blocks_.emplace_back(block, size);
    reserved_ += size;
    cur_ = static_cast<char*>(block);
    end_ = cur_ + size;
}

}  // namespace mde
