// The two uniform streams: published reference values, seeding and its log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demography/Deviates.h"
#include "demography/DrawSeed.h"
#include "demography/Random.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

using test::LogCapture;

struct ReferenceValues {
    std::map<int32_t, std::vector<double>> ran3BySeed;  // first value drawn with the seed as control
    std::vector<double> whUniform;
};

// random-reference.txt: "seed N" or "wh_uniform" opens a block of values, one a line; '#' comments.
ReferenceValues readReference() {
    const std::string fileName = test::testDataDir() + "/random-reference.txt";
    std::ifstream in(fileName);
    EXPECT_TRUE(in) << "cannot read " << fileName;
    ReferenceValues ref;
    std::vector<double>* block = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "seed") {
            int32_t seed = 0;
            words >> seed;
            block = &ref.ran3BySeed[seed];
        } else if (first == "wh_uniform") {
            block = &ref.whUniform;
        } else if (block) {
            block->push_back(std::stod(first));
        }
    }
    return ref;
}

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { resetRandomState(); }
    void TearDown() override { resetRandomState(); }
    LogCapture log;
};

TEST_F(RandomTest, Ran3ReproducesTheReferenceValuesOfEverySeed) {
    const ReferenceValues ref = readReference();
    ASSERT_EQ(ref.ran3BySeed.size(), 3u);
    for (const auto& [seed, values] : ref.ran3BySeed) {
        ASSERT_EQ(values.size(), 20u) << "seed " << seed;
        resetRandomState();
        int32_t control = seed;
        for (size_t i = 0; i < values.size(); ++i) {
            // The reference keeps nine decimals; ran3 returns multiples of 1e-9.
            EXPECT_NEAR(ran3(control), values[i], 0.6e-9) << "seed " << seed << ", value " << i;
            EXPECT_EQ(control, 1) << "a negative control value is replaced by 1 after seeding";
        }
    }
}

TEST_F(RandomTest, InitializeRan3SeedsAndDrawsOnceThenCallersContinueTheSequence) {
    const ReferenceValues ref = readReference();
    for (const auto& [seed, values] : ref.ran3BySeed) {
        log.clear();
        initialize_ran3(seed);
        EXPECT_EQ(log.text(), "Random generator initialized with seed = " + std::to_string(seed) + "\n");
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_NEAR(ran3(ran3Control), values[i], 0.6e-9) << "seed " << seed << ", value " << i;
    }
}

// Fingerprints of long streams recorded from the generator before its table learnt to advance in
// rounds: any change of order, of arithmetic or of a reseed's effect shows in the hash.
TEST_F(RandomTest, LongStreamsKeepEveryBitOfTheirValues) {
    const auto hashOf = [](int32_t control, int count, double& first, double& last) {
        uint64_t hash = 14695981039346656037ull;
        for (int i = 0; i < count; ++i) {
            last = ran3(control);
            if (i == 0) first = last;
            hash = (hash ^ std::bit_cast<uint64_t>(last)) * 1099511628211ull;
        }
        return hash;
    };
    double first = 0, last = 0;
    EXPECT_EQ(hashOf(1, 1000, first, last), 0x7b8e859bf9d46b10ull) << "a draw before any seed";
    const struct {
        int32_t seed;
        double first, last;
        uint64_t hash;
    } cases[] = {{-1, 0.298227348, 0.731482829, 0xf9782bdd83945b97ull},
                 {-7, 0.884048336, 0.123042475, 0xc94479bd866feb90ull},
                 {-99, 0.199970152, 0.126957047, 0x8ca5073858c18550ull},
                 {-123456789, 0.218471772, 0.432412337, 0x664b33b10e9c7b82ull},
                 {-161803398, 0.613610054, 0.373302406, 0xbaa21f57449746deull}};
    for (const auto& c : cases) {  // each reseeds in the middle of the previous stream
        EXPECT_EQ(hashOf(c.seed, 1000000, first, last), c.hash) << "seed " << c.seed;
        EXPECT_NEAR(first, c.first, 0.6e-9) << "seed " << c.seed;
        EXPECT_NEAR(last, c.last, 0.6e-9) << "seed " << c.seed;
    }
}

