// The page "Network transformation": loading the drainage alone, reshaping it, its geography and
// saving it. Everything but "Load drainage" waits for a loaded drainage.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vandrel::gui {

class NetworkPage : public QWidget {
public:
    explicit NetworkPage(QWidget* parent);

    QPushButton* BitBtnResizeGetWorld = nullptr;
    QPushButton* BitBtnSaveDrainage = nullptr;
    QPushButton* BitBtnSaveDrainageAs = nullptr;
    // Visualization of
    QPushButton* BitBtnShowFF = nullptr;
    QPushButton* BitBtnShowSampleLocations = nullptr;
    QPushButton* BitBtnShowSamplesSegs = nullptr;
    QPushButton* BitBtnGetDistances = nullptr;
    // Resizing by
    QPushButton* BitBtnResizeByRemovingLoops = nullptr;
    QPushButton* BitBtnResizeToDrainageWithSample = nullptr;
    QPushButton* BitBtnResizeByDeletingUpperMostSeg = nullptr;
    QLineEdit* EditResizeNoRounds = nullptr;
    QPushButton* BitBtnResizeSmallestDrainageWithSideSeg = nullptr;
    QLineEdit* EditResizeSideSeg = nullptr;
    QPushButton* BitBtnResizeDeleteActiveSegment = nullptr;
    // Segment transformations
    QPushButton* BitBtnResizeFixedLengthSegs = nullptr;
    QLineEdit* EditResizeFixedLengthSegs = nullptr;
    QPushButton* BitBtnCalculateLength = nullptr;
    QPushButton* BitBtnCalcCoordinates = nullptr;

    // Offers the commands: those that change the drainage after Load drainage (`drainageLoaded`) and
    // only when no command runs (`unlocked`); the overlays and the distances, which only read it,
    // whenever a drainage is shown, whichever command built it. Load drainage waits only for the
    // running command.
    void offer(bool drainageLoaded, bool unlocked, bool drainageShown);

private:
    QWidget* buildVisualizationGroup();
    QWidget* buildResizingGroup();
    QWidget* buildSegmentGroup();
};

}  // namespace vandrel::gui
