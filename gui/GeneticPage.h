// The page "Genetic simulation": the sample file and the command in a bar, the pages Mutation model and
// Output, and the counters that the coalescent fills while it runs.
#pragma once

#include <QWidget>

#include "demography/FastRandom.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vandrel {
struct CoalescentCounters;
}

namespace vandrel::gui {

class GeneticPage : public QWidget {
public:
    // The pages of PageControlCoalescent, in their order.
    enum class Tab { MutationModel, Output };

    explicit GeneticPage(QWidget* parent);

    void showTab(Tab tab);
    Generator generator() const;
    void showGenerator(Generator generator);
    void showCounters(const CoalescentCounters& counters);
    // Offers Simulate genetics once there is a history to trace and no command runs, Stop while a
    // run can be stopped.
    void offer(bool simulate, bool stoppable);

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
    QComboBox* ComboBoxGeneratorGenetics = nullptr;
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
    QLineEdit* StaticTextKorvathTime = nullptr;
    QLineEdit* StaticTextNumActiveDemes = nullptr;
    QLineEdit* StaticTextNumRemainingLineages = nullptr;
    QLineEdit* StaticTextCoalEvents = nullptr;
    QLineEdit* StaticTextMigrationEvents = nullptr;

private:
    QWidget* buildModelGroup(QWidget* parent);
    QWidget* buildMutationPage(QWidget* parent);
    QWidget* buildGeneticOutputPage(QWidget* parent);
    QLayout* buildCounterRow();
};

}  // namespace vandrel::gui
