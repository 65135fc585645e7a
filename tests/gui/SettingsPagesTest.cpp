// The settings pages: start-up, the transfers between the record and the controls, the data type's
// fields, the dependent controls, settings.ini and the project file commands.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"
#include "core/World.h"
#include "gui/Access.h"
#include "gui/Caption.h"

namespace vandrel::gui::test {

namespace {

// Drives the window through its own controls, looked up by object name, and compares the places
// where a setting lives: the control, the settings record in the world and the files on disk. Most
// tests write their files first, call start() to have them read, then edit controls and run a
// transfer or click a button. updateNumericSettings and updateNumericGeneticSettings carry the
// pages into the record and return false when a text cannot be read; updateGraphicGeneticSettings
// goes the other way. Dialogs are answered by the fixture's scripted prompter, whose answers must
// be set before the click.
QString statusText(const WindowFixture& f, int panel) {
    return f.find<QLabel>(QString("StatusPanel%1").arg(panel).toUtf8().constData())->text();
}

QString edit(const WindowFixture& f, const char* name) {
    return f.find<QLineEdit>(name)->text();
}

// setText does not emit textEdited, so this fills a box without counting as typing. Tests that
// depend on the user's own edits send key clicks instead.
void setEdit(const WindowFixture& f, const char* name, const QString& text) {
    f.find<QLineEdit>(name)->setText(text);
}

// The union of the fields that the rows of dataTypeShowsItsFields expect. The test walks this
// whole list, so it also proves that the fields of the other types are hidden; a field missing
// here is not checked at all.
const char* const dataTypeFields[] = {"LabelMutRate",
                                      "EditTotMutRate",
                                      "LabelTransRate",
                                      "EditTransRate",
                                      "LabelGammaA",
                                      "EditGammaAlpha",
                                      "LabelNumRateCateg",
                                      "EditNumRateCategories",
                                      "LabelRangeConstr",
                                      "EditMicrosatRangeConstraints",
                                      "LabelGeometricDistribution",
                                      "EditGeometricDistribution",
                                      "LabelSnpMinFreq",
                                      "EditSnpMinFreq",
                                      "LabelSNPInSamp",
                                      "EditSNPInSamp",
                                      "LabelNoIndepLoci",
                                      "EditNoIndepLoci"};

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data: these only fill the
// table for the slot of the same name, which then runs once per row.
class SettingsPagesTest : public QObject {
    Q_OBJECT

private slots:
    void startWithoutSettingsIniAndWithoutProject() {
        WindowFixture f(false);
        f.start();
        QCOMPARE(f.window->windowTitle(), windowCaption("???"));
        QCOMPARE(f.find<QTabWidget>("PageControlImage")->currentIndex(), 0);
        QVERIFY(f.prompter->hasBox("File 'settings_drainage.txt' could not be opened!", "Warning"));
        QCOMPARE(statusText(f, 1), " using default settings!");
        QCOMPARE(colorsInFileOrder(std::as_const(f.window->state().colors)),
                 colorsInFileOrder(ImageColors{}));
        QCOMPARE(edit(f, "EditMaxsimGenCoal"), "5000");
        QCOMPARE(edit(f, "EditDivergenceTime"), "0");
        QCOMPARE(edit(f, "EditNumSimulations"), "1");
        QCOMPARE(f.find<QComboBox>("ComboBoxDataType")->currentIndex(), 0);
        QCOMPARE(edit(f, "NbGeneration"), "500");
        QCOMPARE(edit(f, "EditmigrCol"), "0.5");
        QCOMPARE(f.find<QComboBox>("SelDemogModel")->placeholderText(),
                 "3. MigrMax linear migration stochastic");
        // Loading the project saved the window's own settings first, the project by its absolute path.
        QCOMPARE(readFile(f.settingsIni()),
                 f.path("settings_drainage.txt").toUtf8() +
                     "\n0\t200\t150\n255\t255\t255\n128\t128\t0\n128\t0\t128\n250\t100\t0\n"
                     "192\t192\t192\n0\t0\t255\n2\n10\n1\n1\n0\n");
        // The window keeps its settings at the place settingsIni() names; none may appear beside
        // the project.
        QVERIFY(!QFile::exists(f.path("settings.ini")));
    }

