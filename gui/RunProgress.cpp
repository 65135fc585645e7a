// What the simulations ask of the window while they run: the time slider and its labels, the status
// bar, the coalescent's counters, the fields they read afresh, and the message pump.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "gui/CoreFacade.h"
#include "gui/NumberFormat.h"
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
// coalescent's own steps set the time alone and move the slider at its refresh steps.
void TKorvathForm::setDisplayTime(int32_t generation, bool limited) {
    if (!limited) {
        state_.displayTime = generation;
        return;
    }
    state_.displayTime = std::clamp(generation, 0, std::max(state_.sliderGenerations, 0));
    syncTimeSlider();
}

void TKorvathForm::syncTimeSlider() {
    // Without generations to span, every time is generation 0 at the bottom.
    const double share =
        state_.sliderGenerations == 0 ? 0.0 : state_.displayTime * 100.0 / state_.sliderGenerations;
    const double position = std::clamp(100.0 - share, -1.0, 101.0);
    ui_.lower.TrackBarSelectTime->setValue(static_cast<int>(position));
}

void TKorvathForm::TrackBarSelectTimeChange() {
    setBusy();
    state_.displayTime = (100 - ui_.lower.TrackBarSelectTime->value()) * state_.sliderGenerations / 100;
    showDisplayTime();
}

void TKorvathForm::showDisplayTime() {
    showGenerationBox();
    clearSegmentDetails();
    const TSettings& s = settingsOf(*world_);
    const long long years = static_cast<long long>(state_.displayTime) * s.generationTime;
    ui_.lower.DisplGenerationTime->setText(QString::number(state_.displayTime) + " generations");
    ui_.lower.DisplSimulTime->setText(QString::number(years) + " years");
    ui_.lower.DisplRealTime->setText(QString::number(s.realTimeBP - years) + " BP");
    if (ui_.file.CheckBoxRefreshBitmap->isChecked()) {
        drawImage(ui_.lower.shownMode(), {});
    }
}

void TKorvathForm::showElapsedTime(double seconds) {
    ui_.statusPanels[2]->setText(QString::fromStdString(durationText(seconds)) + "     ");
    processMessages();
}

void TKorvathForm::showStatus(const std::string& text) {
    ui_.statusPanels[1]->setText(" " + QString::fromStdString(text));
    processMessages();
}

void TKorvathForm::showCoalescentCounters(const CoalescentCounters& counters) {
    ui_.genetic.showCounters(counters);
}

void TKorvathForm::processMessages() {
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
