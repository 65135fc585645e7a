#include "genetics/IdleGenerations.h"

#include <cmath>

namespace vandrel {

NextEvent nextEvent(const std::vector<DemeChances>& demes, int32_t stretch, Xoshiro256pp& stream) {
    // ln Q from the logarithms of the chances that each trial fails, so that a small chance of
    // anything keeps its digits.
    double logNothing = 0;
    for (const DemeChances& d : demes)
        logNothing += std::log1p(-d.coalescence) + d.lineages * std::log1p(-d.migration);
    NextEvent next;
    if (!(logNothing < 0)) {
        next.idle = stretch;
        return next;
    }
    // P(idle >= k) = Q^k.
    const double idle = std::floor(std::log(stream.uniformPositive()) / logNothing);
    if (!(idle < double(stretch))) {
        next.idle = stretch;
        return next;
    }
    next.idle = static_cast<int32_t>(idle);

    // The first trial that succeeds, given that one does: trial k with chance p_k comes first
    // with probability (prod of (1 - p_i) over the earlier ones) p_k / (1 - Q).
    double v = stream.uniform() * -std::expm1(logNothing);
    double unfailed = 1;
    int lastDeme = -1, lastLineage = -1;
    const auto fires = [&](double chance) {
        const double first = unfailed * chance;
        if (v < first) return true;
        v -= first;
        unfailed *= 1 - chance;
        return false;
    };
    for (std::size_t d = 0; d < demes.size(); ++d) {
        const DemeChances& deme = demes[d];
        if (deme.coalescence > 0) {
            lastDeme = static_cast<int>(d);
            lastLineage = -1;
            if (fires(deme.coalescence)) {
                next.deme = lastDeme;
                return next;
            }
        }
        if (deme.migration > 0) {
            for (int j = 0; j < deme.lineages; ++j) {
                lastDeme = static_cast<int>(d);
                lastLineage = j;
                if (fires(deme.migration)) {
                    next.deme = lastDeme;
                    next.lineage = j;
                    return next;
                }
            }
        }
    }
    // Only rounding leaves v beyond the last trial that can succeed.
    next.deme = lastDeme;
    next.lineage = lastLineage;
    return next;
}

}  // namespace vandrel
