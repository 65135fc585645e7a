// The lower region of the window: the legend box, the image box and the right panel with the time
// slider and the groups "Drainage", "Active segment" and "Display".
#pragma once

#include <QWidget>
#include <array>

#include "core/WindowLink.h"  // DisplayMode

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace vandrel::gui {

class TimeSlider;

class LowerRegion : public QWidget {
public:
    explicit LowerRegion(QWidget* parent);

    // The display modes of ComboBoxOutput: the five of the demography, then the coalescences once a
    // genetic run made them, and the coalescent's own pictures while it runs.
    DisplayMode shownMode() const;
    void showMode(DisplayMode mode);
    bool offersMode(DisplayMode mode) const;
    // Adds the mode at the end of the list; the list grows with it.
    void offerMode(DisplayMode mode);
    // Takes the mode off the list, if it is on it, which then shows `instead`.
    void withdrawMode(DisplayMode mode, DisplayMode instead);

    // The value labels of the active segment, all "..." when none is active.
    std::array<QLabel*, 9> segmentDetails() const {
        return {ActiveCoordinates, ActiveFNode,       ActiveFNode2,  ActiveTNode,       ActiveTNode2,
                ActiveLength,      ActiveNbNeighbour, ActiveCarrCap, ActiveFirstArrival};
    }

    QScrollArea* ScrollBoxLegend = nullptr;
    QLabel* ImageLegend = nullptr;
    QScrollArea* ScrollBoxImage = nullptr;
    QLabel* ImageImage = nullptr;
    TimeSlider* TrackBarSelectTime = nullptr;
    QLabel* LabelTrackBarMax = nullptr;
    QLabel* LabelTrackBarMin = nullptr;
    QLabel* DrainageSize = nullptr;
    QLabel* CursorPosition = nullptr;
    QLabel* DisplGenerationTime = nullptr;
    QLabel* DisplSimulTime = nullptr;
    QLabel* DisplRealTime = nullptr;
    QComboBox* ActiveSeg = nullptr;
    QLabel* ActiveCoordinates = nullptr;
    QLabel* ActiveFNode = nullptr;
    QLabel* ActiveFNode2 = nullptr;
    QLabel* ActiveTNode = nullptr;
    QLabel* ActiveTNode2 = nullptr;
    QLabel* ActiveLength = nullptr;
    QLabel* ActiveNbNeighbour = nullptr;
    QLabel* ActiveCarrCap = nullptr;
    QLabel* ActiveFirstArrival = nullptr;
    QComboBox* ComboBoxOutput = nullptr;
    QToolButton* BitBtnPlay = nullptr;      // replays the stored generations
    QSpinBox* SpinBoxPlayPace = nullptr;    // slider steps per second of the replay
    QSpinBox* SpinBoxGeneration = nullptr;  // goes to an exact generation
    QCheckBox* CheckBoxSampleNames = nullptr;

private:
    QWidget* buildRightPanel();
    QWidget* buildDrainageGroup(QWidget* parent);
    QWidget* buildActiveSegmentGroup(QWidget* parent);
    QWidget* buildDisplayGroup(QWidget* parent);
};

// The caption of a display mode in ComboBoxOutput.
QString modeCaption(DisplayMode mode);

}  // namespace vandrel::gui
