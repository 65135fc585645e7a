/*
 * Builds the demography page: a tab widget with three pages of input fields, and the command
 * buttons in its corner. The constructor creates the tab widget first and hands it as parent to
 * the three builders, which store each widget others need in a public member and leave the
 * starting text in the fields. No signals are connected here; outside code reads the members and
 * connects them. After construction, offer() decides which commands can be pressed, and the
 * generator functions read and set the choice made on the first page.
 */
#include "gui/DemographyPage.h"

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

#include "gui/GeneratorChoice.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

// A file box with its "Browse..." and "Edit" buttons, in one row of `grid`.
void fileRow(QGridLayout* grid, int row, QWidget* owner, const QString& caption, QLineEdit*& edit,
             const char* editName, QPushButton*& browse, const char* browseName, QPushButton*& open,
             const char* openName) {
    // The three pointers are references to the caller's members, so these assignments fill in the
    // page's own fields.
    edit = makeEdit(owner, editName, {}, 0);
    edit->setMinimumWidth(110);
    browse = makeButton(owner, browseName, "Browse...", "Choose the file.");
    open = makeButton(owner, openName, "Edit", "Open the file in the editor.");
    // The caption takes the edit as its partner, so it has to be made after it. The row uses
    // columns 0 to 3, which is why wider items in the same grid span four columns.
    grid->addWidget(makeCaption(owner, caption, edit), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    grid->addWidget(open, row, 3);
}

}  // namespace

