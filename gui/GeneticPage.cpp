/*
 * Builds the page for the genetic simulation: two tabs of input fields, a command bar in the tabs'
 * corner and a row of read-only counters. The constructor creates everything once and stores it in
 * members; afterwards the page is a passive view, driven through showTab, offer, showGenerator and
 * showCounters. No signal is connected here, and the generator is the one choice the page reads
 * back itself. Both run buttons start disabled and wait for offer. Several fields share one grid
 * cell, because which of them applies depends on the data type.
 */
#include "gui/GeneticPage.h"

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

#include "genetics/Coalescent.h"
#include "gui/GeneratorChoice.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

// A labelled field; the label keeps a name of its own because the data type hides and relabels it.
QLineEdit* namedField(QGridLayout* grid, int row, int column, QWidget* owner, QLabel*& label,
                      const char* labelName, const QString& caption, const char* editName,
                      const QString& text, const QString& hint = {}) {
    // The edit field is created before its label, because makeCaption needs the field it belongs
    // to. The label takes the given column and the edit the next one, so two fields in one row sit
    // at columns 0 and 2. label is an output: the caller's pointer is set here.
    auto* edit = makeEdit(owner, editName, text);
    // With no hint the tooltip is left alone, and giveFieldHints can still fill it from its table
    // by object name.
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

}  // namespace

QWidget* GeneticPage::buildModelGroup(QWidget* parent) {
    auto* group = makeGroup(parent, " Mutation model specification", "GroupBoxMutationModel");
    auto* grid = compactGrid(group);
    // The position in this list is the stored data type: showFields selects the item by that
    // number and takeFields reads it back, so MICROSAT is 0 and SNP is 4. Inserting or moving an
    // entry would change what existing settings mean.
    ComboBoxDataType = makeCombo(group, "ComboBoxDataType",
                                 {"MICROSAT", "RFLP", "DNA", "STANDARD (infinite allele model)", "SNP"});
    grid->addWidget(makeCaption(group, "Data type: ", ComboBoxDataType, "LabelDataType"), 0, 0);
    grid->addWidget(ComboBoxDataType, 0, 1, 1, 3, Qt::AlignLeft);
    EditTotMutRate = namedField(grid, 1, 0, group, LabelMutRate, "LabelMutRate",
                                "Mutation rate:", "EditTotMutRate", "0.0005", "Mutation rate for all loci");
    // Same cells as the mutation rate, row 1, columns 0 and 1. A grid layout lets widgets overlap,
    // so this pair is hidden below.
    EditSnpMinFreq = namedField(grid, 1, 0, group, LabelSnpMinFreq, "LabelSnpMinFreq",
                                "Absolute min. frequency:", "EditSnpMinFreq", "0.1");
    EditTransRate = namedField(grid, 2, 0, group, LabelTransRate, "LabelTransRate",
                               "Transition fraction: ", "EditTransRate", "0.33",
                               "Fraction of substitutions that are transitions");
    EditSNPInSamp = namedField(grid, 2, 0, group, LabelSNPInSamp, "LabelSNPInSamp",
                               "Min freq within a sample:", "EditSNPInSamp", "0");
    // The third field in row 2, columns 0 and 1, after the transition fraction and the frequency
    // within a sample; of these three, the loop below leaves only the transition fraction showing.
    EditMicrosatRangeConstraints = namedField(grid, 2, 0, group, LabelRangeConstr, "LabelRangeConstr",
                                              "Range constraints: ", "EditMicrosatRangeConstraints", "0",
                                              "Total number of repeat motifs in hte microsatellite");
    EditGammaAlpha =
        namedField(grid, 1, 2, group, LabelGammaA, "LabelGammaA", "Gamma a: ", "EditGammaAlpha", "0",
                   "Shape parameter of the gamma distribution of mutation rates (if 0: even rates)");
    EditGeometricDistribution =
        namedField(grid, 1, 2, group, LabelGeometricDistribution, "LabelGeometricDistribution",
                   "geometric distribution of GSM:", "EditGeometricDistribution", "0");
    EditNumRateCategories = namedField(grid, 2, 2, group, LabelNumRateCateg, "LabelNumRateCateg",
                                       "No. of rate categories: ", "EditNumRateCategories", "1",
                                       "Number of mutation rate categories (if 0: continuous distribution)");
    // A field is two widgets, so label and edit are hidden in pairs; hiding one alone would leave
    // the other over its neighbour. The casts give the list a single element type, which cannot be
    // deduced from a mix of QLabel* and QLineEdit*.
    for (QWidget* w :
         {static_cast<QWidget*>(LabelRangeConstr), static_cast<QWidget*>(EditMicrosatRangeConstraints),
          static_cast<QWidget*>(LabelSnpMinFreq), static_cast<QWidget*>(EditSnpMinFreq),
          static_cast<QWidget*>(LabelSNPInSamp), static_cast<QWidget*>(EditSNPInSamp)}) {
        w->hide();
    }
    grid->setRowStretch(3, 1);
    return group;
}

