// The drainage image on the screen and in the window's image series: the state the image module
// draws from, the generation it shows, the display mode, colours and the fields that redraw. The
// drawing itself lives in the image module.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <algorithm>

#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/TKorvathForm.h"
#include "gui/TimeSlider.h"
#include "image/NetworkImage.h"
#include "image/TextNumbers.h"
#include "network/Drainage.h"
#include "util/Clock.h"

namespace vandrel::gui {

namespace {

QColor toQColor(Rgb color) {
    return QColor(int(color & 255), int(color >> 8 & 255), int(color >> 16 & 255));
}

// The caption takes its colour; a light colour gets a dark button so that it stays readable.
void paintCaption(QPushButton* button, Rgb color) {
    QPalette palette = button->parentWidget()->palette();
    const QColor caption = toQColor(color);
    palette.setColor(QPalette::ButtonText, caption);
    if (caption.lightnessF() > 0.65) palette.setColor(QPalette::Button, QColor(70, 70, 70));
    button->setPalette(palette);
}

// The modes that show one generation of the history follow the slider; the others hold for all of it.
bool showsTime(DisplayMode mode) {
    return mode != ArrivalTime && mode != CarryingCapacity && mode != Coalescences;
}

}  // namespace

void TKorvathForm::fillSegmentList() {
    QComboBox* list = ui_.lower.ActiveSeg;
    list->clear();
    list->addItem("not selected");
    for (const int32_t id : segmentIds(*world_)) list->addItem(QString::number(id), id);
}

void TKorvathForm::showNetwork() {
    fillSegmentList();
    const auto segments = static_cast<double>(segmentIds(*world_).size());
    ui_.lower.DrainageSize->setText(
        QString::fromStdString(image::groupedNumber(segments, 0)) + " segments / " +
        QString::fromStdString(image::groupedNumber(nodeCount(*world_), 0)) + " nodes");
    state_.map = mapFrameOf(*world_);
    clearSegmentDetails();
    try {
        readSampleSites();
    } catch (const std::exception&) {
        // The sample file's faults are reported where the samples are used; the map shows no names.
        state_.sampleSites.clear();
    }
    drawImage(currentMode(), {});
}

DisplayMode TKorvathForm::currentMode() const {
    return ui_.lower.shownMode();
}

// During a demographic run the clock stands one generation ahead of the database while a
// generation is computed, and after a genetic run it stands below 0; the image reads the last
// generation stored instead, which equals the clock whenever a demographic run is between two
// generations. Only the coalescent's own pictures (the Simulation mode) follow its clock.
int32_t TKorvathForm::imageGeneration() const {
    const int32_t last = world_->lastStoredGeneration();
    if (last < 0 || runControl_.kind() == RunControl::Kind::Genetics) return currentGeneration;
    return last;
}

image::ImageState TKorvathForm::imageState() const {
    return imageStateAt(state_.displayTime);
}

image::ImageState TKorvathForm::imageStateAt(int32_t generation) const {
    image::ImageState s;
    s.colors = state_.colors;
    s.frame = state_.map;
    s.boxWidth = ui_.lower.ScrollBoxImage->width();
    s.boxHeight = ui_.lower.ScrollBoxImage->height();
    s.zoomPercent = state_.zoomPercent;
    s.keepRatio = ui_.file.CheckBoxImageRatio->isChecked();
    s.segmentWidth = ui_.file.EditSegWidth->text().toStdString();
    s.displayTime = generation;
    // The slider's arithmetic can name the generation after the last one computed (300 generations,
    // refresh 10: generation 50 shows 51); until it exists the map shows the last one stored
    // rather than an empty drainage.
    const int32_t last = world_->lastStoredGeneration();
    if (last >= 0 && s.displayTime > last) s.displayTime = last;
    s.sliderKnobVisible = ui_.lower.TrackBarSelectTime->knobVisible();
    const QSize legend = ui_.lower.ScrollBoxLegend->viewport()->size();
    s.legendWidth = legend.width();
    s.legendHeight = legend.height();
    s.maxDensityDensity = ui_.demography.EditMaxDensityDensity->text().toStdString();
    s.maxDensityMigration = ui_.demography.EditMaxDensityMigration->text().toStdString();
    return s;
}

void TKorvathForm::drawImage(DisplayMode mode, const std::string& path) {
    if (!state_.map.isSet() || !world_->drainage) return;
    setBusy();
    // The pictures a run writes show the generation the run named, as vandrel-batch's do; the screen
    // shows the one on the slider.
    const image::ImageState s = path.empty() ? imageState() : imageStateAt(state_.runTime);
    const image::ImageResult result =
        path.empty()
            ? image::drawImage(mode, s, *world_, imageGeneration())
            : image::drawImageToFile(mode, s, *world_, imageGeneration(), path, image::ImageFormat::Bmp);
    if (result.labelMaxDensityDensity)
        ui_.demography.LabelMaxDensityDensity->setText(
            QString::fromStdString(*result.labelMaxDensityDensity));
    if (result.labelMaxDensityMigration)
        ui_.demography.LabelMaxDensityMigration->setText(
            QString::fromStdString(*result.labelMaxDensityMigration));
    // A file whose folder could not be made comes with an empty path: the picture goes to the screen.
    if (result.drawn && path.empty()) showPicture(result);
    processMessages();
}

void TKorvathForm::showPicture(const image::ImageResult& result) {
    // The highlight was drawn into the old picture; the new one shows the segment in its own colour.
    state_.highlight = {};
    state_.shownPicture = result.picture;
    state_.shownLegend = result.legend;
    state_.shownTransform = result.transform;
    // A selected segment stays marked on every new picture.
    if (state_.activeSegment) {
        highlightSegment(state_.activeSegment);
    } else {
        refreshShownPicture();
    }
    ui_.lower.ImageLegend->setPixmap(QPixmap::fromImage(state_.shownLegend));
}

void TKorvathForm::refreshShownPicture() {
    QLabel* image = ui_.lower.ImageImage;
    image->setPixmap(QPixmap::fromImage(markedPicture()));
    image->resize(state_.shownPicture.size());
}

void TKorvathForm::ComboBoxOutputChange() {
    const DisplayMode mode = ui_.lower.shownMode();
    ui_.lower.TrackBarSelectTime->setKnobVisible(showsTime(mode));
    applyEnabling();
    drawImage(mode, {});
}

void TKorvathForm::colorCaptions() {
    const FilePage& f = ui_.file;
    const ImageColors& c = state_.colors;
    paintCaption(f.BitBtnColorBackground, c.background);
    paintCaption(f.BitBtnColorEmpty, c.empty);
    paintCaption(f.BitBtnColorDisabled, c.disabled);
    paintCaption(f.BitBtnColorMin, c.min);
    paintCaption(f.BitBtnColorActive, c.active);
    paintCaption(f.BitBtnColorMax, c.max);
    paintCaption(f.BitBtnColorSample, c.sample);
}

void TKorvathForm::chooseColor(Rgb& color, QPushButton* button) {
    const auto chosen = prompter_->color(toQColor(color));
    if (!chosen) return;
    color = rgb(chosen->red(), chosen->green(), chosen->blue());
    paintCaption(button, color);
    saveWindowSettings();
    drawImage(currentMode(), {});
}

void TKorvathForm::redrawAfterImageSetting() {
    // Before any drainage was shown there is nothing to save or draw.
    if (!state_.map.isSet()) return;
    saveWindowSettings();
    drawImage(currentMode(), {});
}

void TKorvathForm::ComboBoxDynamicEnvironmentChange(int index) {
    const auto maps = dynamicMaps(*world_);
    if (!world_->drainage || index < 0 || index >= static_cast<int>(maps.size())) return;
    // The user's choice: during a run the slider stays on it instead of following the run.
    state_.displayTime = std::clamp(maps[std::size_t(index)].first, 0, std::max(state_.sliderGenerations, 0));
    if (simulationRunning()) state_.followRun = false;
    placeSlider(sliderPositionOf(state_.displayTime));
    TrackBarSelectTimeChange();
}

void TKorvathForm::connectImage() {
    LowerRegion& l = ui_.lower;
    connect(l.TrackBarSelectTime, &QSlider::valueChanged, this,
            [this] { runCommand([this] { TrackBarSelectTimeChange(); }); });
    connect(l.ComboBoxOutput, &QComboBox::activated, this,
            [this] { runCommand([this] { ComboBoxOutputChange(); }); });
    connect(l.ActiveSeg, &QComboBox::activated, this,
            [this](int index) { runCommand([this, index] { ActiveSegChange(index); }); });
    connect(ui_.demography.ComboBoxDynamicEnvironment, &QComboBox::activated, this,
            [this](int index) { runCommand([this, index] { ComboBoxDynamicEnvironmentChange(index); }); });
    FilePage& f = ui_.file;
    ImageColors& c = state_.colors;
    const std::pair<QPushButton*, Rgb*> buttons[] = {
        {f.BitBtnColorBackground, &c.background}, {f.BitBtnColorEmpty, &c.empty},
        {f.BitBtnColorDisabled, &c.disabled},     {f.BitBtnColorMin, &c.min},
        {f.BitBtnColorActive, &c.active},         {f.BitBtnColorMax, &c.max},
        {f.BitBtnColorSample, &c.sample}};
    for (const auto& [button, color] : buttons) {
        connect(button, &QPushButton::clicked, this, [this, button, color] {
            runCommand([this, button, color] { chooseColor(*color, button); });
        });
    }
    connect(f.BitBtnColorReset, &QPushButton::clicked, this, [this] {
        runCommand([this] {
            resetColors();
            saveWindowSettings();
            drawImage(currentMode(), {});
            colorCaptions();
        });
    });
    connect(&ui_.PageControlImage, &QTabWidget::currentChanged, this, [this] { colorCaptions(); });
    connect(f.EditSegWidth, &QLineEdit::textEdited, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.EditSegWidth, &QLineEdit::editingFinished, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.CheckBoxImageRatio, &QCheckBox::clicked, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.ComboBoxImageZoom, &QComboBox::activated, this, [this] {
        runCommand([this] {
            state_.zoomPercent = ui_.file.zoomPercent();
            drawImage(currentMode(), {});
        });
    });
    connectImageTools();
    connectMapView();
}

}  // namespace vandrel::gui
