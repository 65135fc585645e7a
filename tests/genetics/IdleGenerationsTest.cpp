// The draws that let the fast coalescent pass over idle generations, against their exact
// probabilities: the idle generations are geometric with the chance that nothing happens, and the
// first event of an eventful generation comes with its probability given that something does.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "genetics/IdleGenerations.h"

namespace vandrel {
namespace {

constexpr int kDraws = 200000;

// Within four standard errors of a binomial proportion.
void expectFrequency(int count, double p, const char* what) {
    const double sd = std::sqrt(p * (1 - p) / kDraws);
    EXPECT_NEAR(double(count) / kDraws, p, 4 * sd + 1e-12) << what;
}

TEST(IdleGenerations, IdleStretchAndFirstEventFollowTheirProbabilities) {
    struct Case {
        std::vector<DemeChances> demes;
        int32_t stretch;
    };
    const Case cases[] = {
        {{{0.1, 0.05, 2}, {0, 0.2, 1}}, 1000},    // both kinds of event, in two demes
        {{{0.01, 0, 3}, {0.002, 0.001, 4}}, 50},  // rare events: the stretch often passes idle
        {{{1, 0, 2}}, 10},                        // a certain merge: no idle generation
        {{{0, 0, 1}, {0.3, 0, 2}}, 5},            // a deme where nothing can happen comes first
    };
    for (const Case& c : cases) {
        // The trials in their order, with their chances.
        std::vector<std::pair<std::pair<int, int>, double>> trials;
        double nothing = 1;
        for (std::size_t d = 0; d < c.demes.size(); ++d) {
            const DemeChances& deme = c.demes[d];
            if (deme.coalescence > 0) trials.push_back({{int(d), -1}, deme.coalescence});
            nothing *= 1 - deme.coalescence;
            for (int j = 0; j < deme.lineages; ++j) {
                if (deme.migration > 0) trials.push_back({{int(d), j}, deme.migration});
                nothing *= 1 - deme.migration;
            }
        }
        Xoshiro256pp stream(7);
        std::map<int32_t, int> idle;
        std::map<std::pair<int, int>, int> first;
        for (int i = 0; i < kDraws; ++i) {
            const NextEvent next = nextEvent(c.demes, c.stretch, stream);
            ASSERT_GE(next.idle, 0);
            ASSERT_LE(next.idle, c.stretch);
            ++idle[next.idle];
            if (next.idle < c.stretch) {
                ASSERT_GE(next.deme, 0);
                ++first[{next.deme, next.lineage}];
            } else {
                ASSERT_EQ(next.deme, -1);
            }
        }
        for (int32_t k = 0; k < 4 && k < c.stretch; ++k)
            expectFrequency(idle[k], std::pow(nothing, k) * (1 - nothing), "idle generations");
        expectFrequency(idle[c.stretch], std::pow(nothing, c.stretch), "the whole stretch idle");
        // P(trial t first) = P(an event within the stretch) x prod(1 - p_i, i < t) p_t / (1 - Q).
        const double eventful = 1 - std::pow(nothing, c.stretch);
        double unfailed = 1;
        for (const auto& [trial, chance] : trials) {
            expectFrequency(first[trial], eventful * unfailed * chance / (1 - nothing), "first event");
            unfailed *= 1 - chance;
        }
    }
}

TEST(IdleGenerations, NothingPossiblePassesTheWholeStretch) {
    Xoshiro256pp stream(3);
    const NextEvent next = nextEvent({{0, 0, 1}, {0, 0, 1}}, 123456, stream);
    EXPECT_EQ(next.idle, 123456);
    EXPECT_EQ(next.deme, -1);
}

}  // namespace
}  // namespace vandrel
