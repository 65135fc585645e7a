// The one window of the program: it owns the one World, shows and edits the project's settings,
// shows the drainage image and offers every command.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

#include "core/WindowLink.h"
#include "gui/Pages.h"
#include "gui/Prompter.h"
#include "gui/RunControl.h"
#include "gui/RunPace.h"
#include "gui/WindowState.h"
#include "image/NetworkImage.h"
#include "image/ScreenOverlays.h"

class QLineEdit;
class QPushButton;

namespace vandrel {
class World;
}

namespace vandrel::gui {

class LogPane;
class MainMenu;
class PlayControl;
class RunProgressBar;

class TKorvathForm : public QMainWindow, public WindowLink {
public:
    // `seed` makes the runs repeatable (as vandrel-batch --seed); without it the clock seeds them.
    explicit TKorvathForm(std::optional<int32_t> seed = std::nullopt, QWidget* parent = nullptr);
    ~TKorvathForm() override;

    World& world() { return *world_; }
    Pages& pages() { return ui_; }
    WindowState& state() { return state_; }
    RunControl& runControl() { return runControl_; }
    void setPrompter(std::unique_ptr<Prompter> prompter) { prompter_ = std::move(prompter); }
    // A project named on the command line replaces the one settings.ini names at start-up.
    void setStartProject(const QString& projectFile) { startProject_ = projectFile; }

    // Settings record <-> controls; false (and one log line) when a value cannot be transferred.
    bool updateGraphicSettings();
    bool updateNumericSettings();
    bool updateGraphicGeneticSettings();
    bool updateNumericGeneticSettings();
    void showDataType(int type);
    bool loadProject();
    void saveWindowSettings();
    void loadWindowSettings();
    void resetColors();
    void setBusy();
    void setIdle();
    void FormShow();
    // The start-up (settings.ini, then the project) runs once the shown window is drawn.
    bool startedUp() const { return startedUp_; }

    // Commands.
    void LoadDataClick();
    void RunSimulClick();
    void BitBtnSimulateGeneticsClick();
    void BitBtnResizeGetWorldClick();
    void StopClick();
    void LoadSettingsBitBtnClick();
    void OpenSettingsBitBtnClick();
    void SaveSettingsBitBtnClick();
    void SaveSettingsasBitBtnClick();
    void Button_ViewSettingsFileClick();
    void OnClickButtonSimParamInputFile();
    void browseFile(QLineEdit* box);
    void openInEditor(const QString& name);
    void BitBtnSaveDrainageClick();
    void BitBtnSaveDrainageAsClick();
    void BitBtnGetDistancesClick();
    void BitBtnResizeDeleteActiveSegmentClick();

    // The image (drawing, selection, colours, overlays).
    void showNetwork();
    void TrackBarSelectTimeChange();
    void ComboBoxOutputChange();
    void ComboBoxDynamicEnvironmentChange(int index);
    void ActiveSegChange(int index);
    void ImageImageMouseMove(int x, int y);
    void ImageImageClick(int x, int y);
    void clearSegmentDetails();
    void selectSegment(TSegment* segment);
    void highlightSegment(TSegment* segment);
    void showSegmentDetails();
    // Ctrl+click: adds the segment under (x, y) to the selection, or takes it off again.
    void addSegmentAt(int x, int y);
    // The wheel: `steps` notches closer (or farther, below 0) about a point of the image box.
    void zoomImageAt(QPoint inBox, int steps);
    // The whole drainage in the box again.
    void fitImage();
    void goToGeneration(int generation);
    // What "Save image..." writes: the map as shown with its legend and a line naming what it shows.
    QImage savedPicture() const;
    void colorCaptions();
    PlayControl& play() { return *play_; }
    MainMenu& menu() { return *menu_; }
    LogPane& logPane() { return *log_; }
    // Whether a field was edited since the project file was last read or written (a '*' in the caption).
    bool hasUnsavedEdits() const { return edited_; }
    // Asks what becomes of edits not saved yet (save, discard or stay); true when they may go.
    bool settleUnsavedEdits();
    // The picture and legend on the screen, as drawn (with any highlight and overlay on them).
    const QImage& shownPicture() const { return state_.shownPicture; }
    const QImage& shownLegend() const { return state_.shownLegend; }

