// What the window writes and keeps outside the project: the log's account of a run's files, its own
// settings.ini in the user's configuration folder, and its start-up.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "core/World.h"
#include "gui/Caption.h"

namespace vandrel::gui::test {

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

class WindowFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Files the run itself wrote, the summary table among them, are never "of an earlier run", however
    // many runs the session made before; what a longer run left is named and counted.
    void theLogNamesOnlyFilesThisRunDidNotWrite() {
        WindowFixture f;
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("20");
        f.find<QCheckBox>("CheckBoxSumStats")->setChecked(true);
        f.buildNetwork();
        f.simulateDemography();
        f.simulateGenetics();
        QVERIFY(QFile::exists(f.path("GeneticOutput/example_GeneSamples_DNA_sumstats.tsv")));
        f.simulateGenetics();
        QCOMPARE(occurrences(f.log(), "Genetic simulation done."), 2);
        QCOMPARE(occurrences(f.log(), "of an earlier run"), 0);

        f.logText.str("");
        f.find<QLineEdit>("EditNumSimulations")->setText("8");
        f.simulateGenetics();
        // Eight replicates are numbered 1-1 ... 1-8: all ten of the runs before stay beside them.
        QVERIFY2(
            f.log().find("WARNING: 10 files of an earlier run remain in 'GeneticOutput' beside this run's "
                         "and are not part of it: example_GeneSamples_DNA_1-01.arp, "
                         "example_GeneSamples_DNA_1-02.arp, example_GeneSamples_DNA_1-03.arp, ...\n") !=
                std::string::npos,
            f.log().substr(f.log().size() > 600 ? f.log().size() - 600 : 0).c_str());
    }

    // settings.ini lives in the configuration folder; one left by an earlier version in the folder the
    // program starts in is read while there is no other, and is neither changed nor removed.
    void settingsLiveInTheConfigurationFolder() {
        const QByteArray old =
            "example.txt\n1\t2\t3\n255\t255\t255\n128\t128\t0\n128\t0\t128\n250\t100\t0\n"
            "192\t192\t192\n0\t0\t255\n4\n10\n1\n1\n";
        {
            WindowFixture f;
            QFile::remove(f.settingsIni());
            writeFile(f.path("settings.ini"), old);
            f.start();
            QCOMPARE(f.window->windowTitle(), windowCaption("example.txt"));
            QCOMPARE(f.find<QLineEdit>("EditSegWidth")->text(), "4");
            QCOMPARE(readFile(f.path("settings.ini")), old);
            QCOMPARE(readFile(f.settingsIni()).split('\n').at(0), f.path("example.txt").toUtf8());
            QCOMPARE(readFile(f.settingsIni()).split('\n').at(1), "1\t2\t3");
        }
        // The caption carries the version that --version gives.
        QCOMPARE(windowCaption(), "Vandrel " + QString(VANDREL_VERSION).section('.', 0, 1));
    }

    // The summary-statistics box has no line in the project file: the window keeps it.
    void theSummaryStatisticsBoxIsRemembered() {
        WindowFixture f;
        f.start();
        QVERIFY(!f.find<QCheckBox>("CheckBoxSumStats")->isChecked());
        f.find<QCheckBox>("CheckBoxSumStats")->click();
        QCOMPARE(readFile(f.settingsIni()).split('\n').at(12), "1");
        f.window.reset();
        f.window = std::make_unique<TKorvathForm>();
        auto scripted = std::make_unique<ScriptedPrompter>();
        f.prompter = scripted.get();
        f.window->setPrompter(std::move(scripted));
        f.start();
        QVERIFY(f.find<QCheckBox>("CheckBoxSumStats")->isChecked());
        QVERIFY(f.window->world().settings.sumStatsOutput);
    }

    // A project that cannot be opened at start-up ends in a box; the window is shown and drawn first.
    void theStartUpBoxComesAfterTheWindowIsShown() {
        WindowFixture f(false);
        f.window->show();
        QVERIFY(f.prompter->boxes.empty());
        QVERIFY(!f.window->startedUp());
        QTRY_VERIFY(f.window->startedUp());
        QVERIFY(f.prompter->hasBox("File 'settings_drainage.txt' could not be opened!", "Warning"));
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::WindowFilesTest)
#include "WindowFilesTest.moc"
