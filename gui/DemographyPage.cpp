// The page "Demographic simulation": the two commands in a bar, and the pages Model, Environment and
// Output with the demographic fields of the project.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/Pages.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

// A file box with its "Browse..." and "Edit" buttons, in one row of `grid`.
void fileRow(QGridLayout* grid, int row, QWidget* owner, const QString& caption, QLineEdit*& edit,
             const char* editName, QPushButton*& browse, const char* browseName, QPushButton*& open,
             const char* openName) {
    edit = makeEdit(owner, editName, {}, 0);
    edit->setMinimumWidth(110);
    browse = makeButton(owner, browseName, "Browse...", "Choose the file.");
    open = makeButton(owner, openName, "Edit", "Open the file in the editor.");
    grid->addWidget(makeCaption(owner, caption, edit), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    grid->addWidget(open, row, 3);
}

QWidget* buildModelPage(DemographyPageControls& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetModel");
    c.NbGeneration = makeEdit(page, "NbGeneration", "500");
    c.GenerationDuration = makeEdit(page, "GenerationDuration", "20");
    c.RealTimeBP = makeEdit(page, "RealTimeBP", "120000");
    c.LabelNbGeneration = makeCaption(page, "Number of Generation:", c.NbGeneration, "LabelNbGeneration");
    auto* times = new QGridLayout;
    times->setVerticalSpacing(3);
    times->addWidget(c.LabelNbGeneration, 0, 0);
    times->addWidget(c.NbGeneration, 0, 1);
    times->addWidget(makeCaption(page, "Generation time (years): ", c.GenerationDuration), 1, 0);
    times->addWidget(c.GenerationDuration, 1, 1);
    times->addWidget(makeCaption(page, "Start Time (years B.P.): ", c.RealTimeBP), 2, 0);
    times->addWidget(c.RealTimeBP, 2, 1);

    auto* initial = makeGroup(page, "Initial Population", "GroupBoxInitialPopulation");
    auto* initialGrid = compactGrid(initial);
    fileRow(initialGrid, 0, initial, "File:", c.EditInitialPopFile, "EditInitialPopFile", c.BitBtnInitialPop,
            "BitBtnInitialPop", c.BitBtnInitialPopFile, "BitBtnInitialPopFile");

    c.overflowcheck = makeCheck(page, "overflowcheck", "Allow density overflow: ");
    c.overflowcheck->setLayoutDirection(Qt::RightToLeft);
    c.FillingRateKEdit = makeEdit(page, "FillingRateKEdit", "1");
    c.FillingRateKEdit->setEnabled(false);
    c.FillingRateKLabel =
        makeCaption(page, "Initial filling rate for K: ", c.FillingRateKEdit, "FillingRateKLabel");
    c.FillingRateKLabel->setEnabled(false);
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addLayout(times);
    left->addWidget(initial);
    left->addStretch();

    c.SelDemogModel = makeCombo(page, "SelDemogModel",
                                {"1. Model non stochastic", "2. Model stochastic growth",
                                 "3. Model stochastic migration", "4. Model full stochastic"});
    c.SelDemogModel->setCurrentIndex(-1);
    c.SelDemogModel->setPlaceholderText("3. MigrMax linear migration stochastic");
    c.SelDemogModel->setToolTip("Demographic model");
    c.SelDemogModel->setEnabled(false);
    c.GrowthREdit = makeEdit(page, "GrowthREdit", "0.1");
    auto* carrCapCaption = new QLabel("Carring capacity                 per segment", page);
    c.EditCarrCap = makeEdit(page, "EditCarrCap", "1000");
    carrCapCaption->setBuddy(c.EditCarrCap);
    carrCapCaption->setMinimumHeight(c.EditCarrCap->sizeHint().height());
    placeOnCaption(carrCapCaption, c.EditCarrCap);

    auto* migration = makeGroup(page, "Migration rate", "GroupBoxMigrationRate");
    auto* migrationGrid = compactGrid(migration);
    c.EditmigrCol = makeEdit(migration, "EditmigrCol", "0.5");
    c.EditmigrOcc = makeEdit(migration, "EditmigrOcc", "0.1");
    c.EditmigrUpDown = makeEdit(migration, "EditmigrUpDown", "1");
    migrationGrid->addWidget(makeCaption(migration, "mColonization:", c.EditmigrCol), 0, 0);
    migrationGrid->addWidget(c.EditmigrCol, 0, 1);
    migrationGrid->addWidget(makeCaption(migration, "mOccupation:", c.EditmigrOcc), 1, 0);
    migrationGrid->addWidget(c.EditmigrOcc, 1, 1);
    migrationGrid->addWidget(
        makeCaption(migration, "directional migration: (up-/downstream)", c.EditmigrUpDown), 2, 0);
    migrationGrid->addWidget(c.EditmigrUpDown, 2, 1);

    auto* model = new QGridLayout;
    model->setVerticalSpacing(3);
    model->addWidget(c.SelDemogModel, 0, 0, 1, 2);
    model->addWidget(makeCaption(page, "Growth rate", c.GrowthREdit), 1, 0);
    model->addWidget(c.GrowthREdit, 1, 1);
    model->addWidget(carrCapCaption, 2, 0, 1, 2);
    model->addWidget(c.overflowcheck, 3, 0, Qt::AlignLeft);
    model->addWidget(c.FillingRateKLabel, 4, 0);
    model->addWidget(c.FillingRateKEdit, 4, 1);
    model->setRowStretch(5, 1);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(10);
    row->addLayout(left);
    row->addLayout(model);
    row->addWidget(migration, 0, Qt::AlignTop);
    row->addStretch();
    return page;
}

QWidget* buildEnvironmentPage(DemographyPageControls& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetEnvironment");
    auto* dynamic = makeGroup(page, {}, "GroupBoxDynamicNetwork");
    auto* dynamicGrid = compactGrid(dynamic);
    c.CheckBoxDynamicEnvironment =
        makeCheck(dynamic, "CheckBoxDynamicEnvironment", "dynamic network over time");
    c.ComboBoxDynamicEnvironment = makeCombo(dynamic, "ComboBoxDynamicEnvironment", {});
    c.ComboBoxDynamicEnvironment->setPlaceholderText("none");
    c.ComboBoxDynamicEnvironment->setMinimumWidth(160);
    dynamicGrid->addWidget(c.CheckBoxDynamicEnvironment, 0, 0, 1, 4);
    dynamicGrid->addWidget(makeCaption(dynamic, "Available maps:", c.ComboBoxDynamicEnvironment), 1, 0);
    dynamicGrid->addWidget(c.ComboBoxDynamicEnvironment, 1, 1, 1, 3);
    fileRow(dynamicGrid, 2, dynamic, "File:", c.EditDynamicEnvironmentFile, "EditDynamicEnvironmentFile",
            c.BitBtnDynamicEnvironment, "BitBtnDynamicEnvironment", c.BitBtnEditDynmaicEnvironmentFile,
            "BitBtnEditDynmaicEnvironmentFile");
    dynamicGrid->setRowStretch(3, 1);
    for (QWidget* w : {static_cast<QWidget*>(c.ComboBoxDynamicEnvironment),
                       static_cast<QWidget*>(c.EditDynamicEnvironmentFile),
                       static_cast<QWidget*>(c.BitBtnDynamicEnvironment),
                       static_cast<QWidget*>(c.BitBtnEditDynmaicEnvironmentFile)}) {
        w->setEnabled(false);
    }

    auto* network = makeGroup(page, "Network", "GroupBoxNetwork");
    auto* networkGrid = compactGrid(network);
    fileRow(networkGrid, 0, network, "Node file:", c.EditNodeFile, "EditNodeFile", c.BitBtnNodeFile,
            "BitBtnNodeFile", c.BitBtnEditNodeFile, "BitBtnEditNodeFile");
    fileRow(networkGrid, 1, network, "Segment file:", c.EditSegmentFile, "EditSegmentFile",
            c.BitBtnSegmentFile, "BitBtnSegmentFile", c.BitBtnEditSegmentFile, "BitBtnEditSegmentFile");
    auto* lengthCaption =
        new QLabel("set segment length to                     meters (0: original length)", network);
    c.EditSegmentLength = makeEdit(network, "EditSegmentLength", "500");
    lengthCaption->setBuddy(c.EditSegmentLength);
    lengthCaption->setMinimumHeight(c.EditSegmentLength->sizeHint().height());
    placeOnCaption(lengthCaption, c.EditSegmentLength);
    networkGrid->addWidget(lengthCaption, 2, 0, 1, 4);
    networkGrid->setRowStretch(3, 1);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(dynamic, 1);
    row->addWidget(network, 1);
    return page;
}

QWidget* buildOutputPage(DemographyPageControls& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetDemographyOutput");
    c.GenerateBMPEdit1 = makeEdit(page, "GenerateBMPEdit1", "50");
    auto* every = new QHBoxLayout;
    every->addWidget(makeCaption(page, "During simulation, every", c.GenerateBMPEdit1));
    every->addWidget(c.GenerateBMPEdit1);
    every->addWidget(new QLabel("generations", page));
    every->addStretch();

    auto* group = makeGroup(page, "generate BMP of", "GroupBoxGenerateBMP");
    auto* grid = compactGrid(group);
    c.GenerateBMPCheckBox1 = makeCheck(group, "GenerateBMPCheckBox1", "population density ->  max. Density:");
    c.EditMaxDensityDensity = makeEdit(group, "EditMaxDensityDensity", "0");
    c.LabelMaxDensityDensity = makeValueLabel(group, "LabelMaxDensityDensity", "...");
    c.GenerateMigrationBMPCheckBox1 =
        makeCheck(group, "GenerateMigrationBMPCheckBox1", "number of migrants -> max. Density:");
    c.EditMaxDensityMigration = makeEdit(group, "EditMaxDensityMigration", "0");
    c.LabelMaxDensityMigration = makeValueLabel(group, "LabelMaxDensityMigration", "...");
    c.GenerateOccupationBitmapCheckBox = makeCheck(group, "GenerateOccupationBitmapCheckBox", "occupation");
    grid->addWidget(c.GenerateBMPCheckBox1, 0, 0);
    grid->addWidget(c.EditMaxDensityDensity, 0, 1);
    grid->addWidget(c.LabelMaxDensityDensity, 0, 2);
    grid->addWidget(c.GenerateMigrationBMPCheckBox1, 1, 0);
    grid->addWidget(c.EditMaxDensityMigration, 1, 1);
    grid->addWidget(c.LabelMaxDensityMigration, 1, 2);
    grid->addWidget(c.GenerateOccupationBitmapCheckBox, 2, 0);
    grid->setColumnStretch(3, 1);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(6, 4, 6, 4);
    column->addLayout(every);
    column->addWidget(group);
    column->addStretch();
    return page;
}

}  // namespace