// Lays the page out in three columns: times and initial population, then the model and its rates,
// then migration and the random generator. The widgets are made with their final parent, and the
// layouts are joined to the page at the end.
QWidget* DemographyPage::buildModelPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetModel");
    NbGeneration = makeEdit(page, "NbGeneration", "500");
    GenerationDuration = makeEdit(page, "GenerationDuration", "20");
    RealTimeBP = makeEdit(page, "RealTimeBP", "120000");
    // This caption is kept in a member, unlike the two after it, so that its text or state can be
    // changed later.
    LabelNbGeneration = makeCaption(page, "Number of Generation:", NbGeneration, "LabelNbGeneration");
    auto* times = new QGridLayout;
    times->setVerticalSpacing(3);
    times->addWidget(LabelNbGeneration, 0, 0);
    times->addWidget(NbGeneration, 0, 1);
    times->addWidget(makeCaption(page, "Generation time (years): ", GenerationDuration), 1, 0);
    times->addWidget(GenerationDuration, 1, 1);
    times->addWidget(makeCaption(page, "Start Time (years B.P.): ", RealTimeBP), 2, 0);
    times->addWidget(RealTimeBP, 2, 1);

    auto* initial = makeGroup(page, "Initial Population", "GroupBoxInitialPopulation");
    auto* initialGrid = compactGrid(initial);
    fileRow(initialGrid, 0, initial, "File:", EditInitialPopFile, "EditInitialPopFile", BitBtnInitialPop,
            "BitBtnInitialPop", BitBtnInitialPopFile, "BitBtnInitialPopFile");

    overflowcheck = makeCheck(page, "overflowcheck", "Allow density overflow: ");
    // Right-to-left direction puts the box behind its text, so the row reads like a caption
    // followed by a field.
    overflowcheck->setLayoutDirection(Qt::RightToLeft);
    FillingRateKEdit = makeEdit(page, "FillingRateKEdit", "1");
    // The edit and its caption start disabled together, and nothing in this class enables them
    // again; that is left to users of the public members.
    FillingRateKEdit->setEnabled(false);
    FillingRateKLabel =
        makeCaption(page, "Initial filling rate for K: ", FillingRateKEdit, "FillingRateKLabel");
    FillingRateKLabel->setEnabled(false);
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addLayout(times);
    left->addWidget(initial);
    left->addStretch();

    SelDemogModel = makeCombo(page, "SelDemogModel",
                              {"1. Model non stochastic", "2. Model stochastic growth",
                               "3. Model stochastic migration", "4. Model full stochastic"});
    // A combo box selects its first entry when it is filled, so the selection is cleared
    // afterwards. Only then does the placeholder show. The placeholder is not an entry, and
    // currentIndex() stays -1 until code selects one; the user cannot while the box is disabled.
    SelDemogModel->setCurrentIndex(-1);
    SelDemogModel->setPlaceholderText("3. MigrMax linear migration stochastic");
    SelDemogModel->setToolTip("Demographic model");
    SelDemogModel->setEnabled(false);
    GrowthREdit = makeEdit(page, "GrowthREdit", "0.1");
    // The run of spaces in the caption is the room for EditCarrCap, which lies on top of the label
    // instead of in a grid cell. Changing the text or the spaces moves that gap.
    auto* carrCapCaption = new QLabel("Carring capacity                 per segment", page);
    EditCarrCap = makeEdit(page, "EditCarrCap", "1000");
    carrCapCaption->setBuddy(EditCarrCap);
    // The grid knows only the caption, so the caption must be at least as high as the edit or the
    // row would be too low for it.
    carrCapCaption->setMinimumHeight(EditCarrCap->sizeHint().height());
    placeOnCaption(carrCapCaption, EditCarrCap);

    auto* migration = makeGroup(page, "Migration rate", "GroupBoxMigrationRate");
    auto* migrationGrid = compactGrid(migration);
    EditmigrCol = makeEdit(migration, "EditmigrCol", "0.5");
    EditmigrOcc = makeEdit(migration, "EditmigrOcc", "0.1");
    EditmigrUpDown = makeEdit(migration, "EditmigrUpDown", "1");
    migrationGrid->addWidget(makeCaption(migration, "mColonization:", EditmigrCol), 0, 0);
    migrationGrid->addWidget(EditmigrCol, 0, 1);
    migrationGrid->addWidget(makeCaption(migration, "mOccupation:", EditmigrOcc), 1, 0);
    migrationGrid->addWidget(EditmigrOcc, 1, 1);
    migrationGrid->addWidget(
        makeCaption(migration, "directional migration: (up-/downstream)", EditmigrUpDown), 2, 0);
    migrationGrid->addWidget(EditmigrUpDown, 2, 1);

    auto* model = new QGridLayout;
    model->setVerticalSpacing(3);
    model->addWidget(SelDemogModel, 0, 0, 1, 2);
    model->addWidget(makeCaption(page, "Growth rate", GrowthREdit), 1, 0);
    model->addWidget(GrowthREdit, 1, 1);
    model->addWidget(carrCapCaption, 2, 0, 1, 2);
    // Aligned left, the check box keeps its natural width. Stretched over the cell, its
    // right-to-left content would move to the far edge.
    model->addWidget(overflowcheck, 3, 0, Qt::AlignLeft);
    model->addWidget(FillingRateKLabel, 4, 0);
    model->addWidget(FillingRateKEdit, 4, 1);
    // Row 5 is empty and takes the spare height, which keeps the fields together at the top.
    model->setRowStretch(5, 1);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(10);
    row->addLayout(left);
    row->addLayout(model);
    // The choice of generator sits below the rates, where it moves none of the fields.
    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addWidget(migration);
    // The combo box made here is the one generator() and showGenerator() work on, so both depend
    // on this page having been built.
    right->addWidget(makeGeneratorGroup(page, "GroupBoxGeneratorDemography", "ComboBoxGeneratorDemography",
                                        ComboBoxGeneratorDemography),
                     0, Qt::AlignLeft);
    right->addStretch();
    row->addLayout(right);
    row->addStretch();
    return page;
}

