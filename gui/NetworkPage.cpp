/*
 * Builds the widgets of the page and decides which of them can be used. The constructor creates
 * the file buttons, then calls one builder per group; each builder stores its widgets in the
 * public members, through which the form reaches them. Boxes for values lie on the captions of
 * their buttons and are not part of the column layouts. The constructor ends by disabling every
 * button and box but the loading one, and from then on `offer` switches them according to the
 * state of the program. A new button or box therefore needs a place in `offer` too, or it stays
 * disabled.
 */
#include "gui/NetworkPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

// Constructing the layout with the group as its parent installs it there and gives the group
// ownership, so callers just add their buttons and never delete it.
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
    // `box` is a reference to the caller's member, which is filled here; the caller keeps the
    // button from the return value.
    box = makeEdit(parent, boxName, value);
    box->setToolTip(boxHint);
    // The box goes into no layout: the builders add only the button to their column, and the place
    // of the box comes from this call.
    placeOnCaption(button, box);
    return button;
}

}  // namespace

QWidget* NetworkPage::buildVisualizationGroup() {
    auto* group = makeGroup(this, "Visualization of", "GroupBoxVisualization");
    BitBtnShowFF = makeButton(group, "BitBtnShowFF", "\"watersheds\" (only upper node)",
                              "Mark the segments whose upper node starts several segments.");
    BitBtnShowSampleLocations =
        makeButton(group, "BitBtnShowSampleLocations", "exact genetic sample locations (x)",
                   "Mark the exact positions of the populations.");
    BitBtnShowSamplesSegs =
        makeButton(group, "BitBtnShowSamplesSegs", "corresponding genetic sample segments",
                   "Mark the segments of the populations.");
    BitBtnGetDistances = makeButton(group, "BitBtnGetDistances", "distances between sample populations",
                                    "Write the river distances between the genetic samples to a file.");
    auto* layout = column(group);
    // The order of this list is the order of the buttons from top to bottom.
    for (QPushButton* b :
         {BitBtnShowFF, BitBtnShowSampleLocations, BitBtnShowSamplesSegs, BitBtnGetDistances}) {
        layout->addWidget(b);
    }
    // Takes up spare height below the last button, so that the buttons stay together at the top.
    layout->addStretch();
    return group;
}

QWidget* NetworkPage::buildResizingGroup() {
    auto* group = makeGroup(this, "Resizing by", "GroupBoxResizing");
    BitBtnResizeByRemovingLoops = makeButton(group, "BitBtnResizeByRemovingLoops", "removing netwok loops",
                                             "Remove the loops of the network.");
    BitBtnResizeToDrainageWithSample =
        makeButton(group, "BitBtnResizeToDrainageWithSample", "deleteing networks without genetic samples",
                   "Keep only the parts of the network that hold populations.");
    // The run of spaces in the caption is the gap for the box with the number of rounds. Rewording
    // the caption moves that gap, so check the place of the box afterwards.
    BitBtnResizeByDeletingUpperMostSeg = buttonWithBox(
        group, "BitBtnResizeByDeletingUpperMostSeg", "deleteing upper most              segments",
        "Delete the upper-most segments without populations, in the given number of rounds.",
        EditResizeNoRounds, "EditResizeNoRounds", "50", "Number of rounds");
    BitBtnResizeSmallestDrainageWithSideSeg = buttonWithBox(
        group, "BitBtnResizeSmallestDrainageWithSideSeg",
        "to the smallest drainage with              side segments",
        "Keep the smallest network joining the populations, with side branches up to the given length.",
        EditResizeSideSeg, "EditResizeSideSeg", "50", "Length of the side branches in segments");
    BitBtnResizeDeleteActiveSegment =
        makeButton(group, "BitBtnResizeDeleteActiveSegment", "deleting active segment",
                   "Delete the segment selected in the image.");
    auto* layout = column(group);
    // The two value boxes are left out on purpose: adding them would give them rows of their own
    // instead of their place on the captions.
    for (QPushButton* b :
         {BitBtnResizeByRemovingLoops, BitBtnResizeToDrainageWithSample, BitBtnResizeByDeletingUpperMostSeg,
          BitBtnResizeSmallestDrainageWithSideSeg, BitBtnResizeDeleteActiveSegment}) {
        layout->addWidget(b);
    }
    layout->addStretch();
    return group;
}

