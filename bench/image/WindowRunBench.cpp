// A demographic run of the Elbe example in the window (offscreen), the image refreshed and shown
// every generation, against the same run with the refresh switched off (the slider and its labels
// still follow the run). The run is the window's own command, message pumps included.
//
// A genetic run of the Elbe example (MICROSAT, 10 independent loci of 1 marker, 10 replicates) in the
// window with the map refreshing at every generation, beside vandrel-batch's run of the same project
// and seed: the counters give both durations as the two logs state them and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <sstream>

#include "core/World.h"
#include "demography/StateDB.h"
#include "gui/Prompter.h"
#include "gui/TKorvathForm.h"
#include "util/Log.h"

namespace vandrel::bench {
namespace {

// Any box would wait for a user; the run must not show one, and the benchmark says so if it does.
class FailingPrompter : public gui::Prompter {
public:
    void message(const QString& text, const QString&) override { fail(text); }
    bool okCancel(const QString& text, const QString&) override { return fail(text), true; }
    std::optional<QString> openFile(const gui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const gui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QColor> color(const QColor&) override { return std::nullopt; }
    bool openInEditor(const QString&) override { return true; }
    Unsaved unsavedEdits(const QString&) override { return Unsaved::Discard; }
    static void fail(const QString& text) { throw std::runtime_error("box: " + text.toStdString()); }
};

const char* const riverFiles[] = {"river.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"};

// The Elbe example in `folder`; `lines` replace lines of its project file (1-based) by their values.
void copyRiver(const QTemporaryDir& folder, const std::map<int, QByteArray>& lines = {}) {
    for (const char* name : riverFiles) {
        QFile::copy(QString(VANDREL_EXAMPLES "/river/") + name, folder.filePath(name));
    }
    if (lines.empty()) return;
    QFile project(folder.filePath("river.txt"));
    if (!project.open(QIODevice::ReadOnly)) return;
    QList<QByteArray> text = project.readAll().split('\n');
    project.close();
    for (const auto& [line, value] : lines) {
        const qsizetype tab = text[line - 1].indexOf('\t');
        text[line - 1] = value + (tab >= 0 ? text[line - 1].mid(tab) : QByteArray());
    }
    if (project.open(QIODevice::WriteOnly | QIODevice::Truncate)) project.write(text.join('\n'));
}

// The seconds of "Genetic simulation done. (Duration: 1 min 2 sec)" or "(Duration: 0.380 sec)".
double geneticSeconds(const QString& log) {
    static const QRegularExpression line(
        R"(Genetic simulation done\. \(Duration: (?:(\d+) min )?([\d.]+) sec\))");
    const QRegularExpressionMatch m = line.match(log);
    if (!m.hasMatch()) return -1;
    return m.captured(1).toDouble() * 60 + m.captured(2).toDouble();
}

void BM_RiverRunInWindow(benchmark::State& state) {
    const bool drawing = state.range(0) != 0;
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    copyRiver(folder);
    // Start-up opens the project that settings.ini names, in a configuration folder of the benchmark's.
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    QDir(folder.path()).mkpath("config/vandrel");
    QFile ini(folder.filePath("config/vandrel/settings.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(
            "river.txt\n0\t200\t150\n255\t255\t255\n128\t128\t0\n128\t0\t128\n250\t100\t0\n"
            "192\t192\t192\n0\t0\t255\n2\n1\n1\n1\n");
        ini.close();
    }
    std::ostringstream log;
    setLogStream(&log);
    {
        gui::TKorvathForm window(1);
        window.setPrompter(std::make_unique<FailingPrompter>());
        window.show();
        while (!window.startedUp()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        window.pages().file.EditRefreshRate->setText("1");
        window.pages().file.CheckBoxRefreshBitmap->setChecked(drawing);
        window.LoadDataClick();
        for (auto _ : state) {
            window.RunSimulClick();
            log.str("");
        }
        state.counters["segments"] = double(window.world().stateDB ? window.world().stateDB->nbCells : 0);
    }
    setLogStream(nullptr);
    QDir::setCurrent(previous);
}
BENCHMARK(BM_RiverRunInWindow)
    ->ArgName("drawing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// MICROSAT, 10 independent loci of 1 marker, 10 replicates.
const std::map<int, QByteArray> microsatRun = {{17, "10"}, {19, "0"}, {20, "10"}, {21, "1"}};
constexpr int seed = 1;

void BM_RiverGeneticsInWindowAndBatch(benchmark::State& state) {
    double batchSeconds = -1;
    {
        QTemporaryDir folder;
        copyRiver(folder, microsatRun);
        QProcess batch;
        batch.setWorkingDirectory(folder.path());
        batch.start(VANDREL_BATCH, {"--seed", QString::number(seed), "--quiet", "river.txt"});
        batch.waitForFinished(-1);
        batchSeconds = geneticSeconds(QString::fromUtf8(batch.readAllStandardOutput()));
    }
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    copyRiver(folder, microsatRun);
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    QDir(folder.path()).mkpath("config/vandrel");
    QFile ini(folder.filePath("config/vandrel/settings.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("river.txt\n");
        ini.close();
    }
    std::ostringstream log;
    setLogStream(&log);
    double windowSeconds = 0;
    int runs = 0;
    {
        gui::TKorvathForm window(seed);
        window.setPrompter(std::make_unique<FailingPrompter>());
        window.show();
        while (!window.startedUp()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        window.pages().file.EditRefreshRate->setText("1");
        window.pages().file.CheckBoxRefreshBitmap->setChecked(true);
        window.LoadDataClick();
        window.RunSimulClick();
        for (auto _ : state) {
            log.str("");
            window.BitBtnSimulateGeneticsClick();
            windowSeconds += geneticSeconds(QString::fromStdString(log.str()));
            ++runs;
        }
    }
    setLogStream(nullptr);
    QDir::setCurrent(previous);
    state.counters["window_s"] = windowSeconds / std::max(runs, 1);
    state.counters["batch_s"] = batchSeconds;
    state.counters["ratio"] = batchSeconds > 0 ? windowSeconds / std::max(runs, 1) / batchSeconds : 0;
}
BENCHMARK(BM_RiverGeneticsInWindowAndBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vandrel::bench

int main(int argc, char** argv) {
    // Offscreen unless a platform is named (QT_QPA_PLATFORM=xcb under xvfb-run measures X traffic too).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