    // WindowLink.
    void startTimeSlider(int32_t labelMin, int32_t labelMax, int32_t sliderGenerations) override;
    void setDisplayTime(int32_t generation, bool limited) override;
    void syncTimeSlider() override;
    void showElapsedTime(double seconds) override;
    void showStatus(const std::string& text) override;
    void showCoalescentCounters(const CoalescentCounters& counters) override;
    void processMessages() override;
    int refreshInterval() override;
    bool bitmapSwitch(DisplayMode mode) override;
    int bitmapInterval(DisplayMode mode) override;
    bool geneticBitmapSwitch() override;
    int geneticBitmapInterval() override;
    void drawImage(DisplayMode mode, const std::string& path) override;
    void replicateFinished(int replicate, int replicates) override;
    bool askOkCancel(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startUpWhenExposed();

    // Which commands the window offers; a running long command locks those that would rebuild the
    // drainage or start another run.
    struct Offered {
        bool runSimul = false;
        bool genetics = false;
        bool transformations = false;
        bool image = false;
    };

    void buildWindow();
    void buildMenus();
    void fitToScreen();
    // Draws the map again when its box changed size, so that it fills the box.
    void followMapBox();
    void watchEdits();
    // After the project file was read (or written and read again): no edits left, a recent project.
    void projectLoaded();
    void showEdited(bool edited);
    void connectCommands();
    void connectImage();
    void connectDependentControls();
    void applyEnabling();
    // Runs a command; an error that leaves it ends in a message box, never in the event loop.
    void runCommand(const std::function<void()>& work);
    // A command that works on the drainage or runs a simulation: one at a time, the others locked.
    void longCommand(RunControl::Kind kind, const std::function<void()>& work);
    void transformation(int which);
    void removeCoalescencesItem();
    void applyGenerator(bool logIt);
    void connectGeneratorChoice();
    void fillDynamicMaps();
    void forgetActiveSegment();
    void enableNetworkPage();
    bool writeProjectFile(const QString& name);
    void saveSettingsTo(const QString& name);
    void moveSliderToEnd();
    WindowSettingsFile windowSettingsNow() const;
    void fillSegmentList();
    void chooseColor(Rgb& color, QPushButton* button);
    void redrawAfterImageSetting();
    void connectImageTools();
    void connectTimeSeries();
    DisplayMode currentMode() const;
    int32_t imageGeneration() const;
    image::ImageState imageState() const;
    image::ImageState imageStateAt(int32_t generation) const;
    void showPicture(const image::ImageResult& result);
    void refreshShownPicture();
    image::Screen screen();
    void connectMapView();
    int32_t zoomLimit() const;
    // The time labels, the generation box and the image for the displayTime just set.
    void showDisplayTime();
    void showGenerationBox();
    std::vector<const TSegment*> selectedSegments() const;
    void showSelectedCharts();
    void readSampleSites();
    QImage markedPicture() const;
    std::string pictureCaption() const;
    enum class Overlay { Watersheds, PopulationSegments, PopulationCrosses };
    void drawOverlay(Overlay overlay);
    void saveShown(const QImage& picture);
    // Lets the window repaint inside the long steps of a command (see util/Progress.h).
    void pumpInsideCommand();
    void afterSimulation(const char* doneText);
    void spanSimulatedGenerations();
    // A running simulation on the screen (see gui/RunPace.h): what it last reported is shown by
    // showRun, at most a few times a second and once more when it ends.
    bool simulationRunning() const;
    void beginRunDisplay();
    void showRun();
    void endRunDisplay();
    void placeSlider(int position);
    int sliderPositionOf(int32_t generation) const;
    // The question on closing while a command runs; true when the window is to close after it.
    bool closeAfterCommand();
    // A run far longer than any river history asks first; false when the user declines.
    bool confirmGenerations(int32_t generations);

    Pages ui_;
    WindowState state_;
    image::ImageState screenState_;  // what the strokes on the shown picture read
    PlayControl* play_ = nullptr;    // owned by its button
    MainMenu* menu_ = nullptr;       // owned by the window
    LogPane* log_ = nullptr;         // owned by the window
    int32_t seed_;                   // the seed of the runs, given or from the clock
    std::unique_ptr<World> world_;
    RunControl runControl_;
    std::unique_ptr<Prompter> prompter_;
    Offered offered_;
    QString startProject_;
    RunPace pace_;
    RunProgressBar* progressBar_ = nullptr;  // owned by the status bar
    CoalescentCounters counters_{};          // the coalescent's counters as last reported
    int replicatesDone_ = 0, replicates_ = 0;
    bool movingSlider_ = false;  // the window, not the user, moves the slider
    bool showingRun_ = false;
    bool closeAfterCommand_ = false;
    int32_t confirmedGenerations_ = 0;  // a long run the user already agreed to
    int commandDepth_ = 0;
    bool busyShown_ = false;
    bool shownOnce_ = false;
    bool startedUp_ = false;
    int exposeWaitMs_ = 0;
    QList<int> splitBeforeCharts_;  // pages and map before the charts' page took half the height
    bool edited_ = false;
};

}  // namespace vandrel::gui
