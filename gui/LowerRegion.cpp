/*
 * Builds the widgets of the window's lower region and keeps the list of display modes. The
 * constructor lays out legend, map and right panel from left to right; the build functions create
 * each group and store its widgets in the public pointers, through which other code can reach
 * them. The mode methods work on ComboBoxOutput, whose item data holds each mode's number, so the
 * box itself is the only record here of which modes are offered and which one is shown.
 */
#include "gui/LowerRegion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/TimeSlider.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

constexpr int legendWidth = 70;
constexpr int rightPanelWidth = 216;

QLabel* coloredBold(QWidget* parent, const char* name, const QString& text, const QColor& color) {
    auto* label = makeValueLabel(parent, name, text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Hands the new label back through `image`, a reference to the caller's member pointer, and
// returns the box around it. The box leaves the label at its own size unless
// setWidgetResizable(true) follows, as it does for the legend; the map's label can thus outgrow
// its box and be scrolled.
QScrollArea* imageBox(QWidget* parent, const char* boxName, QLabel*& image, const char* imageName,
                      const QString& spoken) {
    auto* box = new QScrollArea(parent);
    box->setObjectName(boxName);
    box->setAccessibleName(spoken);
    image = new QLabel(box);
    image->setObjectName(imageName);
    image->setAccessibleName(spoken);
    // The pixmap is stretched to the label's size, so resizing the label scales the picture.
    image->setScaledContents(true);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setWidget(image);
    box->setBackgroundRole(QPalette::Dark);
    return box;
}

}  // namespace

QWidget* LowerRegion::buildDrainageGroup(QWidget* parent) {
    auto* group = makeGroup(parent, "Drainage", "GroupBoxDrainage");
    DrainageSize = makeValueLabel(group, "DrainageSize", "drainage is not yet created");
    CursorPosition = makeValueLabel(group, "CursorPosition", {});
    auto* actual = new QLabel("Actual time:", group);
    QFont bold = actual->font();
    bold.setBold(true);
    actual->setFont(bold);
    DisplGenerationTime = coloredBold(group, "DisplGenerationTime", "0 generation", QColor(0, 0, 255));
    DisplSimulTime = coloredBold(group, "DisplSimulTime", "0 year", QColor(0, 128, 0));
    DisplRealTime = coloredBold(group, "DisplRealTime", "0 BP", QColor(128, 0, 128));
    auto* column = new QVBoxLayout(group);
    column->setSpacing(1);
    column->setContentsMargins(6, 2, 6, 4);
    for (QWidget* w : {static_cast<QWidget*>(DrainageSize), static_cast<QWidget*>(CursorPosition),
                       static_cast<QWidget*>(actual), static_cast<QWidget*>(DisplGenerationTime),
                       static_cast<QWidget*>(DisplSimulTime), static_cast<QWidget*>(DisplRealTime)}) {
        column->addWidget(w);
    }
    return group;
}

// Fills a two-column grid, captions left and values right. The segment list takes row 0 for its
// caption and row 1 across both columns; the nine value labels of the table follow in rows 2 to
// 10, each starting as "...".
QWidget* LowerRegion::buildActiveSegmentGroup(QWidget* parent) {
    auto* group = makeGroup(parent, "Active segment", "GroupBoxActiveSegment");
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(4, 2, 4, 4);
    ActiveSeg = makeCombo(group, "ActiveSeg", {});
    ActiveSeg->setPlaceholderText("...");
    // The list takes the whole width: the panel leaves too little room beside its caption.
    grid->addWidget(makeCaption(group, "segment ID:", ActiveSeg), 0, 0);
    grid->addWidget(ActiveSeg, 1, 0, 1, 2);
    // Each entry names a member of LowerRegion by pointer to member, so the loop can both create
    // the label and store it. A null caption leaves the left cell empty: ActiveFNode2 stands in
    // row 4 under ActiveFNode in row 3 and reads as its second line.
    const struct {
        const char* caption;
        const char* name;
        QLabel* LowerRegion::*label;
    } rows[] = {
        {"coordiantes:", "ActiveCoordinates", &LowerRegion::ActiveCoordinates},
        {"upper node:", "ActiveFNode", &LowerRegion::ActiveFNode},
        {nullptr, "ActiveFNode2", &LowerRegion::ActiveFNode2},
        {"lower node:", "ActiveTNode", &LowerRegion::ActiveTNode},
        {nullptr, "ActiveTNode2", &LowerRegion::ActiveTNode2},
        {"length:", "ActiveLength", &LowerRegion::ActiveLength},
        {"nb neighbour:", "ActiveNbNeighbour", &LowerRegion::ActiveNbNeighbour},
        {"carring cap:", "ActiveCarrCap", &LowerRegion::ActiveCarrCap},
        {"1st arrival:", "ActiveFirstArrival", &LowerRegion::ActiveFirstArrival},
    };
    int row = 2;
    for (const auto& r : rows) {
        QLabel* value = makeValueLabel(group, r.name, "...");
        // The panel is narrow: a position wraps after its longitude rather than losing its latitude.
        value->setWordWrap(true);
        this->*r.label = value;
        if (r.caption) grid->addWidget(new QLabel(r.caption, group), row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* LowerRegion::buildDisplayGroup(QWidget* parent) {
    auto* group = makeGroup(parent, "Display", "GroupBoxDisplay");
    ComboBoxOutput = makeCombo(group, "ComboBoxOutput", {});
    // The mode's number travels as item data; findData() and currentData() rely on it, so a
    // caption can change without touching the lookup.
    for (const DisplayMode mode : {Density, Migration, Occupation, ArrivalTime, CarryingCapacity})
        ComboBoxOutput->addItem(modeCaption(mode), static_cast<int>(mode));
    // One more than the five modes listed here; offerMode() and withdrawMode() move it with the
    // list, so the popup opens without a scroll bar.
    ComboBoxOutput->setMaxVisibleItems(6);
    ComboBoxOutput->setToolTip("What the image shows");
    SpinBoxPlayPace = new QSpinBox(group);
    SpinBoxPlayPace->setObjectName("SpinBoxPlayPace");
    SpinBoxPlayPace->setRange(1, 50);
    SpinBoxPlayPace->setValue(10);
    SpinBoxPlayPace->setSuffix(" steps/s");
    SpinBoxPlayPace->setToolTip("Pace of the replay: slider steps per second");
    // One slider step spans a hundredth of the run; the box goes to any generation, one at a time
    // with its arrows. It takes a value on Enter or when it loses the focus, not on every digit.
    SpinBoxGeneration = new QSpinBox(group);
    SpinBoxGeneration->setObjectName("SpinBoxGeneration");
    // With this range the box holds only 0 until a wider one is set.
    SpinBoxGeneration->setRange(0, 0);
    SpinBoxGeneration->setKeyboardTracking(false);
    SpinBoxGeneration->setToolTip(
        "Generation shown in the image: type one and press Enter, or step with the arrows");
    CheckBoxSampleNames = makeCheck(group, "CheckBoxSampleNames", "sample names");
    CheckBoxSampleNames->setToolTip("Names of the genetic samples beside their sites on the map");
    auto* pace = new QGridLayout;
    pace->addWidget(makeCaption(group, "Generation:", SpinBoxGeneration), 0, 0);
    pace->addWidget(SpinBoxGeneration, 0, 1);
    pace->addWidget(makeCaption(group, "Replay pace:", SpinBoxPlayPace), 1, 0);
    pace->addWidget(SpinBoxPlayPace, 1, 1);
    pace->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 2, 6, 4);
    column->addWidget(ComboBoxOutput);
    column->addLayout(pace);
    column->addWidget(CheckBoxSampleNames);
    return group;
}

// Puts the slider column on the left, with the maximum above and the minimum below, and the three
// groups on the right. The build functions called here also set the public widget pointers, which
// are null until then.
QWidget* LowerRegion::buildRightPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("PanelRight");
    panel->setFixedWidth(rightPanelWidth);

    // The panel is 216 pixels wide by design; its texts take the compact font they were laid out for.
    QFont panelFont = panel->font();
    // The inherited font is only ever made smaller: 10 points become 8, while 7 stay 7. The
    // slider's end labels then take nine tenths of that, 7.2 points from 8.
    panelFont.setPointSizeF(std::min(panelFont.pointSizeF(), 8.0));
    panel->setFont(panelFont);
    QFont small = panelFont;
    small.setPointSizeF(panelFont.pointSizeF() * 0.9);
    LabelTrackBarMax = makeValueLabel(panel, "LabelTrackBarMax", {});
    LabelTrackBarMin = makeValueLabel(panel, "LabelTrackBarMin", {});
    LabelTrackBarMax->setFont(small);
    LabelTrackBarMin->setFont(small);
    TrackBarSelectTime = new TimeSlider(panel);
    TrackBarSelectTime->setObjectName("TrackBarSelectTime");
    TrackBarSelectTime->setToolTip("Generation shown in the image");
    TrackBarSelectTime->setAccessibleName("Generation shown");
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setSpacing(1);
    sliderColumn->addWidget(LabelTrackBarMax, 0, Qt::AlignHCenter);
    sliderColumn->addWidget(TrackBarSelectTime, 1, Qt::AlignHCenter);
    sliderColumn->addWidget(LabelTrackBarMin, 0, Qt::AlignHCenter);
    BitBtnPlay = new QToolButton(panel);
    BitBtnPlay->setObjectName("BitBtnPlay");
    BitBtnPlay->setAutoRaise(false);
    // Starts disabled, and the menu's replay action, which follows this button, is disabled with
    // it.
    BitBtnPlay->setEnabled(false);
    sliderColumn->addWidget(BitBtnPlay, 0, Qt::AlignHCenter);

    // A low window scrolls the groups rather than pressing them onto each other.
    auto* groupBox = new QScrollArea(panel);
    groupBox->setObjectName("ScrollBoxPanelRight");
    groupBox->setAccessibleName("Drainage, active segment and display");
    groupBox->setFrameShape(QFrame::NoFrame);
    // The inner widget takes the viewport's width, so with the horizontal bar off only the height
    // can scroll.
    groupBox->setWidgetResizable(true);
    groupBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(groupBox);
    inner->setObjectName("PanelRightGroups");
    auto* groups = new QVBoxLayout(inner);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    groups->addWidget(buildDrainageGroup(inner));
    groups->addWidget(buildActiveSegmentGroup(inner));
    groups->addWidget(buildDisplayGroup(inner));
    groups->addStretch();
    groupBox->setWidget(inner);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(2);
    row->addLayout(sliderColumn);
    row->addWidget(groupBox, 1);
    return panel;
}

LowerRegion::LowerRegion(QWidget* parent) : QWidget(parent) {
    setObjectName("PanelLower");
    ScrollBoxLegend = imageBox(this, "ScrollBoxLegend", ImageLegend, "ImageLegend", "Legend of the map");
    ScrollBoxLegend->setFixedWidth(legendWidth);
    ScrollBoxLegend->setWidgetResizable(true);  // the legend stretches to its box
    ScrollBoxImage = imageBox(this, "ScrollBoxImage", ImageImage, "ImageImage", "Map of the drainage");
    // The viewport needs the cursor as well, as it shows wherever the picture is smaller than the
    // box.
    ScrollBoxImage->viewport()->setCursor(Qt::CrossCursor);
    ImageImage->setCursor(Qt::CrossCursor);
    // MapNavigation takes a disabled picture as the sign that there is no map yet and acts on
    // neither mouse nor keys until the label is enabled.
    ImageImage->setEnabled(false);
    ScrollBoxImage->setToolTip(
        "Wheel: zoom about the cursor; drag: pan; click: select a segment, Ctrl+click: add one; "
        "double click or 0: the whole drainage");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(2);
    row->addWidget(ScrollBoxLegend);
    row->addWidget(ScrollBoxImage, 1);
    row->addWidget(buildRightPanel());
}

// There is no default case, so a compiler can warn when a new mode lacks a caption; a number
// outside the enumeration ends at the empty string below.
QString modeCaption(DisplayMode mode) {
    switch (mode) {
        case Density:
            return "Density";
        case Migration:
            return "Migration";
        case Occupation:
            return "Occupation";
        case ArrivalTime:
            return "Arrival Time";
        case CarryingCapacity:
            return "Carrying Capacity";
        case Coalescences:
            return "Coalescences";
        case Simulation:
            return "Simulation";
        case ReplicateCoalescences:
            return "Replicate coalescences";
        case Genealogy:
            return "Genealogy";
    }
    return {};
}

DisplayMode LowerRegion::shownMode() const {
    return static_cast<DisplayMode>(ComboBoxOutput->currentData().toInt());
}

// The mode must be on the list: for another one findData() gives -1, which clears the selection.
void LowerRegion::showMode(DisplayMode mode) {
    ComboBoxOutput->setCurrentIndex(ComboBoxOutput->findData(static_cast<int>(mode)));
}

bool LowerRegion::offersMode(DisplayMode mode) const {
    return ComboBoxOutput->findData(static_cast<int>(mode)) >= 0;
}

// Offering a mode twice changes nothing, which also keeps the number of visible rows in step. With
// the five first modes and Coalescences the list has 6 entries and room for 7.
void LowerRegion::offerMode(DisplayMode mode) {
    if (offersMode(mode)) return;
    ComboBoxOutput->addItem(modeCaption(mode), static_cast<int>(mode));
    ComboBoxOutput->setMaxVisibleItems(ComboBoxOutput->maxVisibleItems() + 1);
}

// Moves to `instead` even if a mode other than the removed one was on show, but leaves the
// selection alone when `mode` was not listed. `instead` itself must be on the list, as showMode()
// requires.
void LowerRegion::withdrawMode(DisplayMode mode, DisplayMode instead) {
    const int at = ComboBoxOutput->findData(static_cast<int>(mode));
    if (at < 0) return;
    ComboBoxOutput->removeItem(at);
    ComboBoxOutput->setMaxVisibleItems(ComboBoxOutput->maxVisibleItems() - 1);
    showMode(instead);
}

}  // namespace vandrel::gui
