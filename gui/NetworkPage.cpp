// The page "Network transformation": loading the drainage alone, reshaping it, its geography and
// saving it. Everything but "Load drainage" waits for a loaded drainage.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/Pages.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

QVBoxLayout* column(QGroupBox* group) {
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 2, 4, 4);
    return layout;
}

// A button whose caption leaves room for the box of the value it works with.
QPushButton* buttonWithBox(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                           QLineEdit*& box, const char* boxName, const QString& value,
                           const QString& boxHint) {
    QPushButton* button = makeButton(parent, name, caption, hint);
    box = makeEdit(parent, boxName, value);
    box->setToolTip(boxHint);
    placeOnCaption(button, box);
    return button;
}

QGroupBox* buildVisualizationGroup(NetworkPageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Visualization of", "GroupBoxVisualization");
    c.BitBtnShowFF = makeButton(group, "BitBtnShowFF", "\"watersheds\" (only upper node)",
                                "Mark the segments whose upper node starts several segments.");
    c.BitBtnShowSampleLocations =
        makeButton(group, "BitBtnShowSampleLocations", "exact genetic sample locations (x)",
                   "Mark the exact positions of the populations.");
    c.BitBtnShowSamplesSegs =
        makeButton(group, "BitBtnShowSamplesSegs", "corresponding genetic sample segments",
                   "Mark the segments of the populations.");
    c.BitBtnGetDistances = makeButton(group, "BitBtnGetDistances", "distances between sample populations",
                                      "Write the river distances between the genetic samples to a file.");
    auto* layout = column(group);
    for (QPushButton* b :
         {c.BitBtnShowFF, c.BitBtnShowSampleLocations, c.BitBtnShowSamplesSegs, c.BitBtnGetDistances}) {
        layout->addWidget(b);
    }
    layout->addStretch();
    return group;
}

QGroupBox* buildResizingGroup(NetworkPageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Resizing by", "GroupBoxResizing");
    c.BitBtnResizeByRemovingLoops = makeButton(group, "BitBtnResizeByRemovingLoops", "removing netwok loops",
                                               "Remove the loops of the network.");
    c.BitBtnResizeToDrainageWithSample =
        makeButton(group, "BitBtnResizeToDrainageWithSample", "deleteing networks without genetic samples",
                   "Keep only the parts of the network that hold populations.");
    c.BitBtnResizeByDeletingUpperMostSeg = buttonWithBox(
        group, "BitBtnResizeByDeletingUpperMostSeg", "deleteing upper most              segments",
        "Delete the upper-most segments without populations, in the given number of rounds.",
        c.EditResizeNoRounds, "EditResizeNoRounds", "50", "Number of rounds");
    c.BitBtnResizeSmallestDrainageWithSideSeg = buttonWithBox(
        group, "BitBtnResizeSmallestDrainageWithSideSeg",
        "to the smallest drainage with              side segments",
        "Keep the smallest network joining the populations, with side branches up to the given length.",
        c.EditResizeSideSeg, "EditResizeSideSeg", "50", "Length of the side branches in segments");
    c.BitBtnResizeDeleteActiveSegment =
        makeButton(group, "BitBtnResizeDeleteActiveSegment", "deleting active segment",
                   "Delete the segment selected in the image.");
    auto* layout = column(group);
    for (QPushButton* b : {c.BitBtnResizeByRemovingLoops, c.BitBtnResizeToDrainageWithSample,
                           c.BitBtnResizeByDeletingUpperMostSeg, c.BitBtnResizeSmallestDrainageWithSideSeg,
                           c.BitBtnResizeDeleteActiveSegment}) {
        layout->addWidget(b);
    }
    layout->addStretch();
    return group;
}

QGroupBox* buildSegmentGroup(NetworkPageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Segment transformations", "GroupBoxSegmentTransformations");
    c.BitBtnResizeFixedLengthSegs = buttonWithBox(
        group, "BitBtnResizeFixedLengthSegs", "create network of segments of                 metres",
        "Cut the drainage into segments of the given length.", c.EditResizeFixedLengthSegs,
        "EditResizeFixedLengthSegs", "1000", "Segment length in metres");
    c.BitBtnCalculateLength =
        makeButton(group, "BitBtnCalculateLength", "calculate segment lengths based on the geography",
                   "Compute every segment's length from its nodes and middle point.");
    c.BitBtnCalcCoordinates =
        makeButton(group, "BitBtnCalcCoordinates", "calculate segment coordinates based on the nodes",
                   "Put every segment's middle point half way between its nodes.");
    auto* layout = column(group);
    for (QPushButton* b : {c.BitBtnResizeFixedLengthSegs, c.BitBtnCalculateLength, c.BitBtnCalcCoordinates}) {
        layout->addWidget(b);
    }
    layout->addStretch();
    return group;
}

}  // namespace

QWidget* buildNetworkPage(Controls& controls, QWidget* parent) {
    NetworkPageControls& c = controls.network;
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetNetwork");
    c.BitBtnResizeGetWorld =
        makeButton(page, "BitBtnResizeGetWorld", "Load drainage",
                   "Read the drainage of the setting file, without building the database.", true);
    c.BitBtnSaveDrainage = makeButton(page, "BitBtnSaveDrainage", "Save drainage",
                                      "Replace the node and segment files with the current drainage.", true);
    c.BitBtnSaveDrainageAs = makeButton(page, "BitBtnSaveDrainageAs", "Save drainage as ...",
                                        "Save the current drainage to new node and segment files.", true);
    auto* files = new QHBoxLayout;
    files->addWidget(c.BitBtnResizeGetWorld);
    files->addWidget(c.BitBtnSaveDrainage);
    files->addWidget(c.BitBtnSaveDrainageAs);
    files->addStretch();

    auto* groups = new QHBoxLayout;
    groups->setSpacing(4);
    groups->addWidget(buildVisualizationGroup(c, page), 0, Qt::AlignTop);
    groups->addWidget(buildResizingGroup(c, page), 0, Qt::AlignTop);
    groups->addWidget(buildSegmentGroup(c, page), 0, Qt::AlignTop);
    groups->addStretch();

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 2);
    column->setSpacing(3);
    column->addLayout(files);
    column->addLayout(groups, 1);

    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w != c.BitBtnResizeGetWorld && (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w))) {
            w->setEnabled(false);
        }
    }
    return page;
}

}  // namespace vandrel::gui
