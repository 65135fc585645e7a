// Parsing a program's command line the same way in every Vandrel program: help and version end the
// run with status 0, any usage error with the program's wrong-usage status after CLI11's hint.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

namespace vandrel {

// Nothing when the run goes on, else the exit status to return.
inline std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv, int wrongUsage) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return wrongUsage;
    }
    return std::nullopt;
}

}  // namespace vandrel
