// The settings record and the controls: the four transfers, the data type's fields, the fields that
// depend on a check box, the project file and settings.ini.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <fstream>

#include "core/World.h"
#include "gui/Access.h"
#include "gui/CoreFacade.h"
#include "gui/NumberFormat.h"
#include "gui/TKorvathForm.h"
#include "util/Log.h"
#include "util/TextReader.h"

namespace vandrel::gui {

namespace {

// Some output writes the genes, which genotypic data pair into individuals.
bool genesWritten(const GeneticPageControls& c) {
    return c.CheckBoxTolvane->isChecked() || c.CheckBoxSumStats->isChecked() || c.CheckBoxVcf->isChecked() ||
           c.CheckBoxGenepop->isChecked();
}

std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}
void putText(QLineEdit* box, const std::string& value) {
    box->setText(QString::fromStdString(value));
}
void showInteger(QLineEdit* box, long long value) {
    box->setText(QString::number(value));
}
float lenientFloat(const QLineEdit* box) {
    return static_cast<float>(readLenient(text(box)));
}
float realFloat(const QLineEdit* box) {
    return static_cast<float>(readReal(text(box)));
}

// Runs a transfer; any failure stops it with its line in the log, keeping what was transferred.
template <class Transfer>
bool transferred(const char* logLine, Transfer transfer) {
    try {
        transfer();
        return true;
    } catch (...) {
        logStream() << logLine << std::endl;
        return false;
    }
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) w->setVisible(visible);
}

}  // namespace

bool TKorvathForm::updateGraphicSettings() {
    return transferred(" ERROR: {TKorvathForm::updateGraphicSettings()} [unable to update grpahic settings]",
                       [&] {
                           const TSettings& s = world_->settings;
                           DemographyPageControls& c = ui_.demography;
                           putText(c.EditmigrCol, formatFixed(s.migrCol, 4));
                           putText(c.EditmigrOcc, formatFixed(s.migrOcc, 4));
                           putText(c.EditmigrUpDown, formatFixed(s.migrUpDown, 4));
                           c.SelDemogModel->setCurrentIndex(s.demogModel - 1);
                           c.SelDemogModel->setEnabled(true);
                           showInteger(c.NbGeneration, s.nbGenerations);
                           c.NbGeneration->setEnabled(true);
                           c.LabelNbGeneration->setEnabled(true);
                           showInteger(c.GenerationDuration, s.generationTime);
                           showInteger(c.RealTimeBP, s.realTimeBP);
                           putText(c.GrowthREdit, formatFixed(s.growthRate, 4));
                           showInteger(c.EditCarrCap, s.carrCap);
                           c.overflowcheck->setChecked(s.densityOverflow);
                           putText(c.FillingRateKEdit, formatFixed(s.overflowRate, 4));
                           putText(c.EditSegmentLength, formatGeneral(s.segmentLength));
                           c.CheckBoxDynamicEnvironment->setChecked(s.dynamicEnvironment);
                           putText(c.EditNodeFile, s.nodeFile);
                           putText(c.EditSegmentFile, s.segmentFile);
                           putText(c.EditDynamicEnvironmentFile, s.dynamicEnvFile);
                           putText(c.EditInitialPopFile, s.initialPopFile);
                       });
}

