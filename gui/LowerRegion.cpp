// The lower region of the window: the legend box, the image box and the right panel with the time
// slider and the groups "Drainage", "Active segment" and "Display".
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/Pages.h"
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

QGroupBox* buildDrainageGroup(LowerRegionControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Drainage", "GroupBoxDrainage");
    c.DrainageSize = makeValueLabel(group, "DrainageSize", "drainage is not yet created");
    c.CursorPosition = makeValueLabel(group, "CursorPosition", {});
    auto* actual = new QLabel("Actual time:", group);
    QFont bold = actual->font();
    bold.setBold(true);
    actual->setFont(bold);
    c.DisplGenerationTime = coloredBold(group, "DisplGenerationTime", "0 generation", QColor(0, 0, 255));
    c.DisplSimulTime = coloredBold(group, "DisplSimulTime", "0 year", QColor(0, 128, 0));
    c.DisplRealTime = coloredBold(group, "DisplRealTime", "0 BP", QColor(128, 0, 128));
    auto* column = new QVBoxLayout(group);
    column->setSpacing(1);
    column->setContentsMargins(6, 2, 6, 4);
    for (QWidget* w : {static_cast<QWidget*>(c.DrainageSize), static_cast<QWidget*>(c.CursorPosition),
                       static_cast<QWidget*>(actual), static_cast<QWidget*>(c.DisplGenerationTime),
                       static_cast<QWidget*>(c.DisplSimulTime), static_cast<QWidget*>(c.DisplRealTime)}) {
        column->addWidget(w);
    }
    return group;
}

