// A run and the window's message pump: commands refused while a run is under way, and the Stop of a
// demographic or genetic simulation at a generation or replicate boundary.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SmallProject.h"
#include "core/World.h"
#include "core/WorldOperations.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using RunControlTest = test::SmallProject;
using test::kGenerations;

// Matches may overlap, because the search resumes one character after the last hit: "aa" occurs
// twice in "aaa". The callers pass long, distinctive texts, so there the result is a plain count.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The name goes only into the trace of a failed round. The callable gets the temporary folder as
// well, for commands that need a file.
struct Command {
    const char* name;
    std::function<void(World&, const test::TempDir&)> run;
};

// Fourteen entries, each passing its arguments straight to one operation. The deleteSegment entry
// looks up segment 4 before the call itself, so the drainage must exist at that moment. A new
// operation that changes the world belongs in this table too.
const std::vector<Command> commands = {
    {"LoadSettings", [](World& w, const test::TempDir& d) { w.LoadSettings(d.file("p.txt")); }},
    {"ClearWorld", [](World& w, const test::TempDir&) { w.ClearWorld(); }},
    {"BuildWorld", [](World& w, const test::TempDir&) { w.BuildWorld(); }},
    {"BuildDB", [](World& w, const test::TempDir&) { w.BuildDB(); }},
    {"SetStartingConditions", [](World& w, const test::TempDir&) { w.SetStartingConditions(); }},
    {"SimulateDemography", [](World& w, const test::TempDir&) { w.SimulateDemography(); }},
    {"IterateCells", [](World& w, const test::TempDir&) { w.IterateCells(); }},
    {"SimulateGeneticData", [](World& w, const test::TempDir&) { w.SimulateGeneticData(); }},
    {"resizeByRemovingLoops", [](World& w, const test::TempDir&) { resizeByRemovingLoops(w); }},
    {"resizeToDrainageWithSample", [](World& w, const test::TempDir&) { resizeToDrainageWithSample(w); }},
    {"resizeByDeletingUpperMostSeg",
     [](World& w, const test::TempDir&) { resizeByDeletingUpperMostSeg(w, 1); }},
    {"resizeSmallestDrainageWithSideSeg",
     [](World& w, const test::TempDir&) { resizeSmallestDrainageWithSideSeg(w, 1); }},
    {"deleteSegment", [](World& w, const test::TempDir&) { deleteSegment(w, w.drainage->findSegment(4)); }},
    {"resizeFixedLengthSegs", [](World& w, const test::TempDir&) { resizeFixedLengthSegs(w, 500); }},
};

// Every command tried from the message pump of a running simulation is refused, and the run goes on
// over the drainage and database it started with.
TEST_F(RunControlTest, CommandsFromTheMessagePumpAreRefusedWhileARunIsUnderWay) {
    // Fourteen commands in two kinds of run make 28 rounds on the same world, so a command that
    // got through could also upset the rounds after it.
    for (const bool genetics : {false, true}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) +
                         (genetics ? " during the genetics" : " during the demography"));
            // This preparatory run happens while no callback is installed, so the command is tried
            // during the genetics and not here.
            if (genetics) world.SimulateDemography();
            // Only the address is kept. If a command replaced the drainage during the run, the
            // comparison after it would differ.
            const TSegmentVector* drainage = world.drainage.get();
            // The two bracketed texts separate the outcomes: this one survives if the pump is not
            // called at all, "(accepted)" means the command returned normally.
            std::string refusal = "(not tried)";
            bool runningSeen = false;
            window.onMessages = [&] {
                // One attempt per run: after the first pump the text has changed, and later pumps
                // return at once.
                if (refusal != "(not tried)") return;
                runningSeen = world.isRunning();
                try {
                    // This call is nested inside the simulation that is pumping messages, on the
                    // same stack.
                    command.run(world, dir);
                    refusal = "(accepted)";
                } catch (const TException& e) {
                    // The exception is caught inside the callback. If it escaped, it would unwind
                    // through the simulation and end the run that has to go on.
                    refusal = e.message();
                }
            };
            if (genetics) {
                world.SimulateGeneticData();
            } else {
                world.SimulateDemography();
            }
            // The callback refers to locals of this round, so it is removed before they go out of
            // scope.
            window.onMessages = nullptr;
            EXPECT_TRUE(runningSeen);
            EXPECT_EQ(refusal, "Another command is still running!");
            EXPECT_FALSE(world.isRunning());
            EXPECT_EQ(world.drainage.get(), drainage);
            // The run was not cut short by the refusal: the last generation is there after both
            // kinds of run.
            EXPECT_EQ(world.lastStoredGeneration(), kGenerations);
            EXPECT_EQ(world.geneticRunError, "");
        }
    }
    // Once the run is over, the commands work again.
    world.BuildWorld();
    world.BuildDB();
    world.SimulateDemography();
    EXPECT_EQ(world.lastStoredGeneration(), kGenerations);
}

