#include "genetics/IdleGenerations.h"

#include <cmath>

namespace vandrel {

double logChanceOfNothing(const std::vector<DemeChances>& demes) {
    // The product of the chances that each trial fails; where something is all but certain not to
    // happen, from the logarithms of those chances, so that its small chance keeps its digits.
    double nothing = 1;
    for (const DemeChances& d : demes) {
        nothing *= 1 - d.coalescence;
        for (int j = 0; j < d.lineages && d.migration > 0; ++j) nothing *= 1 - d.migration;
    }
    if (nothing < 1 - 0x1.0p-20) return std::log(nothing);
    double logNothing = 0;
    for (const DemeChances& d : demes)
        logNothing += std::log1p(-d.coalescence) + d.lineages * std::log1p(-d.migration);
    return logNothing;
}

int32_t idleGenerations(double logNothing, int32_t stretch, Xoshiro256pp& stream) {
    if (!(logNothing < 0)) return stretch;
    // P(idle >= k) = Q^k.
    const double idle = std::floor(std::log(stream.uniformPositive()) / logNothing);
    return idle < double(stretch) ? static_cast<int32_t>(idle) : stretch;
}

void firstEvent(const std::vector<DemeChances>& demes, double logNothing, Xoshiro256pp& stream,
                NextEvent& next) {
    double v = stream.uniform() * -std::expm1(logNothing);
    double unfailed = 1;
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
            next.deme = static_cast<int>(d);
            next.lineage = -1;
            if (fires(deme.coalescence)) return;
        }
        if (deme.migration > 0) {
            for (int j = 0; j < deme.lineages; ++j) {
                next.deme = static_cast<int>(d);
                next.lineage = j;
                if (fires(deme.migration)) return;
            }
        }
    }
    // Only rounding leaves v beyond the last trial that can succeed, which is where next stands.
}

NextEvent nextEvent(const std::vector<DemeChances>& demes, int32_t stretch, Xoshiro256pp& stream) {
    const double logNothing = logChanceOfNothing(demes);
    NextEvent next;
    next.idle = idleGenerations(logNothing, stretch, stream);
    if (next.idle < stretch) firstEvent(demes, logNothing, stream, next);
    return next;
}

}  // namespace vandrel
