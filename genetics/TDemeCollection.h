// All demes of the current genetic run.
#pragma once

namespace vandrel {

class TDemeCollection {
public:
    // Back to the initial, empty state; the World does this whenever the drainage changes.
    void clear() {}
};

}  // namespace vandrel
