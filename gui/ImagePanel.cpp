// The drainage image and what surrounds it: the segment list, display modes, the active segment,
// colours and the fields that redraw. The drawing itself lives in the image module.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

#include "gui/CoreFacade.h"
#include "gui/NumberFormat.h"
#include "gui/TKorvathForm.h"
#include "gui/TimeSlider.h"

namespace vandrel::gui {

namespace {

QString withThousands(long long value) {
    return QLocale(QLocale::English).toString(value);
}

QColor toQColor(Rgb color) {
    return QColor(color & 255, color >> 8 & 255, color >> 16 & 255);
}

// The caption takes its colour; a light colour gets a dark button so that it stays readable.
void paintCaption(QPushButton* button, Rgb color) {
    QPalette palette = button->parentWidget()->palette();
    const QColor caption = toQColor(color);
    palette.setColor(QPalette::ButtonText, caption);
    if (caption.lightnessF() > 0.65) palette.setColor(QPalette::Button, QColor(70, 70, 70));
    button->setPalette(palette);
}

bool showsTime(int mode) {
    return mode <= 2 || mode >= 6;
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
    const auto segments = static_cast<long long>(segmentIds(*world_).size());
    ui_.lower.DrainageSize->setText(withThousands(segments) + " segments / " +
                                    withThousands(nodeCount(*world_)) + " nodes");
    clearSegmentDetails();
    drawImage(static_cast<DisplayMode>(ui_.lower.ComboBoxOutput->currentIndex()), {});
}

void TKorvathForm::drawImage(DisplayMode, const std::string&) {
    // Nothing to draw on until the image module takes over; the map frame stays 0.
}

void TKorvathForm::ComboBoxOutputChange() {
    const int mode = ui_.lower.ComboBoxOutput->currentIndex();
    ui_.lower.TrackBarSelectTime->setKnobVisible(showsTime(mode));
    drawImage(static_cast<DisplayMode>(mode), {});
}

void TKorvathForm::clearSegmentDetails() {
    forgetActiveSegment();
    ui_.lower.ActiveSeg->setCurrentIndex(ui_.lower.ActiveSeg->count() > 0 ? 0 : -1);
    for (QLabel* label : ui_.lower.segmentDetails()) label->setText("...");
}

void TKorvathForm::selectSegment(TSegment* segment) {
    setBusy();
    if (!segment) return;
    state_.activeSegment = segment;
}

void TKorvathForm::colorCaptions() {
    const FilePageControls& f = ui_.file;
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
    drawImage(static_cast<DisplayMode>(ui_.lower.ComboBoxOutput->currentIndex()), {});
}

void TKorvathForm::redrawAfterImageSetting() {
    // Before any drainage was shown there is nothing to save or draw.
    if (state_.map.lonExtent == 0) return;
    saveWindowSettings();
    drawImage(static_cast<DisplayMode>(ui_.lower.ComboBoxOutput->currentIndex()), {});
}

void TKorvathForm::connectImage() {
    LowerRegionControls& l = ui_.lower;
    connect(l.TrackBarSelectTime, &QSlider::valueChanged, this,
            [this] { runCommand([this] { TrackBarSelectTimeChange(); }); });
    connect(l.ComboBoxOutput, &QComboBox::activated, this,
            [this] { runCommand([this] { ComboBoxOutputChange(); }); });
    connect(l.ActiveSeg, &QComboBox::activated, this, [this](int index) {
        runCommand([this, index] {
            setBusy();
            if (index <= 0) return clearSegmentDetails();
            if (TSegment* s = findSegment(*world_, ui_.lower.ActiveSeg->itemData(index).toInt()))
                selectSegment(s);
        });
    });
    connect(ui_.demography.ComboBoxDynamicEnvironment, &QComboBox::activated, this, [this](int index) {
        runCommand([this, index] {
            const auto maps = dynamicMaps(*world_);
            if (!hasDrainage(*world_) || index < 0 || index >= static_cast<int>(maps.size())) return;
            setDisplayTime(maps[std::size_t(index)].first, true);
            TrackBarSelectTimeChange();
        });
    });
    FilePageControls& f = ui_.file;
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
            drawImage(static_cast<DisplayMode>(ui_.lower.ComboBoxOutput->currentIndex()), {});
            colorCaptions();
        });
    });
    connect(ui_.PageControlImage, &QTabWidget::currentChanged, this, [this] { colorCaptions(); });
    connect(f.EditSegWidth, &QLineEdit::textEdited, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.EditSegWidth, &QLineEdit::editingFinished, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.CheckBoxImageRatio, &QCheckBox::clicked, this,
            [this] { runCommand([this] { redrawAfterImageSetting(); }); });
    connect(f.ComboBoxImageZoom, &QComboBox::activated, this, [this] {
        runCommand([this] {
            state_.zoomPercent = readInteger(ui_.file.ComboBoxImageZoom->currentText().toStdString());
            drawImage(static_cast<DisplayMode>(ui_.lower.ComboBoxOutput->currentIndex()), {});
        });
    });
}

}  // namespace vandrel::gui
