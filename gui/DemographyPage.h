// The page "Demographic simulation": the two commands in a bar, and the pages Model, Environment and
// Output with the demographic fields of the project.
#pragma once

#include <QWidget>

#include "demography/FastRandom.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vandrel::gui {

class DemographyPage : public QWidget {
public:
    // The pages of PageControlGeneral, in their order.
    enum class Tab { Model, Environment, Output };

    explicit DemographyPage(QWidget* parent);

    void showTab(Tab tab);
    Generator generator() const;
    void showGenerator(Generator generator);
    // Offers the commands: Build network whenever no command runs, Simulate demography once the network
    // is built, Stop while a run can be stopped.
    void offer(bool unlocked, bool simulate, bool stoppable);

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
    QLabel* FillingRateKLabel = nullptr;
    QLineEdit* FillingRateKEdit = nullptr;
    QComboBox* SelDemogModel = nullptr;
    QLineEdit* GrowthREdit = nullptr;
    QLineEdit* EditCarrCap = nullptr;
    QLineEdit* EditmigrCol = nullptr;
    QLineEdit* EditmigrOcc = nullptr;
    QLineEdit* EditmigrUpDown = nullptr;
    QComboBox* ComboBoxGeneratorDemography = nullptr;
    // Environment
    QCheckBox* CheckBoxDynamicEnvironment = nullptr;
    QComboBox* ComboBoxDynamicEnvironment = nullptr;
    QLineEdit* EditDynamicEnvironmentFile = nullptr;
    QPushButton* BitBtnDynamicEnvironment = nullptr;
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
    QLabel* LabelMaxDensityDensity = nullptr;
    QCheckBox* GenerateMigrationBMPCheckBox1 = nullptr;
    QLineEdit* EditMaxDensityMigration = nullptr;
    QLabel* LabelMaxDensityMigration = nullptr;
    QCheckBox* GenerateOccupationBitmapCheckBox = nullptr;

private:
    QWidget* buildModelPage(QWidget* parent);
    QWidget* buildEnvironmentPage(QWidget* parent);
    QWidget* buildOutputPage(QWidget* parent);
};

}  // namespace vandrel::gui
