// A demographic run of the Elbe example in the window (offscreen), the image refreshed and shown
// every generation, against the same run with the refresh switched off (the slider and its labels
// still follow the run). The run is the window's own command, message pumps included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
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
    void openInEditor(const QString&) override {}
    Unsaved unsavedEdits(const QString&) override { return Unsaved::Discard; }
    static void fail(const QString& text) { throw std::runtime_error("box: " + text.toStdString()); }
};

void BM_RiverRunInWindow(benchmark::State& state) {
    const bool drawing = state.range(0) != 0;
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (const char* name : {"river.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
        QFile::copy(QString(VANDREL_EXAMPLES "/river/") + name, folder.filePath(name));
    }
    // Start-up opens the project that settings.ini names.
    QFile ini(folder.filePath("settings.ini"));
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

}  // namespace
}  // namespace vandrel::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
