// vandrel: the window. `vandrel [--seed N] [PROJECT_FILE]`.
#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "core/TException.h"
#include "gui/TKorvathForm.h"

namespace {

constexpr int wrongUsage = 2;

struct WindowOptions {
    std::optional<int32_t> seed;
    std::string projectFile;
};

std::optional<int> parseOptions(int argc, const char* const* argv, WindowOptions& options) {
    CLI::App app{"Vandrel: simulates the population history of a river drainage and its genetic samples."};
    app.set_version_flag("--version", std::string("vandrel ") + VANDREL_VERSION);
    app.add_option("--seed", options.seed, "Seed of the random stream, 1 to 161803398 (default: from the clock)")
        ->check(CLI::Range(1, 161803398));
    app.add_option("PROJECT_FILE", options.projectFile,
                   "Project file to open (default: the one the window used last, from settings.ini)");
    return vandrel::parseCommandLine(app, argc, argv, wrongUsage);
}

bool asksForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") return true;
    }
    return false;
}

// An error that no command handled ends here, in a box instead of ending the program.
class VandrelApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const vandrel::TException& e) {
            QMessageBox::critical(nullptr, "UNHANDELED ERROR", QString::fromStdString(e.message()));
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, "UNHANDELED ERROR", QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    WindowOptions options;
    // Usage and version need no display.
    if (asksForText(argc, argv)) {
        if (const auto status = parseOptions(argc, argv, options)) return *status;
    }
    VandrelApplication application(argc, argv);  // takes Qt's own options out of argv
    QApplication::setApplicationName("vandrel");
    QApplication::setApplicationDisplayName("Vandrel");
    QApplication::setDesktopFileName("vandrel");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (const auto status = parseOptions(argc, argv, options)) return *status;

    try {
        vandrel::gui::TKorvathForm window(options.seed);
        if (!options.projectFile.empty()) window.setStartProject(QString::fromStdString(options.projectFile));
        window.show();
        return QApplication::exec();
    } catch (const vandrel::TException& e) {
        // An error before the event loop runs ends the program after the box.
        QMessageBox::critical(nullptr, "UNHANDELED ERROR", QString::fromStdString(e.message()));
        return 1;
    }
}
