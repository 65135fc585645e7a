// A window in a folder of its own: the working folder holds settings.ini and a copy of the small
// example project, the log is captured and every box goes to a scripted prompter.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <sstream>

#include "ScriptedPrompter.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui::test {

class WindowFixture {
public:
    // Copies the example into the folder unless `withExample` is false; does not show the window.
    explicit WindowFixture(bool withExample = true, std::optional<int32_t> seed = std::nullopt);
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Shows the window, which runs the start-up (settings.ini, then the project file).
    void start();
    QString path(const QString& name) const { return folder.filePath(name); }
    std::string log() const { return logText.str(); }

    // The commands of a whole run, each required to succeed without any box.
    void buildNetwork();
    void simulateDemography();
    void simulateGenetics();

    template <class T>
    T* find(const char* name) const {
        return window->findChild<T*>(name);
    }

    QTemporaryDir folder;
    QString previousFolder;
    std::ostringstream logText;
    std::unique_ptr<TKorvathForm> window;
    ScriptedPrompter* prompter = nullptr;  // owned by the window
};

// Writes `text` to `path`, replacing it.
void writeFile(const QString& path, const QByteArray& text);
QByteArray readFile(const QString& path);
// The example project with some of its 41 lines replaced: line number (1-based) -> value.
QByteArray exampleProject(const std::map<int, QByteArray>& values = {});

}  // namespace vandrel::gui::test