QGroupBox* buildActiveSegmentGroup(LowerRegionControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Active segment", "GroupBoxActiveSegment");
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(4, 2, 4, 4);
    c.ActiveSeg = makeCombo(group, "ActiveSeg", {});
    c.ActiveSeg->setPlaceholderText("...");
    // The list takes the whole width: the panel leaves too little room beside its caption.
    grid->addWidget(makeCaption(group, "segment ID:", c.ActiveSeg), 0, 0);
    grid->addWidget(c.ActiveSeg, 1, 0, 1, 2);
    const struct {
        const char* caption;
        const char* name;
        QLabel* LowerRegionControls::*label;
    } rows[] = {
        {"coordiantes:", "ActiveCoordinates", &LowerRegionControls::ActiveCoordinates},
        {"upper node:", "ActiveFNode", &LowerRegionControls::ActiveFNode},
        {nullptr, "ActiveFNode2", &LowerRegionControls::ActiveFNode2},
        {"lower node:", "ActiveTNode", &LowerRegionControls::ActiveTNode},
        {nullptr, "ActiveTNode2", &LowerRegionControls::ActiveTNode2},
        {"length:", "ActiveLength", &LowerRegionControls::ActiveLength},
        {"nb neighbour:", "ActiveNbNeighbour", &LowerRegionControls::ActiveNbNeighbour},
        {"carring cap:", "ActiveCarrCap", &LowerRegionControls::ActiveCarrCap},
        {"1st arrival:", "ActiveFirstArrival", &LowerRegionControls::ActiveFirstArrival},
    };
    int row = 2;
    for (const auto& r : rows) {
        QLabel* value = makeValueLabel(group, r.name, "...");
        // The panel is narrow: a position wraps after its longitude rather than losing its latitude.
        value->setWordWrap(true);
        c.*r.label = value;
        if (r.caption) grid->addWidget(new QLabel(r.caption, group), row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* buildDisplayGroup(LowerRegionControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Display", "GroupBoxDisplay");
    c.ComboBoxOutput = makeCombo(group, "ComboBoxOutput",
                                 {"Density", "Migration", "Occupation", "Arrival Time", "Carrying Capacity"});
    c.ComboBoxOutput->setMaxVisibleItems(6);
    c.ComboBoxOutput->setToolTip("What the image shows");
    c.SpinBoxPlayPace = new QSpinBox(group);
    c.SpinBoxPlayPace->setObjectName("SpinBoxPlayPace");
    c.SpinBoxPlayPace->setRange(1, 50);
    c.SpinBoxPlayPace->setValue(10);
    c.SpinBoxPlayPace->setSuffix(" steps/s");
    c.SpinBoxPlayPace->setToolTip("Pace of the replay: slider steps per second");
    auto* pace = new QHBoxLayout;
    pace->addWidget(makeCaption(group, "Replay pace:", c.SpinBoxPlayPace));
    pace->addWidget(c.SpinBoxPlayPace, 1);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 2, 6, 4);
    column->addWidget(c.ComboBoxOutput);
    column->addLayout(pace);
    return group;
}

QWidget* buildRightPanel(LowerRegionControls& c, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("PanelRight");
    panel->setFixedWidth(rightPanelWidth);

    // The panel is 216 pixels wide by design; its texts take the compact font they were laid out for.
    QFont panelFont = panel->font();
    panelFont.setPointSizeF(std::min(panelFont.pointSizeF(), 8.0));
    panel->setFont(panelFont);
    QFont small = panelFont;
    small.setPointSizeF(panelFont.pointSizeF() * 0.9);
    c.LabelTrackBarMax = makeValueLabel(panel, "LabelTrackBarMax", {});
    c.LabelTrackBarMin = makeValueLabel(panel, "LabelTrackBarMin", {});
    c.LabelTrackBarMax->setFont(small);
    c.LabelTrackBarMin->setFont(small);
    c.TrackBarSelectTime = new TimeSlider(panel);
    c.TrackBarSelectTime->setObjectName("TrackBarSelectTime");
    c.TrackBarSelectTime->setToolTip("Generation shown in the image");
    c.TrackBarSelectTime->setAccessibleName("TrackBarSelectTime");
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setSpacing(1);
    sliderColumn->addWidget(c.LabelTrackBarMax, 0, Qt::AlignHCenter);
    sliderColumn->addWidget(c.TrackBarSelectTime, 1, Qt::AlignHCenter);
    sliderColumn->addWidget(c.LabelTrackBarMin, 0, Qt::AlignHCenter);
    c.BitBtnPlay = new QToolButton(panel);
    c.BitBtnPlay->setObjectName("BitBtnPlay");
    c.BitBtnPlay->setAutoRaise(false);
    c.BitBtnPlay->setEnabled(false);
    sliderColumn->addWidget(c.BitBtnPlay, 0, Qt::AlignHCenter);

    auto* groups = new QVBoxLayout;
    groups->setSpacing(2);
    groups->addWidget(buildDrainageGroup(c, panel));
    groups->addWidget(buildActiveSegmentGroup(c, panel));
    groups->addWidget(buildDisplayGroup(c, panel));
    groups->addStretch();

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(2);
    row->addLayout(sliderColumn);
    row->addLayout(groups, 1);
    return panel;
}

QScrollArea* imageBox(QWidget* parent, const char* boxName, QLabel*& image, const char* imageName) {
    auto* box = new QScrollArea(parent);
    box->setObjectName(boxName);
    box->setAccessibleName(boxName);
    image = new QLabel(box);
    image->setObjectName(imageName);
    image->setAccessibleName(imageName);
    image->setScaledContents(true);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setWidget(image);
    box->setBackgroundRole(QPalette::Dark);
    return box;
}

}  // namespace

QWidget* buildLowerRegion(Controls& controls, QWidget* parent) {
    LowerRegionControls& c = controls.lower;
    auto* region = new QWidget(parent);
    region->setObjectName("PanelLower");
    c.ScrollBoxLegend = imageBox(region, "ScrollBoxLegend", c.ImageLegend, "ImageLegend");
    c.ScrollBoxLegend->setFixedWidth(legendWidth);
    c.ScrollBoxLegend->setWidgetResizable(true);  // the legend stretches to its box
    c.ScrollBoxImage = imageBox(region, "ScrollBoxImage", c.ImageImage, "ImageImage");
    c.ScrollBoxImage->viewport()->setCursor(Qt::CrossCursor);
    c.ImageImage->setCursor(Qt::CrossCursor);
    c.ImageImage->setEnabled(false);

    auto* row = new QHBoxLayout(region);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(2);
    row->addWidget(c.ScrollBoxLegend);
    row->addWidget(c.ScrollBoxImage, 1);
    row->addWidget(buildRightPanel(c, region));
    return region;
}

}  // namespace vandrel::gui
