/*
 * Turns the arguments of vandrel-batch into a filled BatchOptions, or into an exit status when the
 * run must end at once. Options are bound to the fields of the caller's struct, so a successful
 * parse writes them directly and an option not given leaves its default. The checks that involve
 * several options come after the parse, because they need the final values and whether an option
 * was typed at all. Network operations take another path: they are bound to no field, and their
 * occurrences are replayed at the end in typed order to build the list of steps the runner
 * applies.
 */
#include "app/batch/BatchOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <system_error>

#include "app/CommandLine.h"

namespace vandrel::batch {

namespace {

// Binds the picture options to `images` by reference, so that struct must stay alive until the
// parse, which is when the values are written.
void addImageOptions(CLI::App& app, ImageSeriesOptions& images) {
    // Holds a pointer to the interval, so that one loop can bind each option to its own field.
    struct Series {
        const char* name;
        int* interval;
        const char* help;
    };
    for (const Series& s :
         {Series{"--density-bmp", &images.density, "Picture of the densities every N generations"},
          Series{"--migration-bmp", &images.migration, "Picture of the migrants every N generations"},
          Series{"--occupation-bmp", &images.occupation,
                 "Picture of the occupied segments every N generations"},
          Series{"--genetic-bmp", &images.genetic,
                 "Picture of the coalescent every N coalescent generations"}}) {
        // Zero is refused here, so an interval that was typed is above 0, which is how
        // unreachableOutput recognises a series that was asked for.
        app.add_option(s.name, *s.interval, s.help)->check(CLI::PositiveNumber)->option_text("N");
    }
    const std::map<std::string, ImageFileFormat> formats{{"bmp", ImageFileFormat::Bmp},
                                                         {"png", ImageFileFormat::Png}};
    // The transformer replaces the typed name by its enum value before the conversion to the
    // field; "PNG" and "png" give the same format.
    app.add_option("--image-format", images.format, "File format of the pictures: bmp (default) or png")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
}

// An integer as typed, within 32 bits: "1e3" or "12.5" is no integer, whatever range it falls in, and
// a value beyond 32 bits must not reach the operations that take one.
const CLI::Validator integer32(
    [](std::string& text) -> std::string {
        int32_t value = 0;
        // std::from_chars takes a minus sign but no plus, so a leading '+' is stepped over: "+5"
        // is read as "5". A lone "+" is left in place and then refused as no integer.
        const char* first = text.c_str() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        const char* last = text.c_str() + text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        // Tested before the general failure so that 2147483648, one above the largest value, gets
        // the message about its size.
        if (error == std::errc::result_out_of_range)
            return "Value " + text + " does not fit a 32-bit integer";
        // from_chars stops at the first character it cannot use: "12.5" gives 12 with `end` on the
        // point, and "1e3" gives 1 with `end` on the 'e'. Only text read to its last character
        // passes.
        if (error != std::errc() || end != last || first == last)
            return "Value " + text + " is not an integer";
        // For a CLI11 validator an empty string means the value is accepted; any other text is the
        // error shown.
        return "";
    },
    "INTEGER");

// A length in metres as a float can hold it: finite and within a float's range.
const CLI::Validator finiteLength(
    [](std::string& text) -> std::string {
        double value = 0;
        const auto [end, error] = std::from_chars(text.c_str(), text.c_str() + text.size(), value);
        // from_chars also reads "inf" and "nan" without an error, hence the isfinite test. The
        // comparison is made in double, before the runner's cast to float: 1e39 is a finite double
        // but lies above the largest float, about 3.4e38.
        if (error != std::errc() || end != text.c_str() + text.size() || !std::isfinite(value) ||
            std::fabs(value) > std::numeric_limits<float>::max()) {
            return "Value " + text + " is not a finite length";
        }
        return "";
    },
    "LENGTH");

}  // namespace

// Goes through the table in order and reports the first output that cannot be reached. It relies
// on untilGiven, so parseOptions must set that before the call.
std::string unreachableOutput(const BatchOptions& options) {
    struct Output {
        bool asked;
        const char* option;
        Step step;  // the step that writes it
    };
    const ImageSeriesOptions& images = options.images;
    // --export-geojson has no row because the runner writes it wherever the run stops: after the
    // reshaping, after the build or after the demography.
    const Output outputs[] = {
        {!options.exportSizes.empty(), "--export-sizes", Step::Demography},
        {!options.exportSegments.empty(), "--export-segments", Step::Demography},
        {images.density > 0, "--density-bmp", Step::Demography},
        {images.migration > 0, "--migration-bmp", Step::Demography},
        {images.occupation > 0, "--occupation-bmp", Step::Demography},
        {!options.sumStats.empty(), "--sumstats", Step::Genetics},
        {options.paup, "--paup", Step::Genetics},
        {options.genealogies, "--genealogies", Step::Genetics},
        {options.immigrants, "--immigrants", Step::Genetics},
        {options.vcf, "--vcf", Step::Genetics},
        {options.vcfGz, "--vcf-gz", Step::Genetics},
        {options.genepop, "--genepop", Step::Genetics},
        {images.genetic > 0, "--genetic-bmp", Step::Genetics},
    };
    for (const Output& o : outputs) {
        if (!o.asked) continue;
        const std::string step =
            o.step == Step::Demography ? "the demographic simulation" : "the genetic simulation";
        const std::string until = o.step == Step::Demography ? "demography" : "genetics";
        // Must be tested apart from the step comparison. With "--trim 2 --vcf", `until` still
        // holds its default, Genetics, so the comparison below would find nothing wrong although
        // the run ends after the trim.
        if (options.stopsAfterReshaping()) {
            return std::string(o.option) + " is written by " + step +
                   ", but a run with network operations or saves and no --until stops after them; add "
                   "--until " +
                   until + " to run it.";
        }
        // Relies on the numeric order of Step. "--until demography --vcf" compares 1 with 2 and is
        // refused; "--until demography --export-sizes" compares 1 with 1 and passes. As no step
        // lies above Genetics, `until` can only be Build or Demography inside this branch.
        if (options.until < o.step) {
            return std::string(o.option) + " is written by " + step + ", but --until " +
                   (options.until == Step::Build ? "build" : "demography") + " stops the run before it.";
        }
    }
    return "";
}

// Declares the options, parses, then checks the combinations and builds the network steps. A
// status returned after the parse leaves `options` partly filled, so callers should use it only
// when nothing is returned.
std::optional<int> parseOptions(int argc, const char* const* argv, BatchOptions& options) {
    CLI::App app{"Runs Vandrel's simulations on a project file, without a window."};
    app.name("vandrel-batch");
    app.set_version_flag("--version", std::string("vandrel-batch ") + VANDREL_VERSION);

    app.add_option("PROJECT_FILE", options.projectFile, "The project file (settings and input file names)")
        ->required();
    // The validators run in the order they are added, so text that is no 32-bit integer is refused
    // before the range is looked at. The bounds are those entropySeed in the runner draws from.
    app.add_option("--seed", options.seed,
                   "Seed of the random stream, 1 to 161803398 (default: from the clock)")
        ->check(integer32)
        ->check(CLI::Range(1, 161803398));
    const std::map<std::string, Step> steps{
        {"build", Step::Build}, {"demography", Step::Demography}, {"genetics", Step::Genetics}};
    app.add_option("--until", options.until, "Last step to run: build, demography or genetics (default)")
        ->transform(CLI::CheckedTransformer(steps, CLI::ignore_case));
    // Left empty when not given, which lets the runner take the project file's number and raise it
    // to at least 1.
    app.add_option("--demog-sims", options.demogSims,
                   "Number of demographic simulations (default: the project file's, at least 1)")
        ->check(CLI::PositiveNumber);
    app.add_option("--refresh", options.refresh, "Generations between progress updates (default 10)")
        ->check(CLI::PositiveNumber);
    app.add_option("--export-sizes", options.exportSizes,
                   "After the demography: every segment's size per generation, as a tab-separated table");
    app.add_option(
        "--export-segments", options.exportSegments,
        "After the demography: one tab-separated row per segment (K, first arrival, final size...)");
    app.add_option(
        "--export-geojson", options.exportGeoJson,
        "The drainage as GeoJSON lines with K, first arrival and final size, the populations as points");
    app.add_option("--sumstats", options.sumStats,
                   "One tab-separated row of summary statistics per replicate, with its parameters");
    app.add_option("--priors", options.priors,
                   "Draw the fields listed in FILE from their priors before every demographic simulation")
        ->option_text("FILE");
    // The option is kept in a pointer because its field starts at 1: the value alone cannot tell
    // whether K was typed. Draw d gets number K + d - 1, so K = 101 with three simulations gives
    // 101, 102 and 103.
    CLI::Option* firstDraw =
        app.add_option("--first-draw", options.firstDraw,
                       "With --priors: number the draws K, K+1, ... (each has its own stream; default 1)")
            ->check(CLI::Range(int64_t{1}, int64_t{1000000000}))
            ->option_text("K");
    CLI::Option* drawSeed =
        app.add_option("--draw-seed", options.drawSeed,
                       "With --priors and one draw: seed its stream with N (a row's seed) to run it again")
            ->check(integer32)
            ->check(CLI::Range(1, 161803398))
            ->option_text("N");
    const std::map<std::string, Generator> generators{{"exact", Generator::Exact}, {"fast", Generator::Fast}};
    // Without this option the field stays empty, and the runner then takes the generator named by
    // the priors file, or exact if there is none.
    app.add_option("--generator", options.generator,
                   "Random numbers of the simulations: exact (default, the stream a seed has always given) "
                   "or fast (xoshiro256++, the same distributions in a fraction of the time)")
        ->transform(CLI::CheckedTransformer(generators, CLI::ignore_case));
    app.add_flag("--paup", options.paup, "Also write the NEXUS/PAUP files of every replicate");
    app.add_flag("--genealogies", options.genealogies, "Also write every genealogy (Tree.tri files)");
    app.add_flag("--immigrants", options.immigrants,
                 "Also write the immigrant series of the sampled segments");
    app.add_flag("--vcf", options.vcf,
                 "Also write a VCF file (and its population file) of every DNA, RFLP or SNP replicate");
    // Enough without --vcf: the runner turns the VCF output on for either flag.
    app.add_flag("--vcf-gz", options.vcfGz, "As --vcf, the VCF bgzipped and indexed (.vcf.gz, .tbi)");
    app.add_flag("--genepop", options.genepop, "Also write a Genepop file (.gen) of every replicate");
    // Network operations, applied in the order given after the drainage is loaded.
    struct OperationOption {
        // Owned by `app`, so the pointer is valid only until parseOptions returns.
        CLI::Option* option;
        NetworkOperation operation;
    };
    std::vector<OperationOption> operations;
    // TakeAll keeps a repeated flag as separate occurrences, so the same operation can be applied
    // twice at different points of the sequence.
    const auto flag = [&](const char* name, NetworkOperation operation, const char* help) {
        operations.push_back(
            {app.add_flag(name)->description(help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll),
             operation});
    };
    const auto valued = [&](const char* name, NetworkOperation operation, const char* help) {
        CLI::Option* o =
            app.add_option(name)->description(help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        // One value per occurrence, so that the n-th use of the option matches the n-th entry of
        // its results when the steps are built.
        o->type_size(1)->expected(1);
        operations.push_back({o, operation});
        return o;
    };
    flag("--remove-loops", NetworkOperation::RemoveLoops, "Network: remove loops");
    flag("--keep-sampled", NetworkOperation::KeepSampled,
         "Network: keep only the parts that hold populations");
    // A negative count of rounds or depth would do nothing in silence.
    valued("--trim", NetworkOperation::Trim, "Network: delete the uppermost segments, ROUNDS times")
        ->check(integer32)
        ->check(CLI::NonNegativeNumber);
    valued("--smallest", NetworkOperation::Smallest,
           "Network: the smallest drainage joining the populations, with side branches of DEPTH segments")
        ->check(integer32)
        ->check(CLI::NonNegativeNumber);
    // Only the form of the number is checked here. Whether such a segment exists is known once the
    // drainage is loaded, and the runner's apply then throws if it does not.
    valued("--delete-segment", NetworkOperation::DeleteSegment, "Network: delete the segment with this SegID")
        ->check(integer32);
    valued("--cut", NetworkOperation::Cut, "Network: cut the drainage into segments of LENGTH metres (> 0)")
        ->check(finiteLength);
    flag("--lengths-from-geography", NetworkOperation::LengthsFromGeography,
         "Network: segment lengths from the positions of nodes and middles");
    flag("--positions-from-nodes", NetworkOperation::PositionsFromNodes,
         "Network: segment middles halfway between their nodes");
    // The order of the two names matters: nodes first, then segments. Like --distances, this
    // option counts as reshaping, so without --until the run ends after the save.
    app.add_option("--save-drainage", options.saveDrainage, "Write the drainage to NODES and SEGMENTS files")
        ->expected(2);
    app.add_option("--distances", options.distances, "Write the river distances between the genetic samples");
    app.add_option(
           "--output-dir", options.outputDir,
           "Write GeneticOutput/ and DemographyOutput/ under DIR instead of the project file's folder")
        ->option_text("DIR");

    addImageOptions(app, options.images);

    app.add_flag("--strict", options.strict, "Stop (exit status 3) when a genetic sample cannot be used");
    app.add_flag("--quiet", options.quiet, "No progress on standard error");
    app.add_flag("--progress", options.progress, "Progress on standard error even when it is not a terminal");

    // The test is on the presence of a status, not on its number: help and version give 0 and
    // still end the run here.
    if (const auto status = parseCommandLine(app, argc, argv, WrongUsage)) return status;
    const ImageSeriesOptions& images = options.images;
    // --image-format is looked up by its count because the format has a value even when it was not
    // typed.
    if (!imagesBuiltIn() && (images.density || images.migration || images.occupation || images.genetic ||
                             app.count("--image-format"))) {
        std::cerr << "This vandrel-batch was built without images: no image series can be written.\n"
                  << "Run with --help for more information." << std::endl;
        return WrongUsage;
    }
    // `until` reads Genetics both by default and when typed, so the count is the only way to tell
    // them apart. Set before unreachableOutput, which depends on it.
    options.untilGiven = app.count("--until") > 0;
    for (const CLI::Option* o : {firstDraw, drawSeed}) {
        if (o->count() > 0 && options.priors.empty()) {
            std::cerr << o->get_name() << " numbers the draws of --priors, which is not given."
                      << "\nRun with --help for more information." << std::endl;
            return WrongUsage;
        }
    }
    // An absent --demog-sims is accepted as 1, since the runner makes a single draw with
    // --draw-seed whatever the project file says.
    if (options.drawSeed && options.demogSims.value_or(1) != 1) {
        std::cerr << "--draw-seed runs one draw again: --demog-sims must be 1."
                  << "\nRun with --help for more information." << std::endl;
        return WrongUsage;
    }
    if (const std::string why = unreachableOutput(options); !why.empty()) {
        std::cerr << why << "\nRun with --help for more information." << std::endl;
        return WrongUsage;
    }

    // Each occurrence of an operation, in command-line order, with its own value.
    std::map<const CLI::Option*, std::size_t> used;
    // parse_order names an option once per occurrence. For "--trim 2 --remove-loops --trim 3" it
    // gives trim, remove-loops, trim; `used` counts 0 then 1 for trim, picking "2" and then "3",
    // and the steps become Trim 2, RemoveLoops, Trim 3.
    for (const CLI::Option* o : app.parse_order()) {
        for (const OperationOption& candidate : operations) {
            // Options that are no network operation match no candidate and add no step.
            if (candidate.option != o) continue;
            NetworkStep step{candidate.operation};
            const std::size_t occurrence = used[o]++;
            // A flag expects no value but can still hold a result such as "true", which std::stod
            // would throw on; the test on get_expected leaves its step at value 0.
            if (!o->results().empty() && o->get_expected() > 0 && occurrence < o->results().size()) {
                // The text has already passed the option's validator. A double holds any 32-bit
                // integer exactly, so the runner's cast back to int32_t loses nothing.
                step.value = std::stod(o->results()[occurrence]);
            }
            options.networkSteps.push_back(step);
        }
    }
    return std::nullopt;
}

}  // namespace vandrel::batch
