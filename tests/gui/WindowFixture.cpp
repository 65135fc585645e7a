/*
 * Runs the real window inside a temporary folder, with its configuration, log and message boxes
 * redirected to where a test can read them. The constructor prepares folder, environment and
 * settings before it creates the window, and the destructor puts the process-wide state back.
 * Between the two, a test calls start() and then the network, demography and genetics steps in
 * that order. Failures in these helpers are recorded by QVERIFY, which leaves only the helper, so
 * callers carry on unless they check.
 */
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel::gui::test {

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Keys are line numbers counted from 1 and must exist in the example. Only the text before the
// first tab is replaced: value "20" turns "10\tnote" into "20\tnote".
QByteArray exampleProject(const std::map<int, QByteArray>& values) {
    QList<QByteArray> lines = readFile(VANDREL_EXAMPLES "/example.txt").split('\n');
    for (const auto& [line, value] : values) {
        QByteArray& target = lines[line - 1];
        const qsizetype tab = target.indexOf('\t');
        target = value + (tab >= 0 ? target.mid(tab) : QByteArray());
    }
    return lines.join('\n');
}

WindowFixture::WindowFixture(bool withExample, std::optional<int32_t> seed)
    : previousFolder(QDir::currentPath()), previousConfig(qgetenv("XDG_CONFIG_HOME")) {
    QDir::setCurrent(folder.path());
    // The window's own settings go to a configuration folder of the test's, never the user's.
    qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
    QDir(folder.path()).mkpath("config/vandrel");
    // What the window keeps in the user's configuration (recent projects, the log pane) stays here.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath("config"));
    // This is global to the process, so a value from a previous fixture would otherwise carry
    // over.
    vandrel::projectFolder.clear();
    if (withExample) {
        for (const char* name :
             {"example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
            QFile::copy(QString(VANDREL_EXAMPLES "/") + name, folder.filePath(name));
        }
        // Start-up opens the project that settings.ini names.
        writeFile(
            settingsIni(),
            "example.txt\n0\t200\t150\n255\t255\t255\n128\t128\t0\n128\t0\t128\n250\t100\t0\n192\t192\t192\n"
            "0\t0\t255\n2\n10\n1\n1\n");
    }
    setLogStream(&logText);
    window = std::make_unique<TKorvathForm>(seed);
    auto scripted = std::make_unique<ScriptedPrompter>();
    // The plain pointer is taken before the move, which leaves `scripted` empty; the window owns
    // the object from then on.
    prompter = scripted.get();
    window->setPrompter(std::move(scripted));
}

// The window goes first, while its log stream, folder and environment still stand. The current
// folder is left before the temporary one is removed with the members.
WindowFixture::~WindowFixture() {
    window.reset();
    setLogStream(nullptr);
    QDir::setCurrent(previousFolder);
    if (previousConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", previousConfig);
    }
}

void WindowFixture::start() {
    window->show();
    // The offscreen platform is accepted even if it never reports the window as exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()) || QGuiApplication::platformName() == "offscreen");
    QTRY_VERIFY(window->startedUp());
}

void WindowFixture::buildNetwork() {
    window->LoadDataClick();
    // Boxes are not cleared here, so one left by an earlier step fails this too. The message is
    // built with a guard because front() on an empty list is undefined.
    QVERIFY2(prompter->boxes.empty(),
             qPrintable(prompter->boxes.empty() ? QString() : prompter->boxes.front().text));
}

void WindowFixture::simulateDemography() {
    window->RunSimulClick();
    QVERIFY2(prompter->boxes.empty(),
             qPrintable(prompter->boxes.empty() ? QString() : prompter->boxes.front().text));
}

void WindowFixture::simulateGenetics() {
    window->BitBtnSimulateGeneticsClick();
    QVERIFY2(prompter->boxes.empty(),
             qPrintable(prompter->boxes.empty() ? QString() : prompter->boxes.front().text));
}

// Polls `ready` from the event loop and runs `action` once. The timer stops before the action,
// which may itself run an event loop and would otherwise be entered again. Destroying `context`
// ends the polling.
void atPumpWhen(QObject* context, std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, action] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

}  // namespace vandrel::gui::test
