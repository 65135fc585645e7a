// The picture on the screen as something to point at: the cursor read-out, the active segment chosen
// by a click or from the list with its details and its charts, the overlays drawn into the picture,
// and saving the picture and the legend.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/KeepCurrentFolder.h"
#include "gui/TKorvathForm.h"
#include "image/NetworkImage.h"
#include "image/ScreenOverlays.h"
#include "image/TextNumbers.h"
#include "network/Drainage.h"

namespace vandrel::gui {

namespace {

// Labels and patterns alternate between single bars, unlike the double-semicolon lists that Qt's
// own file dialogs take.
const char* const imageSaveFilter = "BMP files (*.bmp)|*.bmp|PNG files (*.png)|*.png|All Files (*.*)|*.*";

// Three decimals and no thousands separator, in the C locale whatever the desktop's.
QString degrees(float value) {
    return QString::number(double(value), 'f', 3);
}

// The hemisphere letters are fixed, so west and south appear as negative numbers: lon -3.5 and lat
// 47.25 give "-3.500°E, 47.250°N".
QString position(float lon, float lat) {
    return degrees(lon) + "°E, " + degrees(lat) + "°N";
}

QString grouped(double value, int decimals) {
    return QString::fromStdString(image::groupedNumber(value, decimals));
}

}  // namespace

// Takes a fresh image state from the controls on each call, but pairs it with the picture and
// transform already on the screen, so that marks land on what the user sees.
image::Screen TKorvathForm::screen() {
    screenState_ = imageState();
    return image::Screen{state_.shownPicture, state_.shownTransform, screenState_};
}

// Converts with the transform stored along with the shown picture by showPicture, so the read-out
// matches that picture even if a control has changed since.
void TKorvathForm::ImageImageMouseMove(int x, int y) {
    if (!state_.map.isSet()) return;
    state_.cursorLon = state_.shownTransform.toLon(x);
    state_.cursorLat = state_.shownTransform.toLat(y);
    ui_.lower.CursorPosition->setText("Cursor: " + degrees(state_.cursorLon) + "°E / " +
                                      degrees(state_.cursorLat) + "°N");
}

// The nearest segment to the map position under the click; before a drainage is shown, nothing.
void TKorvathForm::ImageImageClick(int x, int y) {
    runCommand([this, x, y] {
        if (!state_.map.isSet() || !world_->drainage) return;
        setBusy();
        // When no segment is found, the previous selection stays as it is.
        if (TSegment* s = image::segmentAtPixel(*world_->drainage, state_.shownTransform, x, y))
            selectSegment(s);
    });
}

void TKorvathForm::ActiveSegChange(int index) {
    setBusy();
    // Row 0 is the "not selected" entry that fillSegmentList puts first, and -1 means no row; both
    // drop the selection.
    if (index <= 0) return clearSegmentDetails();
    if (!world_->drainage) return;
    // The id comes from the item data, not from the row number, because row 0 holds no segment.
    if (TSegment* s = world_->drainage->findSegment(ui_.lower.ActiveSeg->itemData(index).toInt()))
        selectSegment(s);
}

// The order matters: highlightSegment records the segment as active, and showSegmentDetails then
// reads it from there.
void TKorvathForm::selectSegment(TSegment* segment) {
    setBusy();
    state_.addedSegments.clear();
    highlightSegment(segment);
    showSegmentDetails();
    if (segment) showSelectedCharts();
}

void TKorvathForm::highlightSegment(TSegment* segment) {
    if (!world_->drainage) return;
    // Null does not clear the active segment here; clearSegmentDetails does that through
    // forgetActiveSegment.
    if (segment) state_.activeSegment = segment;
    // With no picture yet the choice is still recorded, and showPicture marks it once a picture
    // arrives.
    if (state_.shownPicture.isNull()) return;
    image::Screen on = screen();
    image::highlightSegment(on, *world_->drainage, state_.highlight, segment);
    refreshShownPicture();
}

void TKorvathForm::showSegmentDetails() {
    const TSegment* s = state_.activeSegment;
    if (!s) return;
    LowerRegion& l = ui_.lower;
    const SegmentDetails d = detailsOf(*world_, *s);
    // An id missing from the list gives -1, which max turns into row 0, "not selected". Setting
    // the row from code does not emit activated, so ActiveSegChange is not called again.
    l.ActiveSeg->setCurrentIndex(std::max(l.ActiveSeg->findData(d.id), 0));
    l.ActiveCoordinates->setText(position(d.lon, d.lat));
    l.ActiveFNode->setText("ID: " + QString::number(d.upperId));
    l.ActiveFNode2->setText(position(d.upperLon, d.upperLat));
    l.ActiveTNode->setText("ID: " + QString::number(d.lowerId));
    l.ActiveTNode2->setText(position(d.lowerLon, d.lowerLat));
    l.ActiveLength->setText(grouped(d.length, 1) + " m");
    l.ActiveNbNeighbour->setText(grouped(d.neighbours, 0));
    if (!d.withDatabase) return;
    l.ActiveFirstArrival->setText(d.firstArrival == -1 ? QString("never colonized")
                                                       : QString::number(d.firstArrival) + " generations");
    l.ActiveCarrCap->setText(d.carryingCapacity == -1 ? QString("not set")
                                                      : QString::number(d.carryingCapacity));
}

void TKorvathForm::clearSegmentDetails() {
    // The outline has to go while the highlight state still describes it; forgetActiveSegment
    // empties that state next.
    highlightSegment(nullptr);
    forgetActiveSegment();
    if (!state_.shownPicture.isNull()) refreshShownPicture();  // without the outline
    // An empty list has no row 0 to select, so it gets -1, Qt's value for no selection.
    ui_.lower.ActiveSeg->setCurrentIndex(ui_.lower.ActiveSeg->count() > 0 ? 0 : -1);
    for (QLabel* label : ui_.lower.segmentDetails()) label->setText("...");
}

void TKorvathForm::forgetActiveSegment() {
    // The segment goes with the drainage; nothing may draw or read it afterwards.
    state_.activeSegment = nullptr;
    state_.highlight = {};
    state_.addedSegments.clear();
}

// Overlays go into the shown picture itself, so several can lie on top of each other until the
// next drawImage replaces it.
void TKorvathForm::drawOverlay(Overlay overlay) {
    runCommand([this, overlay] {
        if (state_.shownPicture.isNull() || !world_->drainage) return;
        image::Screen on = screen();
        switch (overlay) {
            case Overlay::Watersheds:
                image::drawWatersheds(on, *world_->drainage);
                break;
            case Overlay::PopulationSegments:
                image::drawPopulationSegments(on, samplePopulations(*world_), sourcePopulations(*world_));
                break;
            case Overlay::PopulationCrosses:
                image::drawPopulationCrosses(on, samplePopulations(*world_), sourcePopulations(*world_));
                break;
        }
        refreshShownPicture();
    });
}

void TKorvathForm::saveShown(const QImage& picture) {
    runCommand([this, &picture] {
        // Declared outside the block so that the chosen name outlives the folder guard, which
        // covers only the dialog.
        std::optional<QString> chosen;
        {
            KeepCurrentFolder keep;
            chosen = prompter_->saveFile({"Save image to bmp", imageSaveFilter, "bmp", {}});
        }
        // A cancelled dialog or an empty picture writes nothing.
        if (!chosen || picture.isNull()) return;
        // The name alone decides the format: "map.PNG" is written as PNG, and a name with any
        // other ending, or none, as BMP.
        const bool png = chosen->endsWith(".png", Qt::CaseInsensitive);
        image::writePicture(picture, chosen->toStdString(),
                            png ? image::ImageFormat::Png : image::ImageFormat::Bmp);
    });
}

void TKorvathForm::connectImageTools() {
    const NetworkPage& n = ui_.network;
    connect(n.BitBtnShowFF, &QPushButton::clicked, this, [this] { drawOverlay(Overlay::Watersheds); });
    connect(n.BitBtnShowSamplesSegs, &QPushButton::clicked, this,
            [this] { drawOverlay(Overlay::PopulationSegments); });
    connect(n.BitBtnShowSampleLocations, &QPushButton::clicked, this,
            [this] { drawOverlay(Overlay::PopulationCrosses); });
    // The picture is fetched at the click, not when the button is connected, so the current one is
    // saved.
    connect(ui_.file.SaveToBMPButton, &QPushButton::clicked, this, [this] { saveShown(savedPicture()); });
    connect(ui_.file.SaveLegendButton, &QPushButton::clicked, this,
            [this] { saveShown(state_.shownLegend); });
}

}  // namespace vandrel::gui
