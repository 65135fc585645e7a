// The commands: what each enables, what they add to the display list, their errors, the refusal
// of a second long command while one runs, and the network page.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "core/World.h"
#include "gui/Caption.h"
#include "gui/TimeSlider.h"
#include "network/Drainage.h"

namespace vandrel::gui::test {

namespace {

const char* const runButtons[] = {"LoadData", "RunSimul", "BitBtnSimulateGenetics", "BitBtnResizeGetWorld"};

// The result keeps the order of `names`, not of the window, so an expected list must name its
// widgets in the same order. `isEnabled()` is also false when a parent is disabled, so switching
// off a group box shows up for the widgets inside it. A name the window lacks is not skipped here,
// so each one has to exist.
QStringList enabledOf(const WindowFixture& f, const QStringList& names) {
    QStringList enabled;
    for (const QString& name : names) {
        if (f.find<QWidget>(name.toUtf8().constData())->isEnabled()) enabled << name;
    }
    return enabled;
}

// The order here fixes the order of the expected lists in `enablingFollowsTheCommands`. A new
// entry must go into those lists at the same position in each stage where it is enabled.
const QStringList watched{"LoadData",
                          "RunSimul",
                          "SelDemogModel",
                          "ImageImage",
                          "GroupBoxImage",
                          "BitBtnSimulateGenetics",
                          "BitBtnResizeGetWorld",
                          "BitBtnResizeByRemovingLoops",
                          "BitBtnSaveDrainage",
                          "EditResizeFixedLengthSegs",
                          "BitBtnStopDemography",
                          "BitBtnStopGenetics"};

QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
    return list;
}

// -1 stands for no drainage at all, which keeps it apart from a drainage with 0 segments.
int segmentCount(WindowFixture& f) {
    return f.window->world().drainage ? f.window->world().drainage->size() : -1;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in `_data` supplies the
// rows for the slot it is named after. Each test builds its own `WindowFixture`, so no test relies
// on what another one left in the window.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The stages build on each other in one window: start, network, demography, genetics, then the
    // drainage loaded alone. Each comparison covers the whole watched list, so a control that is
    // wrongly on fails the test just like one that is wrongly off.
    void enablingFollowsTheCommands() {
        WindowFixture f;
        f.start();
        QCOMPARE(enabledOf(f, watched), (QStringList{"LoadData", "SelDemogModel", "BitBtnResizeGetWorld"}));
        f.buildNetwork();
        QCOMPARE(enabledOf(f, watched), (QStringList{"LoadData", "RunSimul", "SelDemogModel", "ImageImage",
                                                     "GroupBoxImage", "BitBtnResizeGetWorld"}));
        f.simulateDemography();
        QCOMPARE(enabledOf(f, watched),
                 (QStringList{"LoadData", "RunSimul", "SelDemogModel", "ImageImage", "GroupBoxImage",
                              "BitBtnSimulateGenetics", "BitBtnResizeGetWorld"}));
        f.simulateGenetics();
        QCOMPARE(enabledOf(f, watched),
                 (QStringList{"LoadData", "RunSimul", "SelDemogModel", "ImageImage", "GroupBoxImage",
                              "BitBtnSimulateGenetics", "BitBtnResizeGetWorld"}));
        f.window->BitBtnResizeGetWorldClick();
        QVERIFY(f.prompter->hasBox(
            "The changes are not saved automatically.\nThe changed network has to be saved before "
            "simulations can be started.",
            "Information: network transformation"));
        // The drainage alone has no database: the simulations wait for the next Build network.
        QCOMPARE(
            enabledOf(f, watched),
            (QStringList{"LoadData", "SelDemogModel", "ImageImage", "GroupBoxImage", "BitBtnResizeGetWorld",
                         "BitBtnResizeByRemovingLoops", "BitBtnSaveDrainage", "EditResizeFixedLengthSegs"}));
    }

    // While a simulation runs, the commands that would rebuild the drainage or start another run are
    // off and refuse if they are triggered anyway; the display controls and Stop stay usable.
    void aRunningSimulationRefusesASecondCommand() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        QStringList enabledDuringRun;
        int refusals = 0;
        bool closedDuringRun = true;
        // The zero timer is queued before the run starts and fires when the run lets Qt process
        // events, so the lambda executes in the middle of `simulateDemography()`. The locals it
        // captures by reference are still alive then, because this function is waiting inside that
        // call.
        QTimer::singleShot(0, f.window.get(), [&] {
            enabledDuringRun =
                enabledOf(f, {"LoadData", "RunSimul", "BitBtnResizeGetWorld", "LoadSettingsBitBtn",
                              "OpenSettingsBitBtn", "SaveSettingsBitBtn", "BitBtnStopDemography",
                              "ComboBoxOutput", "TrackBarSelectTime", "EditRefreshRate", "ActiveSeg"});
            // The handlers are called directly because `click()` on a disabled button does
            // nothing, and the refusal inside the handler is what is being tested. Five calls give
            // the five refusals counted below.
            f.window->LoadDataClick();
            f.window->RunSimulClick();
            f.window->LoadSettingsBitBtnClick();
            f.window->SaveSettingsBitBtnClick();
            f.window->BitBtnResizeGetWorldClick();
            f.prompter->answerOk = false;  // keep running
            closedDuringRun = f.window->close();
            f.prompter->answerOk = true;
            for (const Box& box : f.prompter->boxes) {
                // The comparison yields a bool, so each matching box adds 1. Boxes with another
                // text or caption, such as a question raised by closing the window, add 0.
                refusals +=
                    box.text == "Another command is still running!" && box.caption == "UNHANDELED ERROR";
            }
            // The genetics part below looks for the same refusal text. Without this clearing, a
            // box left from here would satisfy that check.
            f.prompter->boxes.clear();
        });
        f.simulateDemography();
        // These values also prove that the lambda ran: otherwise the list would be empty,
        // `refusals` would be 0 and `closedDuringRun` would keep its starting value of true.
        QCOMPARE(enabledDuringRun, (QStringList{"BitBtnStopDemography", "ComboBoxOutput",
                                                "TrackBarSelectTime", "EditRefreshRate", "ActiveSeg"}));
        QCOMPARE(refusals, 5);
        QVERIFY(!closedDuringRun);
        QVERIFY(f.find<QPushButton>("BitBtnSimulateGenetics")->isEnabled());
        QVERIFY(!f.find<QPushButton>("BitBtnStopDemography")->isEnabled());
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " Running demography simulation...     done.");