QWidget* DemographyPage::buildEnvironmentPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetEnvironment");
    auto* dynamic = makeGroup(page, {}, "GroupBoxDynamicNetwork");
    auto* dynamicGrid = compactGrid(dynamic);
    CheckBoxDynamicEnvironment =
        makeCheck(dynamic, "CheckBoxDynamicEnvironment", "dynamic network over time");
    // The list starts empty, and "none" is a placeholder, not an entry: code reading the selection
    // gets index -1, not a map called "none".
    ComboBoxDynamicEnvironment = makeCombo(dynamic, "ComboBoxDynamicEnvironment", {});
    ComboBoxDynamicEnvironment->setPlaceholderText("none");
    ComboBoxDynamicEnvironment->setMinimumWidth(160);
    dynamicGrid->addWidget(CheckBoxDynamicEnvironment, 0, 0, 1, 4);
    dynamicGrid->addWidget(makeCaption(dynamic, "Available maps:", ComboBoxDynamicEnvironment), 1, 0);
    dynamicGrid->addWidget(ComboBoxDynamicEnvironment, 1, 1, 1, 3);
    fileRow(dynamicGrid, 2, dynamic, "File:", EditDynamicEnvironmentFile, "EditDynamicEnvironmentFile",
            BitBtnDynamicEnvironment, "BitBtnDynamicEnvironment", BitBtnEditDynmaicEnvironmentFile,
            "BitBtnEditDynmaicEnvironmentFile");
    dynamicGrid->setRowStretch(3, 1);
    // The casts are needed because a braced list in a range-based for must have a single element
    // type, and the pointers are of three different classes. The check box stays enabled, as it is
    // the switch for these fields; nothing in this class reacts to it.
    for (QWidget* w :
         {static_cast<QWidget*>(ComboBoxDynamicEnvironment),
          static_cast<QWidget*>(EditDynamicEnvironmentFile), static_cast<QWidget*>(BitBtnDynamicEnvironment),
          static_cast<QWidget*>(BitBtnEditDynmaicEnvironmentFile)}) {
        w->setEnabled(false);
    }

    auto* network = makeGroup(page, "Network", "GroupBoxNetwork");
    auto* networkGrid = compactGrid(network);
    fileRow(networkGrid, 0, network, "Node file:", EditNodeFile, "EditNodeFile", BitBtnNodeFile,
            "BitBtnNodeFile", BitBtnEditNodeFile, "BitBtnEditNodeFile");
    fileRow(networkGrid, 1, network, "Segment file:", EditSegmentFile, "EditSegmentFile", BitBtnSegmentFile,
            "BitBtnSegmentFile", BitBtnEditSegmentFile, "BitBtnEditSegmentFile");
    // Built like the carrying capacity row: the spaces leave room for the edit, which is placed on
    // the label and not in the grid. By the caption, 0 keeps the original length, while the field
    // starts at 500.
    auto* lengthCaption =
        new QLabel("set segment length to                     meters (0: original length)", network);
    EditSegmentLength = makeEdit(network, "EditSegmentLength", "500");
    lengthCaption->setBuddy(EditSegmentLength);
    lengthCaption->setMinimumHeight(EditSegmentLength->sizeHint().height());
    placeOnCaption(lengthCaption, EditSegmentLength);
    // Spans the four columns of the file rows, so the long text does not widen the column of their
    // captions.
    networkGrid->addWidget(lengthCaption, 2, 0, 1, 4);
    networkGrid->setRowStretch(3, 1);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(dynamic, 1);
    row->addWidget(network, 1);
    return page;
}

