// The page "Genetic simulation": the sample file and the command in a bar, the pages Mutation model and
// Output, and the counters that the coalescent fills while it runs.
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

// A labelled field; the label keeps a name of its own because the data type hides and relabels it.
QLineEdit* namedField(QGridLayout* grid, int row, int column, QWidget* owner, QLabel*& label,
                      const char* labelName, const QString& caption, const char* editName,
                      const QString& text, const QString& hint = {}) {
    auto* edit = makeEdit(owner, editName, text);
    if (!hint.isEmpty()) edit->setToolTip(hint);
    label = makeCaption(owner, caption, edit, labelName);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QLineEdit* field(QGridLayout* grid, int row, int column, QWidget* owner, const QString& caption,
                 const char* editName, const QString& text, const QString& hint = {}) {
    QLabel* label = nullptr;
    return namedField(grid, row, column, owner, label, nullptr, caption, editName, text, hint);
}

QGroupBox* buildModelGroup(GeneticPageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, " Mutation model specification", "GroupBoxMutationModel");
    auto* grid = compactGrid(group);
    c.ComboBoxDataType = makeCombo(group, "ComboBoxDataType",
                                   {"MICROSAT", "RFLP", "DNA", "STANDARD (infinite allele model)", "SNP"});
    grid->addWidget(makeCaption(group, "Data type: ", c.ComboBoxDataType, "LabelDataType"), 0, 0);
    grid->addWidget(c.ComboBoxDataType, 0, 1, 1, 3, Qt::AlignLeft);
    c.EditTotMutRate = namedField(grid, 1, 0, group, c.LabelMutRate, "LabelMutRate",
                                  "Mutation rate:", "EditTotMutRate", "0.0005", "Mutation rate for all loci");
    c.EditSnpMinFreq = namedField(grid, 1, 0, group, c.LabelSnpMinFreq, "LabelSnpMinFreq",
                                  "Absolute min. frequency:", "EditSnpMinFreq", "0.1");
    c.EditTransRate = namedField(grid, 2, 0, group, c.LabelTransRate, "LabelTransRate",
                                 "Transition fraction: ", "EditTransRate", "0.33",
                                 "Fraction of substitutions that are transitions");
    c.EditSNPInSamp = namedField(grid, 2, 0, group, c.LabelSNPInSamp, "LabelSNPInSamp",
                                 "Min freq within a sample:", "EditSNPInSamp", "0");
    c.EditMicrosatRangeConstraints = namedField(grid, 2, 0, group, c.LabelRangeConstr, "LabelRangeConstr",
                                                "Range constraints: ", "EditMicrosatRangeConstraints", "0",
                                                "Total number of repeat motifs in hte microsatellite");
    c.EditGammaAlpha =
        namedField(grid, 1, 2, group, c.LabelGammaA, "LabelGammaA", "Gamma a: ", "EditGammaAlpha", "0",
                   "Shape parameter of the gamma distribution of mutation rates (if 0: even rates)");
    c.EditGeometricDistribution =
        namedField(grid, 1, 2, group, c.LabelGeometricDistribution, "LabelGeometricDistribution",
                   "geometric distribution of GSM:", "EditGeometricDistribution", "0");
    c.EditNumRateCategories =
        namedField(grid, 2, 2, group, c.LabelNumRateCateg, "LabelNumRateCateg",
                   "No. of rate categories: ", "EditNumRateCategories", "1",
                   "Number of mutation rate categories (if 0: continuous distribution)");
    for (QWidget* w :
         {static_cast<QWidget*>(c.LabelRangeConstr), static_cast<QWidget*>(c.EditMicrosatRangeConstraints),
          static_cast<QWidget*>(c.LabelSnpMinFreq), static_cast<QWidget*>(c.EditSnpMinFreq),
          static_cast<QWidget*>(c.LabelSNPInSamp), static_cast<QWidget*>(c.EditSNPInSamp)}) {
        w->hide();
    }
    grid->setRowStretch(3, 1);
    return group;
}