        bool stopOffered = false;
        // Stop is taken once the replicates run; the first of the example's 10 then completes.
        QTimer running;
        // With an interval of 0 the timer fires whenever events are processed, so the lambda polls
        // the status text until the replicates are running.
        running.setInterval(0);
        connect(&running, &QTimer::timeout, f.window.get(), [&] {
            if (!f.find<QLabel>("StatusPanel1")->text().contains("Genetic simulations running")) return;
            // The timer stops before anything is clicked, so the lambda cannot be entered again if
            // the calls below process events.
            running.stop();
            stopOffered = f.find<QPushButton>("BitBtnStopGenetics")->isEnabled();
            f.find<QPushButton>("BitBtnStopGenetics")->click();
            // Stop has only been requested at this point and the outer command has not returned
            // yet, so this second start must still be refused.
            f.window->BitBtnSimulateGeneticsClick();
        });
        running.start();
        f.window->BitBtnSimulateGeneticsClick();
        QVERIFY(stopOffered);
        QVERIFY(f.window->runControl().wasStopped());
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " Stopped on request after replicate 1 of 10.");
        QVERIFY(f.prompter->hasBox("Another command is still running!", "UNHANDELED ERROR"));
        // A stopped run still shows the result of the replicate it completed.
        QVERIFY(!f.find<QLineEdit>("StaticTextCoalEvents")->text().isEmpty());
    }

    void displayListAroundTheRuns() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        auto* output = f.find<QComboBox>("ComboBoxOutput");
        // Index 4 is the last of the five entries present after a network build. The demography
        // run moves the choice from there back to 0, while index 1 survives the next run.
        output->setCurrentIndex(4);
        f.simulateDemography();
        QCOMPARE(output->currentIndex(), 0);
        output->setCurrentIndex(1);
        f.simulateDemography();
        QCOMPARE(output->currentIndex(), 1);
        // The second pass shows that "Coalescences" is added once and not once per run: 5 entries
        // plus 1 stay 6. The visible item limit is one more than the count, 7 here and 6 after the
        // rebuild.
        for (int run = 0; run < 2; ++run) {
            f.simulateGenetics();
            QCOMPARE(output->count(), 6);
            QCOMPARE(output->currentText(), "Coalescences");
            QCOMPARE(output->maxVisibleItems(), 7);
        }
        QVERIFY(!f.find<TimeSlider>("TrackBarSelectTime")->knobVisible());
        // Building the network again takes "Coalescences" off the list and puts the choice back on
        // the first entry.
        f.buildNetwork();
        QCOMPARE(items(output),
                 (QStringList{"Density", "Migration", "Occupation", "Arrival Time", "Carrying Capacity"}));
        QCOMPARE(output->currentIndex(), 0);
        QCOMPARE(output->maxVisibleItems(), 6);
    }

    void buildNetworkTakesTheEditedFieldsAndSetsTheSlider() {
        WindowFixture f;
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("40");
        f.buildNetwork();
        QCOMPARE(f.window->world().settings.nbGenerations, 40);
        QCOMPARE(f.window->state().sliderGenerations, 40);
        QCOMPARE(f.find<QLabel>("DrainageSize")->text(), "11 segments / 12 nodes");
        // The list holds one entry more than there are segments, 12 for 11. The deletion test
        // relies on the same rule, with 11 entries for 10 segments.
        QCOMPARE(f.find<QComboBox>("ActiveSeg")->count(), 12);
        f.simulateDemography();
        // The labels have to agree with each other: 12000 - 11000 = 1000 years, which over 40
        // generations is 25 years each.
        QCOMPARE(f.find<QLabel>("LabelTrackBarMin")->text(), "12000");
        QCOMPARE(f.find<QLabel>("LabelTrackBarMax")->text(), "11000");
        QCOMPARE(f.find<TimeSlider>("TrackBarSelectTime")->value(), 0);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "40 generations");
        QCOMPARE(f.find<QLabel>("DisplSimulTime")->text(), "1000 years");
        QCOMPARE(f.find<QLabel>("DisplRealTime")->text(), "11000 BP");
    }

    // The expected numbers fit a slider of 100 positions that runs against time. For 300
    // generations, 100 * (1 - 50/300) = 83.3 gives position 83, and going back, 300 * 17/100 = 51,
    // so the displayed time moves from 50 to 51. For 500 generations, position 90 maps back to
    // exactly 50.
    void sliderFollowsTheRefreshSteps_data() {
        QTest::addColumn<int>("generations");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("displayTime");
        QTest::newRow("300 generations") << 300 << 83 << 51;
        QTest::newRow("500 generations") << 500 << 90 << 50;
    }
    void sliderFollowsTheRefreshSteps() {
        QFETCH(int, generations);
        QFETCH(int, position);
        QFETCH(int, displayTime);
        WindowFixture f;
        f.start();
        f.window->state().sliderGenerations = generations;
        f.window->setDisplayTime(50, true);
        f.window->syncTimeSlider();
        QCOMPARE(f.find<TimeSlider>("TrackBarSelectTime")->value(), position);
        QCOMPARE(f.window->state().displayTime, displayTime);
        // Times outside the range are clamped to its ends: with 300 generations, 307 becomes 300,
        // and -3 becomes 0.
        f.window->setDisplayTime(generations + 7, true);
        QCOMPARE(f.window->state().displayTime, generations);
        f.window->setDisplayTime(-3, true);
        QCOMPARE(f.window->state().displayTime, 0);
    }

    void buildNetworkWithoutItsProjectKeepsTheDrainage() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.find<QLineEdit>("EditinputProjectFileName")->setText("missing.txt");
        f.window->LoadDataClick();
        QVERIFY(
            f.prompter->hasBox("Project File cannot be openned! Check the filename.", "UNHANDELED ERROR"));
        QCOMPARE(segmentCount(f), 11);
        QVERIFY(f.window->world().stateDB != nullptr);

        f.prompter->boxes.clear();
        // Both commands report the missing project with the same text, so the caption is what
        // tells their boxes apart.
        f.window->BitBtnResizeGetWorldClick();
        QVERIFY(
            f.prompter->hasBox("Project File cannot be openned! Check the filename.", "ERROR: project file"));
        QCOMPARE(segmentCount(f), 11);
    }

    void unreadableFieldsEndInABoxNotACrash() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.find<QLineEdit>("EditRefreshRate")->setText("abc");
        f.window->RunSimulClick();
        QVERIFY(f.prompter->hasBox("SimulateDemography() did not work!", "UNHANDELED ERROR"));
        // A run that failed to start must not open the way to genetics, which needs a finished
        // demography.
        QVERIFY(!f.find<QPushButton>("BitBtnSimulateGenetics")->isEnabled());

        f.window->BitBtnResizeGetWorldClick();
        f.find<QLineEdit>("EditResizeFixedLengthSegs")->setText("ten");
        f.find<QPushButton>("BitBtnResizeFixedLengthSegs")->click();
        QVERIFY(f.prompter->hasBox("'ten' is not a valid integer value", "Vandrel"));
        QCOMPARE(segmentCount(f), 11);
    }

    // Load drainage discards the database: Simulate demography says what to do instead of failing
    // inside the run, and works again after Build network.
    void loadDrainageDiscardsTheDatabase() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.window->BitBtnResizeGetWorldClick();
        // Loading the drainage raises an information box of its own. It has to go first, because
        // the check below expects exactly one box.
        f.prompter->boxes.clear();
        QVERIFY(!f.find<QPushButton>("RunSimul")->isEnabled());
        f.window->RunSimulClick();
        QCOMPARE(f.prompter->boxes.size(), std::size_t(1));
        QVERIFY(f.prompter->boxes.front().text.contains("Press Build network"));
        QVERIFY(f.log().find("Build network before Simulate demography") != std::string::npos);
        f.prompter->boxes.clear();
        f.buildNetwork();
        f.simulateDemography();
        QVERIFY(f.window->world().stateDB != nullptr);
    }

    void transformationsReshapeAndReport() {
        WindowFixture f;
        f.start();
        f.window->BitBtnResizeGetWorldClick();
        // No segment is active yet, so the deletion must leave all 11 in place.
        f.find<QPushButton>("BitBtnResizeDeleteActiveSegment")->click();
        QCOMPARE(segmentCount(f), 11);

        auto* list = f.find<QComboBox>("ActiveSeg");
        list->setCurrentIndex(3);
        // `setCurrentIndex()` does not emit `activated`, which Qt reserves for a choice made by
        // the user. The signal is therefore sent by hand to make the window take over the segment.
        emit list->activated(3);
        QVERIFY(f.window->state().activeSegment != nullptr);
        f.find<QPushButton>("BitBtnResizeDeleteActiveSegment")->click();
        QCOMPARE(segmentCount(f), 10);
        // The active segment must be reset along with the deletion, or the state would keep
        // pointing at a segment that is gone.
        QCOMPARE(f.window->state().activeSegment, nullptr);
        QCOMPARE(list->count(), 11);

        f.find<QLineEdit>("EditResizeFixedLengthSegs")->setText("5000");
        f.find<QPushButton>("BitBtnResizeFixedLengthSegs")->click();
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(),
                 " Transforming drainage to segments of 5000 meters...    done.");
        QVERIFY(segmentCount(f) > 10);
        f.find<QPushButton>("BitBtnCalculateLength")->click();
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(),
                 " Calculating length of segments based on the geographical location ... done!");
        QVERIFY(f.prompter->boxes.size() == 1);
    }

    void drainageAndDistancesAreSaved() {
        WindowFixture f;
        f.start();
        f.window->BitBtnResizeGetWorldClick();
        f.find<QPushButton>("BitBtnResizeByRemovingLoops")->click();
        // The answers are used in the order of the questions, segments first and nodes second, as
        // the proposed names below confirm.
        f.prompter->fileAnswers = {f.path("S2.txt"), f.path("N2.txt")};
        f.find<QPushButton>("BitBtnSaveDrainageAs")->click();
        QCOMPARE(f.prompter->fileRequests.at(0).title, "Save segments ...");
        QCOMPARE(f.prompter->fileRequests.at(0).proposedName, "Segments.txt");
        QCOMPARE(f.prompter->fileRequests.at(1).proposedName, "Nodes.txt");
        QVERIFY(readFile(f.path("S2.txt")).count('\n') >= 11);
        QVERIFY(readFile(f.path("N2.txt")).count('\n') >= 12);

        f.find<QPushButton>("BitBtnGetDistances")->click();  // cancelled: nothing written
        QCOMPARE(QDir(f.folder.path()).entryList({"Sample_Distances*"}).size(), 0);
        f.prompter->fileAnswers = {f.path("distances.txt")};
        f.find<QPushButton>("BitBtnGetDistances")->click();
        QCOMPARE(f.prompter->fileRequests.back().title, "Save distances between samples ...");
        QVERIFY(!readFile(f.path("distances.txt")).isEmpty());
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " Calculating distances...    done.");

        // This button writes to the project's own file names without asking. The files can be
        // compared byte for byte only because nothing between the two saves changes the drainage.
        f.find<QPushButton>("BitBtnSaveDrainage")->click();
        QCOMPARE(readFile(f.path("Segments.txt")), readFile(f.path("S2.txt")));
        QVERIFY(f.prompter->boxes.size() == 1);
    }

    // A population that cannot be placed stops the command that reads it, with the reader's own words.
    void populationFaultsStopTheCommandInABox() {
        // Only the end of the text is compared, so whatever the window puts in front of the
        // reader's message does not matter.
        const auto boxEndsWith = [](const WindowFixture& f, const QString& end) {
            for (const Box& box : f.prompter->boxes) {
                if (box.caption == "UNHANDELED ERROR" && box.text.endsWith(end)) return true;
            }
            return false;
        };
        WindowFixture f;
        f.start();
        // The good samples are kept so that the second half has a single fault, the one in the
        // sources file.
        const QByteArray samples = readFile(f.path("GeneSamples.sam"));
        writeFile(f.path("GeneSamples.sam"), "2\n0\nName Genes SegID\nA 10 1\nB 10 99\n");
        f.buildNetwork();
        // A fault in the samples does not disturb demography. It surfaces only when genetics
        // starts, and then no `.arp` file may be left behind.
        f.simulateDemography();
        f.window->BitBtnSimulateGeneticsClick();
        QVERIFY(boxEndsWith(f, "line 5: Segment '99' of population 'B' does not exist in the drainage!"));
        QVERIFY(QDir(f.path("GeneticOutput")).entryList({"*.arp"}).isEmpty());

        f.prompter->boxes.clear();
        writeFile(f.path("GeneSamples.sam"), samples);
        writeFile(f.path("Sources.pop"), "1\n0\nName Size SegID Resize Migration\nR 50 42 0 0\n");
        // The sources are faulty this time, so demography itself stops. Genetics must end up
        // disabled although it was available before this rebuild.
        f.buildNetwork();
        f.window->RunSimulClick();
        QVERIFY(boxEndsWith(f, "line 4: Segment '42' of population 'R' does not exist in the drainage!"));
        QVERIFY(!f.find<QPushButton>("BitBtnSimulateGenetics")->isEnabled());
    }

    // A file cut short is a failed command; one that could not be created is skipped, as the window
    // always did, but the run is not called done.
    void geneticOutputsThatCannotBeWritten() {
        WindowFixture f;
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("20");
        f.buildNetwork();
        f.simulateDemography();
        const QString base = f.path("GeneticOutput/example_GeneSamples_DNA");
        // A directory occupying the name of the `.coal` file makes it impossible to create that
        // file, whatever rights the user running the test has.
        QVERIFY(QDir(f.folder.path()).mkpath("GeneticOutput/example_GeneSamples_DNA.coal"));
        f.window->BitBtnSimulateGeneticsClick();
        QVERIFY(f.prompter->boxes.empty());
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " 1 output file(s) could not be created!");

        QVERIFY(QDir(base + ".coal").removeRecursively());
        // `QFile::link()` does not replace an existing file, so the output of the first run has to
        // be removed before the link can take its name.
        QFile::remove(base + ".tmrca");
        // On Linux `/dev/full` can be opened, but writing to it fails as if the disk were full.
        // That yields a file that is created but cannot be completed, unlike the directory above.
        QVERIFY(QFile::link("/dev/full", base + ".tmrca"));
        f.window->BitBtnSimulateGeneticsClick();
        QVERIFY(!f.prompter->boxes.empty());
        QCOMPARE(f.prompter->boxes.back().text,
                 "File 'GeneticOutput/example_GeneSamples_DNA.tmrca' could not be written!");
    }

    void aProjectFromAnotherFolderRunsThere() {
        WindowFixture f;
        f.start();
        QDir(f.folder.path()).mkdir("elsewhere");
        for (const char* name :
             {"example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
            // The copies give the second folder a complete project, so a run there needs nothing
            // from the first one.
            QFile::copy(f.path(name), f.path(QString("elsewhere/") + name));
        }
        f.prompter->fileAnswers = {f.path("elsewhere/example.txt")};
        f.find<QPushButton>("OpenSettingsBitBtn")->click();
        QCOMPARE(f.window->windowTitle(), windowCaption(f.path("elsewhere/example.txt")));
        f.find<QLineEdit>("NbGeneration")->setText("20");
        f.buildNetwork();
        f.simulateDemography();
        f.simulateGenetics();
        // Both checks are needed: the results must appear beside the opened project, and the
        // folder the window started in must stay without any.
        QVERIFY(QDir(f.path("elsewhere/GeneticOutput")).exists());
        QVERIFY(!QDir(f.path("GeneticOutput")).exists());
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::CommandsTest)
#include "CommandsTest.moc"