bool TKorvathForm::updateNumericSettings() {
    return transferred(" ERROR: {TKorvathForm::updateNumericSettings()} [unable to update numeric settings]",
                       [&] {
                           TSettings& s = world_->settings;
                           const DemographyPageControls& c = ui_.demography;
                           s.demogModel = c.SelDemogModel->currentIndex() + 1;
                           s.nbGenerations = readInteger(text(c.NbGeneration));
                           s.generationTime = readInteger(text(c.GenerationDuration));
                           s.realTimeBP = readInteger(text(c.RealTimeBP));
                           s.growthRate = realFloat(c.GrowthREdit);
                           s.carrCap = readInteger16(text(c.EditCarrCap));
                           s.densityOverflow = c.overflowcheck->isChecked();
                           s.overflowRate = realFloat(c.FillingRateKEdit);
                           s.dynamicEnvironment = c.CheckBoxDynamicEnvironment->isChecked();
                           s.segmentLength = realFloat(c.EditSegmentLength);
                           s.migrCol = realFloat(c.EditmigrCol);
                           s.migrOcc = realFloat(c.EditmigrOcc);
                           s.migrUpDown = realFloat(c.EditmigrUpDown);
                           s.nodeFile = text(c.EditNodeFile);
                           s.segmentFile = text(c.EditSegmentFile);
                           s.dynamicEnvFile = text(c.EditDynamicEnvironmentFile);
                           s.initialPopFile = text(c.EditInitialPopFile);
                       });
}

bool TKorvathForm::updateGraphicGeneticSettings() {
    return transferred(
        " ERROR: {TKorvathForm::updateGraphicGeneticSettings()} [unable to update genetic graphic settings]",
        [&] {
            const TSettings& s = world_->settings;
            GeneticPageControls& c = ui_.genetic;
            putText(c.EditInputFileNameCoalSims, s.sampleFile);
            showInteger(c.EditNumSimulations, s.nbGeneticSims);
            showInteger(c.EditMaxsimGenCoal, s.maxCoalGenerations);
            showInteger(c.EditNumLinkedLoci, s.nbLinkedLoci);
            putText(c.EditTotMutRate, formatFixed(s.mutationRate, 2));
            putText(c.EditGammaAlpha, formatFixed(s.gammaA, 2));
            putText(c.EditTransRate, formatFixed(s.transitionFraction, 2));
            showInteger(c.EditMicrosatRangeConstraints, s.microsatRange);
            showInteger(c.EditNumRateCategories, s.nbRateCategories);
            showInteger(c.EditNoIndepLoci, s.nbIndepLoci);
            putText(c.EditSnpMinFreq, formatGeneral(s.snpMinFreq));
            putText(c.EditSNPInSamp, formatGeneral(s.snpMinFreqInSample));
            putText(c.EditGeometricDistribution, formatGeneral(s.gsmGeometric));
            showDataType(s.dataType);
            c.CheckBoxTolvane->setChecked(s.tolvaneOutput);
            c.CheckBoxSumStats->setChecked(s.sumStatsOutput);
            c.CheckBoxVcf->setChecked(s.vcfOutput);
            c.CheckBoxGenepop->setChecked(s.genepopOutput);
            c.CheckBoxGenotypicData->setEnabled(genesWritten(c));
            c.CheckBoxGenotypicData->setChecked(s.genotypicData);
            c.CheckBoxPaup->setChecked(s.paupOutput);
            c.CheckBoxGenealogy->setChecked(s.genealogiesOutput);
            c.CoalescenceOutputFileCheckBox->setChecked(s.coalImageOutput);
            c.CheckBoxCoalescenceTimesFile->setChecked(s.coalTimesOutput);
            c.CheckBoxTreesFile->setChecked(s.treesOutput);
            c.CheckBoxMRCAFile->setChecked(s.mrcaOutput);
            c.CheckBoxImmigrants->setChecked(s.immigrantsOutput);
            showInteger(c.EditDivergenceTime, s.divergenceTime);
        });
}