    // The names the window gives its tabs and display modes are the ones shown.
    void namedTabsAndModesAreTheShownOnes() {
        // start() is not called: the pages exist as soon as the window is built, and no project is
        // needed to switch between them.
        WindowFixture f(false);
        Pages& pages = f.window->pages();
        const std::pair<Pages::Page, const char*> tabs[] = {
            {Pages::Page::File, "File && Image"},
            {Pages::Page::Network, "Network transformation"},
            {Pages::Page::Demography, "Demographic simulation"},
            {Pages::Page::Genetics, "Genetic simulation"},
            {Pages::Page::TimeSeries, "Time Series"}};
        for (const auto& [page, caption] : tabs) {
            pages.show(page);
            // tabText returns the raw text, in which a doubled ampersand stands for one shown on
            // the tab, so the expected caption is doubled too.
            QCOMPARE(pages.PageControlImage.tabText(pages.PageControlImage.currentIndex()), caption);
            QVERIFY(pages.shown() == page);
        }
        const std::pair<DemographyPage::Tab, const char*> demographyTabs[] = {
            {DemographyPage::Tab::Model, "Model"},
            {DemographyPage::Tab::Environment, "Environment"},
            {DemographyPage::Tab::Output, "Output"}};
        for (const auto& [tab, caption] : demographyTabs) {
            pages.demography.showTab(tab);
            const QTabWidget* inner = pages.demography.PageControlGeneral;
            // A single ampersand marks an access key and is part of what tabText returns. It is
            // taken out here so that the test does not depend on which letter carries the key.
            QCOMPARE(inner->tabText(inner->currentIndex()).remove('&'), caption);
        }
        const std::pair<GeneticPage::Tab, const char*> geneticTabs[] = {
            {GeneticPage::Tab::MutationModel, "Mutation model"}, {GeneticPage::Tab::Output, "Output"}};
        for (const auto& [tab, caption] : geneticTabs) {
            pages.genetic.showTab(tab);
            const QTabWidget* inner = pages.genetic.PageControlCoalescent;
            QCOMPARE(inner->tabText(inner->currentIndex()).remove('&'), caption);
        }
        const std::pair<DisplayMode, const char*> modes[] = {{Density, "Density"},
                                                             {Migration, "Migration"},
                                                             {Occupation, "Occupation"},
                                                             {ArrivalTime, "Arrival Time"},
                                                             {CarryingCapacity, "Carrying Capacity"}};
        for (const auto& [mode, caption] : modes) {
            pages.lower.showMode(mode);
            QCOMPARE(pages.lower.ComboBoxOutput->currentText(), caption);
            QVERIFY(pages.lower.shownMode() == mode);
        }
        // Nothing has been simulated in this window, so there are no coalescences to show and the
        // mode must not be in the list yet.
        QVERIFY(!pages.lower.offersMode(Coalescences));
    }

    // One choice of generator on both simulation pages, exact until changed.
    void generatorBoxesShowOneChoice() {
        WindowFixture f(false);
        auto* demography = f.find<QComboBox>("ComboBoxGeneratorDemography");
        auto* genetics = f.find<QComboBox>("ComboBoxGeneratorGenetics");
        QCOMPARE(demography->currentText(), "exact");
        QCOMPARE(genetics->currentText(), "exact");
        QCOMPARE(demography->accessibleName(), "Random numbers");
        // Each box is changed once and the other one read, so a link that works in one direction
        // only fails the test.
        genetics->setCurrentText("fast");
        QCOMPARE(demography->currentText(), "fast");
        QVERIFY(f.window->pages().demography.generator() == Generator::Fast);
        demography->setCurrentText("exact");
        QCOMPARE(genetics->currentText(), "exact");
    }