QWidget* GeneticPage::buildMutationPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetMutationModel");

    auto* loci = makeGroup(page, "Number of loci", "GroupBoxNumberOfLoci");
    auto* lociGrid = compactGrid(loci);
    EditNoIndepLoci = namedField(lociGrid, 0, 0, loci, LabelNoIndepLoci, "LabelNoIndepLoci",
                                 "unlinked:", "EditNoIndepLoci", "1");
    EditNumLinkedLoci = field(lociGrid, 1, 0, loci, "linked:", "EditNumLinkedLoci", "5",
                              "Number of linked loci taht will be simulated");

    auto* simulation = makeGroup(page, "Simulation", "GroupBoxSimulation");
    auto* simulationGrid = compactGrid(simulation);
    EditMaxsimGenCoal = field(simulationGrid, 0, 0, simulation, "Max. no. of simulated generations",
                              "EditMaxsimGenCoal", "5000");
    EditNumSimulations =
        field(simulationGrid, 1, 0, simulation, "No. of simulations: ", "EditNumSimulations", "1");

    auto* origins = makeGroup(page, "Multiple Origins", "GroupBoxMultipleOrigins");
    auto* originsGrid = compactGrid(origins);
    EditDivergenceTime =
        field(originsGrid, 0, 0, origins, "Divergence time in generations", "EditDivergenceTime", "0");

    auto* simulationColumn = new QVBoxLayout;
    simulationColumn->setSpacing(2);
    simulationColumn->addWidget(simulation);
    simulationColumn->addWidget(origins);
    simulationColumn->addStretch();

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(buildModelGroup(page), 0, Qt::AlignTop);
    // The choice of generator sits below the loci, where it moves none of the fields.
    auto* lociColumn = new QVBoxLayout;
    lociColumn->setSpacing(2);
    lociColumn->addWidget(loci);
    // makeGeneratorGroup sets the member through a reference; generator() and showGenerator() need
    // it, so they work only after this has run.
    lociColumn->addWidget(makeGeneratorGroup(page, "GroupBoxGeneratorGenetics", "ComboBoxGeneratorGenetics",
                                             ComboBoxGeneratorGenetics));
    lociColumn->addStretch();
    row->addLayout(lociColumn);
    row->addLayout(simulationColumn);
    row->addStretch();
    return page;
}