TEST_F(RunControlTest, StopEndsTheDemographyAfterTheCurrentGenerationAndKeepsWhatWasStored) {
    window.onMessages = [&] {
        // The stop is requested from the fifth pump. The expectations below tie that pump to
        // generation 5, and a count still at 5 shows that no further generation pumped.
        if (window.messagePumps == 5) world.requestStop();
    };
    world.SimulateDemography();
    EXPECT_TRUE(world.wasStopped());
    EXPECT_EQ(world.lastStoredGeneration(), 5);
    EXPECT_EQ(window.messagePumps, 5);
    const TSegment& source = *world.drainage->findSegment(1);
    // Generation 5 is complete in the database, while the slot for generation 6 still reads zero.
    EXPECT_GT(sizeAt(source, 5), 0);
    EXPECT_EQ(sizeAt(source, 6), 0);
    // The newlines on both sides make this match a whole line of the log.
    EXPECT_EQ(occurrences(log.text(), "\nStopped on request after generation 5 of 20.\n"), 1u) << log.text();

    // The next run starts afresh and, unstopped, goes to the end.
    window.onMessages = nullptr;
    world.SimulateDemography();
    EXPECT_FALSE(world.wasStopped());
    EXPECT_EQ(world.lastStoredGeneration(), kGenerations);
    EXPECT_GT(sizeAt(source, kGenerations), 0);
}

TEST_F(RunControlTest, StopWithNothingRunningChangesNothing) {
    EXPECT_EQ(world.lastStoredGeneration(), -1);
    // A request made while idle must not be remembered, or the next run would end early.
    world.requestStop();
    world.SimulateDemography();
    EXPECT_FALSE(world.wasStopped());
    EXPECT_EQ(world.lastStoredGeneration(), kGenerations);
    // A new database holds no simulated generation yet.
    world.BuildDB();
    EXPECT_EQ(world.lastStoredGeneration(), -1);
}

TEST_F(RunControlTest, StopEndsTheGeneticsAfterTheCurrentReplicateWithClosedFiles) {
    world.SimulateDemography();
    window.onMessages = [&] {
        // The condition holds on each pump while two status texts exist, so the request may be
        // repeated; the log must still report the stop once.
        if (window.statusTexts.size() == 2) world.requestStop();  // while replicate 2 runs
    };
    world.SimulateGeneticData();
    EXPECT_TRUE(world.wasStopped());
    EXPECT_EQ(world.geneticRunError, "");
    const std::string trees = treeFile();
    EXPECT_EQ(occurrences(trees, "tree true_tree_"), 2u) << trees;
    // The file has to end with its closing line even after a stop, so the two finished trees can
    // be read.
    EXPECT_EQ(trees.substr(trees.size() - 5), "end;\n") << trees;
    EXPECT_EQ(occurrences(log.text(), "\nStopped on request after replicate 2 of 5.\n"), 1u) << log.text();
}

}  // namespace
}  // namespace vandrel
