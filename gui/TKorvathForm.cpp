#include "gui/TKorvathForm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "charts/TimeSeriesPage.h"
#include "core/SettingsCheck.h"
#include "core/SettingsLayout.h"
#include "core/World.h"
#include "gui/Access.h"
#include "gui/Caption.h"
#include "gui/CoreFacade.h"
#include "gui/FieldHints.h"
#include "gui/FieldInput.h"
#include "gui/NumberFormat.h"
#include "gui/PlayControl.h"
#include "gui/RunProgressBar.h"
#include "gui/TimeSlider.h"
#include "util/Log.h"
#include "util/Progress.h"

namespace vandrel::gui {

TKorvathForm::TKorvathForm(std::optional<int32_t> seed, QWidget* parent)
    : QMainWindow(parent),
      ui_(this),
      seed_(windowSeed(seed)),
      world_(std::make_unique<World>(this, seed_)),
      runControl_(*world_),
      prompter_(std::make_unique<DesktopPrompter>(this)) {
    setObjectName("KorvathForm");
    setWindowTitle(windowCaption());
    buildMenus();  // the menu bar's access keys come before those of the pages
    buildWindow();
    connectCommands();
    connectImage();
    connectTimeSeries();
    connectDependentControls();
    connectGeneratorChoice();
    watchEdits();

    // Start-up values that replace the designed ones.
    ui_.genetic.EditMaxsimGenCoal->setText("5000");
    ui_.genetic.EditDivergenceTime->setText("0");
    ui_.genetic.ComboBoxDataType->setCurrentIndex(MICROSAT);
    ui_.genetic.EditNumSimulations->setText("1");
    ui_.show(Pages::Page::File);
    ui_.demography.showTab(DemographyPage::Tab::Model);
    ui_.genetic.showTab(GeneticPage::Tab::MutationModel);
    resetColors();
    state_.zoomPercent = 100;
    state_.displayTime = 0;
    state_.activeSegment = nullptr;
    applyEnabling();

    // The idle state comes back when the event loop runs dry, not while a command pumps it.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (commandDepth_ == 0 && busyShown_) setIdle();
    });
}

TKorvathForm::~TKorvathForm() {
    // The controls outlive this object's own part while the widget base deletes them: none of their
    // signals may reach a handler of the window after this point.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->disconnect(this);
}

void TKorvathForm::buildWindow() {
    giveFieldHints(this);
    assignAccessKeys(ui_);
    progressBar_ = new RunProgressBar(statusBar(), 2);
    nameUncaptionedFields(this);
    fitToScreen();
    followMapBox();
}

// One choice on two pages: each box follows the other.
void TKorvathForm::connectGeneratorChoice() {
    connect(ui_.demography.ComboBoxGeneratorDemography, &QComboBox::currentIndexChanged, this,
            [this] { ui_.genetic.showGenerator(ui_.demography.generator()); });
    connect(ui_.genetic.ComboBoxGeneratorGenetics, &QComboBox::currentIndexChanged, this,
            [this] { ui_.demography.showGenerator(ui_.genetic.generator()); });
}

void TKorvathForm::applyEnabling() {
    const bool locked = runControl_.isRunning();
    ui_.demography.offer(!locked, offered_.runSimul, runControl_.canStop());
    ui_.genetic.offer(offered_.genetics && !locked, runControl_.canStop());
    ui_.network.offer(offered_.transformations, !locked, offered_.image && (world_->drainage != nullptr));
    const FilePage& f = ui_.file;
    for (QWidget* w :
         {f.LoadSettingsBitBtn, f.OpenSettingsBitBtn, f.SaveSettingsBitBtn, f.SaveSettingsAsBitBtn}) {
        w->setEnabled(!locked);
    }
    f.GroupBoxImage->setEnabled(offered_.image);
    ui_.lower.ImageImage->setEnabled(offered_.image);
    // A replay needs a stored history and a slider that shows time; a run moves the slider itself.
    const bool replayable = offered_.image && !locked && world_->lastStoredGeneration() >= 0 &&
                            state_.sliderGenerations > 0 && ui_.lower.TrackBarSelectTime->knobVisible();
    ui_.lower.BitBtnPlay->setEnabled(replayable);
    if (!replayable && play_) play_->stop();
}

void TKorvathForm::connectTimeSeries() {
    TimeSeriesPage* page = &ui_.TimeSeries;
    page->setWorld(world_.get(), [this] { return state_.sliderGenerations; });
    connect(page, &TimeSeriesPage::busy, this, [this] { setBusy(); });
    connect(page, &TimeSeriesPage::showTimeSeriesPage, this, [this] { ui_.show(Pages::Page::TimeSeries); });
    LowerRegion& l = ui_.lower;
    // The slider's own handler draws only when the image refreshes with it; a replay always shows it.
    play_ = new PlayControl(l.BitBtnPlay, l.TrackBarSelectTime, l.SpinBoxPlayPace, [this] {
        if (!ui_.file.CheckBoxRefreshBitmap->isChecked())
            runCommand([this] { drawImage(currentMode(), {}); });
    });
}

