// NEXUS outputs of one-locus runs: the two tree files with the true genealogy of every replicate, and
// the PAUP files (one combined file, one stand-alone file per replicate and the batch file naming them).
#pragma once

#include <ostream>
#include <string>

#include "genetics/CoalescenceTimes.h"
#include "genetics/GeneticOutputParameters.h"
#include "genetics/Mutation.h"
#include "genetics/TDemeCollection.h"
#include "genetics/Tree.h"

namespace vandrel {

class OutputLedger;

// Tree files ("_true.trees" with branch lengths in substitutions per site, "_mut.trees" in mutations).

// Written right after a tree file is opened.
void writeTreeFileHeader(std::ostream& out);
// "\ttree true_tree_<replicate> = [&U] " and the tree in bracketed notation.
void writeTreeFileLine(std::ostream& out, const TTree& tree, int replicate, BranchLengths kind, float rate);
// The current replicate's line in both tree files.
void writeTreeFileLines(std::ostream& trueTrees, std::ostream& mutTrees,
                        const GeneticOutputParameters& params, const TTree& tree);
// Closes the trees block of both files and appends their tree-length summaries.
void finishTreeFiles(std::ostream& trueTrees, std::ostream& mutTrees, const GeneticOutputParameters& params,
                     const TreeLengthSums& sums);

// PAUP files. The replicate of the PAUP outputs is numbered k + 1, while every other output uses k.

// The combined ".paup" file's opening: conditions comment and the log header for B + ".log".
void writePaupHeader(std::ostream& paup, const GeneticOutputParameters& params, const TDemeCollection& demes);
// The current replicate's data and tree blocks.
void writePaupReplicateBlock(std::ostream& out, const GeneticOutputParameters& params,
                             const TDemeCollection& demes);
// The tree length per site and the number of sites hit in the last mutation pass; nothing when r = 0.
void writePaupTreeLengthComment(std::ostream& out, const GeneticOutputParameters& params,
                                const MutationState& mutations);
// The likelihood fit: a gamma model of rate heterogeneity unless none was simulated.
void writePaupCommandBlock(std::ostream& out, const GeneticOutputParameters& params);
void writePaupLogHeader(std::ostream& out, const std::string& logPath);
void writePaupFooter(std::ostream& out);

// Path of the current replicate's stand-alone file: B + ".pau" numbered k + 1 over K.
std::string paupReplicatePath(const GeneticOutputParameters& params);
// Path of its log, in the project folder rather than under "GeneticOutput/", numbered the same way.
std::string paupReplicateLogPath(const GeneticOutputParameters& params);

// Everything of one replicate: its blocks in ".paup", its line in ".bat" and its own ".pau" file
// (not written when it cannot be created; the ledger, when given, learns how it came out). Returns 1.
int writeReplicatePaupOutput(const GeneticOutputParameters& params, const TDemeCollection& demes,
                             std::ostream& paup, std::ostream& bat, const MutationState& mutations,
                             OutputLedger* ledger = nullptr);

}  // namespace vandrel
