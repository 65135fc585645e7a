// The five pages after a whole run of the small example, the image and the charts after runs of the
// Elbe example, as pictures under the build folder, and the window's size and layout rules checked
// on a real display.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "gui/CoreFacade.h"
#include "network/Drainage.h"
#include "util/Clock.h"

namespace vandrel::gui::test {

namespace {

// Lets the window settle as the user's event loop would, then saves it.
void shoot(WindowFixture& f, const QString& name) {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    const QString file = QString(VANDREL_SCREENSHOTS "/%1.png").arg(name);
    QVERIFY2(f.window->grab().save(file), qPrintable(file));
}

void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The Elbe example beside the small one, opened in the window with one genetic replicate.
void openRiver(WindowFixture& f) {
    QDir(f.folder.path()).mkpath("river");
    for (const char* name : {"river.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
        QFile::copy(QString(VANDREL_EXAMPLES "/river/") + name, f.path(QString("river/") + name));
    }
    f.find<QLineEdit>("EditinputProjectFileName")->setText(f.path("river/river.txt"));
    f.window->LoadSettingsBitBtnClick();
    f.find<QLineEdit>("EditNumSimulations")->setText("1");
}

// The segment with the most neighbours: the richest migration chart.
int busiestSegment(WindowFixture& f) {
    int id = 0, most = -1;
    for (const auto& [segId, s] : f.window->world().drainage->segments) {
        if (s->nbNeighbour > most && sizeAt(*s, f.window->world().settings.nbGenerations) > 0) {
            most = s->nbNeighbour;
            id = segId;
        }
    }
    return id;
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void riverImagesAndCharts() {
        WindowFixture f(true, 7);
        f.start();
        if (QTest::currentTestFailed()) return;
        QDir().mkpath(VANDREL_SCREENSHOTS);
        openRiver(f);
        f.buildNetwork();
        f.simulateDemography();
        if (QTest::currentTestFailed()) return;
        auto* pages = f.find<QTabWidget>("PageControlImage");
        auto* output = f.find<QComboBox>("ComboBoxOutput");
        const char* modes[] = {"density", "migration", "occupation", "arrival-time", "carrying-capacity"};
        pages->setCurrentIndex(0);
        for (int mode = 0; mode < 5; ++mode) {
            choose(output, mode);
            shoot(f, QString("river-mode-%1-%2").arg(mode).arg(modes[mode]));
        }
        choose(output, 0);
        auto* slider = f.find<QSlider>("TrackBarSelectTime");
        slider->setValue(60);
        shoot(f, "river-slider-at-60");
        slider->setValue(0);

        // A segment selected: its details beside the map, then its charts.
        auto* list = f.find<QComboBox>("ActiveSeg");
        const int id = busiestSegment(f);
        choose(list, list->findData(id));
        QCOMPARE(pages->currentIndex(), 4);
        auto* chartPages = f.find<QTabWidget>("PageControlTimeSeries");
        const char* charts[] = {"migration", "demography", "cumulative"};
        for (int i = 0; i < 3; ++i) {
            chartPages->setCurrentIndex(i);
            if (i == 2) f.find<QPushButton>("BitBtnDrawCummulativeDensity")->click();
            shoot(f, QString("river-chart-%1-%2").arg(i).arg(charts[i]));
        }
        chartPages->setCurrentIndex(0);
        f.find<QCheckBox>("CheckBox3DEnabled")->setChecked(true);
        f.find<QScrollBar>("ScrollBar3DZoom")->setValue(30);
        f.find<QScrollBar>("ScrollBar3DRotation")->setValue(330);
        f.find<QScrollBar>("ScrollBar3DElevation")->setValue(340);
        shoot(f, "river-chart-0-migration-3d");
        pages->setCurrentIndex(0);
        shoot(f, "river-selected-segment");

        // The map zoomed about the selected segment, the sample names on, a neighbour added to the
        // selection; its two density lines; the picture as "Save image..." writes it.
        {
            const TSegment& s = *f.window->world().drainage->findSegment(id);
            const image::MapTransform& t = f.window->state().shownTransform;
            auto* map = f.find<QLabel>("ImageImage");
            f.find<QCheckBox>("CheckBoxSampleNames")->setChecked(true);
            f.window->zoomImageAt(QPoint(t.toPixelX(s.lon), t.toPixelY(s.lat)) + map->pos(), 4);
            const TSegment& other = *s.neighbours.front();
            f.window->addSegmentAt(t.toPixelX(other.lon), t.toPixelY(other.lat));
            pages->setCurrentIndex(0);
            shoot(f, "river-map-zoomed-names-two-selected");
            QVERIFY(f.window->savedPicture().save(VANDREL_SCREENSHOTS "/river-saved-picture.png"));
            pages->setCurrentIndex(4);
            chartPages->setCurrentIndex(1);
            shoot(f, "river-chart-1-two-segments");
            chartPages->setCurrentIndex(0);
            f.window->fitImage();
            f.find<QCheckBox>("CheckBoxSampleNames")->setChecked(false);
            pages->setCurrentIndex(0);
        }

        // The genetic run: the Simulation mode while it runs, the coalescences after it. The window
        // shows a run a few times a second; the picture is drawn here at the moment of the shot.
        bool caughtRunning = false;
        auto* timer = new QTimer(f.window.get());
        timer->setInterval(0);
        // Any generation strictly inside the history: the lineages have left the present.
        const int generations = f.window->world().settings.nbGenerations;
        connect(timer, &QTimer::timeout, f.window.get(), [&] {
            const int clock = currentGeneration;
            if (output->currentIndex() != 6 || clock <= 0 || clock >= generations) return;
            timer->stop();
            caughtRunning = true;
            f.window->drawImage(Simulation, {});
            f.window->grab().save(VANDREL_SCREENSHOTS "/river-mode-6-simulation.png");
        });
        timer->start();
        f.simulateGenetics();
        timer->stop();
        QVERIFY(caughtRunning);
        QCOMPARE(output->currentIndex(), 5);
        shoot(f, "river-mode-5-coalescences");

        // The three overlays, on the drainage loaded for the network page.
        f.window->BitBtnResizeGetWorldClick();
        const char* overlays[][2] = {{"BitBtnShowFF", "watersheds"},
                                     {"BitBtnShowSamplesSegs", "sample-segments"},
                                     {"BitBtnShowSampleLocations", "sample-locations"}};
        pages->setCurrentIndex(1);
        for (const auto& overlay : overlays) {
            f.window->drawImage(Density, {});
            f.find<QPushButton>(overlay[0])->click();
            shoot(f, QString("river-overlay-%1").arg(overlay[1]));
        }
    }

    static bool designedSizeFits() {
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(16, 40);
        return room.width() >= 1300 && room.height() >= 900;
    }

    void pagesAfterAWholeRun() {
        WindowFixture fixture(true, 7);
        fixture.start();
        if (QTest::currentTestFailed()) return;
        const QSize initial = fixture.window->size();

        fixture.buildNetwork();
        fixture.simulateDemography();
        fixture.simulateGenetics();
        if (QTest::currentTestFailed()) return;

        QDir().mkpath(VANDREL_SCREENSHOTS);
        auto* pages = fixture.find<QTabWidget>("PageControlImage");
        const char* names[] = {"1-file-and-image", "2-network-transformation", "3-demographic-simulation",
                               "4-genetic-simulation", "5-time-series"};
        for (int i = 0; i < 5; ++i) {
            pages->setCurrentIndex(i);
            // A real event loop that runs dry, as the user's would: the status bar goes idle.
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
            const QString file = QString(VANDREL_SCREENSHOTS "/%1.png").arg(names[i]);
            QVERIFY2(fixture.window->grab().save(file), qPrintable(file));
        }
        // The inner pages too, to look at.
        const struct {
            int page;
            const char* inner;
            int index;
            const char* name;
        } innerPages[] = {{2, "PageControlGeneral", 1, "3b-environment"},
                          {2, "PageControlGeneral", 2, "3c-demographic-output"},
                          {3, "PageControlCoalescent", 1, "4b-genetic-output"}};
        for (const auto& inner : innerPages) {
            pages->setCurrentIndex(inner.page);
            fixture.find<QTabWidget>(inner.inner)->setCurrentIndex(inner.index);
            QTest::qWait(20);
            QVERIFY(fixture.window->grab().save(QString(VANDREL_SCREENSHOTS "/%1.png").arg(inner.name)));
        }
        // The designed size where the screen holds it; a small screen (or a large scale) fits the window.
        if (designedSizeFits()) QCOMPARE(initial, QSize(1016, 713));
        QCOMPARE(fixture.find<QLabel>("StatusPanel0")->text(), " idle");
    }

    void lowerRegionGrowsWithTheWindow() {
        if (!designedSizeFits()) QSKIP("the screen cannot hold the designed size");
        WindowFixture fixture(true);
        fixture.start();
        auto* image = fixture.find<QScrollArea>("ScrollBoxImage");
        auto* pages = fixture.find<QTabWidget>("PageControlImage");
        const QSize before = image->size();
        fixture.window->resize(1300, 900);
        QTest::qWait(50);
        QCOMPARE(pages->height(), 225);
        QCOMPARE(image->height() - before.height(), 900 - 713);
        QCOMPARE(image->width() - before.width(), 1300 - 1016);
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::ScreenshotTest)
#include "ScreenshotTest.moc"