QWidget* buildMutationPage(GeneticPageControls& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetMutationModel");

    auto* loci = makeGroup(page, "Number of loci", "GroupBoxNumberOfLoci");
    auto* lociGrid = compactGrid(loci);
    c.EditNoIndepLoci = namedField(lociGrid, 0, 0, loci, c.LabelNoIndepLoci, "LabelNoIndepLoci",
                                   "unlinked:", "EditNoIndepLoci", "1");
    c.EditNumLinkedLoci = field(lociGrid, 1, 0, loci, "linked:", "EditNumLinkedLoci", "5",
                                "Number of linked loci taht will be simulated");

    auto* simulation = makeGroup(page, "Simulation", "GroupBoxSimulation");
    auto* simulationGrid = compactGrid(simulation);
    c.EditMaxsimGenCoal = field(simulationGrid, 0, 0, simulation, "Max. no. of simulated generations",
                                "EditMaxsimGenCoal", "5000");
    c.EditNumSimulations =
        field(simulationGrid, 1, 0, simulation, "No. of simulations: ", "EditNumSimulations", "1");

    auto* origins = makeGroup(page, "Multiple Origins", "GroupBoxMultipleOrigins");
    auto* originsGrid = compactGrid(origins);
    c.EditDivergenceTime =
        field(originsGrid, 0, 0, origins, "Divergence time in generations", "EditDivergenceTime", "0");

    auto* simulationColumn = new QVBoxLayout;
    simulationColumn->setSpacing(2);
    simulationColumn->addWidget(simulation);
    simulationColumn->addWidget(origins);
    simulationColumn->addStretch();

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(buildModelGroup(c, page), 0, Qt::AlignTop);
    row->addWidget(loci, 0, Qt::AlignTop);
    row->addLayout(simulationColumn);
    row->addStretch();
    return page;
}

QWidget* buildGeneticOutputPage(GeneticPageControls& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetGeneticOutput");
    auto* files = makeGroup(page, "Genetic files", "GroupBoxGeneticFiles");
    auto* filesGrid = compactGrid(files);
    c.CheckBoxTolvane = makeCheck(files, "CheckBoxTolvane", "Tolvane");
    c.CheckBoxGenotypicData = makeCheck(files, "CheckBoxGenotypicData", "Genotypic data");
    c.CheckBoxCoalescenceTimesFile = makeCheck(files, "CheckBoxCoalescenceTimesFile", "Coalescence times");
    c.CheckBoxTreesFile = makeCheck(files, "CheckBoxTreesFile", "Tree files");
    c.CheckBoxMRCAFile = makeCheck(files, "CheckBoxMRCAFile", "MRCA times");
    c.CheckBoxPaup = makeCheck(files, "CheckBoxPaup", "Paup");
    c.CheckBoxPaup->hide();
    c.CheckBoxSumStats = makeCheck(files, "CheckBoxSumStats", "Summary statistics");
    c.CheckBoxVcf = makeCheck(files, "CheckBoxVcf", "VCF");
    c.CheckBoxVcf->setToolTip("A VCF file of every DNA, RFLP or SNP replicate, with its population file");
    c.CheckBoxGenepop = makeCheck(files, "CheckBoxGenepop", "Genepop");
    c.CheckBoxGenepop->setToolTip("A Genepop file of every replicate");
    c.CheckBoxGenotypicData->setEnabled(false);
    filesGrid->addWidget(c.CheckBoxTolvane, 0, 0);
    filesGrid->addWidget(c.CheckBoxGenotypicData, 1, 0);
    filesGrid->addWidget(c.CheckBoxCoalescenceTimesFile, 0, 1);
    filesGrid->addWidget(c.CheckBoxTreesFile, 1, 1);
    filesGrid->addWidget(c.CheckBoxMRCAFile, 2, 1);
    filesGrid->addWidget(c.CheckBoxPaup, 2, 0);
    filesGrid->addWidget(c.CheckBoxSumStats, 3, 1);
    filesGrid->addWidget(c.CheckBoxVcf, 3, 0);
    filesGrid->addWidget(c.CheckBoxGenepop, 4, 0);

    auto* images = makeGroup(page, "Images", "GroupBoxGeneticImages");
    auto* imagesGrid = compactGrid(images);
    c.CoalescenceOutputFileCheckBox =
        makeCheck(images, "CoalescenceOutputFileCheckBox", "coalescences bitmap");
    c.CheckBoxGeneticBitmap =
        makeCheck(images, "CheckBoxGeneticBitmap", "generate bitmap every               generation");
    c.EditEveryGeneration = makeEdit(images, "EditEveryGeneration", "100");
    c.EditEveryGeneration->setToolTip("Coalescent generations between two images");
    placeOnCaption(c.CheckBoxGeneticBitmap, c.EditEveryGeneration);
    imagesGrid->addWidget(c.CoalescenceOutputFileCheckBox, 0, 0);
    imagesGrid->addWidget(c.CheckBoxGeneticBitmap, 1, 0);
    imagesGrid->setRowStretch(2, 1);

    c.CheckBoxGenealogy = makeCheck(page, "CheckBoxGenealogy", "genealogies");
    c.CheckBoxImmigrants = makeCheck(page, "CheckBoxImmigrants", "immigrants");
    c.CheckBoxGenealogy->hide();
    c.CheckBoxImmigrants->hide();

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(files, 2, Qt::AlignTop);
    row->addWidget(images, 2, Qt::AlignTop);
    row->addWidget(c.CheckBoxGenealogy);
    row->addWidget(c.CheckBoxImmigrants);
    row->addStretch(1);
    return page;
}