bool TKorvathForm::updateNumericGeneticSettings() {
    return transferred(
        " ERROR: {TKorvathForm::updateNumericGeneticSettings()} [unable to update genetic numeric settings]",
        [&] {
            TSettings& s = world_->settings;
            const GeneticPageControls& c = ui_.genetic;
            s.sampleFile = text(c.EditInputFileNameCoalSims);
            s.nbGeneticSims = readInteger(text(c.EditNumSimulations));
            s.maxCoalGenerations = readInteger(text(c.EditMaxsimGenCoal));
            s.nbLinkedLoci = readInteger(text(c.EditNumLinkedLoci));
            s.mutationRate = lenientFloat(c.EditTotMutRate);
            s.gammaA = lenientFloat(c.EditGammaAlpha);
            s.transitionFraction = lenientFloat(c.EditTransRate);
            s.nbRateCategories = readInteger(text(c.EditNumRateCategories));
            s.microsatRange = readInteger(text(c.EditMicrosatRangeConstraints));
            s.nbIndepLoci = readInteger(text(c.EditNoIndepLoci));
            s.snpMinFreq = lenientFloat(c.EditSnpMinFreq);
            s.snpMinFreqInSample = lenientFloat(c.EditSNPInSamp);
            s.gsmGeometric = lenientFloat(c.EditGeometricDistribution);
            // Written the negated way so that a value that is not a number counts as outside.
            if (!(s.snpMinFreq >= 0 && s.snpMinFreq <= 1)) {
                logStream() << "ERROR in Settings, wrong value of minimum frequency of SNP " << std::endl;
            }
            if (!(s.snpMinFreqInSample >= 0 && s.snpMinFreqInSample <= 1)) {
                logStream() << "ERROR in Settings, wrong value of minimum frequency of SNP within a sample "
                            << std::endl;
            }
            s.divergenceTime = readInteger(text(c.EditDivergenceTime));
            s.genealogiesOutput = c.CheckBoxGenealogy->isChecked();
            s.coalImageOutput = c.CoalescenceOutputFileCheckBox->isChecked();
            s.coalTimesOutput = c.CheckBoxCoalescenceTimesFile->isChecked();
            s.treesOutput = c.CheckBoxTreesFile->isChecked();
            s.mrcaOutput = c.CheckBoxMRCAFile->isChecked();
            s.immigrantsOutput = c.CheckBoxImmigrants->isChecked();
            const int type = c.ComboBoxDataType->currentIndex();
            s.setDataType(type >= 1 && type <= 4 ? type : 0);
            s.tolvaneOutput = c.CheckBoxTolvane->isChecked();
            s.genotypicData = c.CheckBoxGenotypicData->isChecked();
            s.paupOutput = c.CheckBoxPaup->isChecked();
            s.sumStatsOutput = c.CheckBoxSumStats->isChecked();
            s.vcfOutput = c.CheckBoxVcf->isChecked();
            s.genepopOutput = c.CheckBoxGenepop->isChecked();
        });
}

void TKorvathForm::showDataType(int type) {
    GeneticPageControls& c = ui_.genetic;
    if (c.ComboBoxDataType->currentIndex() != type) c.ComboBoxDataType->setCurrentIndex(type);
    const bool snp = type == 4;
    const bool microsat = type == 0;
    const bool dna = type == 2;
    setCaptionKeepingKey(c.LabelMutRate, microsat ? "Mutation rate per locus:" : "Total mutation rate:");
    showAll({c.LabelMutRate, c.EditTotMutRate}, !snp);
    showAll({c.LabelTransRate, c.EditTransRate, c.LabelGammaA, c.EditGammaAlpha, c.LabelNumRateCateg,
             c.EditNumRateCategories},
            dna);
    showAll({c.LabelRangeConstr, c.EditMicrosatRangeConstraints, c.LabelGeometricDistribution,
             c.EditGeometricDistribution},
            microsat);
    showAll({c.LabelNoIndepLoci, c.EditNoIndepLoci}, true);
    showAll({c.LabelSnpMinFreq, c.EditSnpMinFreq, c.LabelSNPInSamp, c.EditSNPInSamp}, snp);
}

