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
#include <QToolButton>
#include <QVBoxLayout>

#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "gui/Access.h"
#include "gui/CoreFacade.h"
#include "gui/NumberFormat.h"
#include "gui/Pages.h"
#include "gui/PlayControl.h"
#include "gui/TimeSlider.h"
#include "util/Log.h"
#include "util/Progress.h"

namespace vandrel::gui {

namespace {

constexpr int clientWidth = 1016;
constexpr int clientHeight = 713;
constexpr int pageControlHeight = 225;
constexpr int statusBarHeight = 19;

}  // namespace

TKorvathForm::TKorvathForm(std::optional<int32_t> seed, QWidget* parent)
    : QMainWindow(parent),
      world_(std::make_unique<World>(this, seed)),
      runControl_(*world_),
      prompter_(std::make_unique<DesktopPrompter>(this)) {
    setObjectName("KorvathForm");
    setWindowTitle("Vandrel 1.0");
    buildWindow();
    connectCommands();
    connectImage();
    connectTimeSeries();
    connectDependentControls();

    // Start-up values that replace the designed ones.
    ui_.genetic.EditMaxsimGenCoal->setText("5000");
    ui_.genetic.EditDivergenceTime->setText("0");
    ui_.genetic.ComboBoxDataType->setCurrentIndex(0);
    ui_.genetic.EditNumSimulations->setText("1");
    for (auto* tabs :
         {ui_.PageControlImage, ui_.demography.PageControlGeneral, ui_.genetic.PageControlCoalescent}) {
        tabs->setCurrentIndex(0);
    }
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
    auto* central = new QWidget(this);
    central->setObjectName("ClientArea");
    ui_.PageControlImage = new QTabWidget(central);
    ui_.PageControlImage->setObjectName("PageControlImage");
    ui_.PageControlImage->setFixedHeight(pageControlHeight);
    // The pages are chosen with Ctrl+Tab and Ctrl+PgUp/PgDown: the letters go to the captions.
    ui_.PageControlImage->addTab(buildFilePage(ui_, ui_.PageControlImage), "File && Image");
    ui_.PageControlImage->addTab(buildNetworkPage(ui_, ui_.PageControlImage), "Network transformation");
    ui_.PageControlImage->addTab(buildDemographyPage(ui_, ui_.PageControlImage), "Demographic simulation");
    ui_.PageControlImage->addTab(buildGeneticPage(ui_, ui_.PageControlImage), "Genetic simulation");
    auto* seriesPage = new QWidget(ui_.PageControlImage);
    seriesPage->setObjectName("TabSheetTimeSeries");
    ui_.TimeSeries = new TimeSeriesPage(seriesPage);
    auto* seriesLayout = new QVBoxLayout(seriesPage);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    seriesLayout->addWidget(ui_.TimeSeries);
    ui_.PageControlImage->addTab(seriesPage, "Time Series");

    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ui_.PageControlImage);
    column->addWidget(buildLowerRegion(ui_, central), 1);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar");
    bar->setFixedHeight(statusBarHeight);
    const char* names[] = {"StatusPanel0", "StatusPanel1", "StatusPanel2"};
    for (int i = 0; i < 3; ++i) {
        ui_.statusPanels[i] = new QLabel(bar);
        ui_.statusPanels[i]->setObjectName(names[i]);
        ui_.statusPanels[i]->setFrameShape(QFrame::StyledPanel);
    }
    ui_.statusPanels[0]->setFixedWidth(70);
    ui_.statusPanels[0]->setText(" idle");
    ui_.statusPanels[2]->setFixedWidth(146);
    ui_.statusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(ui_.statusPanels[0]);
    bar->addWidget(ui_.statusPanels[1], 1);
    bar->addWidget(ui_.statusPanels[2]);
    setStatusBar(bar);

    assignAccessKeys(ui_);
    nameUncaptionedFields(this);
    resize(clientWidth, clientHeight);
}

void TKorvathForm::applyEnabling() {
    const bool locked = runControl_.isRunning();
    ui_.demography.LoadData->setEnabled(!locked);
    ui_.demography.RunSimul->setEnabled(offered_.runSimul && !locked);
    ui_.genetic.BitBtnSimulateGenetics->setEnabled(offered_.genetics && !locked);
    ui_.network.BitBtnResizeGetWorld->setEnabled(!locked);
    const NetworkPageControls& n = ui_.network;
    for (QWidget* w : {n.BitBtnResizeByRemovingLoops, n.BitBtnResizeToDrainageWithSample,
                       n.BitBtnResizeByDeletingUpperMostSeg, n.BitBtnResizeSmallestDrainageWithSideSeg,
                       n.BitBtnResizeDeleteActiveSegment, n.BitBtnResizeFixedLengthSegs,
                       n.BitBtnCalculateLength, n.BitBtnCalcCoordinates}) {
        w->setEnabled(offered_.transformations && !locked);
    }
    for (QWidget* w : {n.BitBtnShowFF, n.BitBtnShowSamplesSegs, n.BitBtnShowSampleLocations,
                       n.BitBtnSaveDrainage, n.BitBtnSaveDrainageAs, n.BitBtnGetDistances}) {
        w->setEnabled(offered_.transformations);
    }
    for (QWidget* w : {n.EditResizeFixedLengthSegs, n.EditResizeNoRounds, n.EditResizeSideSeg}) {
        w->setEnabled(offered_.transformations);
    }
    const FilePageControls& f = ui_.file;
    for (QWidget* w :
         {f.LoadSettingsBitBtn, f.OpenSettingsBitBtn, f.SaveSettingsBitBtn, f.SaveSettingsAsBitBtn}) {
        w->setEnabled(!locked);
    }
    f.GroupBoxImage->setEnabled(offered_.image);
    ui_.lower.ImageImage->setEnabled(offered_.image);
    ui_.demography.BitBtnStopDemography->setEnabled(runControl_.canStop());
    ui_.genetic.BitBtnStopGenetics->setEnabled(runControl_.canStop());
    // A replay needs a stored history and a slider that shows time; a run moves the slider itself.
    const bool replayable = offered_.image && !locked && world_->lastStoredGeneration() >= 0 &&
                            state_.sliderGenerations > 0 && ui_.lower.TrackBarSelectTime->knobVisible();
    ui_.lower.BitBtnPlay->setEnabled(replayable);
    if (!replayable && play_) play_->stop();
}

void TKorvathForm::connectTimeSeries() {
    TimeSeriesPage* page = ui_.TimeSeries;
    page->setWorld(world_.get(), [this] { return state_.sliderGenerations; });
    connect(page, &TimeSeriesPage::busy, this, [this] { setBusy(); });
    connect(page, &TimeSeriesPage::showTimeSeriesPage, this,
            [this] { ui_.PageControlImage->setCurrentIndex(4); });
    LowerRegionControls& l = ui_.lower;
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
    if (loadProject()) ui_.PageControlImage->setCurrentIndex(2);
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
    QMainWindow::closeEvent(event);
}

void TKorvathForm::StopClick() {
    if (!runControl_.canStop()) return;
    runControl_.requestStop();
    showStatus("Stopping at the next generation or replicate ...");
}

}  // namespace vandrel::gui
