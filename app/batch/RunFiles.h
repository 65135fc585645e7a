// The files a batch run reads and the files it writes: no output may replace an input or another
// output, and the run is refused before it writes anything when one would.
#pragma once

#include <string>
#include <vector>

#include "app/batch/BatchOptions.h"

namespace vandrel {
class World;
}

namespace vandrel::batch {

struct RunFile {
    std::string role;  // what the user calls it: "the project file", "--sumstats"
    std::string path;
    std::string replaces;  // the role of the one input this output is meant to replace, if any
};

// Every input the run reads, once its project file is loaded and its drainage built (the maps are
// named in the environment file).
std::vector<RunFile> runInputs(const BatchOptions& options, const World& world);

// Every file the options name for the run to write, numbered as each of `simulations` writes it.
std::vector<RunFile> runOutputs(const BatchOptions& options, int simulations);

// The message that refuses the run when an output names an input (other than the one it is meant to
// replace) or an earlier output; empty when every output is a file of its own.
std::string fileClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// The genetic outputs are many files whose names all start with `start` in `folder`: the message that
// refuses the run when an input is such a file; empty when none is.
std::string geneticOutputClash(const std::vector<RunFile>& inputs, const std::string& folder,
                               const std::string& start);

}  // namespace vandrel::batch
