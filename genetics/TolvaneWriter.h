// Tolvane project files (".arp"): one per replicate with the simulated samples of every sampled deme,
// and the batch list (".arb") that names them so that Tolvane can take all replicates in one go.
#pragma once

#include <ostream>
#include <string>

#include "genetics/GeneticOutputParameters.h"
#include "genetics/Mutation.h"
#include "genetics/TDemeCollection.h"

namespace vandrel {

class OutputLedger;

// B + "_" + d + "-" + k + ".arp", with d zero-padded to the digits of D and k to the digits of K.
std::string tolvaneFileName(const GeneticOutputParameters& params);

// Group of a sample named "$<number>_<rest>"; -1 when the text between "$" and the first "_" is not
// a number, when there is no "_", and for names that do not start with "$".
int sampleGroupNumber(const std::string& name);

// The whole project file of the current replicate. With one independent locus the genes are the
// leaves of the collection's tree and the hit counts come from the last mutation pass; with several
// they are the rows of the collection's haplotype matrix.
void writeTolvaneProject(std::ostream& out, const GeneticOutputParameters& params,
                         const TDemeCollection& demes, const MutationState& mutations);

// Creates the replicate's project file under the project folder (replacing an old one), then adds its
// name to the batch list. A file that cannot be created is not written; the ledger, when given,
// learns how the file came out. Returns 1.
int writeTolvaneProjectFile(const GeneticOutputParameters& params, const TDemeCollection& demes,
                            std::ostream& batch, const MutationState& mutations,
                            OutputLedger* ledger = nullptr);

}  // namespace vandrel
