// The settings record and the controls: the four transfers (the rows of the project's fields do the
// work, see gui/FieldInput.h), the data type's fields, the fields that depend on a check box, the
// project file and settings.ini.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <fstream>

#include "core/World.h"
#include "gui/Access.h"
#include "gui/Caption.h"
#include "gui/CoreFacade.h"
#include "gui/FieldInput.h"
#include "gui/TKorvathForm.h"
#include "gui/WindowSettingsLocation.h"
#include "util/Log.h"
#include "util/TextReader.h"

namespace vandrel::gui {

namespace {

// Some output writes the genes, which genotypic data pair into individuals.
bool genesWritten(const GeneticPage& c) {
    return c.CheckBoxTolvane->isChecked() || c.CheckBoxSumStats->isChecked() || c.CheckBoxVcf->isChecked() ||
           c.CheckBoxGenepop->isChecked();
}

std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}
void putText(QLineEdit* box, const std::string& value) {
    box->setText(QString::fromStdString(value));
}

// Runs a transfer; any failure stops it with its line in the log, keeping what was transferred.
template <class Transfer>
bool transferred(const char* logLine, Transfer transfer) {
    // Nothing thrown by the transfer gets past this point, FieldsRefused included, so the returned
    // false is the caller's one sign of failure besides the log.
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

// Goes from the record to the controls. The model and generation controls are enabled after the
// fields are filled, so a failure in showFields leaves their enabling as it was.
bool TKorvathForm::updateGraphicSettings() {
    return transferred(" ERROR: {TKorvathForm::updateGraphicSettings()} [unable to update grpahic settings]",
                       [&] {
                           showFields(demographyPage(this), world_->settings);
                           DemographyPage& c = ui_.demography;
                           c.SelDemogModel->setEnabled(true);
                           c.NbGeneration->setEnabled(true);
                           c.LabelNbGeneration->setEnabled(true);
                       });
}

// Goes from the controls to the record. A non-empty result of takeFields means that some fields
// were refused; the throw turns that into the log line and a false result.
bool TKorvathForm::updateNumericSettings() {
    return transferred(" ERROR: {TKorvathForm::updateNumericSettings()} [unable to update numeric settings]",
                       [&] {
                           if (!takeFields(demographyPage(this), world_->settings).empty())
                               throw FieldsRefused("unreadable fields");
                       });
}

bool TKorvathForm::updateGraphicGeneticSettings() {
    return transferred(
        " ERROR: {TKorvathForm::updateGraphicGeneticSettings()} [unable to update genetic graphic settings]",
        [&] {
            const TSettings& s = world_->settings;
            GeneticPage& c = ui_.genetic;
            showFields(geneticPage(this), s);
            showDataType(s.dataType);
            // Comes after showFields because genesWritten reads the check boxes themselves. The
            // toggled handlers alone would not do: they stay silent when a box keeps its state.
            c.CheckBoxGenotypicData->setEnabled(genesWritten(c));
        });
}

bool TKorvathForm::updateNumericGeneticSettings() {
    return transferred(
        " ERROR: {TKorvathForm::updateNumericGeneticSettings()} [unable to update genetic numeric settings]",
        [&] {
            TSettings& s = world_->settings;
            if (!takeFields(geneticPage(this), s).empty()) throw FieldsRefused("unreadable fields");
            // Written the negated way so that a value that is not a number counts as outside.
            if (!(s.snpMinFreq >= 0 && s.snpMinFreq <= 1)) {
                logStream() << "ERROR in Settings, wrong value of minimum frequency of SNP " << std::endl;
            }
            // Like the check above, this one writes a log line without throwing: the value stays
            // in the record and the transfer still returns true.
            if (!(s.snpMinFreqInSample >= 0 && s.snpMinFreqInSample <= 1)) {
                logStream() << "ERROR in Settings, wrong value of minimum frequency of SNP within a sample "
                            << std::endl;
            }
        });
}

// Shows the mutation fields that fit the data type, given as the combo box's index. A type other
// than 0, 2 and 4 gets none of the special groups: type 1, for example, leaves the total mutation
// rate and the number of loci. Reached both from the record, through updateGraphicGeneticSettings,
// and from the user's choice in the box.
void TKorvathForm::showDataType(int type) {
    GeneticPage& c = ui_.genetic;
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

// The signals differ on purpose here. toggled follows a change of state from the user or from
// code, so dependent fields also adjust when a project is loaded; activated, textEdited and
// clicked answer the user alone.
void TKorvathForm::connectDependentControls() {
    DemographyPage& d = ui_.demography;
    connect(d.overflowcheck, &QCheckBox::toggled, this, [this](bool on) {
        ui_.demography.FillingRateKLabel->setEnabled(on);
        ui_.demography.FillingRateKEdit->setEnabled(on);
    });
    connect(d.CheckBoxDynamicEnvironment, &QCheckBox::toggled, this, [this](bool on) {
        const DemographyPage& c = ui_.demography;
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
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
    // Setting the index from code does not emit activated, so showDataType can set the box without
    // being called again through this connection.
    connect(ui_.genetic.ComboBoxDataType, &QComboBox::activated, this,
            [this](int index) { showDataType(index); });
    // These three save at once what the user changes. loadWindowSettings fills the same controls
    // from code, which does not trigger them; otherwise the file would be rewritten while only
    // some of its values had reached the controls.
    connect(ui_.file.EditRefreshRate, &QLineEdit::textEdited, this, [this] { saveWindowSettings(); });
    connect(ui_.file.CheckBoxRefreshBitmap, &QCheckBox::clicked, this, [this] { saveWindowSettings(); });
    connect(ui_.genetic.CheckBoxSumStats, &QCheckBox::clicked, this, [this] { saveWindowSettings(); });
}

bool TKorvathForm::loadProject() {
    const std::string name = text(ui_.file.EditinputProjectFileName);
    world_->settings.projectFileName = name;
    saveWindowSettings();
    try {
        world_->LoadSettings(name);
        updateGraphicSettings();
        updateGraphicGeneticSettings();
        setWindowTitle(windowCaption(QString::fromStdString(name)));
        return true;
    } catch (const TException& e) {
        // Brings the page with the file name to the front before the message opens.
        ui_.show(Pages::Page::File);
        prompter_->message(QString::fromStdString(e.message()), "Warning");
        setWindowTitle(windowCaption("???"));
        return false;
    }
}

// Takes the values as the controls show them, the segment width and refresh rate as unparsed text.
// It serves saving, and also loading, where it supplies the starting values.
WindowSettingsFile TKorvathForm::windowSettingsNow() const {
    WindowSettingsFile values;
    values.projectFile = text(ui_.file.EditinputProjectFileName);
    values.colors = state_.colors;
    values.segmentWidth = text(ui_.file.EditSegWidth);
    values.refreshRate = text(ui_.file.EditRefreshRate);
    values.refreshBitmap = ui_.file.CheckBoxRefreshBitmap->isChecked();
    values.imageRatio = ui_.file.CheckBoxImageRatio->isChecked();
    values.sumStats = ui_.genetic.CheckBoxSumStats->isChecked();
    return values;
}

void TKorvathForm::saveWindowSettings() {
    WindowSettingsFile values = windowSettingsNow();
    // Replaces the name in the copy to be written; the field in the window keeps what the user
    // typed.
    values.projectFile = projectPathToKeep(QString::fromStdString(values.projectFile)).toStdString();
    const QString path = windowSettingsPath();
    // An output stream does not create directories, so the folder has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(path).path());
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    // When the file cannot be opened, the save is skipped without a message.
    if (out) writeWindowSettings(out, values);
}

// Puts the saved window settings into the controls. FormShow calls it before loadProject, which
// takes the project name from the field filled here.
void TKorvathForm::loadWindowSettings() {
    const QString path = windowSettingsToRead();
    // Hides the helper text() for the rest of this function.
    std::string text;
    bool found = !path.isEmpty();
    if (found) {
        try {
            text = loadTextFile(path.toStdString());
        } catch (const TextFileError&) {
            // A file that cannot be read is treated like a missing one: the controls keep their
            // present values.
            found = false;
        }
    }
    if (!found) {
        showStatus("using default settings!");
        return;
    }
    // Starts from the present values, so an entry that readWindowSettings leaves alone writes back
    // what its control already shows.
    WindowSettingsFile values = windowSettingsNow();
    const bool complete = readWindowSettings(text, values);
    putText(ui_.file.EditinputProjectFileName, values.projectFile);
    state_.colors = values.colors;
    putText(ui_.file.EditSegWidth, values.segmentWidth);
    putText(ui_.file.EditRefreshRate, values.refreshRate);
    ui_.file.CheckBoxRefreshBitmap->setChecked(values.refreshBitmap);
    ui_.file.CheckBoxImageRatio->setChecked(values.imageRatio);
    // The project file has no line for the box: the record keeps it across loadProject.
    world_->settings.sumStatsOutput = values.sumStats;
    // A change here emits toggled, which updates the genotypic box, but not clicked, so nothing is
    // saved.
    ui_.genetic.CheckBoxSumStats->setChecked(values.sumStats);
    // An incomplete file gets the same notice as a missing one, although the values it did supply
    // have been applied by now.
    if (!complete) showStatus("using default settings!");
}

void TKorvathForm::resetColors() {
    state_.resetColors();
}

}  // namespace vandrel::gui