QHBoxLayout* buildCounterRow(GeneticPageControls& c, QWidget* page) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    const struct {
        const char* caption;
        const char* name;
        QLineEdit* GeneticPageControls::*box;
    } counters[] = {
        {"Coalescence time: ", "StaticTextCoalTime", &GeneticPageControls::StaticTextCoalTime},
        {"Korvath time: ", "StaticTextKorvathTime", &GeneticPageControls::StaticTextKorvathTime},
        {"Active demes: ", "StaticTextNumActiveDemes", &GeneticPageControls::StaticTextNumActiveDemes},
        {"Remaining lineages: ", "StaticTextNumRemainingLineages",
         &GeneticPageControls::StaticTextNumRemainingLineages},
        {"Coalescent events: ", "StaticTextCoalEvents", &GeneticPageControls::StaticTextCoalEvents},
        {"Migration events: ", "StaticTextMigrationEvents", &GeneticPageControls::StaticTextMigrationEvents},
    };
    for (const auto& counter : counters) {
        auto* box = makeEdit(page, counter.name, {}, 48);
        box->setReadOnly(true);
        c.*counter.box = box;
        row->addWidget(makeCaption(page, counter.caption, box));
        row->addWidget(box);
    }
    row->addStretch();
    return row;
}

}  // namespace

QWidget* buildGeneticPage(Controls& controls, QWidget* parent) {
    GeneticPageControls& c = controls.genetic;
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetGenetics");
    c.EditInputFileNameCoalSims =
        makeEdit(page, "EditInputFileNameCoalSims", "./dataSets_africa/GeneSamples.sam", 0);
    c.OpenSimulationFileBitBtn =
        makeButton(page, "OpenSimulationFileBitBtn", "Browse...", "Choose the genetic sample file.");
    c.BitBtn_ViewSimulationParameterFile = makeButton(page, "BitBtn_ViewSimulationParameterFile", "Edit",
                                                      "Open the genetic sample file in the editor.");
    c.BitBtnSimulateGenetics = makeButton(page, "BitBtnSimulateGenetics", "Simulate genetics",
                                          "Run the genetic simulations on the simulated demography.", true);
    c.BitBtnSimulateGenetics->setEnabled(false);
    c.BitBtnStopGenetics = makeButton(page, "BitBtnStopGenetics", "Stop",
                                      "End the running simulation after the current replicate.");
    c.BitBtnStopGenetics->setEnabled(false);
    // The sample file and the commands sit beside the tabs, which leaves the pages their full height.
    auto* bar = new QWidget(page);
    bar->setObjectName("PanelGeneticCommands");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 2);
    barLayout->addWidget(makeCaption(bar, "Genetic sample file:", c.EditInputFileNameCoalSims));
    c.EditInputFileNameCoalSims->setParent(bar);
    c.EditInputFileNameCoalSims->setMinimumWidth(150);
    barLayout->addWidget(c.EditInputFileNameCoalSims, 1);
    for (QPushButton* b : {c.OpenSimulationFileBitBtn, c.BitBtn_ViewSimulationParameterFile}) {
        b->setParent(bar);
        barLayout->addWidget(b);
    }
    barLayout->addSpacing(12);
    for (QPushButton* b : {c.BitBtnSimulateGenetics, c.BitBtnStopGenetics}) {
        b->setParent(bar);
        barLayout->addWidget(b);
    }

    c.PageControlCoalescent = new QTabWidget(page);
    c.PageControlCoalescent->setObjectName("PageControlCoalescent");
    c.PageControlCoalescent->addTab(buildMutationPage(c, c.PageControlCoalescent), "Mutation model");
    c.PageControlCoalescent->addTab(buildGeneticOutputPage(c, c.PageControlCoalescent), "Output");
    c.PageControlCoalescent->setCornerWidget(bar, Qt::TopRightCorner);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    column->addWidget(c.PageControlCoalescent, 1);
    column->addLayout(buildCounterRow(c, page));
    return page;
}

}  // namespace vandrel::gui
