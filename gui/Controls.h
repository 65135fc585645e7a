// The window's controls, each named as its objectName, filled in by the page builders.
#pragma once

#include <array>

// Forward declarations are enough because the structs below hold pointers. Code that calls a
// widget, or passes it on as a QWidget*, must include that widget's own Qt header, since the
// compiler cannot convert an incomplete class to its base.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTabWidget;
class QWidget;

namespace vandrel {
// This class lives in vandrel, not in vandrel::gui. Declared inside gui it would name a different
// class; Controls still finds it unqualified through the enclosing namespace.
class TimeSeriesPage;
}

namespace vandrel::gui {

class TimeSlider;

// These pointers own nothing: dropping the struct leaves the widgets alone, and deleting a widget
// does not set its pointer back to null. A field stays null until it is assigned, so it must not
// be used before its page has been built. The same holds for the other structs below.
struct FilePageControls {
    QLineEdit* EditinputProjectFileName = nullptr;
    QPushButton* Button_ViewSettingsFile = nullptr;
    QPushButton* LoadSettingsBitBtn = nullptr;
    QPushButton* OpenSettingsBitBtn = nullptr;
    QPushButton* SaveSettingsBitBtn = nullptr;
    QPushButton* SaveSettingsAsBitBtn = nullptr;
    QPushButton* BitBtnExit = nullptr;
    QGroupBox* GroupBoxImage = nullptr;
    QPushButton* SaveToBMPButton = nullptr;
    QPushButton* SaveLegendButton = nullptr;
    QComboBox* ComboBoxImageZoom = nullptr;
    // A line edit gives back text, so whoever reads a number from it has to convert it and decide
    // what empty or unreadable input means.
    QLineEdit* EditSegWidth = nullptr;
    QCheckBox* CheckBoxRefreshBitmap = nullptr;
    QLineEdit* EditRefreshRate = nullptr;
    QCheckBox* CheckBoxImageRatio = nullptr;
    QPushButton* BitBtnColorBackground = nullptr;
    QPushButton* BitBtnColorEmpty = nullptr;
    QPushButton* BitBtnColorDisabled = nullptr;
    QPushButton* BitBtnColorMin = nullptr;
    QPushButton* BitBtnColorActive = nullptr;
    QPushButton* BitBtnColorMax = nullptr;
    QPushButton* BitBtnColorSample = nullptr;
    QPushButton* BitBtnColorReset = nullptr;
};

// The edits among these buttons hold text, whereas transform() in gui/CoreFacade.cpp takes its
// rounds, depth or length as one int32_t, so a value going from one to the other needs converting.
struct NetworkPageControls {
    QPushButton* BitBtnResizeGetWorld = nullptr;
    QPushButton* BitBtnSaveDrainage = nullptr;
    QPushButton* BitBtnSaveDrainageAs = nullptr;
    QPushButton* BitBtnShowFF = nullptr;
    QPushButton* BitBtnShowSampleLocations = nullptr;
    QPushButton* BitBtnShowSamplesSegs = nullptr;
    QPushButton* BitBtnGetDistances = nullptr;
    QPushButton* BitBtnResizeByRemovingLoops = nullptr;
    QPushButton* BitBtnResizeToDrainageWithSample = nullptr;
    QPushButton* BitBtnResizeByDeletingUpperMostSeg = nullptr;
    QLineEdit* EditResizeNoRounds = nullptr;
    QPushButton* BitBtnResizeSmallestDrainageWithSideSeg = nullptr;
    QLineEdit* EditResizeSideSeg = nullptr;
    QPushButton* BitBtnResizeDeleteActiveSegment = nullptr;
    QPushButton* BitBtnResizeFixedLengthSegs = nullptr;
    QLineEdit* EditResizeFixedLengthSegs = nullptr;
    QPushButton* BitBtnCalculateLength = nullptr;
    QPushButton* BitBtnCalcCoordinates = nullptr;
};

// The fields carry the same names as the public widget pointers of DemographyPage, which has
// ComboBoxGeneratorDemography in addition. The two sets are separate pointers: assigning one in
// the page does not fill in the one here, so a widget added or renamed there needs the same change
// in this struct.
struct DemographyPageControls {
    QPushButton* LoadData = nullptr;
    QPushButton* RunSimul = nullptr;
    QPushButton* BitBtnStopDemography = nullptr;
    QTabWidget* PageControlGeneral = nullptr;
    // Model
    QLabel* LabelNbGeneration = nullptr;
    QLineEdit* NbGeneration = nullptr;
    QLineEdit* GenerationDuration = nullptr;
    QLineEdit* RealTimeBP = nullptr;
    QLineEdit* EditInitialPopFile = nullptr;
    QPushButton* BitBtnInitialPop = nullptr;
    QPushButton* BitBtnInitialPopFile = nullptr;
    QCheckBox* overflowcheck = nullptr;
    // The caption is kept beside its edit because both start disabled in DemographyPage; code that
    // enables the one should enable the other.
    QLabel* FillingRateKLabel = nullptr;
    QLineEdit* FillingRateKEdit = nullptr;
    // The index counts from 0 while the entries are numbered from 1, so index 2 is "3. Model
    // stochastic migration". It starts at -1, with no entry selected.
    QComboBox* SelDemogModel = nullptr;
    QLineEdit* GrowthREdit = nullptr;
    QLineEdit* EditCarrCap = nullptr;
    QLineEdit* EditmigrCol = nullptr;
    QLineEdit* EditmigrOcc = nullptr;
    QLineEdit* EditmigrUpDown = nullptr;
    // Environment
    QCheckBox* CheckBoxDynamicEnvironment = nullptr;
    QComboBox* ComboBoxDynamicEnvironment = nullptr;
    QLineEdit* EditDynamicEnvironmentFile = nullptr;
    QPushButton* BitBtnDynamicEnvironment = nullptr;
    // The objectName string in gui/DemographyPage.cpp has this same spelling, so a lookup by name
    // must use it and a renaming must change both.
    QPushButton* BitBtnEditDynmaicEnvironmentFile = nullptr;
    QLineEdit* EditNodeFile = nullptr;
    QPushButton* BitBtnNodeFile = nullptr;
    QPushButton* BitBtnEditNodeFile = nullptr;
    QLineEdit* EditSegmentFile = nullptr;
    QPushButton* BitBtnSegmentFile = nullptr;
    QPushButton* BitBtnEditSegmentFile = nullptr;
    QLineEdit* EditSegmentLength = nullptr;
    // Output
    QLineEdit* GenerateBMPEdit1 = nullptr;
    QCheckBox* GenerateBMPCheckBox1 = nullptr;
    QLineEdit* EditMaxDensityDensity = nullptr;
    // A separate label from the edit before it: the edit starts at "0" and takes input, while this
    // one starts at "..." and can only be written by code.
    QLabel* LabelMaxDensityDensity = nullptr;
    QCheckBox* GenerateMigrationBMPCheckBox1 = nullptr;
    QLineEdit* EditMaxDensityMigration = nullptr;
    QLabel* LabelMaxDensityMigration = nullptr;
    QCheckBox* GenerateOccupationBitmapCheckBox = nullptr;
};

// Where a caption has a pointer of its own, it stands directly before its edit, so that code can
// change the pair together. EditNumLinkedLoci, EditMaxsimGenCoal, EditNumSimulations and
// EditDivergenceTime have no caption pointer here.
struct GeneticPageControls {
    QLineEdit* EditInputFileNameCoalSims = nullptr;
    QPushButton* OpenSimulationFileBitBtn = nullptr;
    QPushButton* BitBtn_ViewSimulationParameterFile = nullptr;
    QPushButton* BitBtnSimulateGenetics = nullptr;
    QPushButton* BitBtnStopGenetics = nullptr;
    QTabWidget* PageControlCoalescent = nullptr;
    // Mutation model
    QComboBox* ComboBoxDataType = nullptr;
    QLabel* LabelMutRate = nullptr;
    QLineEdit* EditTotMutRate = nullptr;
    QLabel* LabelTransRate = nullptr;
    QLineEdit* EditTransRate = nullptr;
    QLabel* LabelGammaA = nullptr;
    QLineEdit* EditGammaAlpha = nullptr;
    QLabel* LabelNumRateCateg = nullptr;
    QLineEdit* EditNumRateCategories = nullptr;
    QLabel* LabelRangeConstr = nullptr;
    QLineEdit* EditMicrosatRangeConstraints = nullptr;
    QLabel* LabelGeometricDistribution = nullptr;
    QLineEdit* EditGeometricDistribution = nullptr;
    QLabel* LabelSnpMinFreq = nullptr;
    QLineEdit* EditSnpMinFreq = nullptr;
    QLabel* LabelSNPInSamp = nullptr;
    QLineEdit* EditSNPInSamp = nullptr;
    QLabel* LabelNoIndepLoci = nullptr;
    QLineEdit* EditNoIndepLoci = nullptr;
    QLineEdit* EditNumLinkedLoci = nullptr;
    QLineEdit* EditMaxsimGenCoal = nullptr;
    QLineEdit* EditNumSimulations = nullptr;
    QLineEdit* EditDivergenceTime = nullptr;
    // Output
    QCheckBox* CheckBoxTolvane = nullptr;
    QCheckBox* CheckBoxGenotypicData = nullptr;
    QCheckBox* CheckBoxCoalescenceTimesFile = nullptr;
    QCheckBox* CheckBoxTreesFile = nullptr;
    QCheckBox* CheckBoxMRCAFile = nullptr;
    QCheckBox* CheckBoxPaup = nullptr;
    QCheckBox* CheckBoxSumStats = nullptr;
    QCheckBox* CheckBoxVcf = nullptr;
    QCheckBox* CheckBoxGenepop = nullptr;
    QCheckBox* CoalescenceOutputFileCheckBox = nullptr;
    QCheckBox* CheckBoxGeneticBitmap = nullptr;
    QLineEdit* EditEveryGeneration = nullptr;
    QCheckBox* CheckBoxGenealogy = nullptr;
    QCheckBox* CheckBoxImmigrants = nullptr;
    // Counters of the running coalescent
    QLineEdit* StaticTextCoalTime = nullptr;
    // In spite of the names, the counters are line edits and not labels, so a cast or lookup by
    // type must ask for QLineEdit.
    QLineEdit* StaticTextKorvathTime = nullptr;
    QLineEdit* StaticTextNumActiveDemes = nullptr;
    QLineEdit* StaticTextNumRemainingLineages = nullptr;
    QLineEdit* StaticTextCoalEvents = nullptr;
    QLineEdit* StaticTextMigrationEvents = nullptr;
};

struct LowerRegionControls {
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
    QToolButton* BitBtnPlay = nullptr;    // replays the stored generations
    QSpinBox* SpinBoxPlayPace = nullptr;  // slider steps per second of the replay

    // The value labels of the active segment, all "..." when none is active.
    std::array<QLabel*, 9> segmentDetails() const {
        // The pointers are copied, so labels not yet built come out as null and callers must run
        // this after the lower region is filled in. The method is const, yet the labels can still
        // be changed through the result. ActiveSeg is left out because it is a combo box. A tenth
        // label needs the array size raised as well, or the list no longer compiles.
        return {ActiveCoordinates, ActiveFNode,       ActiveFNode2,  ActiveTNode,       ActiveTNode2,
                ActiveLength,      ActiveNbNeighbour, ActiveCarrCap, ActiveFirstArrival};
    }
};

// The groups are held by value, so one Controls object carries every pointer. Copying it copies
// the pointers and not the widgets: both copies then refer to the same window.
struct Controls {
    QTabWidget* PageControlImage = nullptr;  // the main page control
    TimeSeriesPage* TimeSeries = nullptr;    // the fifth page
    FilePageControls file;
    NetworkPageControls network;
    DemographyPageControls demography;
    GeneticPageControls genetic;
    LowerRegionControls lower;
    // Valid indexes are 0 to 2, and a plain array does not check them.
    QLabel* statusPanels[3] = {nullptr, nullptr, nullptr};
};

}  // namespace vandrel::gui
