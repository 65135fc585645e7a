// Settings no model can use are refused before a run starts, naming the field and its value.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/SettingsCheck.h"
#include "core/World.h"
#include "genetics/GeneticParameters.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/MemoryBudget.h"
#include "util/TException.h"

namespace vandrel {
namespace {

// The message is compared whole, so it fixes the field name, the printed value and the reason
// together.
struct Case {
    std::function<void(TSettings&)> change;
    std::string message;
};

// Every case is a usable record with one field changed; the usable record itself passes.
void expectRefusals(void (*check)(const TSettings&), const std::vector<Case>& cases);

// Values accepted by both the demographic and the genetic check. Fields not set here keep the
// defaults of TSettings. Several cases count on these numbers, above all the 10 generations and
// 1000 coalescent generations, so changing them shifts the limits tested below.
TSettings usable() {
    TSettings s;
    s.carrCap = 100;
    s.nbGenerations = 10;
    s.growthRate = 0.2f;
    s.migrCol = 0.5f;
    s.migrOcc = 0.1f;
    s.migrUpDown = 1;
    // Set through the method, which also stores the type's name.
    s.setDataType(DNA);
    s.nbGeneticSims = 1;
    s.maxCoalGenerations = 1000;
    s.transitionFraction = 0.33f;
    s.nbRateCategories = 1;
    return s;
}

void expectRefusals(void (*check)(const TSettings&), const std::vector<Case>& cases) {
    // The unchanged record is checked first. Without this, a refusal below could come from the
    // common values and not from the field under test.
    EXPECT_EQ(test::failureText([&] { check(usable()); }), "no exception");
    for (const Case& c : cases) {
        // A fresh record for each case, so that changes do not add up.
        TSettings s = usable();
        c.change(s);
        EXPECT_EQ(test::failureText([&] { check(s); }), c.message);
    }
}

// NaN makes every ordered comparison false, so a check written as value < 0 would let it through.
// The cases with NaN therefore expect the message about finite numbers.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(SettingsCheck, DemographicSettingsNoModelCanUseAreRefused) {
    // Infinity is greater than 0 and would satisfy the rule for migrUpDown, so its case shows that
    // finiteness is tested separately. For growthRate the bound itself is refused: -1 fails, only
    // larger values pass.
    const std::vector<Case> cases = {
        {[](TSettings& s) { s.migrUpDown = 0; },
         "Setting 'migrUpDown' = 0 cannot be used: the upstream migration ratio must be greater than 0!"},
        {[](TSettings& s) { s.migrUpDown = -2; },
         "Setting 'migrUpDown' = -2 cannot be used: the upstream migration ratio must be greater than 0!"},
        {[](TSettings& s) { s.migrUpDown = inf; },
         "Setting 'migrUpDown' = inf cannot be used: it must be a finite number!"},
        {[](TSettings& s) { s.migrCol = 1.5f; },
         "Setting 'migrCol' = 1.5 cannot be used: a migration rate lies between 0 and 1!"},
        {[](TSettings& s) { s.migrOcc = -0.1f; },
         "Setting 'migrOcc' = -0.1 cannot be used: a migration rate lies between 0 and 1!"},
        {[](TSettings& s) { s.migrOcc = nan; },
         "Setting 'migrOcc' = nan cannot be used: it must be a finite number!"},
        {[](TSettings& s) { s.growthRate = nan; },
         "Setting 'growthRate' = nan cannot be used: it must be a finite number!"},
        {[](TSettings& s) { s.growthRate = -1; },
         "Setting 'growthRate' = -1 cannot be used: the growth rate must be greater than -1!"},
        {[](TSettings& s) { s.carrCap = -5; },
         "Setting 'carrCap' = -5 cannot be used: a carrying capacity cannot be negative!"},
        {[](TSettings& s) { s.nbGenerations = -1; },
         "Setting 'nbGenerations' = -1 cannot be used: the number of generations cannot be negative!"},
    };
    expectRefusals(checkDemographicSettings, cases);
}

// The clock counts years before present in 32 bits: a run whose generations would take it beyond
// them is refused before it starts, instead of overflowing on the way.
TEST(SettingsCheck, YearsBeforePresentMustFitTheClock) {
    // The cases share this ending and differ in which field is blamed, which is the point of the
    // test.
    const char* const reason =
        " cannot be used: the years before present of the run's generations would not fit the clock!";
    // A single large factor is enough. With 3000000 years per generation, the 1010 generations of
    // the usable record span 3030000000 years, beyond the 32-bit limit of 2147483647, although the
    // setting itself fits.
    const std::vector<Case> cases = {
        {[](TSettings& s) {
             // This start leaves 647 years up to 2147483647, while ten generations of 100 years
             // already take 1000.
             s.realTimeBP = 2147483000;
             s.generationTime = 100;
         },
         std::string("Setting 'realTimeBP' = 2147483000") + reason},
        {[](TSettings& s) {
             // The same at the lower end: 648 years remain down to -2147483648.
             s.realTimeBP = -2147483000;
             s.generationTime = 100;
         },
         std::string("Setting 'realTimeBP' = -2147483000") + reason},
        {[](TSettings& s) { s.generationTime = 3000000; },
         std::string("Setting 'generationTime' = 3000000") + reason},
        {[](TSettings& s) { s.generationTime = -2147483647; },
         std::string("Setting 'generationTime' = -2147483647") + reason},
        // The larger factor is the one the user set: 1e8 generations, not their 25 years each.
        {[](TSettings& s) {
             // 100000000 generations of 25 years are 2500000000 years.
             s.generationTime = 25;
             s.nbGenerations = 100000000;
         },
         std::string("Setting 'nbGenerations' = 100000000") + reason},
        {[](TSettings& s) {
             // Here the product is 4000000000 years, and the coalescent generations are the larger
             // factor, so they are named.
             s.generationTime = 20;
             s.maxCoalGenerations = 200000000;
         },
         std::string("Setting 'maxCoalGenerations' = 200000000") + reason},
        {[](TSettings& s) { s.nbDemogSims = 2147483647; },
         "Setting 'nbDemogSims' = 2147483647 cannot be used: more than a million demographic simulations "
         "would run for months!"},
    };
    expectRefusals(checkDemographicSettings, cases);
    // The accepted side of the limit, which keeps the check from becoming too strict.
    TSettings edge = usable();
    edge.generationTime = 1000;
    // The start is 2146473647. Adding 1010 generations of 1000 years, or 1010000, gives exactly
    // 2147483647, the largest 32-bit value.
    edge.realTimeBP = 2147483647 - 1010 * 1000;  // 10 generations forward and 1000 back just fit
    EXPECT_EQ(test::failureText([&] { checkDemographicSettings(edge); }), "no exception");
}

TEST(SettingsCheck, CountsThatWouldRunForMonthsAreRefused) {
    const std::vector<Case> cases = {
        {[](TSettings& s) { s.nbIndepLoci = 2147483647; },
         "Setting 'nbIndepLoci' = 2147483647 cannot be used: more than a million independent loci would run "
         "for months!"},
        {[](TSettings& s) {
             // 1000 loci are below the limit of a million, but 1000 times 2000000 is two billion
             // simulations. The refusal names the larger of the two.
             s.nbIndepLoci = 1000;
             s.nbGeneticSims = 2000000;
         },
         "Setting 'nbGeneticSims' = 2000000 cannot be used: with nbIndepLoci it asks for more than a billion "
         "coalescent simulations!"},
    };
    expectRefusals(checkGeneticSettings, cases);
}

TEST(SettingsCheck, GeneticSettingsNoModelCanUseAreRefused) {
    const std::vector<Case> cases = {
        {[](TSettings& s) { s.nbGeneticSims = -1; },
         "Setting 'nbGeneticSims' = -1 cannot be used: the number of genetic simulations cannot be "
         "negative!"},
        {[](TSettings& s) { s.mutationRate = inf; },
         "Setting 'mutationRate' = inf cannot be used: it must be a finite number!"},
        {[](TSettings& s) { s.transitionFraction = 2; },
         "Setting 'transitionFraction' = 2 cannot be used: a fraction lies between 0 and 1!"},
        {[](TSettings& s) { s.gammaA = -0.5f; },
         "Setting 'gammaA' = -0.5 cannot be used: the gamma shape cannot be negative!"},
        {[](TSettings& s) {
             // The shape has to be set as well, since the message about zero categories concerns
             // rate variation.
             s.gammaA = 0.5f;
             s.nbRateCategories = 0;
         },
         "Setting 'nbRateCategories' = 0 cannot be used: rate variation needs at least one category!"},
        {[](TSettings& s) { s.gsmGeometric = 1.5f; },
         "Setting 'gsmGeometric' = 1.5 cannot be used: a probability lies between 0 and 1!"},
        {[](TSettings& s) {
             // The value 1 passes the general range from 0 to 1 and is refused only for
             // microsatellites, so this case needs the data type too.
             s.dataType = MICROSAT;
             s.gsmGeometric = 1;
         },
         "Setting 'gsmGeometric' = 1 cannot be used: the GSM parameter of microsatellites must be below 1!"},
        {[](TSettings& s) { s.snpMinFreq = -0.1f; },
         "Setting 'snpMinFreq' = -0.1 cannot be used: a frequency lies between 0 and 1!"},
        {[](TSettings& s) { s.divergenceTime = -3; },
         "Setting 'divergenceTime' = -3 cannot be used: a divergence time cannot be negative!"},
    };
    expectRefusals(checkGeneticSettings, cases);
}

// A table sized by a setting is measured before it is allocated: the system would grant it and kill the
// run when its pages are touched. Linked loci are measured again once the genes are known.
TEST(SettingsCheck, TablesBeyondTheMemoryAreRefusedNamingTheirField) {
    // The smallest table in the cases needs about 60.13e9 bytes. With a larger budget the refusals
    // might rightly not come, so the test is skipped.
    if (memoryBudgetBytes() > 60e9) GTEST_SKIP() << "a computer that could hold these tables";
    // The end of the message depends on the computer, so it is built from the same budget that the
    // check reports.
    const std::string beyond =
        ", more than this computer's memory allows (" + megabytes(memoryBudgetBytes()) + ")!";
    const std::vector<Case> cases = {
        {[](TSettings& s) {
             // The expected 60130 MB correspond to 28 bytes for each of the 2147483647 categories,
             // with a megabyte of a million bytes. The 77309 MB of the next case are 36 bytes per
             // site.
             s.gammaA = 0.5f;
             s.nbRateCategories = 2147483647;
         },
         "Setting 'nbRateCategories' = 2147483647 cannot be used: its tables would need 60130 MB" + beyond},
        {[](TSettings& s) { s.nbLinkedLoci = 2147483647; },
         "Setting 'nbLinkedLoci' = 2147483647 cannot be used: the tables of its sites would need 77309 MB" +
             beyond},
    };
    expectRefusals(checkGeneticSettings, cases);
    TSettings s = usable();
    s.nbLinkedLoci = 100000000;
    // The number of genes is a parameter here because the settings do not hold it. 1202400 MB over
    // 100000000 sites are 12024 bytes per site.
    EXPECT_EQ(
        test::failureText([&] { checkGeneticTables(s, 1000); }),
        "Setting 'nbLinkedLoci' = 100000000 cannot be used: with 1000 sampled genes, the tables of its sites "
        "would need 1202400 MB" +
            beyond);
    // At the same 12024 bytes per site, 1000 sites need about 12 MB, so the same record passes.
    s.nbLinkedLoci = 1000;
    EXPECT_EQ(test::failureText([&] { checkGeneticTables(s, 1000); }), "no exception");
}

// The run refuses before anything is computed: the database stays as BuildDB left it.
TEST(SettingsCheck, SimulateDemographyRefusesBeforeItStarts) {
    test::TempDir dir;
    test::LogCapture log;
    test::FakeWindow window;
    World world(&window, 1);
    test::writeDrainage(dir, world, test::chain(2));
    test::useSmallSettings(world, 5);
    world.BuildWorld();
    world.BuildDB();
    // Spoiled only after both builds, so that a fresh database exists whose state can be compared.
    world.settings.migrUpDown = 0;
    EXPECT_EQ(
        test::failureText([&] { world.SimulateDemography(); }),
        "Setting 'migrUpDown' = 0 cannot be used: the upstream migration ratio must be greater than 0!");
    // Still fresh and without a single message pump: the refusal came before the first generation.
    EXPECT_TRUE(world.dbFresh);
    EXPECT_EQ(window.messagePumps, 0);
    EXPECT_FALSE(world.isRunning());
}

}  // namespace
}  // namespace vandrel
