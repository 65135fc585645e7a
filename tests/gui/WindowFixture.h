// A window in a folder of its own: the working folder holds a copy of the small example project and,
// in config/vandrel/, the window's settings.ini; the log is captured and every box goes to a scripted
// prompter.
#pragma once

#include <QTemporaryDir>
#include <functional>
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

    // Shows the window and waits for its start-up (settings.ini, then the project file).
    void start();
    QString path(const QString& name) const { return folder.filePath(name); }
    // The window's settings.ini, in the configuration folder the fixture gives it.
    QString settingsIni() const { return path("config/vandrel/settings.ini"); }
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
    QByteArray previousConfig;
    std::ostringstream logText;
    std::unique_ptr<TKorvathForm> window;
    ScriptedPrompter* prompter = nullptr;  // owned by the window
};

// Writes `text` to `path`, replacing it.
void writeFile(const QString& path, const QByteArray& text);
QByteArray readFile(const QString& path);
// The example project with some of its 41 lines replaced: line number (1-based) -> value.
QByteArray exampleProject(const std::map<int, QByteArray>& values = {});
// Runs `action` once, at the first message pump of a run at which `ready` holds.
void atPumpWhen(QObject* context, std::function<bool()> ready, std::function<void()> action);

}  // namespace vandrel::gui::test
