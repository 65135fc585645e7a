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
#include "gui/FieldInput.h"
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
    // Only TextFileError becomes an empty result; other exceptions pass on to the caller.
    try {
        return loadTextFile(name);
    } catch (const TextFileError&) {
        return std::nullopt;
    }
}

}  // namespace

// Runs before a new network or a new demography is made, so that coalescences of an earlier
// genetic run are not offered beside it. BitBtnSimulateGeneticsClick() offers the mode again.
void TKorvathForm::removeCoalescencesItem() {
    ui_.lower.withdrawMode(Coalescences, Density);
}

// The run takes the generator chosen on the pages; the history and the genes name it in the log.
void TKorvathForm::applyGenerator(bool logIt) {
    world_->settings.generator = ui_.demography.generator();
    if (logIt) logStream() << generatorLogLine(world_->settings.generator) << std::endl;
}

void TKorvathForm::fillDynamicMaps() {
    QComboBox* maps = ui_.demography.ComboBoxDynamicEnvironment;
    // Emptied first, or a second build would add its maps below those of the first.
    maps->clear();
    for (const auto& [generation, name] : dynamicMaps(*world_)) {
        maps->addItem(QString::number(generation) + " yBP    " + QString::fromStdString(name));
    }
}

// Builds the network and its generation database from the project file and the fields. The fields
// are checked before the file is read, and the simulation is offered only at the end, after both
// builds have returned; a return or an exception inside guarded() leaves that offer as it was.
void TKorvathForm::LoadDataClick() {
    longCommand(RunControl::Kind::Build, [this] {
        requireReadableFields(demographyPage(this), world_->settings, "Build network did not run.");
        showStatus("Building drainage...");
        guarded("Could not load the data!", [&] {
            const std::string name = ui_.file.EditinputProjectFileName->text().toStdString();
            world_->settings.projectFileName = name;
            const std::optional<std::string> text = projectText(name);
            // Thrown from inside guarded(), whereas BitBtnResizeGetWorldClick() shows the same
            // text itself and returns.
            if (!text) throw TException(projectNotOpened);
            // The file comes first and updateNumericSettings() then takes the fields over it, so
            // an edit that was not saved still counts for this build. In the opposite order the
            // file would overwrite it.
            world_->settings.readSettings(std::string_view(*text));
            setProjectFolderFrom(name);
            removeCoalescencesItem();
            updateNumericSettings();
            // Placed after the fields are taken, because the number to confirm is the one the user
            // entered, and before the builds, because the database is made for that many
            // generations. The return leaves only the guarded body.
            if (!confirmGenerations(world_->settings.nbGenerations)) return;
            applyGenerator(false);
            forgetActiveSegment();
            world_->BuildWorld();
            // This step is what Load drainage leaves out, and the reason why the demography may be
            // offered below.
            world_->BuildDB();
            if (world_->settings.dynamicEnvironment) fillDynamicMaps();
            ui_.demography.SelDemogModel->setEnabled(true);
            state_.sliderGenerations = world_->settings.nbGenerations;
            offered_.runSimul = true;
            offered_.image = true;
            ui_.lower.showMode(Density);
            showNetwork();
            // Nothing has been simulated in the new database yet; the knob stays hidden until
            // RunSimulClick() shows it again through moveSliderToEnd().
            ui_.lower.TrackBarSelectTime->setKnobVisible(false);
            showStatus("Building drainage...    done.");
        });
    });
}

// Sets the flags only; the caller has to run applyEnabling() afterwards. With runSimul false,
// RunSimulClick() answers with the noDatabase text and starts nothing.
void TKorvathForm::enableNetworkPage() {
    offered_.transformations = true;
    offered_.image = true;
    // The drainage alone has no generation database: the simulations wait for Build network.
    offered_.runSimul = false;
    offered_.genetics = false;
}

