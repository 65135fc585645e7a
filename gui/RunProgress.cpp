// What the simulations ask of the window while they run: the time slider and its labels, the status
// bar, the coalescent's counters, the fields they read afresh, and the message pump.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/NumberFormat.h"
#include "gui/RunProgressBar.h"
#include "gui/TKorvathForm.h"
#include "gui/TimeSlider.h"
#include "util/Timer.h"

namespace vandrel::gui {

void TKorvathForm::startTimeSlider(int32_t labelMin, int32_t labelMax, int32_t sliderGenerations) {
    ui_.lower.LabelTrackBarMin->setText(QString::number(labelMin));
    ui_.lower.LabelTrackBarMax->setText(QString::number(labelMax));
    state_.sliderGenerations = sliderGenerations;
    moveSliderToEnd();
}

// The demographic loop's refresh steps and the end of a coalescent move the slider with the time; the
// coalescent's own steps set the time alone and move the slider at its refresh steps. During a run
// the slider moves at the next show, and only while it follows the run.
void TKorvathForm::setDisplayTime(int32_t generation, bool limited) {
    const int32_t time =
        limited ? std::clamp(generation, 0, std::max(state_.sliderGenerations, 0)) : generation;
    state_.runTime = time;
    if (simulationRunning()) {
        if (state_.followRun) state_.displayTime = time;
        return;
    }
    state_.displayTime = time;
    if (limited) syncTimeSlider();
}

int TKorvathForm::sliderPositionOf(int32_t generation) const {
    // Without generations to span, every time is generation 0 at the bottom.
    const double share = state_.sliderGenerations == 0 ? 0.0 : generation * 100.0 / state_.sliderGenerations;
    return static_cast<int>(std::clamp(100.0 - share, -1.0, 101.0));
}

void TKorvathForm::syncTimeSlider() {
    if (simulationRunning()) return;
    placeSlider(sliderPositionOf(state_.displayTime));
}

void TKorvathForm::placeSlider(int position) {
    const bool before = movingSlider_;
    movingSlider_ = true;
    ui_.lower.TrackBarSelectTime->setValue(position);
    movingSlider_ = before;
}

// A move by the user deselects the segment; during a run it also decides whether the slider goes on
// following the run (at the top) or stays where the user put it. A move by the window keeps both.
void TKorvathForm::TrackBarSelectTimeChange() {
    const bool byUser = !movingSlider_;
    TimeSlider* slider = ui_.lower.TrackBarSelectTime;
    setBusy();
    state_.displayTime = (100 - slider->value()) * state_.sliderGenerations / 100;
    if (byUser) {
        if (simulationRunning()) state_.followRun = slider->value() <= slider->minimum();
        clearSegmentDetails();
    }
    showDisplayTime();
}

void TKorvathForm::showDisplayTime() {
    showGenerationBox();
    const TSettings& s = world_->settings;
    const long long years = static_cast<long long>(state_.displayTime) * s.generationTime;
    ui_.lower.DisplGenerationTime->setText(QString::number(state_.displayTime) + " generations");
    ui_.lower.DisplSimulTime->setText(QString::number(years) + " years");
    ui_.lower.DisplRealTime->setText(QString::number(s.realTimeBP - years) + " BP");
    // The run's show draws the map itself, once.
    if (ui_.file.CheckBoxRefreshBitmap->isChecked() && !(movingSlider_ && simulationRunning())) {
        drawImage(ui_.lower.shownMode(), {});
    }
}

bool TKorvathForm::simulationRunning() const {
    const RunControl::Kind kind = runControl_.kind();
    return kind == RunControl::Kind::Demography || kind == RunControl::Kind::Genetics;
}

void TKorvathForm::beginRunDisplay() {
    pace_.restart();
    state_.followRun = true;
    replicatesDone_ = 0;
    replicates_ = 0;
    progressBar_->begin();
}

// What the run reported since the last show: the slider (while it follows), the time labels, the
// map, the coalescent's counters, the elapsed time of the whole run and its progress.
void TKorvathForm::showRun() {
    if (showingRun_) return;
    showingRun_ = true;
    TimeSlider* slider = ui_.lower.TrackBarSelectTime;
    if (state_.followRun && !slider->isSliderDown()) {
        state_.displayTime = state_.runTime;
        placeSlider(sliderPositionOf(state_.runTime));
    }
    if (runControl_.kind() == RunControl::Kind::Genetics) ui_.genetic.showCounters(counters_);
    const double seconds = pace_.secondsSinceStart();
    ui_.statusPanels[2]->setText(QString::fromStdString(durationText(seconds)) + "     ");
    if (runControl_.kind() == RunControl::Kind::Demography) {
        const double generations = world_->settings.nbGenerations;
        progressBar_->report(std::max(world_->lastStoredGeneration(), 0), generations, seconds);
    } else {
        // The replicates done; before the first is, the share stands at 0 without an estimate.
        const int replicates = replicates_ > 0 ? replicates_ : world_->settings.nbGeneticSims;
        progressBar_->report(replicatesDone_, replicates, seconds);
    }
    if (ui_.file.CheckBoxRefreshBitmap->isChecked()) drawImage(currentMode(), {});
    showingRun_ = false;
}

void TKorvathForm::endRunDisplay() {
    showRun();
    progressBar_->end();
}

void TKorvathForm::replicateFinished(int replicate, int replicates) {
    replicatesDone_ = replicate;
    replicates_ = replicates;
}

void TKorvathForm::showElapsedTime(double seconds) {
    // A running simulation shows its own clock at each show: the coalescent's is one replicate's.
    if (simulationRunning()) return;
    ui_.statusPanels[2]->setText(QString::fromStdString(durationText(seconds)) + "     ");
    processMessages();
}

// A new status comes once a step (a replicate, a locus): it is shown, and the messages pumped, at once.
void TKorvathForm::showStatus(const std::string& text) {
    ui_.statusPanels[1]->setText(" " + QString::fromStdString(text));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TKorvathForm::showCoalescentCounters(const CoalescentCounters& counters) {
    counters_ = counters;
    if (!simulationRunning()) ui_.genetic.showCounters(counters);
}

void TKorvathForm::processMessages() {
    if (simulationRunning()) {
        if (pace_.showDue()) showRun();
        // A generation of the demography is work enough to pump after each; the coalescent offers
        // far more often.
        if (runControl_.kind() == RunControl::Kind::Genetics && !pace_.pumpDue()) return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TKorvathForm::refreshInterval() {
    return readInteger(ui_.file.EditRefreshRate->text().toStdString());
}

bool TKorvathForm::bitmapSwitch(DisplayMode mode) {
    switch (mode) {
        case Density:
            return ui_.demography.GenerateBMPCheckBox1->isChecked();
        case Migration:
            return ui_.demography.GenerateMigrationBMPCheckBox1->isChecked();
        case Occupation:
            return ui_.demography.GenerateOccupationBitmapCheckBox->isChecked();
        default:
            return false;
    }
}

int TKorvathForm::bitmapInterval(DisplayMode) {
    return readInteger(ui_.demography.GenerateBMPEdit1->text().toStdString());
}

bool TKorvathForm::geneticBitmapSwitch() {
    return ui_.genetic.CheckBoxGeneticBitmap->isChecked();
}

int TKorvathForm::geneticBitmapInterval() {
    return readInteger(ui_.genetic.EditEveryGeneration->text().toStdString());
}

bool TKorvathForm::askOkCancel(const std::string& text, const std::string& caption) {
    return prompter_->okCancel(QString::fromStdString(text), QString::fromStdString(caption));
}

void TKorvathForm::showMessage(const std::string& text, const std::string& caption) {
    prompter_->message(QString::fromStdString(text), QString::fromStdString(caption));
}

}  // namespace vandrel::gui
