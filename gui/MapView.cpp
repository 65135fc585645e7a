// The map as a map: zoom about a point, the whole drainage again, going to an exact generation,
// several segments selected at once, the marks drawn over the shown picture (the outline of the
// selected segments, the sample names) and the picture saved with its legend and what it shows.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/MapNavigation.h"
#include "gui/TKorvathForm.h"
#include "gui/TimeSlider.h"
#include "image/AnnotatedPicture.h"
#include "image/MapMarks.h"
#include "image/TextNumbers.h"
#include "image/TimeSlider.h"
#include "network/Drainage.h"
#include "network/Population.h"

namespace vandrel::gui {

namespace {

constexpr int32_t kMaxZoomPercent = 4000;
// A picture beyond this many pixels would cost hundreds of megabytes and seconds to show.
constexpr int64_t kMaxPicturePixels = 36'000'000;
constexpr double kZoomStep = 1.25;

}  // namespace

void TKorvathForm::connectMapView() {
    LowerRegion& l = ui_.lower;
    MapNavigation::Actions actions;
    actions.hover = [this](QPoint at) { ImageImageMouseMove(at.x(), at.y()); };
    actions.click = [this](QPoint at, bool add) {
        if (add) {
            addSegmentAt(at.x(), at.y());
        } else {
            ImageImageClick(at.x(), at.y());
        }
    };
    actions.zoom = [this](QPoint inBox, int steps) { runCommand([=, this] { zoomImageAt(inBox, steps); }); };
    actions.fit = [this] { runCommand([this] { fitImage(); }); };
    new MapNavigation(l.ScrollBoxImage, l.ImageImage, actions);
    connect(l.SpinBoxGeneration, &QSpinBox::valueChanged, this,
            [this](int generation) { runCommand([this, generation] { goToGeneration(generation); }); });
    connect(l.CheckBoxSampleNames, &QCheckBox::toggled, this, [this] {
        runCommand([this] {
            readSampleSites();
            refreshShownPicture();
        });
    });
}

int32_t TKorvathForm::zoomLimit() const {
    image::ImageState s = imageState();
    int32_t limit = kMaxZoomPercent;
    for (;;) {
        const image::PictureSize size =
            image::pictureSize(s.frame, s.boxWidth, s.boxHeight, limit, s.keepRatio);
        if (int64_t(size.width) * size.height <= kMaxPicturePixels || limit <= 100) return limit;
        limit = limit * 4 / 5;
    }
}

// The map point under `inBox` stays under it: its share of the picture's width and height is the
// same before and after, and the box scrolls to put it back.
void TKorvathForm::zoomImageAt(QPoint inBox, int steps) {
    if (!state_.map.isSet() || state_.shownPicture.isNull() || !world_->drainage) return;
    const int32_t before = state_.zoomPercent;
    const double wanted = double(before) * std::pow(kZoomStep, steps);
    const int32_t zoom = std::clamp(static_cast<int32_t>(std::lround(wanted)), 100, zoomLimit());
    if (zoom == before) return;
    QScrollArea* box = ui_.lower.ScrollBoxImage;
    const QPoint onPicture = inBox - ui_.lower.ImageImage->pos();
    const double shareX = double(onPicture.x()) / std::max(state_.shownPicture.width(), 1);
    const double shareY = double(onPicture.y()) / std::max(state_.shownPicture.height(), 1);
    state_.zoomPercent = zoom;
    drawImage(currentMode(), {});
    const QSize size = state_.shownPicture.size();
    box->horizontalScrollBar()->setValue(static_cast<int>(std::lround(shareX * size.width())) - inBox.x());
    box->verticalScrollBar()->setValue(static_cast<int>(std::lround(shareY * size.height())) - inBox.y());
}

void TKorvathForm::fitImage() {
    if (!state_.map.isSet()) return;
    state_.zoomPercent = 100;
    {
        const QSignalBlocker quiet(ui_.file.ComboBoxImageZoom);
        ui_.file.ComboBoxImageZoom->setCurrentIndex(ui_.file.ComboBoxImageZoom->findData(100));
    }
    drawImage(currentMode(), {});
    ui_.lower.ScrollBoxImage->horizontalScrollBar()->setValue(0);
    ui_.lower.ScrollBoxImage->verticalScrollBar()->setValue(0);
}

// The slider's arithmetic cannot name every generation; the box sets the time itself and moves the
// knob to the nearest position without letting the slider compute the time again.
void TKorvathForm::goToGeneration(int generation) {
    if (generation == state_.displayTime) return;
    setBusy();
    state_.displayTime = image::limitedDisplayTime(generation, state_.sliderGenerations);
    {
        const QSignalBlocker quiet(ui_.lower.TrackBarSelectTime);
        ui_.lower.TrackBarSelectTime->setValue(
            std::clamp(image::sliderPositionFor(state_.displayTime, state_.sliderGenerations), 0, 100));
    }
    // As a move of the slider by the user: it deselects, and during a run the time chosen stays
    // unless it is the run's last.
    if (simulationRunning()) state_.followRun = state_.displayTime >= state_.sliderGenerations;
    clearSegmentDetails();
    showDisplayTime();
}

void TKorvathForm::showGenerationBox() {
    QSpinBox* box = ui_.lower.SpinBoxGeneration;
    const QSignalBlocker quiet(box);
    box->setRange(0, std::max(state_.sliderGenerations, 0));
    box->setValue(state_.displayTime);
}

void TKorvathForm::addSegmentAt(int x, int y) {
    runCommand([this, x, y] {
        if (!state_.map.isSet() || !world_->drainage) return;
        setBusy();
        TSegment* s = image::segmentAtPixel(*world_->drainage, state_.shownTransform, x, y);
        if (!s) return;
        if (!state_.activeSegment) return selectSegment(s);
        if (s == state_.activeSegment) return;
        auto& added = state_.addedSegments;
        const auto at = std::find(added.begin(), added.end(), s->id);
        if (at == added.end()) {
            added.push_back(s->id);
        } else {
            added.erase(at);  // a second Ctrl+click takes it off again
        }
        refreshShownPicture();
        showSelectedCharts();
    });
}

std::vector<const TSegment*> TKorvathForm::selectedSegments() const {
    std::vector<const TSegment*> selected;
    if (!state_.activeSegment || !world_->drainage) return selected;
    selected.push_back(state_.activeSegment);
    for (const int32_t id : state_.addedSegments) {
        if (const TSegment* s = world_->drainage->findSegment(id)) selected.push_back(s);
    }
    return selected;
}

void TKorvathForm::showSelectedCharts() {
    const std::vector<const TSegment*> selected = selectedSegments();
    if (!selected.empty()) ui_.TimeSeries.showSegments(selected);
}

void TKorvathForm::readSampleSites() {
    state_.sampleSites.clear();
    if (!ui_.lower.CheckBoxSampleNames->isChecked() || !world_->drainage) return;
    const PopulationVector* samples = samplePopulations(*world_);
    if (!samples) return;
    for (const auto& p : samples->pops) {
        // Samples placed by segment have no position of their own: they stand at the segment's middle.
        if (samples->byPosition) {
            state_.sampleSites.push_back({p->name, p->lon, p->lat});
        } else if (p->segment) {
            state_.sampleSites.push_back({p->name, p->segment->lon, p->segment->lat});
        }
    }
}

QImage TKorvathForm::markedPicture() const {
    QImage marked = state_.shownPicture;
    if (marked.isNull()) return marked;
    const std::optional<int32_t> width = image::readInteger(ui_.file.EditSegWidth->text().toStdString());
    for (const TSegment* s : selectedSegments())
        image::outlineSegment(marked, state_.shownTransform, *s, state_.colors.active, width.value_or(1));
    image::drawSiteLabels(marked, state_.shownTransform, state_.sampleSites, state_.colors.sample);
    return marked;
}

std::string TKorvathForm::pictureCaption() const {
    const LowerRegion& l = ui_.lower;
    QString caption = modeCaption(currentMode());
    if (l.TrackBarSelectTime->knobVisible()) {
        caption += ", " + l.DisplGenerationTime->text() + ", " + l.DisplSimulTime->text() + ", " +
                   l.DisplRealTime->text();
    }
    const QString project = ui_.file.EditinputProjectFileName->text();
    if (!project.isEmpty()) caption += "   (" + project + ")";
    return caption.toStdString();
}

QImage TKorvathForm::savedPicture() const {
    if (state_.shownPicture.isNull()) return {};
    return image::annotatedPicture(markedPicture(), state_.shownLegend, pictureCaption());
}

}  // namespace vandrel::gui
