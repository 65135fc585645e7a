// The two generators give the demographic models 2-4 the same distributions: on the small example
// and on the Elbe, many runs of each, compared quantity by quantity (segment sizes at several
// generations, the migrants from each neighbour, first arrivals): means and variances within four
// standard errors, and two-sample Kolmogorov-Smirnov tests that do not reject at 1 % after a
// Bonferroni correction over all the quantities of a case.
//
// The runs are few enough for CI; VANDREL_GENERATOR_RUNS=N sets the runs per generator (the
// validation script uses 2000), VANDREL_GENERATOR_ELBE_RUNS=N those of the Elbe alone (to fit a
// run of the script in the time at hand) and VANDREL_GENERATOR_FULL=1 runs the Elbe over all its
// generations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

int fromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// What is measured of one run: the cells and generations it is read at.
struct Probes {
    std::vector<std::size_t> cells;
    std::vector<int32_t> generations;
};

struct Sample {
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;  // per quantity, one value a run

    void add(std::size_t& q, const std::string& name, double value) {
        if (q == names.size()) {
            names.push_back(name);
            values.emplace_back();
        }
        values[q++].push_back(value);
    }
};

void measure(const World& world, const Probes& probes, Sample& sample) {
    const auto& segments = world.stateDB->segments;
    std::size_t q = 0;
    for (const int32_t t : probes.generations) {
        double total = 0, occupied = 0;
        for (const TSegment* s : segments) {
            total += sizeAt(*s, t);
            occupied += sizeAt(*s, t) > 0 ? 1 : 0;
        }
        const std::string at = " at " + std::to_string(t);
        sample.add(q, "total size" + at, total);
        sample.add(q, "occupied segments" + at, occupied);
        for (const std::size_t cell : probes.cells)
            sample.add(q, "size of segment " + std::to_string(segments[cell]->id) + at,
                       sizeAt(*segments[cell], t));
    }
    const int32_t last = world.settings.nbGenerations;
    for (const std::size_t cell : probes.cells) {
        const TSegment& s = *segments[cell];
        const std::string name = "segment " + std::to_string(s.id);
        sample.add(q, "first arrival in " + name, firstArrival(s, 1));
        for (int32_t j = 0; j < s.nbNeighbour; ++j) {
            double all = 0;
            for (int32_t t = 1; t <= last; ++t) all += immigrantsAt(s, j, t);
            const std::string from =
                " from neighbour " + std::to_string(s.neighbours[j]->id) + " into " + name;
            sample.add(q, "migrants" + from, all);
            sample.add(q, "migrants at " + std::to_string(last / 2) + from, immigrantsAt(s, j, last / 2));
        }
    }
}

struct Project {
    std::string file;
    int32_t generations;  // 0: the project's own
};

// `runs` demographic simulations of `model` in one World seeded with `seed`.
Sample simulate(const Project& project, int model, Generator generator, int32_t seed, int runs,
                const Probes* probes, std::unique_ptr<World>* keep = nullptr) {
    static test::FakeWindow window;
    auto world = std::make_unique<World>(&window, seed);
    world->settings.loadSettingsFile(project.file);
    world->settings.demogModel = model;
    world->settings.generator = generator;
    if (project.generations > 0) world->settings.nbGenerations = project.generations;
    world->BuildWorld();
    world->BuildDB();
    Sample sample;
    for (int r = 0; r < runs; ++r) {
        world->SimulateDemography();
        if (probes) measure(*world, *probes, sample);
    }
    if (keep) *keep = std::move(world);
    return sample;
}

// Cells colonised about a quarter, half and three quarters of the way through a pilot run, and the
// source's own; generations a tenth, a quarter, a half and all of the way.
Probes chooseProbes(const Project& project, int model) {
    std::unique_ptr<World> pilot;
    simulate(project, model, Generator::Exact, 977, 1, nullptr, &pilot);
    const auto& segments = pilot->stateDB->segments;
    const int32_t last = pilot->settings.nbGenerations;
    Probes probes;
    probes.generations = {last / 10, last / 4, last / 2, last};
    for (const double share : {0.0, 0.25, 0.5, 0.75}) {
        const auto target = static_cast<int32_t>(share * last);
        std::size_t best = 0;
        int32_t bestGap = INT32_MAX;
        for (std::size_t cell = 0; cell < segments.size(); ++cell) {
            const int32_t arrival = firstArrival(*segments[cell], 1);
            if (arrival < 0) continue;
            const int32_t gap = std::abs(arrival - target);
            if (gap < bestGap) {
                bestGap = gap;
                best = cell;
            }
        }
        if (std::find(probes.cells.begin(), probes.cells.end(), best) == probes.cells.end())
            probes.cells.push_back(best);
    }
    return probes;
}

struct Summary {
    double mean = 0, variance = 0, fourth = 0;
};