QWidget* buildDemographyPage(Controls& controls, QWidget* parent) {
    DemographyPageControls& c = controls.demography;
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetDemography");
    c.LoadData = makeButton(page, "LoadData", "Build network", "Create the network.", true);
    c.RunSimul = makeButton(page, "RunSimul", "Simulate demography", "Run the demography.", true);
    c.RunSimul->setEnabled(false);
    c.BitBtnStopDemography = makeButton(page, "BitBtnStopDemography", "Stop",
                                        "End the running simulation after the current generation.");
    c.BitBtnStopDemography->setEnabled(false);
    // The commands sit beside the tabs, which leaves the pages their full height.
    auto* bar = new QWidget(page);
    bar->setObjectName("PanelDemographyCommands");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 2);
    barLayout->addWidget(c.LoadData);
    barLayout->addWidget(c.RunSimul);
    barLayout->addWidget(c.BitBtnStopDemography);

    c.PageControlGeneral = new QTabWidget(page);
    c.PageControlGeneral->setObjectName("PageControlGeneral");
    c.PageControlGeneral->addTab(buildModelPage(c, c.PageControlGeneral), "Model");
    c.PageControlGeneral->addTab(buildEnvironmentPage(c, c.PageControlGeneral), "Environment");
    c.PageControlGeneral->addTab(buildOutputPage(c, c.PageControlGeneral), "Output");
    c.PageControlGeneral->setCornerWidget(bar, Qt::TopRightCorner);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(c.PageControlGeneral, 1);
    return page;
}

}  // namespace vandrel::gui
