// Everything the program keeps process-wide, in one list, with the one reset that puts it all back
// to how the program starts. Nothing else in the core is mutable at file scope; a World, a settings
// load or a build changes none of it except where noted.
//
// - currentGeneration, currentTimeBP (util/Clock.h): the loops, the database, the coalescent and the
//   window all read the one clock.
// - projectFolder (util/OutputPath.h): put before every project file name; a settings load sets it,
//   and that is all a load changes.
// - outputFolderOverride (util/OutputPath.h): where outputs go instead (vandrel-batch --output-dir).
// - outputFilesWritten (util/OutputFiles.h): every output file the process has opened, for the lists
//   of what a run wrote.
// - the log stream (util/Log.cpp): one log, redirected by tests and the importer.
// - progressState (util/Progress.h): the hook the window sets for its commands, like the log stream
//   left wherever its owner put it.
// - ran3State, ran3Control (demography/Random.h): the one uniform stream, seeded by the first
//   simulation of a World (or World::seedRandomStream).
// - fastStream (demography/FastRandom.h): the fast generator's stream, seeded with ran3 from the
//   same seed; only runs with the fast generator draw from it.
// - whState (demography/Random.h): the gamma site rates' own stream, with a fixed start.
// - the deviate and gamma caches (demography/Deviates.cpp, FastDeviates.cpp, GammaFunctions.cpp):
//   parameters of the last draws; they change no result.
// - overflowFactor (demography/StartingConditions.h): the spill-over share of the starting conditions.
// - coalescentState (genetics/Coalescent.h): the collection being traced and its counters.
//
// Constant tables computed once (the lnGamma table, the fast trigonometry) are not state.
#pragma once

namespace vandrel {

// Back to program start: the clock, both random streams and every cache, the spill-over share, the
// coalescent state, the project and output folders and the list of
// files written. The log stream stays
// wherever its owner pointed it.
void resetProcessState();

}  // namespace vandrel
