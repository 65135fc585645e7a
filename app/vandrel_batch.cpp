// vandrel-batch: the simulations of a project file from the command line.
#include "app/batch/BatchOptions.h"
#include "app/batch/BatchRunner.h"

int main(int argc, char** argv) {
    vandrel::batch::BatchOptions options;
    if (const auto status = vandrel::batch::parseOptions(argc, argv, options)) return *status;
    return vandrel::batch::runBatch(options);
}