    void projectValuesShowInTheirForms() {
        WindowFixture f;
        // The project has to be on disk before start(), which loads it. The values are chosen so
        // that the text shown differs from the value held, or could.
        writeFile(f.path("example.txt"),
                  exampleProject({{23, "0.00002"}, {37, "0.5"}, {40, "500"}, {29, "0.1"}}));
        f.start();
        QCOMPARE(f.window->windowTitle(), windowCaption("example.txt"));
        // With a project loaded the window opens on the demographic page; without one, as in the
        // first test, it stays on page 0.
        QCOMPARE(f.find<QTabWidget>("PageControlImage")->currentIndex(), 2);
        QCOMPARE(edit(f, "EditmigrCol"), "0.5000");
        // Four decimals turn 0.00002 into 0.0000, so the text alone no longer tells the rate. The
        // steps further down depend on this loss.
        QCOMPARE(edit(f, "EditTotMutRate"), "0.0000");
        QCOMPARE(edit(f, "EditSegmentLength"), "500");
        // The record holds a float, and the float nearest to 0.1 printed with 15 significant
        // digits gives this text.
        QCOMPARE(edit(f, "EditSnpMinFreq"), "0.100000001490116");
        QCOMPARE(edit(f, "NbGeneration"), "300");
        QCOMPARE(f.find<QComboBox>("SelDemogModel")->currentIndex(), 3);
        QVERIFY(f.find<QComboBox>("SelDemogModel")->isEnabled());

        // A form the window wrote for a value stands for that value: the rate shown as 0.0000 stays.
        TSettings& s = f.window->world().settings;
        QCOMPARE(s.mutationRate, 0.00002f);
        QVERIFY(f.window->updateNumericGeneticSettings());
        QCOMPARE(s.mutationRate, 0.00002f);
        QCOMPARE(s.snpMinFreq, 0.1f);
        // Entering the very text the window wrote counts as no change, so the rate of 0.00002
        // survives.
        setEdit(f, "EditTotMutRate", "0.0000");
        QVERIFY(f.window->updateNumericGeneticSettings());
        QCOMPARE(s.mutationRate, 0.00002f);
        // The number is the same as in 0.0000 but the text is not the window's own form, so it is
        // read as a new value and the rate becomes 0. The text decides here, not the number.
        setEdit(f, "EditTotMutRate", "0");
        QVERIFY(f.window->updateNumericGeneticSettings());
        QCOMPARE(s.mutationRate, 0.0f);
    }

    // The exchange-format boxes are run switches, as the summary statistics are: they reach the
    // settings and come back to the page, and the window holds no writer of its own.
    void exchangeFileBoxesReachTheSettings() {
        WindowFixture f;
        f.start();
        TSettings& s = f.window->world().settings;
        for (const bool on : {true, false}) {
            // The two boxes are always set opposite to each other, so a transfer that mixed them
            // up would show in either pass.
            f.find<QCheckBox>("CheckBoxVcf")->setChecked(on);
            f.find<QCheckBox>("CheckBoxGenepop")->setChecked(!on);
            QVERIFY(f.window->updateNumericGeneticSettings());
            QCOMPARE(s.vcfOutput, on);
            QCOMPARE(s.genepopOutput, !on);
            QCOMPARE(s.vcfCompressed, false);
        }
        // Now the other direction: the last pass left the box unticked, so only the transfer from
        // the record can tick it.
        s.vcfOutput = true;
        f.window->updateGraphicGeneticSettings();
        QVERIFY(f.find<QCheckBox>("CheckBoxVcf")->isChecked());

        // They write genes, which genotypic data pair: either alone enables the genotypic box.
        for (const char* off : {"CheckBoxTolvane", "CheckBoxSumStats", "CheckBoxVcf", "CheckBoxGenepop"})
            f.find<QCheckBox>(off)->setChecked(false);
        for (const char* box : {"CheckBoxVcf", "CheckBoxGenepop"}) {
            for (const bool on : {true, false}) {
                // The inner loop ends with the box off again, so the second box is tried alone and
                // not with the help of the first.
                f.find<QCheckBox>(box)->setChecked(on);
                QCOMPARE(f.find<QWidget>("CheckBoxGenotypicData")->isEnabled(), on);
            }
        }
    }

