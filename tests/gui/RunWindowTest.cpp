// A simulation in the window: a new run takes the slider over, the user's slider and selection hold
// during a run, closing during a run asks and ends it cleanly, a run of implausible length asks
// first, and the progress bar with its time left.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "core/World.h"
#include "gui/RunProgressBar.h"
#include "gui/TimeSlider.h"
#include "network/Drainage.h"

namespace vandrel::gui::test {

namespace {

void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

Rgb pixelAt(const QImage& picture, QPoint at) {
    const QRgb p = picture.pixel(at);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}

bool genesRunning(const WindowFixture& f) {
    return f.find<QLabel>("StatusPanel1")->text().contains("Genetic simulations running");
}

}  // namespace

class RunWindowTest : public QObject {
    Q_OBJECT

private slots:
    // After a run of 600 generations, one of 300 spans 300 on the slider, ends at its top and shows
    // the generations of this run.
    void aNewRunTakesTheSliderOver() {
        WindowFixture f;
        f.start();
        auto* generations = f.find<QLineEdit>("NbGeneration");
        auto* slider = f.find<TimeSlider>("TrackBarSelectTime");
        generations->setText("600");
        f.buildNetwork();
        f.simulateDemography();
        QCOMPARE(f.find<QLabel>("LabelTrackBarMax")->text(), "-3000");
        generations->setText("300");
        f.simulateDemography();
        QCOMPARE(f.window->state().sliderGenerations, 300);
        QCOMPARE(f.find<QLabel>("LabelTrackBarMax")->text(), "4500");
        QCOMPARE(slider->value(), 0);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "300 generations");
        QCOMPARE(f.find<QLabel>("DisplRealTime")->text(), "4500 BP");
        slider->setValue(50);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "150 generations");
    }

    // The user moves the slider and selects a segment while the run goes on: both stand until the
    // run ends; back at the top, the slider follows the next run again.
    void theUsersSliderAndSelectionHoldDuringARun() {
        WindowFixture f;
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("1000");
        f.buildNetwork();
        World& world = f.window->world();
        auto* slider = f.find<TimeSlider>("TrackBarSelectTime");
        auto* list = f.find<QComboBox>("ActiveSeg");
        TSegment* chosen = world.drainage->findSegment(5);
        atPumpWhen(
            f.window.get(), [&] { return world.lastStoredGeneration() >= 20; },
            [&] {
                slider->setValue(60);
                choose(list, list->findData(5));
            });
        f.simulateDemography();
        QCOMPARE(slider->value(), 60);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "400 generations");
        QCOMPARE(f.window->state().activeSegment, chosen);
        QCOMPARE(list->currentText(), "5");
        const image::MapTransform& t = f.window->state().shownTransform;
        QCOMPARE(pixelAt(f.window->shownPicture(), {t.toPixelX(chosen->lon), t.toPixelY(chosen->lat)}),
                 f.window->state().colors.active);

        atPumpWhen(
            f.window.get(), [&] { return world.lastStoredGeneration() >= 20; },
            [&] {
                slider->setValue(30);
                slider->setValue(0);
            });
        f.simulateDemography();
        QCOMPARE(slider->value(), 0);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "1000 generations");
    }

    // Closing during a run asks; "keep running" lets the run end as it would have, "stop the run and
    // close" ends it at the next replicate and closes the window once its files are closed.
    void closingDuringARunAsks_data() {
        QTest::addColumn<bool>("stopAndClose");
        QTest::newRow("keep running") << false;
        QTest::newRow("stop the run and close") << true;
    }
    void closingDuringARunAsks() {
        QFETCH(bool, stopAndClose);
        WindowFixture f(true, 5);
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("40");
        f.buildNetwork();
        f.simulateDemography();
        f.find<QLineEdit>("EditNumSimulations")->setText("30");
        f.prompter->answerOk = stopAndClose;
        bool closed = true;
        atPumpWhen(
            f.window.get(), [&] { return genesRunning(f); }, [&] { closed = f.window->close(); });
        f.window->BitBtnSimulateGeneticsClick();
        QVERIFY(!closed);
        QCOMPARE(f.prompter->boxes.size(), std::size_t(1));
        QCOMPARE(f.prompter->boxes.front().caption, "Vandrel: close during a run");
        QVERIFY(f.prompter->boxes.front().text.startsWith("A genetic simulation is running ("));
        QCOMPARE(f.window->runControl().wasStopped(), stopAndClose);
        const QByteArray trees = readFile(f.path("GeneticOutput/example_GeneSamples_DNA_true.trees"));
        QCOMPARE(trees.count("end;"), 1);  // the block of trees is closed
        if (stopAndClose) {
            QVERIFY(trees.endsWith("end;\n"));
            QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " Stopped on request after replicate 1 of 30.");
            QCOMPARE(trees.count("tree "), 1);
            QTRY_VERIFY(!f.window->isVisible());
        } else {
            QCOMPARE(f.find<QLabel>("StatusPanel1")->text(), " Genetic simmulation running... done.");
            QCOMPARE(trees.count("tree "), 30);
            QTest::qWait(20);
            QVERIFY(f.window->isVisible());
        }
    }

    // 2000000 generations typed for 2000 ask before anything is built or run.
    void anImplausibleRunAsksFirst() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        auto* generations = f.find<QLineEdit>("NbGeneration");
        generations->setText("2000000");
        f.prompter->answerOk = false;
        f.window->RunSimulClick();
        f.window->LoadDataClick();
        QCOMPARE(f.prompter->boxes.size(), std::size_t(2));
        QCOMPARE(f.prompter->boxes.front().caption, "Vandrel: a long run");
        QVERIFY(f.prompter->boxes.front().text.startsWith(
            "The run is to span 2000000 generations (50000000 years at 25 years per generation)"));
        QCOMPARE(f.window->world().lastStoredGeneration(), 300);
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(),
                 " Not started: 2000000 generations were not confirmed.");
        f.prompter->boxes.clear();
        generations->setText("2000");  // a plausible number asks nothing
        f.simulateDemography();
        QCOMPARE(f.window->world().lastStoredGeneration(), 2000);
    }

    void theProgressBarShowsTheShareDoneAndTheTimeLeft() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        auto* bar = f.window->findChild<RunProgressBar*>("RunProgressBar");
        QVERIFY(!bar->isVisible());
        bool shownDuringRun = false;
        atPumpWhen(
            f.window.get(), [&] { return f.window->world().lastStoredGeneration() >= 1; },
            [&] { shownDuringRun = bar->isVisible(); });
        f.simulateDemography();
        QVERIFY(shownDuringRun);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::qWait(1);
        QVERIFY(!bar->isVisible());

        const struct {
            double done, total, seconds;
            const char* left;
        } estimates[] = {{0, 10, 30, ""},
                         {1, 10, 1, ""},
                         {1, 4, 10, "30 s left"},
                         {10, 300, 6, "2 min 54 s left"},
                         {1, 100, 100, "2 h 45 min left"},
                         {10, 10, 50, ""}};
        for (const auto& e : estimates)
            QCOMPARE(RunProgressBar::timeLeft(e.done, e.total, e.seconds), e.left);
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::RunWindowTest)
#include "RunWindowTest.moc"