// Loads the drainage for reshaping. It follows LoadDataClick() in reading the file before taking
// the fields, but makes no database and therefore does not ask about the number of generations.
void TKorvathForm::BitBtnResizeGetWorldClick() {
    longCommand(RunControl::Kind::Build, [this] {
        requireReadableFields(demographyPage(this), world_->settings, "Load drainage did not run.");
        showStatus("Building drainage...");
        prompter_->message(
            "The changes are not saved automatically.\nThe changed network has to be saved before "
            "simulations can be "
            "started.",
            "Information: network transformation");
        const std::string name = ui_.file.EditinputProjectFileName->text().toStdString();
        world_->settings.projectFileName = name;
        const std::optional<std::string> text = projectText(name);
        if (!text) {
            prompter_->message(projectNotOpened, "ERROR: project file");
            return;
        }
        try {
            world_->settings.readSettings(std::string_view(*text));
        } catch (...) {
            prompter_->message(
                "Problem when loading project file. Please check the number of parameters in it",
                "ERROR: loading project file");
            return;
        }
        // Set only once the settings have been read, so a file that fails to load does not change
        // the project folder.
        setProjectFolderFrom(name);
        guarded("Problems with creating network!", [&] {
            removeCoalescencesItem();
            updateNumericSettings();
            forgetActiveSegment();
            world_->BuildWorld();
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
    // Position 100 stands for generation 0, the start of a run: RunSimulClick() sets displayTime
    // to 0 just before it calls this.
    placeSlider(100);
}

// Generations beyond any river history since the last glaciations, and so most likely a typing
// slip (2000000 for 2000), ask before the database is made for them.
bool TKorvathForm::confirmGenerations(int32_t generations) {
    constexpr int32_t plausible = 100000;
    // 100000 itself passes and 100001 asks. A number that was confirmed once passes without a
    // question, so a long run accepted at Build network is not asked about again at Simulate
    // demography; a different large number is.
    if (generations <= plausible || generations == confirmedGenerations_) return true;
    const TSettings& s = world_->settings;
    // Widened before the multiplication: 100000000 generations of 25 years make 2500000000 years,
    // more than an int32_t can hold.
    const long long years = static_cast<long long>(generations) * s.generationTime;
    const QString text =
        QString(
            "The run is to span %1 generations (%2 years at %3 years per generation), more than %4.\n\n"
            "OK runs it as it is; Cancel leaves it for you to change the number of generations.")
            .arg(generations)
            .arg(years)
            .arg(s.generationTime)
            .arg(plausible);
    if (!prompter_->okCancel(text, "Vandrel: a long run")) {
        showStatus("Not started: " + std::to_string(generations) + " generations were not confirmed.");
        return false;
    }
    // Remembered only after OK; after Cancel the same number asks again at the next attempt.
    confirmedGenerations_ = generations;
    return true;
}

// A stopped run leaves the database filled up to where it stopped: the slider spans those
// generations, its top label the time of the last one, and the map shows the last one (or, when the
// user had moved the slider, the generation chosen, if it was simulated).
void TKorvathForm::spanSimulatedGenerations() {
    const TSettings& s = world_->settings;
    // A value below 0 counts as generation 0, so the span and the label stay meaningful when no
    // generation was stored.
    const int32_t last = std::max(world_->lastStoredGeneration(), 0);
    state_.sliderGenerations = last;
    // With realTimeBP 20000, 25 years per generation and a stop at generation 300, the label reads
    // 20000 - 300 * 25 = 12500.
    ui_.lower.LabelTrackBarMax->setText(QString::number(s.realTimeBP - last * s.generationTime));
    state_.runTime = last;
    if (state_.followRun) state_.displayTime = last;
    // After a stop at 300, a chosen generation 500 becomes 300, while a chosen 120 stays.
    state_.displayTime = std::min(state_.displayTime, last);
    placeSlider(sliderPositionOf(state_.displayTime));
    TrackBarSelectTimeChange();
}

// Writes the closing status of either simulation: the given text after a full run, the place of
// the stop otherwise. It has to follow the run, since it asks runControl_ how that run ended.
void TKorvathForm::afterSimulation(const char* doneText) {
    if (runControl_.wasStopped()) {
        showStatus("Stopped on request " + runControl_.stopPlace() + ".");
    } else {
        showStatus(doneText);
    }
}

void TKorvathForm::RunSimulClick() {
    // Tested outside longCommand(), so that without a database the user gets the explanation and
    // no run is begun.
    if (!offered_.runSimul) {
        prompter_->message(noDatabase, "Vandrel");
        return;
    }
    longCommand(RunControl::Kind::Demography, [this] {
        requireReadableFields(demographyPage(this), world_->settings, "The demography was not simulated.");
        // The genetics are withdrawn before the history is simulated anew and offered again only
        // after SimulateDemography() has returned, whether the run was completed or stopped.
        offered_.genetics = false;
        applyEnabling();
        showElapsedTime(0);
        showStatus("Running demography simulation...");
        logStream() << "Building and simulating a world with settings ..." << std::endl;
        guarded("Problems with running demographic simulation!", [&] {
            removeCoalescencesItem();
            // The slider spans the generations of this run, as the fields give them, from its start.
            updateNumericSettings();
            const TSettings& s = world_->settings;
            // Asked before the labels and the slider change, so a refusal leaves them showing the
            // former run.
            if (!confirmGenerations(s.nbGenerations)) return;
            ui_.lower.LabelTrackBarMin->setText(QString::number(s.realTimeBP));
            state_.sliderGenerations = s.nbGenerations;
            // The full planned span: 500 generations of 25 years from 20000 end at 7500. If the
            // run is stopped, spanSimulatedGenerations() replaces this label with the time
            // actually reached.
            ui_.lower.LabelTrackBarMax->setText(
                QString::number(s.realTimeBP - state_.sliderGenerations * s.generationTime));
            state_.runTime = 0;
            state_.displayTime = 0;
            moveSliderToEnd();
            // Density and Migration can stay on view during the run; a different mode gives way to
            // Density.
            if (ui_.lower.shownMode() != Density && ui_.lower.shownMode() != Migration)
                ui_.lower.showMode(Density);
            applyGenerator(true);
            fillSegmentList();
            world_->SimulateDemography();
            // A full run moves the display to the last stored generation. A stopped one goes
            // through spanSimulatedGenerations(), which also shortens the slider and respects a
            // generation the user has chosen.
            if (runControl_.wasStopped()) {
                spanSimulatedGenerations();
            } else {
                setDisplayTime(std::max(world_->lastStoredGeneration(), 0), true);
            }
            drawImage(currentMode(), {});
            logStream() << "Demographic simulation done." << std::endl;
            offered_.genetics = true;
            afterSimulation("Running demography simulation...     done.");
        });
    });
}

// Simulates the genetics on the history already in the world. No project file is read here: the
// run uses world_->settings with the fields of the genetic page taken over them, and the generator
// chosen on the demography page.
void TKorvathForm::BitBtnSimulateGeneticsClick() {
    longCommand(RunControl::Kind::Genetics, [this] {
        requireReadableFields(geneticPage(this), world_->settings, "The genetics were not simulated.");
        showStatus("Running coalescence simulation...");
        showElapsedTime(0);
        LowerRegion& lower = ui_.lower;
        lower.offerMode(Coalescences);
        lower.offerMode(Simulation);
        // Simulation is a mode for the time of the run only: it is offered and shown here and
        // withdrawn once SimulateGeneticData() has returned, while Coalescences stays on offer.
        lower.showMode(Simulation);
        guarded("SimulateGeneticData() did not work!", [&] {
            updateNumericGeneticSettings();
            applyGenerator(true);
            world_->SimulateGeneticData();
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
