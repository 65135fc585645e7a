// Growable array with an explicit growth step, used for the genealogy's location, time and allele lists.
// Capacity grows by a fixed delta and clear() returns to the size the list was made with.
#pragma once

#include <cstddef>
#include <vector>

#include "util/TException.h"

namespace vandrel {

template <class T>
class MY_TArrayAsVector {
public:
    // Room for upper + 1 entries; a full list grows by delta slots at a time.
    MY_TArrayAsVector(int upper, int delta)
        : initialCapacity_(upper + 1 > 0 ? upper + 1 : 0), delta_(delta > 0 ? delta : 0) {
        items_.resize(static_cast<std::size_t>(initialCapacity_));
    }

    // Appends value. A list made with delta 0 has a fixed size, so filling it beyond that is a
    // programming error rather than something to absorb silently.
    void add(const T& value) {
        if (count_ == capacity()) {
            if (delta_ == 0) throw TException("MY_TArrayAsVector::add : list is full");
            items_.resize(items_.size() + static_cast<std::size_t>(delta_));
        }
        items_[static_cast<std::size_t>(count_++)] = value;
    }

    // Drops every entry and gives back any storage gained by growing.
    void clear() {
        std::vector<T> fresh(static_cast<std::size_t>(initialCapacity_));
        items_.swap(fresh);
        count_ = 0;
    }

    T& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }

    int count() const { return count_; }
    int capacity() const { return static_cast<int>(items_.size()); }
    int initialCapacity() const { return initialCapacity_; }
    int delta() const { return delta_; }

private:
    std::vector<T> items_;
    int initialCapacity_;
    int delta_;
    int count_ = 0;
};

}  // namespace vandrel