    // The transfer is all or nothing. The model and the migration rate are both valid edits, yet
    // neither may reach the record when the number of generations cannot be read; otherwise a run
    // could start from a mixture of old and new values.
    void aWordInAnIntegerBoxStopsTheTransfer() {
        WindowFixture f;
        f.start();
        TSettings& s = f.window->world().settings;
        f.find<QComboBox>("SelDemogModel")->setCurrentIndex(1);
        setEdit(f, "NbGeneration", "abc");
        setEdit(f, "EditmigrCol", "0.9");
        QVERIFY(!f.window->updateNumericSettings());
        QCOMPARE(s.demogModel, 2);
        QCOMPARE(s.nbGenerations, 300);
        QCOMPARE(s.migrCol, 0.5f);
        QVERIFY(
            f.log().find(
                " ERROR: {TKorvathForm::updateNumericSettings()} [unable to update numeric settings]\n") !=
            std::string::npos);
    }

    // The record keeps the capacity as int16_t, which ends at 32767. Cast without a check, 40000
    // would become 40000 - 65536 = -25536, so the transfer has to fail and leave the 200 in place.
    void capacityBeyondSixteenBitsIsRefused() {
        WindowFixture f;
        f.start();
        setEdit(f, "EditCarrCap", "40000");
        QVERIFY(!f.window->updateNumericSettings());
        QCOMPARE(f.window->world().settings.carrCap, int16_t(200));
    }

    // A rate with a word after it, or a word alone, is no rate: the transfer stops there, as for integers.
    void geneticRatesAreReadWhole() {
        WindowFixture f;
        f.start();
        TSettings& s = f.window->world().settings;
        // The first text begins with a good number, which a parser that stops at the first odd
        // character would accept as 0.5; the second has no number at all. Both must leave the rate
        // as it was.
        for (const char* text : {"0.5x", "x"}) {
            setEdit(f, "EditTotMutRate", text);
            QVERIFY(!f.window->updateNumericGeneticSettings());
            QCOMPARE(s.mutationRate, 0.0005f);
        }
        QVERIFY(
            f.log().find(" ERROR: {TKorvathForm::updateNumericGeneticSettings()} [unable to update genetic "
                         "numeric settings]\n") != std::string::npos);
    }

    void snpFrequenciesOutsideZeroToOneAreLogged_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("absolute") << "EditSnpMinFreq"
                                  << "ERROR in Settings, wrong value of minimum frequency of SNP \n";
        QTest::newRow("within a sample")
            << "EditSNPInSamp"
            << "ERROR in Settings, wrong value of minimum frequency of SNP within a sample \n";
    }
    // Unlike a text that is no number, a frequency out of range does not stop the transfer: it
    // returns true and 1.5 reaches the record. The log message is the only sign, and each box has
    // its own wording, hence the two rows.
    void snpFrequenciesOutsideZeroToOneAreLogged() {
        QFETCH(QString, box);
        QFETCH(QString, message);
        WindowFixture f;
        f.start();
        setEdit(f, box.toUtf8().constData(), "1.5");
        QVERIFY(f.window->updateNumericGeneticSettings());
        const std::string log = f.log();
        QCOMPARE(std::count(log.begin(), log.end(), '\n') > 0, true);
        QVERIFY(log.find(message.toStdString()) != std::string::npos);
        const TSettings& s = f.window->world().settings;
        QCOMPARE(box == "EditSnpMinFreq" ? s.snpMinFreq : s.snpMinFreqInSample, 1.5f);
    }

    void noDataTypeSelectedIsMicrosat() {
        WindowFixture f;
        f.start();
        // An index of -1 is how a combo box says that nothing is selected. The transfer must turn
        // it into type 0 and set the number and the name together, so that the two agree.
        f.find<QComboBox>("ComboBoxDataType")->setCurrentIndex(-1);
        QVERIFY(f.window->updateNumericGeneticSettings());
        QCOMPARE(int(f.window->world().settings.dataType), 0);
        QCOMPARE(f.window->world().settings.dataTypeName, "MICROSAT");
    }