void TKorvathForm::runCommand(const std::function<void()>& work) {
    ++commandDepth_;
    try {
        work();
    } catch (const FieldsRefused& e) {
        showStatus("Stopped: a field cannot be read.");
        prompter_->message(QString::fromStdString(e.message()), "Fields cannot be read");
    } catch (const SettingRefused& e) {
        // Named as the user sees the field, its control marked; a field the window does not show
        // keeps the name the project file's comment gives it.
        QWidget* control = e.row().control ? findChild<QWidget*>(e.row().control) : nullptr;
        QString text = QString::fromStdString(e.message());
        if (control) {
            const QString reason = QString::fromStdString(e.reason());
            markField(control, reason);
            text = captionOf(control) + " = " + QString::fromStdString(e.value()) +
                   " cannot be used: " + reason + ".";
        }
        showStatus("Stopped: a setting cannot be used.");
        prompter_->message(text, "Setting cannot be used");
    } catch (const TException& e) {
        prompter_->message(QString::fromStdString(e.message()), "UNHANDELED ERROR");
    } catch (const ConversionError& e) {
        prompter_->message(QString::fromStdString(e.what()), "Vandrel");
    } catch (const std::exception& e) {
        prompter_->message(QString::fromStdString(e.what()), "UNHANDELED ERROR");
    }
    --commandDepth_;
    applyEnabling();
    // The window closes once the command it was asked to close during has returned.
    if (closeAfterCommand_ && commandDepth_ == 0 && !runControl_.isRunning()) {
        closeAfterCommand_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TKorvathForm::longCommand(RunControl::Kind kind, const std::function<void()>& work) {
    runCommand([&] {
        auto running = runControl_.begin(kind);
        play_->stop();
        if (simulationRunning()) beginRunDisplay();
        applyEnabling();
        setBusy();
        setProgressHook([this] { pumpInsideCommand(); });
        const auto end = [this] {
            setProgressHook({});
            if (simulationRunning()) endRunDisplay();
        };
        try {
            work();
        } catch (...) {
            end();
            throw;
        }
        end();
    });
}

// While the drainage or its database is being built or reshaped, nothing the user does may reach
// them: the window repaints, and the clicks wait until the command is done. A simulation's
// structures stay whole while a generation is computed, so there the window takes input as it does
// between generations; what it draws then is the last generation stored.
void TKorvathForm::pumpInsideCommand() {
    const RunControl::Kind kind = runControl_.kind();
    if (kind == RunControl::Kind::Demography || kind == RunControl::Kind::Genetics) {
        processMessages();
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TKorvathForm::setBusy() {
    if (!busyShown_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busyShown_ = true;
    ui_.statusPanels[0]->setText(" working ...");
    processMessages();
}

void TKorvathForm::setIdle() {
    if (busyShown_) QApplication::restoreOverrideCursor();
    busyShown_ = false;
    ui_.statusPanels[0]->setText(" idle");
}

void TKorvathForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The start-up may end in a box: it waits until the window is on the screen and drawn, so that
    // no black, unpainted frame stands behind the box.
    QTimer::singleShot(0, this, [this] { startUpWhenExposed(); });
}

void TKorvathForm::startUpWhenExposed() {
    constexpr int waitMs = 10, longestWaitMs = 2000;
    if (windowHandle() && !windowHandle()->isExposed() && exposeWaitMs_ < longestWaitMs) {
        exposeWaitMs_ += waitMs;
        QTimer::singleShot(waitMs, this, [this] { startUpWhenExposed(); });
        return;
    }
    repaint();
    FormShow();
    startedUp_ = true;
}

void TKorvathForm::FormShow() {
    ui_.lower.ImageImage->resize(ui_.lower.ScrollBoxImage->viewport()->size());
    loadWindowSettings();
    if (!startProject_.isEmpty()) ui_.file.EditinputProjectFileName->setText(startProject_);
    if (loadProject()) {
        projectLoaded();
        ui_.show(Pages::Page::Demography);
    }
    colorCaptions();
}

void TKorvathForm::closeEvent(QCloseEvent* event) {
    // A command still on the call stack works on the World: window and World must outlive it.
    if (runControl_.isRunning()) {
        closeAfterCommand_ = closeAfterCommand();
        event->ignore();
        return;
    }
    if (!settleUnsavedEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Closing never ends a run behind the user's back: the question says what a stop keeps and loses,
// and the window closes only once the run has ended cleanly (its files closed as on Stop).
bool TKorvathForm::closeAfterCommand() {
    if (closeAfterCommand_) return true;
    const TSettings& s = world_->settings;
    QString text;
    if (runControl_.kind() == RunControl::Kind::Demography) {
        text = QString(
                   "A demographic simulation is running (generation %1 of %2).\n\nStopping it ends it "
                   "after the generation under way and closes the window: the generations simulated "
                   "are lost with it, apart from the image series already written.")
                   .arg(std::max(world_->lastStoredGeneration(), 0))
                   .arg(s.nbGenerations);
    } else if (runControl_.kind() == RunControl::Kind::Genetics) {
        text = QString(
                   "A genetic simulation is running (%1 of %2 replicates complete).\n\nStopping it ends "
                   "it once the replicate under way is complete and closes the window: the output files "
                   "keep the complete replicates and are closed as on Stop.")
                   .arg(replicatesDone_)
                   .arg(s.nbGeneticSims);
    } else {
        text =
            "The drainage is being built or reshaped, which cannot be stopped; the window can close "
            "when this is done.";
    }
    const QString yes = runControl_.canStop() ? "Stop the run and close" : "Close when done";
    if (!prompter_->choose(text, "Vandrel: close during a run", yes, "Keep running")) return false;
    if (runControl_.canStop()) {
        runControl_.requestStop();
        showStatus("Stopping; the window closes when the run has ended ...");
    }
    return true;
}

void TKorvathForm::StopClick() {
    if (!runControl_.canStop()) return;
    runControl_.requestStop();
    showStatus("Stopping at the next generation or replicate ...");
}

}  // namespace vandrel::gui