QWidget* GeneticPage::buildGeneticOutputPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetGeneticOutput");
    auto* files = makeGroup(page, "Genetic files", "GroupBoxGeneticFiles");
    auto* filesGrid = compactGrid(files);
    CheckBoxTolvane = makeCheck(files, "CheckBoxTolvane", "Tolvane");
    CheckBoxGenotypicData = makeCheck(files, "CheckBoxGenotypicData", "Genotypic data");
    CheckBoxCoalescenceTimesFile = makeCheck(files, "CheckBoxCoalescenceTimesFile", "Coalescence times");
    CheckBoxTreesFile = makeCheck(files, "CheckBoxTreesFile", "Tree files");
    CheckBoxMRCAFile = makeCheck(files, "CheckBoxMRCAFile", "MRCA times");
    CheckBoxPaup = makeCheck(files, "CheckBoxPaup", "Paup");
    // Hidden, not left out: the member stays valid and code can still set or read the check.
    CheckBoxPaup->hide();
    CheckBoxSumStats = makeCheck(files, "CheckBoxSumStats", "Summary statistics");
    CheckBoxVcf = makeCheck(files, "CheckBoxVcf", "VCF");
    CheckBoxVcf->setToolTip("A VCF file of every DNA, RFLP or SNP replicate, with its population file");
    CheckBoxGenepop = makeCheck(files, "CheckBoxGenepop", "Genepop");
    CheckBoxGenepop->setToolTip("A Genepop file of every replicate");
    // Disabling stops only the person: setChecked still works, so a loaded setting can show here.
    CheckBoxGenotypicData->setEnabled(false);
    // The cells differ from the order of creation, which Qt's default tab order follows: VCF sits
    // left of the summary statistics but comes after them when tabbing.
    filesGrid->addWidget(CheckBoxTolvane, 0, 0);
    filesGrid->addWidget(CheckBoxGenotypicData, 1, 0);
    filesGrid->addWidget(CheckBoxCoalescenceTimesFile, 0, 1);
    filesGrid->addWidget(CheckBoxTreesFile, 1, 1);
    filesGrid->addWidget(CheckBoxMRCAFile, 2, 1);
    filesGrid->addWidget(CheckBoxPaup, 2, 0);
    filesGrid->addWidget(CheckBoxSumStats, 3, 1);
    filesGrid->addWidget(CheckBoxVcf, 3, 0);
    filesGrid->addWidget(CheckBoxGenepop, 4, 0);

    auto* images = makeGroup(page, "Images", "GroupBoxGeneticImages");
    auto* imagesGrid = compactGrid(images);
    CoalescenceOutputFileCheckBox = makeCheck(images, "CoalescenceOutputFileCheckBox", "coalescences bitmap");
    // As on the file page, the blanks in the caption are room for the number field, which
    // placeOnCaption puts there instead of in a grid cell.
    CheckBoxGeneticBitmap =
        makeCheck(images, "CheckBoxGeneticBitmap", "generate bitmap every               generation");
    EditEveryGeneration = makeEdit(images, "EditEveryGeneration", "100");
    EditEveryGeneration->setToolTip("Coalescent generations between two images");
    placeOnCaption(CheckBoxGeneticBitmap, EditEveryGeneration);
    imagesGrid->addWidget(CoalescenceOutputFileCheckBox, 0, 0);
    imagesGrid->addWidget(CheckBoxGeneticBitmap, 1, 0);
    imagesGrid->setRowStretch(2, 1);

    CheckBoxGenealogy = makeCheck(page, "CheckBoxGenealogy", "genealogies");
    CheckBoxImmigrants = makeCheck(page, "CheckBoxImmigrants", "immigrants");
    CheckBoxGenealogy->hide();
    CheckBoxImmigrants->hide();

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(files, 2, Qt::AlignTop);
    row->addWidget(images, 2, Qt::AlignTop);
    row->addWidget(CheckBoxGenealogy);
    row->addWidget(CheckBoxImmigrants);
    row->addStretch(1);
    return page;
}

QLayout* GeneticPage::buildCounterRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // One line per counter: caption, object name and the member that will hold the box, given as a
    // pointer to member. A further counter needs a member in the class, a line here and one in
    // showCounters.
    const struct {
        const char* caption;
        const char* name;
        QLineEdit* GeneticPage::*box;
    } counters[] = {
        {"Coalescence time: ", "StaticTextCoalTime", &GeneticPage::StaticTextCoalTime},
        {"Korvath time: ", "StaticTextKorvathTime", &GeneticPage::StaticTextKorvathTime},
        {"Active demes: ", "StaticTextNumActiveDemes", &GeneticPage::StaticTextNumActiveDemes},
        {"Remaining lineages: ", "StaticTextNumRemainingLineages",
         &GeneticPage::StaticTextNumRemainingLineages},
        {"Coalescent events: ", "StaticTextCoalEvents", &GeneticPage::StaticTextCoalEvents},
        {"Migration events: ", "StaticTextMigrationEvents", &GeneticPage::StaticTextMigrationEvents},
    };
    for (const auto& counter : counters) {
        auto* box = makeEdit(this, counter.name, {}, 48);
        box->setReadOnly(true);
        // Writes the box into the member named in the table, for the first line
        // StaticTextCoalTime. Without it showCounters would have no box to write to.
        this->*counter.box = box;
        row->addWidget(makeCaption(this, counter.caption, box));
        row->addWidget(box);
    }
    row->addStretch();
    return row;
}