TEST_F(RandomTest, WichmannHillStartsFromTheSameSeedsAfterEveryReset) {
    const ReferenceValues ref = readReference();
    ASSERT_EQ(ref.whUniform.size(), 10u);
    for (int start = 0; start < 2; ++start) {
        resetRandomState();
        for (size_t i = 0; i < ref.whUniform.size(); ++i)
            EXPECT_NEAR(wh_uniform(), ref.whUniform[i], 1e-14) << "start " << start << ", value " << i;
    }
}

TEST_F(RandomTest, TheSameSeedGivesTheSameSequenceWhateverWasDrawnBefore) {
    auto drawMixed = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) out.push_back(ran3(ran3Control));
        for (int i = 0; i < 50; ++i) out.push_back(poisson_dev(i % 2 ? 4.0f : 40.0f));
        for (int i = 0; i < 50; ++i) out.push_back(binomial_dev(0.3f, 100));
        for (int i = 0; i < 50; ++i) out.push_back(gamma_dev(2.5));
        return out;
    };
    initialize_ran3(-4242);
    const std::vector<double> first = drawMixed();
    // Draw something else, leaving other parameters in the caches, then seed again.
    for (int i = 0; i < 100; ++i) {
        poisson_dev(17.0f);
        binomial_dev(0.2f, 300);
    }
    initialize_ran3(-4242);
    EXPECT_EQ(drawMixed(), first);
    initialize_ran3(-4243);
    EXPECT_NE(drawMixed(), first);
}

// A seed of 0 (or one too large for the generator) is replaced by a draw of the C library generator,
// which lies in [-32767, 0].
void expectReplacementLine(const std::string& text, const std::string& prefix) {
    const auto at = text.find(prefix);
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream rest(text.substr(at + prefix.size()));
    int32_t replacement = 1;
    rest >> replacement;
    EXPECT_TRUE(rest) << text;
    EXPECT_GE(replacement, -32767);
    EXPECT_LE(replacement, 0);
    EXPECT_EQ(rest.get(), '\n');
}

TEST_F(RandomTest, SeedZeroTakesAReplacementSeed) {
    initialize_ran3(0);
    expectReplacementLine(log.text(), "\tRandom generator initialized with lidum = ");
    EXPECT_EQ(log.text().rfind("\tRandom generator initialized with lidum = ", 0), 0u) << log.text();
    const double u = ran3(ran3Control);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST_F(RandomTest, ASeedTooLargeForTheGeneratorIsReplaced) {
    initialize_ran3(-161803399);
    EXPECT_EQ(log.text().rfind("initialize_ran3(const int seed)\n", 0), 0u) << log.text();
    expectReplacementLine(log.text(), "Given seed was too big, so Random generator initialized with seed = ");
}

TEST_F(RandomTest, ClockSeedIsANonPositiveSeedTheGeneratorAccepts) {
    const int32_t seed = clockSeed();
    EXPECT_LE(seed, 0);
    EXPECT_GE(seed, -10000098);
}

// The draws of a study: seeds that a chunk made anywhere finds again, spread over the whole range, and
// streams that owe nothing to what was drawn before.
TEST_F(RandomTest, EveryDrawHasItsOwnSeedAndAFreshStream) {
    std::vector<int32_t> seeds;
    for (int32_t run : {1, 2, maxStreamSeed}) {
        for (int64_t draw = 1; draw <= 2000; ++draw) {
            const int32_t seed = drawSeed(run, draw);
            ASSERT_GE(seed, 1);
            ASSERT_LE(seed, maxStreamSeed);
            seeds.push_back(seed);
        }
    }
    EXPECT_EQ(drawSeed(7, 13), drawSeed(7, 13));
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
    // 6000 seeds over the range: every tenth of it holds some.
    for (int tenth = 0; tenth < 10; ++tenth) {
        const auto from = std::lower_bound(seeds.begin(), seeds.end(), maxStreamSeed / 10 * tenth);
        EXPECT_GT(std::lower_bound(seeds.begin(), seeds.end(), maxStreamSeed / 10 * (tenth + 1)) - from, 400);
    }

    seedDrawStreams(drawSeed(7, 13));
    const double first = ran3(ran3Control), gammaFirst = wh_uniform();
    for (int k = 0; k < 1000; ++k) {
        ran3(ran3Control);
        wh_uniform();
    }
    seedDrawStreams(drawSeed(7, 13));
    EXPECT_EQ(ran3(ran3Control), first);
    EXPECT_EQ(wh_uniform(), gammaFirst);
}

}  // namespace
}  // namespace vandrel