void TKorvathForm::connectDependentControls() {
    DemographyPageControls& d = ui_.demography;
    connect(d.overflowcheck, &QCheckBox::toggled, this, [this](bool on) {
        ui_.demography.FillingRateKLabel->setEnabled(on);
        ui_.demography.FillingRateKEdit->setEnabled(on);
    });
    connect(d.CheckBoxDynamicEnvironment, &QCheckBox::toggled, this, [this](bool on) {
        const DemographyPageControls& c = ui_.demography;
        for (QWidget* w : {static_cast<QWidget*>(c.ComboBoxDynamicEnvironment),
                           static_cast<QWidget*>(c.EditDynamicEnvironmentFile),
                           static_cast<QWidget*>(c.BitBtnDynamicEnvironment),
                           static_cast<QWidget*>(c.BitBtnEditDynmaicEnvironmentFile)}) {
            w->setEnabled(on);
        }
    });
    // Genotypic data pair the genes of the Tolvane, VCF and Genepop files and the summary statistics.
    for (QCheckBox* box : {ui_.genetic.CheckBoxTolvane, ui_.genetic.CheckBoxSumStats, ui_.genetic.CheckBoxVcf,
                           ui_.genetic.CheckBoxGenepop}) {
        connect(box, &QCheckBox::toggled, this,
                [c = &ui_.genetic] { c->CheckBoxGenotypicData->setEnabled(genesWritten(*c)); });
    }
    connect(ui_.genetic.ComboBoxDataType, &QComboBox::activated, this,
            [this](int index) { showDataType(index); });
    connect(ui_.file.EditRefreshRate, &QLineEdit::textEdited, this, [this] { saveWindowSettings(); });
    connect(ui_.file.CheckBoxRefreshBitmap, &QCheckBox::clicked, this, [this] { saveWindowSettings(); });
}

bool TKorvathForm::loadProject() {
    const std::string name = text(ui_.file.EditinputProjectFileName);
    world_->settings.projectFileName = name;
    saveWindowSettings();
    try {
        world_->LoadSettings(name);
        updateGraphicSettings();
        updateGraphicGeneticSettings();
        setWindowTitle("Vandrel 1.0 - " + QString::fromStdString(name));
        return true;
    } catch (const TException& e) {
        ui_.PageControlImage->setCurrentIndex(0);
        prompter_->message(QString::fromStdString(e.message()), "Warning");
        setWindowTitle("Vandrel 1.0 - ???");
        return false;
    }
}

WindowSettingsFile TKorvathForm::windowSettingsNow() const {
    WindowSettingsFile values;
    values.projectFile = text(ui_.file.EditinputProjectFileName);
    values.colors = state_.colors;
    values.segmentWidth = text(ui_.file.EditSegWidth);
    values.refreshRate = text(ui_.file.EditRefreshRate);
    values.refreshBitmap = ui_.file.CheckBoxRefreshBitmap->isChecked();
    values.imageRatio = ui_.file.CheckBoxImageRatio->isChecked();
    return values;
}

void TKorvathForm::saveWindowSettings() {
    const WindowSettingsFile values = windowSettingsNow();
    std::ofstream out("settings.ini", std::ios::binary | std::ios::trunc);
    if (out) writeWindowSettings(out, values);
}

void TKorvathForm::loadWindowSettings() {
    std::string text;
    try {
        text = loadTextFile("settings.ini");
    } catch (const TextFileError&) {
        showStatus("using default settings!");
        return;
    }
    WindowSettingsFile values = windowSettingsNow();
    const bool complete = readWindowSettings(text, values);
    putText(ui_.file.EditinputProjectFileName, values.projectFile);
    state_.colors = values.colors;
    putText(ui_.file.EditSegWidth, values.segmentWidth);
    putText(ui_.file.EditRefreshRate, values.refreshRate);
    ui_.file.CheckBoxRefreshBitmap->setChecked(values.refreshBitmap);
    ui_.file.CheckBoxImageRatio->setChecked(values.imageRatio);
    if (!complete) showStatus("using default settings!");
}

void TKorvathForm::resetColors() {
    state_.resetColors();
}

}  // namespace vandrel::gui