GeneticPage::GeneticPage(QWidget* parent) : QWidget(parent) {
    // geneticPage finds the page by this name, so the two must stay the same.
    setObjectName("TabSheetGenetics");
    EditInputFileNameCoalSims =
        makeEdit(this, "EditInputFileNameCoalSims", "./dataSets_africa/GeneSamples.sam", 0);
    OpenSimulationFileBitBtn =
        makeButton(this, "OpenSimulationFileBitBtn", "Browse...", "Choose the genetic sample file.");
    BitBtn_ViewSimulationParameterFile = makeButton(this, "BitBtn_ViewSimulationParameterFile", "Edit",
                                                    "Open the genetic sample file in the editor.");
    BitBtnSimulateGenetics = makeButton(this, "BitBtnSimulateGenetics", "Simulate genetics",
                                        "Run the genetic simulations on the simulated demography.", true);
    BitBtnSimulateGenetics->setEnabled(false);
    BitBtnStopGenetics = makeButton(this, "BitBtnStopGenetics", "Stop",
                                    "End the running simulation after the current replicate.");
    BitBtnStopGenetics->setEnabled(false);
    // The sample file and the commands sit beside the tabs, which leaves the pages their full height.
    auto* bar = new QWidget(this);
    bar->setObjectName("PanelGeneticCommands");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 2);
    barLayout->addWidget(makeCaption(bar, "Genetic sample file:", EditInputFileNameCoalSims));
    // The field was created as a child of the page and moves into the bar here. This happens
    // before the page is shown; moving a visible widget would hide it until show is called.
    EditInputFileNameCoalSims->setParent(bar);
    EditInputFileNameCoalSims->setMinimumWidth(150);
    barLayout->addWidget(EditInputFileNameCoalSims, 1);
    for (QPushButton* b : {OpenSimulationFileBitBtn, BitBtn_ViewSimulationParameterFile}) {
        b->setParent(bar);
        barLayout->addWidget(b);
    }
    barLayout->addSpacing(12);
    for (QPushButton* b : {BitBtnSimulateGenetics, BitBtnStopGenetics}) {
        b->setParent(bar);
        barLayout->addWidget(b);
    }

    PageControlCoalescent = new QTabWidget(this);
    PageControlCoalescent->setObjectName("PageControlCoalescent");
    // showTab turns a Tab into the index of these pages, so the order of the two addTab calls must
    // agree with the enum: the mutation model is index 0 and the output index 1.
    PageControlCoalescent->addTab(buildMutationPage(PageControlCoalescent), "Mutation model");
    PageControlCoalescent->addTab(buildGeneticOutputPage(PageControlCoalescent), "Output");
    PageControlCoalescent->setCornerWidget(bar, Qt::TopRightCorner);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    column->addWidget(PageControlCoalescent, 1);
    // The stretch of 1 above gives the spare height to the tabs, and the counters keep theirs at
    // the bottom.
    column->addLayout(buildCounterRow());
}

void GeneticPage::showTab(Tab tab) {
    PageControlCoalescent->setCurrentIndex(static_cast<int>(tab));
}

Generator GeneticPage::generator() const {
    return chosenGenerator(ComboBoxGeneratorGenetics);
}

void GeneticPage::showGenerator(Generator generator) {
    // The gui:: is needed: inside the class the name showGenerator finds the member, which hides
    // the free function of the same name. This page's box changes alone; the one on the other page
    // has to be set too.
    gui::showGenerator(ComboBoxGeneratorGenetics, generator);
}

void GeneticPage::showCounters(const CoalescentCounters& counters) {
    // Each call rewrites all six boxes from the same set of counters; clock is the value that goes
    // to the Korvath box.
    StaticTextCoalTime->setText(QString::number(counters.coalescentTime));
    StaticTextKorvathTime->setText(QString::number(counters.clock));
    StaticTextNumActiveDemes->setText(QString::number(counters.activeDemes));
    StaticTextNumRemainingLineages->setText(QString::number(counters.remainingLineages));
    StaticTextCoalEvents->setText(QString::number(counters.coalescenceEvents));
    StaticTextMigrationEvents->setText(QString::number(counters.migrationEvents));
}

// The two flags are independent, and each call sets both buttons: offer(false, true) greys
// Simulate genetics and makes Stop clickable.
void GeneticPage::offer(bool simulate, bool stoppable) {
    BitBtnSimulateGenetics->setEnabled(simulate);
    BitBtnStopGenetics->setEnabled(stoppable);
}

}  // namespace vandrel::gui
