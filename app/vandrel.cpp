// vandrel: the window. `vandrel [--seed N] [PROJECT_FILE]`.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStyleFactory>
#include <iostream>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "gui/TKorvathForm.h"
#include "util/TException.h"

namespace {

constexpr int wrongUsage = 2;

struct WindowOptions {
    std::optional<int32_t> seed;
    std::string projectFile;
};

// `beforeQt`: Qt's own options (-platform, -style, ...) are still in argv and pass unchecked.
std::optional<int> parseOptions(int argc, const char* const* argv, WindowOptions& options, bool beforeQt) {
    CLI::App app{"Vandrel: simulates the population history of a river drainage and its genetic samples."};
    app.allow_extras(beforeQt);
    app.set_version_flag("--version", std::string("vandrel ") + VANDREL_VERSION);
    app.add_option("--seed", options.seed,
                   "Seed of the random stream, 1 to 161803398 (default: from the clock)")
        ->check(CLI::Range(1, 161803398));
    app.add_option("PROJECT_FILE", options.projectFile,
                   "Project file to open (default: the one the window used last, from settings.ini)");
    if (const auto status = vandrel::parseCommandLine(app, argc, argv, wrongUsage)) return status;
    // Qt's options have one dash; a long option that is not ours is a mistake, display or not.
    for (const std::string& extra : app.remaining()) {
        if (extra.rfind("--", 0) == 0) {
            std::cerr << "The following argument was not expected: " << extra
                      << "\nRun with --help for more information." << std::endl;
            return wrongUsage;
        }
    }
    return std::nullopt;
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
    // Usage, version and wrong options are answered before a display is needed.
    if (const auto status = parseOptions(argc, argv, options, true)) return *status;
    options = {};
    VandrelApplication application(argc, argv);  // takes Qt's own options out of argv
    // The title "Vandrel" reaches the desktop through vandrel.desktop; a display name would be
    // appended by Qt to every window caption ("Vandrel 1.0 — Vandrel").
    QApplication::setApplicationName("vandrel");
    QApplication::setDesktopFileName("vandrel");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setWindowIcon(QIcon::fromTheme("vandrel", QIcon(":/vandrel.svg")));
    if (const auto status = parseOptions(argc, argv, options, false)) return *status;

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
