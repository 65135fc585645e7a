// The long commands: Build network, Load drainage, Simulate demography, Simulate genetics.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <string_view>

#include "core/GeneratorText.h"
#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/TKorvathForm.h"
#include "gui/TimeSlider.h"
#include "util/Log.h"
#include "util/TextReader.h"

namespace vandrel::gui {

namespace {

const char* const noDatabase =
    "There is no generation database to simulate in: Load drainage reads the drainage alone, for "
    "reshaping it. Press Build network (page Demographic simulation), then Simulate demography.";
const char* const projectNotOpened = "Project File cannot be openned! Check the filename.";

// The project file's text; nothing when it is no regular file that can be read, so that a pipe or
// a device never blocks the window.
std::optional<std::string> projectText(const std::string& name) {
    try {
        return loadTextFile(name);
    } catch (const TextFileError&) {
        return std::nullopt;
    }
}

}  // namespace

void TKorvathForm::removeCoalescencesItem() {
    ui_.lower.withdrawMode(Coalescences, Density);
}

// The run takes the generator chosen on the pages; the history and the genes name it in the log.
void TKorvathForm::applyGenerator(bool logIt) {
    settingsOf(*world_).generator = ui_.demography.generator();
    if (logIt) logStream() << generatorLogLine(settingsOf(*world_).generator) << std::endl;
}

void TKorvathForm::fillDynamicMaps() {
    QComboBox* maps = ui_.demography.ComboBoxDynamicEnvironment;
    maps->clear();
    for (const auto& [generation, name] : dynamicMaps(*world_)) {
        maps->addItem(QString::number(generation) + " yBP    " + QString::fromStdString(name));
    }
}

void TKorvathForm::LoadDataClick() {
    longCommand(RunControl::Kind::Build, [this] {
        showStatus("Building drainage...");
        guarded("Could not load the data!", [&] {
            const std::string name = ui_.file.EditinputProjectFileName->text().toStdString();
            settingsOf(*world_).projectFileName = name;
            const std::optional<std::string> text = projectText(name);
            if (!text) throw TException(projectNotOpened);
            settingsOf(*world_).readSettings(std::string_view(*text));
            setProjectFolderFrom(name);
            removeCoalescencesItem();
            updateNumericSettings();
            applyGenerator(false);
            forgetActiveSegment();
            buildWorld(*world_);
            buildDatabase(*world_);
            if (settingsOf(*world_).dynamicEnvironment) fillDynamicMaps();
            ui_.demography.SelDemogModel->setEnabled(true);
            state_.sliderGenerations = settingsOf(*world_).nbGenerations;
            offered_.runSimul = true;
            offered_.image = true;
            ui_.lower.showMode(Density);
            showNetwork();
            ui_.lower.TrackBarSelectTime->setKnobVisible(false);
            showStatus("Building drainage...    done.");
        });
    });
}

void TKorvathForm::enableNetworkPage() {
    offered_.transformations = true;
    offered_.image = true;
    // The drainage alone has no generation database: the simulations wait for Build network.
    offered_.runSimul = false;
    offered_.genetics = false;
}

void TKorvathForm::BitBtnResizeGetWorldClick() {
    longCommand(RunControl::Kind::Build, [this] {
        showStatus("Building drainage...");
        prompter_->message(
            "The changes are not saved automatically.\nThe changed network has to be saved before "
            "simulations can be "
            "started.",
            "Information: network transformation");
        const std::string name = ui_.file.EditinputProjectFileName->text().toStdString();
        settingsOf(*world_).projectFileName = name;
        const std::optional<std::string> text = projectText(name);
        if (!text) {
            prompter_->message(projectNotOpened, "ERROR: project file");
            return;
        }
        try {
            settingsOf(*world_).readSettings(std::string_view(*text));
        } catch (...) {
            prompter_->message(
                "Problem when loading project file. Please check the number of parameters in it",
                "ERROR: loading project file");
            return;
        }
        setProjectFolderFrom(name);
        guarded("Problems with creating network!", [&] {
            removeCoalescencesItem();
            updateNumericSettings();
            forgetActiveSegment();
            buildWorld(*world_);
            enableNetworkPage();
            applyEnabling();
            showNetwork();
            logStream()
                << "The drainage is loaded for reshaping, without a generation database: Build network "
                   "before Simulate demography."
                << std::endl;
            ui_.lower.TrackBarSelectTime->setKnobVisible(false);
            showStatus("Building drainage...    done.");
        });
    });
}

void TKorvathForm::moveSliderToEnd() {
    ui_.lower.TrackBarSelectTime->setKnobVisible(true);
    ui_.lower.TrackBarSelectTime->setValue(100);
}

// A stopped run leaves the database filled up to where it stopped: the slider spans those
// generations, its top label the time of the last one, and the map shows the last one.
void TKorvathForm::spanSimulatedGenerations() {
    const TSettings& s = settingsOf(*world_);
    const int32_t last = std::max(lastStoredGeneration(*world_), 0);
    state_.sliderGenerations = last;
    ui_.lower.LabelTrackBarMax->setText(QString::number(s.realTimeBP - last * s.generationTime));
    setDisplayTime(last, true);
    TrackBarSelectTimeChange();
}

void TKorvathForm::afterSimulation(const char* doneText) {
    if (runControl_.wasStopped()) {
        showStatus("Stopped on request " + runControl_.stopPlace() + ".");
    } else {
        showStatus(doneText);
    }
}

void TKorvathForm::RunSimulClick() {
    if (!offered_.runSimul) {
        prompter_->message(noDatabase, "Vandrel");
        return;
    }
    longCommand(RunControl::Kind::Demography, [this] {
        offered_.genetics = false;
        applyEnabling();
        showElapsedTime(0);
        showStatus("Running demography simulation...");
        logStream() << "Building and simulating a world with settings ..." << std::endl;
        guarded("Problems with running demographic simulation!", [&] {
            const TSettings& s = settingsOf(*world_);
            ui_.lower.LabelTrackBarMin->setText(QString::number(s.realTimeBP));
            state_.sliderGenerations = s.nbGenerations;
            ui_.lower.LabelTrackBarMax->setText(
                QString::number(s.realTimeBP - state_.sliderGenerations * s.generationTime));
            moveSliderToEnd();
            if (ui_.lower.shownMode() != Density && ui_.lower.shownMode() != Migration)
                ui_.lower.showMode(Density);
            removeCoalescencesItem();
            updateNumericSettings();
            applyGenerator(true);
            fillSegmentList();
            simulateDemography(*world_);
            if (runControl_.wasStopped()) spanSimulatedGenerations();
            drawImage(currentMode(), {});
            logStream() << "Demographic simulation done." << std::endl;
            offered_.genetics = true;
            afterSimulation("Running demography simulation...     done.");
        });
    });
}

void TKorvathForm::BitBtnSimulateGeneticsClick() {
    longCommand(RunControl::Kind::Genetics, [this] {
        showStatus("Running coalescence simulation...");
        showElapsedTime(0);
        LowerRegion& lower = ui_.lower;
        lower.offerMode(Coalescences);
        lower.offerMode(Simulation);
        lower.showMode(Simulation);
        guarded("SimulateGeneticData() did not work!", [&] {
            updateNumericGeneticSettings();
            applyGenerator(true);
            simulateGenetics(*world_);
            syncTimeSlider();
            lower.withdrawMode(Simulation, Coalescences);
            ComboBoxOutputChange();
            // Files that could not be created are skipped, but such a run is not done.
            if (const int unopened = unopenedOutputs(*world_); unopened > 0) {
                showStatus(std::to_string(unopened) + " output file(s) could not be created!");
            } else {
                afterSimulation("Genetic simmulation running... done.");
            }
        });
    });
}

}  // namespace vandrel::gui
