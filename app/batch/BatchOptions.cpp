#include "app/batch/BatchOptions.h"

#include <CLI/CLI.hpp>
#include <map>

namespace vandrel::batch {

std::optional<int> parseOptions(int argc, const char* const* argv, BatchOptions& options) {
    CLI::App app{"Runs Vandrel's simulations on a project file, without a window."};
    app.name("vandrel-batch");
    app.set_version_flag("--version", std::string("vandrel-batch ") + VANDREL_VERSION);

    app.add_option("PROJECT_FILE", options.projectFile, "The project file (settings and input file names)")
        ->required();
    app.add_option("--seed", options.seed, "Seed of the random stream, 1 to 161803398 (default: from the clock)")
        ->check(CLI::Range(1, 161803398));
    const std::map<std::string, Step> steps{
        {"build", Step::Build}, {"demography", Step::Demography}, {"genetics", Step::Genetics}};
    app.add_option("--until", options.until, "Last step to run: build, demography or genetics (default)")
        ->transform(CLI::CheckedTransformer(steps, CLI::ignore_case));
    app.add_option("--demog-sims", options.demogSims,
                   "Number of demographic simulations (default: the project file's, at least 1)")
        ->check(CLI::PositiveNumber);
    app.add_option("--refresh", options.refresh, "Generations between progress updates (default 10)")
        ->check(CLI::PositiveNumber);
    app.add_option("--export-sizes", options.exportSizes,
                   "After the demography: every segment's size per generation, as a tab-separated table");
    app.add_option("--export-segments", options.exportSegments,
                   "After the demography: one tab-separated row per segment (K, first arrival, final size...)");
    app.add_flag("--paup", options.paup, "Also write the NEXUS/PAUP files of every replicate");
    app.add_flag("--genealogies", options.genealogies, "Also write every genealogy (Tree.tri files)");
    app.add_flag("--immigrants", options.immigrants, "Also write the immigrant series of the sampled segments");
    app.add_flag("--strict", options.strict, "Stop (exit status 3) when a genetic sample cannot be used");
    app.add_flag("--quiet", options.quiet, "No progress on standard error");
    app.add_flag("--progress", options.progress, "Progress on standard error even when it is not a terminal");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return WrongUsage;
    }
    return std::nullopt;
}

}  // namespace vandrel::batch