QWidget* NetworkPage::buildSegmentGroup() {
    auto* group = makeGroup(this, "Segment transformations", "GroupBoxSegmentTransformations");
    BitBtnResizeFixedLengthSegs = buttonWithBox(
        group, "BitBtnResizeFixedLengthSegs", "create network of segments of                 metres",
        "Cut the drainage into segments of the given length.", EditResizeFixedLengthSegs,
        "EditResizeFixedLengthSegs", "1000", "Segment length in metres");
    // This button and the next have no box; `valueFor` hands their transformations 0.
    BitBtnCalculateLength =
        makeButton(group, "BitBtnCalculateLength", "calculate segment lengths based on the geography",
                   "Compute every segment's length from its nodes and middle point.");
    BitBtnCalcCoordinates =
        makeButton(group, "BitBtnCalcCoordinates", "calculate segment coordinates based on the nodes",
                   "Put every segment's middle point half way between its nodes.");
    auto* layout = column(group);
    for (QPushButton* b : {BitBtnResizeFixedLengthSegs, BitBtnCalculateLength, BitBtnCalcCoordinates}) {
        layout->addWidget(b);
    }
    layout->addStretch();
    return group;
}

NetworkPage::NetworkPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetNetwork");
    BitBtnResizeGetWorld =
        makeButton(this, "BitBtnResizeGetWorld", "Load drainage",
                   "Read the drainage of the setting file, without building the database.", true);
    BitBtnSaveDrainage = makeButton(this, "BitBtnSaveDrainage", "Save drainage",
                                    "Replace the node and segment files with the current drainage.", true);
    BitBtnSaveDrainageAs = makeButton(this, "BitBtnSaveDrainageAs", "Save drainage as ...",
                                      "Save the current drainage to new node and segment files.", true);
    auto* files = new QHBoxLayout;
    files->addWidget(BitBtnResizeGetWorld);
    files->addWidget(BitBtnSaveDrainage);
    files->addWidget(BitBtnSaveDrainageAs);
    files->addStretch();

    auto* groups = new QHBoxLayout;
    groups->setSpacing(4);
    // Aligned to the top, each group keeps its own height instead of being stretched to that of
    // the tallest one.
    groups->addWidget(buildVisualizationGroup(), 0, Qt::AlignTop);
    groups->addWidget(buildResizingGroup(), 0, Qt::AlignTop);
    groups->addWidget(buildSegmentGroup(), 0, Qt::AlignTop);
    groups->addStretch();

    // Installed on the page itself. The local name hides the helper `column()` for the rest of the
    // constructor.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 2);
    column->setSpacing(3);
    column->addLayout(files);
    // The stretch of 1 gives spare height to the row of groups, while the file buttons keep
    // theirs.
    column->addLayout(groups, 1);

    // Has to come after all widgets are built and placed. `findChildren` searches recursively and
    // so reaches the buttons inside the groups. The group boxes themselves are passed over: inside
    // a disabled parent, a later `setEnabled(true)` on a button would have no effect.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w != BitBtnResizeGetWorld && (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w))) {
            w->setEnabled(false);
        }
    }
}

// Two cases as examples. Loaded while a command runs (true, false, true): loading and the eight
// changing commands are off, while overlays, distances, saving and the value boxes stay on. Shown
// but not loaded, with no command running (false, true, true): only loading, the overlays and the
// distances are on.
void NetworkPage::offer(bool drainageLoaded, bool unlocked, bool drainageShown) {
    BitBtnResizeGetWorld->setEnabled(unlocked);
    // Deleting the active segment is offered even when none is selected, since this method knows
    // nothing of the selection; the click handler checks for that itself.
    for (QWidget* w :
         {BitBtnResizeByRemovingLoops, BitBtnResizeToDrainageWithSample, BitBtnResizeByDeletingUpperMostSeg,
          BitBtnResizeSmallestDrainageWithSideSeg, BitBtnResizeDeleteActiveSegment,
          BitBtnResizeFixedLengthSegs, BitBtnCalculateLength, BitBtnCalcCoordinates}) {
        w->setEnabled(drainageLoaded && unlocked);
    }
    for (QWidget* w : {BitBtnShowFF, BitBtnShowSamplesSegs, BitBtnShowSampleLocations, BitBtnGetDistances})
        w->setEnabled(drainageLoaded || drainageShown);
    for (QWidget* w : {BitBtnSaveDrainage, BitBtnSaveDrainageAs}) w->setEnabled(drainageLoaded);
    // The boxes stay editable during a command. `transformation` reads its value once before
    // starting, so typing does not alter a running one.
    for (QWidget* w : {EditResizeFixedLengthSegs, EditResizeNoRounds, EditResizeSideSeg}) {
        w->setEnabled(drainageLoaded);
    }
}

}  // namespace vandrel::gui