Summary summarise(const std::vector<double>& x) {
    Summary s;
    const double n = static_cast<double>(x.size());
    for (const double v : x) s.mean += v / n;
    for (const double v : x) {
        const double d = v - s.mean;
        s.variance += d * d / n;
        s.fourth += d * d * d * d / n;
    }
    return s;
}

// P(D >= d) of the two-sample Kolmogorov-Smirnov statistic, asymptotically (conservative for the
// ties of discrete values).
double ksPValue(std::vector<double> a, std::vector<double> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::size_t i = 0, j = 0;
    double d = 0;
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    while (i < a.size() && j < b.size()) {
        const double v = std::min(a[i], b[j]);
        while (i < a.size() && a[i] == v) ++i;
        while (j < b.size() && b[j] == v) ++j;
        d = std::max(d, std::fabs(static_cast<double>(i) / na - static_cast<double>(j) / nb));
    }
    const double ne = std::sqrt(na * nb / (na + nb));
    const double lambda = (ne + 0.12 + 0.11 / ne) * d;
    if (lambda < 0.3) return 1;
    double p = 0;
    for (int k = 1; k <= 100; ++k)
        p += 2 * ((k % 2 == 1) ? 1 : -1) * std::exp(-2.0 * k * k * lambda * lambda);
    return std::clamp(p, 0.0, 1.0);
}

// Compares the two samples quantity by quantity; returns the failures, one line each, and prints
// every quantity when asked (the validation script does).
std::vector<std::string> compare(const Sample& exact, const Sample& fast, const std::string& caseName) {
    std::vector<std::string> failures;
    const bool verbose = std::getenv("VANDREL_GENERATOR_REPORT") != nullptr;
    const double alpha = 0.01 / static_cast<double>(exact.names.size());
    for (std::size_t q = 0; q < exact.names.size(); ++q) {
        const std::vector<double>& a = exact.values[q];
        const std::vector<double>& b = fast.values[q];
        const Summary sa = summarise(a), sb = summarise(b);
        const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
        const double seMean = std::sqrt(sa.variance / na + sb.variance / nb);
        const double seVariance = std::sqrt((sa.fourth - sa.variance * sa.variance) / na +
                                            (sb.fourth - sb.variance * sb.variance) / nb);
        const double zMean = seMean > 0 ? (sb.mean - sa.mean) / seMean : (sa.mean == sb.mean ? 0 : INFINITY);
        const double zVariance = seVariance > 0 ? (sb.variance - sa.variance) / seVariance
                                                : (sa.variance == sb.variance ? 0 : INFINITY);
        const double p = ksPValue(a, b);
        std::ostringstream line;
        line << caseName << ": " << exact.names[q] << ": mean " << sa.mean << " / " << sb.mean << " (z "
             << std::setprecision(3) << zMean << "), variance " << sa.variance << " / " << sb.variance
             << " (z " << zVariance << "), KS p " << p;
        if (verbose) std::cout << line.str() << "\n";
        if (std::fabs(zMean) > 4 || std::fabs(zVariance) > 4 || p < alpha) failures.push_back(line.str());
    }
    return failures;
}

struct Case {
    const char* name;
    Project project;
    int runs;
};

class GeneratorsAgreeAtScale : public ::testing::TestWithParam<int> {};

TEST_P(GeneratorsAgreeAtScale, OnTheExampleAndTheElbe) {
    const int model = GetParam();
    const test::LogCapture quiet;
    const std::string examples = std::string(VANDREL_EXAMPLES);
    const bool full = fromEnvironment("VANDREL_GENERATOR_FULL", 0) != 0;
    const Case cases[] = {
        {"example", {examples + "/example.txt", 0}, fromEnvironment("VANDREL_GENERATOR_RUNS", 600)},
        {"Elbe",
         {examples + "/river/river.txt", full ? 0 : 400},
         fromEnvironment("VANDREL_GENERATOR_ELBE_RUNS", fromEnvironment("VANDREL_GENERATOR_RUNS", 30))},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ", model " + std::to_string(model);
        SCOPED_TRACE(name);
        const Probes probes = chooseProbes(c.project, model);
        const Sample exact = simulate(c.project, model, Generator::Exact, 1234 + model, c.runs, &probes);
        const Sample fast = simulate(c.project, model, Generator::Fast, 1234 + model, c.runs, &probes);
        ASSERT_EQ(exact.names, fast.names);
        ASSERT_GE(exact.names.size(), 20u);
        const std::vector<std::string> failures = compare(exact, fast, name);
        std::string text;
        for (const std::string& f : failures) text += f + "\n";
        EXPECT_TRUE(failures.empty())
            << failures.size() << " of " << exact.names.size() << " quantities differ:\n"
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, GeneratorsAgreeAtScale, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace vandrel
