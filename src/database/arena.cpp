// Block allocation for the document arena, with a huge-page hint where the system has one.
#include "database/arena.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mde {

namespace {
constexpr size_t HUGE_PAGE = size_t(2) << 20;
}

Arena::~Arena() {
    for (void* b : blocks_) std::free(b);
}

const char* Arena::copy_text(std::string_view text) {
    if (text.empty()) return "";
    char* p = static_cast<char*>(allocate(text.size()));
    std::memcpy(p, text.data(), text.size());
    return p;
}

void Arena::refill(size_t at_least) {
    // A request larger than a block (a very long text) gets a block of its own; the rest of
    // the current block is left unused, which is at most one block per such text.
    size_t size = at_least > BLOCK_SIZE ? at_least : BLOCK_SIZE;
    size = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;  // aligned_alloc wants a multiple
    void* block = std::aligned_alloc(HUGE_PAGE, size);
    if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without transparent huge pages the call fails and nothing changes.
    (void)madvise(block, size, MADV_HUGEPAGE);
#endif
    blocks_.push_back(block);
    reserved_ += size;
    cur_ = static_cast<char*>(block);
    end_ = cur_ + size;
}

}  // namespace mde
