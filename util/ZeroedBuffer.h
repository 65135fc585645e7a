// A large buffer of 16-bit values that starts as zeros without being written: the system hands out
// fresh zero pages (in large pages where it can) only as they are first touched, so a buffer filled
// front to back costs one pass over its memory instead of three (zeroing, clearing, filling).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vandrel {

class ZeroedBuffer {
public:
    int16_t* data() const { return values_.get(); }
    std::size_t capacity() const { return capacity_; }
    // Values 0 ... used() - 1 may have been written; those beyond are still the zeros of the start.
    std::size_t used() const { return used_; }

    // Room for `count` values, keeping the used ones; throws std::bad_alloc.
    void reserve(std::size_t count);
    // Values offset ... offset + length - 1 become zeros (within the capacity) and count as used.
    void clear(std::size_t offset, std::size_t length);

private:
    struct Free {
        void operator()(int16_t* p) const { std::free(p); }
    };
    std::unique_ptr<int16_t[], Free> values_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

}  // namespace vandrel
