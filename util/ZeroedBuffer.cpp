#include "util/ZeroedBuffer.h"

#include <algorithm>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vandrel {

namespace {

// One page fault per 2 MB instead of per 4 kB: a generation of a 10^5-segment drainage fills 200
// small pages. Only a hint; without it the small pages work as well.
void preferLargePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kLarge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

void ZeroedBuffer::reserve(std::size_t count) {
    if (count <= capacity_ || count == 0) return;
    // calloc takes fresh pages for a large block and knows that they are zeros already.
    auto* fresh = static_cast<int16_t*>(std::calloc(count, sizeof(int16_t)));
    if (!fresh) throw std::bad_alloc();
    preferLargePages(fresh, count * sizeof(int16_t));
    std::copy_n(values_.get(), used_, fresh);
    values_.reset(fresh);
    capacity_ = count;
}

void ZeroedBuffer::clear(std::size_t offset, std::size_t length) {
    const std::size_t end = std::min(offset + length, capacity_);
    if (offset < used_) std::fill(values_.get() + offset, values_.get() + std::min(end, used_), int16_t{0});
    used_ = std::max(used_, end);
}

}  // namespace vandrel