QWidget* DemographyPage::buildOutputPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetDemographyOutput");
    // The interval stands outside the group because it applies to all three kinds of image below
    // it.
    GenerateBMPEdit1 = makeEdit(page, "GenerateBMPEdit1", "50");
    auto* every = new QHBoxLayout;
    every->addWidget(makeCaption(page, "During simulation, every", GenerateBMPEdit1));
    every->addWidget(GenerateBMPEdit1);
    every->addWidget(new QLabel("generations", page));
    every->addStretch();

    auto* group = makeGroup(page, "generate BMP of", "GroupBoxGenerateBMP");
    auto* grid = compactGrid(group);
    GenerateBMPCheckBox1 = makeCheck(group, "GenerateBMPCheckBox1", "population density ->  max. Density:");
    EditMaxDensityDensity = makeEdit(group, "EditMaxDensityDensity", "0");
    // "..." stands here until code writes a value; the limit the user can type is in the edit
    // before it.
    LabelMaxDensityDensity = makeValueLabel(group, "LabelMaxDensityDensity", "...");
    GenerateMigrationBMPCheckBox1 =
        makeCheck(group, "GenerateMigrationBMPCheckBox1", "number of migrants -> max. Density:");
    EditMaxDensityMigration = makeEdit(group, "EditMaxDensityMigration", "0");
    LabelMaxDensityMigration = makeValueLabel(group, "LabelMaxDensityMigration", "...");
    GenerateOccupationBitmapCheckBox = makeCheck(group, "GenerateOccupationBitmapCheckBox", "occupation");
    grid->addWidget(GenerateBMPCheckBox1, 0, 0);
    grid->addWidget(EditMaxDensityDensity, 0, 1);
    grid->addWidget(LabelMaxDensityDensity, 0, 2);
    grid->addWidget(GenerateMigrationBMPCheckBox1, 1, 0);
    grid->addWidget(EditMaxDensityMigration, 1, 1);
    grid->addWidget(LabelMaxDensityMigration, 1, 2);
    grid->addWidget(GenerateOccupationBitmapCheckBox, 2, 0);
    // Column 3 is empty and takes the spare width, so the check boxes, edits and labels stay close
    // together on the left.
    grid->setColumnStretch(3, 1);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(6, 4, 6, 4);
    column->addLayout(every);
    column->addWidget(group);
    column->addStretch();
    return page;
}

DemographyPage::DemographyPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetDemography");
    LoadData = makeButton(this, "LoadData", "Build network", "Create the network.", true);
    RunSimul = makeButton(this, "RunSimul", "Simulate demography", "Run the demography.", true);
    // Disabled until offer() is called with both `unlocked` and `simulate` true.
    RunSimul->setEnabled(false);
    BitBtnStopDemography = makeButton(this, "BitBtnStopDemography", "Stop",
                                      "End the running simulation after the current generation.");
    BitBtnStopDemography->setEnabled(false);
    // The commands sit beside the tabs, which leaves the pages their full height.
    auto* bar = new QWidget(this);
    bar->setObjectName("PanelDemographyCommands");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 2);
    barLayout->addWidget(LoadData);
    barLayout->addWidget(RunSimul);
    barLayout->addWidget(BitBtnStopDemography);

    PageControlGeneral = new QTabWidget(this);
    PageControlGeneral->setObjectName("PageControlGeneral");
    // The order of these three calls must match the enum Tab, because showTab() uses the enum
    // value as the index: Model is 0, Environment 1 and Output 2. A page inserted between them
    // needs its enumerator in the same place.
    PageControlGeneral->addTab(buildModelPage(PageControlGeneral), "Model");
    PageControlGeneral->addTab(buildEnvironmentPage(PageControlGeneral), "Environment");
    PageControlGeneral->addTab(buildOutputPage(PageControlGeneral), "Output");
    // The tab widget takes the bar over as its child and places it, which is why the bar is not
    // added to the column layout below.
    PageControlGeneral->setCornerWidget(bar, Qt::TopRightCorner);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(PageControlGeneral, 1);
}

void DemographyPage::showTab(Tab tab) {
    PageControlGeneral->setCurrentIndex(static_cast<int>(tab));
}

Generator DemographyPage::generator() const {
    return chosenGenerator(ComboBoxGeneratorDemography);
}

void DemographyPage::showGenerator(Generator generator) {
    // The gui:: prefix is required: the member of the same name hides the free function, and
    // without the prefix the call with two arguments would not compile.
    gui::showGenerator(ComboBoxGeneratorDemography, generator);
}

// Sets all three buttons on each call, so no earlier state lingers and callers must pass the full
// situation. For a run that can be stopped, (false, true, true) leaves Stop as the one active
// command, although the network is built. Stop does not depend on `unlocked`, since it is needed
// just when the other commands are locked.
void DemographyPage::offer(bool unlocked, bool simulate, bool stoppable) {
    LoadData->setEnabled(unlocked);
    RunSimul->setEnabled(simulate && unlocked);
    BitBtnStopDemography->setEnabled(stoppable);
}

}  // namespace vandrel::gui
