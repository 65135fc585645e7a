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
#include <QTabWidget>
#include <QToolButton>

#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "gui/Access.h"
#include "gui/CoreFacade.h"
#include "gui/FieldHints.h"
#include "gui/NumberFormat.h"
#include "gui/PlayControl.h"
#include "gui/TimeSlider.h"
#include "util/Log.h"
#include "util/Progress.h"

namespace vandrel::gui {

TKorvathForm::TKorvathForm(std::optional<int32_t> seed, QWidget* parent)
    : QMainWindow(parent),
      ui_(this),
      seed_(windowSeed(seed)),
      world_(makeWorld(this, seed_)),
      runControl_(*world_),
      prompter_(std::make_unique<DesktopPrompter>(this)) {
    setObjectName("KorvathForm");
    setWindowTitle("Vandrel 1.0");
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
    ui_.network.offer(offered_.transformations, !locked, offered_.image && hasDrainage(*world_));
    const FilePage& f = ui_.file;
    for (QWidget* w :
         {f.LoadSettingsBitBtn, f.OpenSettingsBitBtn, f.SaveSettingsBitBtn, f.SaveSettingsAsBitBtn}) {
        w->setEnabled(!locked);
    }
    f.GroupBoxImage->setEnabled(offered_.image);
    ui_.lower.ImageImage->setEnabled(offered_.image);
    // A replay needs a stored history and a slider that shows time; a run moves the slider itself.
    const bool replayable = offered_.image && !locked && lastStoredGeneration(*world_) >= 0 &&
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
    } catch (const TException& e) {
        prompter_->message(QString::fromStdString(e.message()), "UNHANDELED ERROR");
    } catch (const ConversionError& e) {
        prompter_->message(QString::fromStdString(e.what()), "Vandrel");
    } catch (const std::exception& e) {
        prompter_->message(QString::fromStdString(e.what()), "UNHANDELED ERROR");
    }
    --commandDepth_;
    applyEnabling();
}

void TKorvathForm::longCommand(RunControl::Kind kind, const std::function<void()>& work) {
    runCommand([&] {
        auto running = runControl_.begin(kind);
        play_->stop();
        applyEnabling();
        setBusy();
        setProgressHook([this] { pumpInsideCommand(); });
        try {
            work();
        } catch (...) {
            setProgressHook({});
            throw;
        }
        setProgressHook({});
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
    FormShow();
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
        runControl_.requestStop();
        prompter_->message("A command is still running. Close the window when it has ended.", "Vandrel");
        event->ignore();
        return;
    }
    if (!settleUnsavedEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TKorvathForm::StopClick() {
    if (!runControl_.canStop()) return;
    runControl_.requestStop();
    showStatus("Stopping at the next generation or replicate ...");
}

}  // namespace vandrel::gui