    void dataTypeShowsItsFields_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rateCaption");
        QTest::addColumn<QStringList>("shown");
        const QStringList always{"LabelNoIndepLoci", "EditNoIndepLoci"};
        const QStringList rate{"LabelMutRate", "EditTotMutRate"};
        QTest::newRow("MICROSAT") << 0 << "Mutation rate per locus:"
                                  << always + rate +
                                         QStringList{"LabelRangeConstr", "EditMicrosatRangeConstraints",
                                                     "LabelGeometricDistribution",
                                                     "EditGeometricDistribution"};
        QTest::newRow("RFLP") << 1 << "Total mutation rate:" << always + rate;
        QTest::newRow("DNA") << 2 << "Total mutation rate:"
                             << always + rate + QStringList{"LabelTransRate",    "EditTransRate",
                                                            "LabelGammaA",       "EditGammaAlpha",
                                                            "LabelNumRateCateg", "EditNumRateCategories"};
        QTest::newRow("STANDARD") << 3 << "Total mutation rate:" << always + rate;
        // The SNP row has no mutation rate, so its caption is empty and the test skips the
        // comparison of the caption.
        QTest::newRow("SNP") << 4 << QString()
                             << always + QStringList{"LabelSnpMinFreq", "EditSnpMinFreq", "LabelSNPInSamp",
                                                     "EditSNPInSamp"};
    }
    void dataTypeShowsItsFields() {
        QFETCH(int, type);
        QFETCH(QString, rateCaption);
        QFETCH(QStringList, shown);
        WindowFixture f;
        f.start();
        // Kept to show at the end that choosing a type only changes which fields are shown; the
        // record is not written until a transfer runs.
        const uint8_t before = f.window->world().settings.dataType;
        auto* combo = f.find<QComboBox>("ComboBoxDataType");
        // Chosen the way a user chooses, from another type first.
        for (const int chosen : {(type + 2) % 5, type}) {
            // The first choice is never the type under test, since adding 2 modulo 5 always moves
            // on: type 4 starts from (4 + 2) % 5 = 1. The second choice is therefore a real
            // change, and fields left over from the first would be noticed.
            combo->setCurrentIndex(chosen);
            // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
            // the test has to emit it for the handler to run.
            emit combo->activated(chosen);
        }
        for (const char* name : dataTypeFields) {
            // isHidden tells whether the field itself was hidden. isVisible would also be false
            // for a shown field on a tab page that is not in front.
            QCOMPARE(!f.find<QWidget>(name)->isHidden(), shown.contains(name));
        }
        if (!rateCaption.isEmpty()) QCOMPARE(f.find<QLabel>("LabelMutRate")->text().remove('&'), rateCaption);
        QCOMPARE(f.window->world().settings.dataType, before);
    }

    void dependentControlsFollowTheirBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("dependents");
        QTest::newRow("overflow") << "overflowcheck" << QStringList{"FillingRateKLabel", "FillingRateKEdit"};
        QTest::newRow("dynamic environment")
            << "CheckBoxDynamicEnvironment"
            << QStringList{"ComboBoxDynamicEnvironment", "EditDynamicEnvironmentFile",
                           "BitBtnDynamicEnvironment", "BitBtnEditDynmaicEnvironmentFile"};
        // This row relies on the example project leaving the VCF and Genepop boxes off, as either
        // of them would keep the genotypic box enabled.
        QTest::newRow("Tolvane") << "CheckBoxTolvane" << QStringList{"CheckBoxGenotypicData"};
    }
    void dependentControlsFollowTheirBoxes() {
        QFETCH(QString, box);
        QFETCH(QStringList, dependents);
        WindowFixture f;
        f.start();
        auto* check = f.find<QCheckBox>(box.toUtf8().constData());
        // setChecked sends no signal when the state stays the same, so the first pass may change
        // nothing. The two that follow switch the box off and on whatever state it started in.
        for (const bool on : {true, false, true}) {
            check->setChecked(on);
            for (const QString& name : dependents) {
                QCOMPARE(f.find<QWidget>(name.toUtf8().constData())->isEnabled(), on);
            }
        }
    }

    // Here the box is ticked by loading a project, not by a click, and the rate must be enabled
    // all the same.
    void overflowFromTheProjectEnablesItsRate() {
        WindowFixture f;
        writeFile(f.path("example.txt"), exampleProject({{13, "1"}}));
        f.start();
        QVERIFY(f.find<QCheckBox>("overflowcheck")->isChecked());
        QVERIFY(f.find<QLineEdit>("FillingRateKEdit")->isEnabled());
    }

    void settingsIniComesBackAndKeepsLowBytes() {
        WindowFixture f;
        writeFile(f.settingsIni(),
                  "example.txt\n300\t0\t0\n255\t255\t255\n128\t128\t0\n128\t0\t128\n"
                  "250\t100\t0\n192\t192\t192\n0\t0\t255\n3\n7\n0\n0\n");
        f.start();
        // Only the low byte of a colour part is kept: 300 - 256 = 44.
        QCOMPARE(f.window->state().colors.background, rgb(44, 0, 0));
        QCOMPARE(edit(f, "EditSegWidth"), "3");
        QCOMPARE(edit(f, "EditRefreshRate"), "7");
        QVERIFY(!f.find<QCheckBox>("CheckBoxRefreshBitmap")->isChecked());
        QVERIFY(!f.find<QCheckBox>("CheckBoxImageRatio")->isChecked());
        // Start-up also writes the file back, and it does so from the reduced colour, so the 300
        // is gone from the disk as well.
        QCOMPARE(readFile(f.settingsIni()).split('\n').at(1), "44\t0\t0");
    }

    // The file ends after the project name and one colour. What was read stays, the next colour
    // falls back to its default, and the status line reports the defaults although the project
    // named in the first line is still loaded.
    void truncatedSettingsIniKeepsWhatCameBefore() {
        WindowFixture f;
        writeFile(f.settingsIni(), "example.txt\n1\t2\t3\n");
        f.start();
        QCOMPARE(statusText(f, 1), " using default settings!");
        QCOMPARE(f.window->state().colors.background, rgb(1, 2, 3));
        QCOMPARE(f.window->state().colors.empty, ImageColors{}.empty);
        QCOMPARE(f.window->windowTitle(), windowCaption("example.txt"));
    }

    // The image settings can be edited once a network is built, which also shows it: from then on
    // every edit of the segment width, the ratio or the refresh is saved at once.
    void userEditsOfTheImageSettingsAreSavedOnceADrainageIsShown() {
        WindowFixture f;
        f.start();
        QVERIFY(!f.find<QLineEdit>("EditRefreshRate")->isEnabled());
        // Start-up has already written the file. Removing it before an edit means that a file
        // found afterwards was written by that edit.
        QFile::remove(f.settingsIni());
        QTest::keyClicks(f.find<QLineEdit>("EditSegWidth"), "1");
        QVERIFY(!QFile::exists(f.settingsIni()));
        // Puts the width back to a known text, whatever the key click above left in the box, so
        // that typing 5 further down gives 25.
        f.find<QLineEdit>("EditSegWidth")->setText("2");
        f.buildNetwork();
        // Removed again after the build, so that a save made while building cannot pass for the
        // one made by typing.
        QFile::remove(f.settingsIni());
        QTest::keyClicks(f.find<QLineEdit>("EditSegWidth"), "5");
        QCOMPARE(readFile(f.settingsIni()).split('\n').at(8), "25");
        QFile::remove(f.settingsIni());
        f.find<QCheckBox>("CheckBoxImageRatio")->click();
        QCOMPARE(readFile(f.settingsIni()).split('\n').at(11), "0");
        // The refresh rate still has its default of 10, and the typed 5 is appended to it, which
        // makes 105.
        QTest::keyClick(f.find<QLineEdit>("EditRefreshRate"), Qt::Key_5);
        QCOMPARE(readFile(f.settingsIni()).split('\n').at(9), "105");
    }

    void saveAsWritesLoadsAndNamesTheNewFile() {
        WindowFixture f;
        f.start();
        setEdit(f, "NbGeneration", "123");
        const QString target = f.path("new.txt");
        // The click runs the whole dialog before it returns, so the answer must be in the queue
        // beforehand; with an empty queue the prompter cancels.
        f.prompter->fileAnswers.push_back(target);
        f.find<QPushButton>("SaveSettingsAsBitBtn")->click();
        QCOMPARE(f.prompter->fileRequests.back().title, "Save Settings to text");
        QCOMPARE(f.prompter->fileRequests.back().defaultSuffix, "txt");
        QCOMPARE(edit(f, "EditinputProjectFileName"), target);
        QCOMPARE(f.window->windowTitle(), windowCaption(target));
        // A project line holds the value, a tab and a comment, so the edited number can be checked
        // together with its place in the file.
        QCOMPARE(readFile(target).split('\n').at(8), "123\t// number of generations");
        QCOMPARE(f.window->world().settings.projectFileName, target.toStdString());
        QVERIFY(f.prompter->boxes.empty());
    }

    void saveAsCancelledOrFailingChangesNothing() {
        WindowFixture f;
        f.start();
        f.find<QPushButton>("SaveSettingsAsBitBtn")->click();  // the dialog is cancelled
        QCOMPARE(edit(f, "EditinputProjectFileName"), "example.txt");
        const QByteArray before = readFile(f.path("example.txt"));
        // The unreadable number makes the transfer fail, and the save must give up before it
        // touches the file; otherwise a bad entry would cost the user the old project.
        setEdit(f, "NbGeneration", "abc");
        f.find<QPushButton>("SaveSettingsBitBtn")->click();
        QCOMPARE(readFile(f.path("example.txt")), before);
        // The single request is that of the cancelled dialog: saving under the present name asks
        // for none.
        QVERIFY(f.prompter->fileRequests.size() == 1);
    }

    void saveRewritesTheProjectAndReloadsIt() {
        WindowFixture f;
        f.start();
        setEdit(f, "EditmigrOcc", "0.25");
        f.find<QPushButton>("SaveSettingsBitBtn")->click();
        // The file gets the short form 0.25, while the box shows 0.2500 afterwards. The four
        // decimals prove that the page was filled again from the reloaded project.
        QVERIFY(readFile(f.path("example.txt")).split('\n').at(37).startsWith("0.25\t//"));
        QCOMPARE(edit(f, "EditmigrOcc"), "0.2500");
    }

    // The desktop gets an absolute path (a relative file URL opens nothing); whatever cannot be
    // opened says so in a box.
    void editHandsTheAbsolutePathToTheDesktop() {
        WindowFixture f;
        f.start();
        // With no name there is no path to report, so the message ends after its opening words and
        // the desktop is not asked.
        setEdit(f, "EditinputProjectFileName", "");
        f.find<QPushButton>("Button_ViewSettingsFile")->click();
        QVERIFY(f.prompter->hasBox("Error when opening ", "ERROR"));
        QVERIFY(f.prompter->editorRequests.isEmpty());
        setEdit(f, "EditinputProjectFileName", "not there.txt");
        f.find<QPushButton>("Button_ViewSettingsFile")->click();
        QVERIFY(f.prompter->hasBox(
            "Error when opening " + f.path("not there.txt") + ": there is no such file.", "ERROR"));
        QVERIFY(f.prompter->editorRequests.isEmpty());

        setEdit(f, "EditinputProjectFileName", "example.txt");
        f.find<QPushButton>("Button_ViewSettingsFile")->click();
        QCOMPARE(f.prompter->editorRequests, QStringList{f.path("example.txt")});
        // The boxes of the two failures above are still in the list, so the next one is counted
        // from here.
        const auto boxes = f.prompter->boxes.size();
        // The prompter still records the path when it reports failure, so both the request and the
        // box that follows can be checked.
        f.prompter->editorOpens = false;
        f.find<QPushButton>("BitBtnEditSegmentFile")->click();
        QCOMPARE(f.prompter->editorRequests.back(), f.path("Segments.txt"));
        QCOMPARE(f.prompter->boxes.size(), boxes + 1);
        QCOMPARE(f.prompter->boxes.back().text, "Error when opening " + f.path("Segments.txt") +
                                                    ": the desktop has no program that opens it.");
    }

    // Every field can be found by assistive tools, every caption reached by its own access key.
    void everyControlHasANameAndEveryCaptionAKey() {
        WindowFixture f;
        f.start();
        // Finds a single ampersand and captures the letter after it. A doubled one is only a shown
        // ampersand and does not match: "Sa&ve" gives v, "A && B" gives nothing.
        const QRegularExpression key("(^|[^&])&([^&])");
        auto* pages = f.find<QTabWidget>("PageControlImage");
        // Keys are compared within one region at a time, the lower panel or one page of the tabs,
        // so two regions may use the same letter.
        std::vector<QWidget*> regions{f.find<QWidget>("PanelLower")};
        for (int i = 0; i < pages->count(); ++i) regions.push_back(pages->widget(i));
        for (QWidget* region : regions) {
            const KeyScopes scopes = keyScopes(region);
            // Inner tab pages are never in front together, so two of them may share a key. Each is
            // therefore tested along with the controls common to all, and the common ones are also
            // tested by themselves.
            std::vector<std::vector<QWidget*>> shownTogether{scopes.common};
            for (const auto& page : scopes.pages) {
                shownTogether.push_back(scopes.common);
                shownTogether.back().insert(shownTogether.back().end(), page.begin(), page.end());
            }
            for (const auto& widgets : shownTogether) {
                QSet<QChar> used;
                for (QWidget* w : widgets) {
                    QString caption;
                    if (auto* button = qobject_cast<QAbstractButton*>(w)) caption = button->text();
                    if (auto* label = qobject_cast<QLabel*>(w); label && needsKey(label))
                        caption = label->text();
                    if (caption.isEmpty()) continue;
                    const auto match = key.match(caption);
                    QVERIFY2(match.hasMatch(), qPrintable(caption));
                    // Access keys ignore case, so the letters are compared in lower case.
                    const QChar letter = match.captured(2).front().toLower();
                    QVERIFY2(!used.contains(letter), qPrintable(caption + " repeats an access key"));
                    used.insert(letter);
                }
            }
        }
        for (QWidget* w : f.window->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QAbstractButton*>(w))
                continue;
            // Leaves out controls without a name and the helpers that Qt creates inside its own
            // widgets, whose names begin with qt_.
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
        }
        QCOMPARE(
            QAccessible::queryAccessibleInterface(f.find<QLineEdit>("NbGeneration"))->text(QAccessible::Name),
            "Number of Generation:");
        // The name of the status panel has to be its current text; a fixed name would keep the
        // message itself from a screen reader.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(f.find<QLabel>("StatusPanel1"))->text(QAccessible::Name),
            statusText(f, 1));
    }

    void browseKeepsNamesRelativeToTheProject() {
        WindowFixture f;
        QDir(f.folder.path()).mkdir("runs");
        writeFile(f.path("runs/p.txt"), exampleProject());
        // The project lies one folder below the one the window works in, so that names relative to
        // the project and names relative to the working folder differ.
        writeFile(f.settingsIni(), "runs/p.txt\n");
        f.start();
        f.prompter->fileAnswers.push_back("runs/maps/Nodes2.txt");
        f.find<QPushButton>("BitBtnNodeFile")->click();
        // The dialog answered relative to the working folder; the box must show the name as seen
        // from the project in runs, so the leading folder goes.
        QCOMPARE(edit(f, "EditNodeFile"), "maps/Nodes2.txt");
        QCOMPARE(f.prompter->fileRequests.back().proposedName, "Nodes.txt");
        // Browsing fills the box only. The record keeps the old name until a transfer takes the
        // page over.
        QCOMPARE(f.window->world().settings.nodeFile, "Nodes.txt");
        QDir(f.folder.path()).mkpath("runs/maps");
        // The file has to exist, even empty, because a missing one is reported in a box and never
        // handed to the desktop.
        writeFile(f.path("runs/maps/Nodes2.txt"), "");
        f.find<QPushButton>("BitBtnEditNodeFile")->click();
        // The way back: the name in the box is joined to the project's folder, which restores
        // runs/maps/Nodes2.txt as an absolute path.
        QCOMPARE(f.prompter->editorRequests, QStringList{f.path("runs/maps/Nodes2.txt")});
    }
};

}  // namespace vandrel::gui::test

// Supplies the main function that creates the application and runs the slots. The moc file is
// included after it because a class with Q_OBJECT defined in a source file needs its generated
// code in the same unit.
QTEST_MAIN(vandrel::gui::test::SettingsPagesTest)
#include "SettingsPagesTest.moc"
