// Lets a front end keep its screen alive inside the long steps of one command: reading a large
// drainage, building its database, cutting it to a fixed length, one generation of a large drainage.
// The loops of those steps tick once per unit of work (a record, a segment); a tick costs a
// decrement, and only every few thousand ticks is the clock looked at. The hook runs when a
// quarter of the front end's budget of 100 ms has passed since it last ran.
#pragma once

#include <cstdint>
#include <functional>

namespace vandrel {

namespace progress_detail {
inline int32_t ticksLeft = 0;  // ticks until the clock is looked at again
void lookAtClock();
}  // namespace progress_detail

// Installs the hook; an empty function removes it (the default, as in vandrel-batch and the tests).
// The hook must not change what the ticking loop works on.
void setProgressHook(std::function<void()> hook);

inline void progressTick() {
    if (--progress_detail::ticksLeft <= 0) progress_detail::lookAtClock();
}

}  // namespace vandrel
