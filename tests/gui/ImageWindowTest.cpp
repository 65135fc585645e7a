// The drainage image in the window: the slider moved by the user, by a run and by Play, the display
// modes, selection by click and from the list with the details and the charts, the overlays, the
// colours and the segment width, saving, the dynamic maps, and Stop.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "WindowFixture.h"
#include "charts/TimeSeriesChart.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "gui/PlayControl.h"
#include "gui/TimeSlider.h"
#include "gui/WindowSettingsFile.h"
#include "network/Drainage.h"
#include "network/Population.h"

namespace vandrel::gui::test {

namespace {

// Maps the position stored for the segment through the transform of the picture now shown, so call
// it after the drawing it refers to. The tests use the result both to read a pixel and to aim a
// click on the label.
QPoint middleOf(WindowFixture& f, const TSegment& s) {
    const image::MapTransform& t = f.window->state().shownTransform;
    return {t.toPixelX(s.lon), t.toPixelY(s.lat)};
}

// Turns Qt's pixel into the program's own colour type so that it compares directly with the
// window's colours; alpha is dropped.
Rgb pixelAt(const QImage& picture, QPoint at) {
    const QRgb p = picture.pixel(at);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}

// A segment with at least two neighbours: its charts have several migration lines.
TSegment& junction(WindowFixture& f) {
    for (auto& [id, s] : f.window->world().drainage->segments) {
        if (s->nbNeighbour >= 2) return *s;
    }
    // Without a junction the first segment stands in, which needs a drainage with at least one
    // segment.
    return *f.window->world().drainage->segments.begin()->second;
}

// setCurrentIndex alone does not emit activated(), which Qt keeps for a choice made by the user.
// It is emitted by hand so that the window reacts as to a real choice.
void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Called with the background colour, it tells whether anything was drawn: 0 means an empty map.
int pixelsOtherThan(const QImage& picture, Rgb colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) count += pixelAt(picture, {x, y}) != colour;
    }
    return count;
}

// Reads settings.ini from disk again on each call, so the tests see what was really saved and not
// the window's own copy. What cannot be read stays at its default.
WindowSettingsFile settingsFile(const WindowFixture& f) {
    WindowSettingsFile values;
    readWindowSettings(readFile(f.settingsIni()).toStdString(), values);
    return values;
}

}  // namespace

class ImageWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Without a drainage there is no picture, so a pixel has no position on the map. Both handlers
    // must return without a selection, a cursor text or a message box.
    void aClickBeforeAnyDrainageDoesNothing() {
        WindowFixture f;
        f.start();
        QVERIFY(!f.find<QLabel>("ImageImage")->isEnabled());
        // Called directly, because a disabled label would not receive a mouse event and the
        // handlers would go untested.
        f.window->ImageImageMouseMove(10, 10);
        f.window->ImageImageClick(10, 10);
        QCOMPARE(f.window->state().activeSegment, nullptr);
        QVERIFY(f.find<QLabel>("CursorPosition")->text().isEmpty());
        QVERIFY(f.window->shownPicture().isNull());
        QVERIFY(f.prompter->boxes.empty());
    }

    void theDisplayModeSetsTheKnobAndPlay() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        auto* play = f.find<QToolButton>("BitBtnPlay");
        QVERIFY(!play->isEnabled());  // nothing stored to replay yet
        f.simulateDemography();
        auto* slider = f.find<TimeSlider>("TrackBarSelectTime");
        // Indexed by display mode: modes 0 to 2 depend on the time and show the knob, modes 3 and
        // 4 do not. Play is enabled in exactly the modes that show the knob.
        const bool knob[] = {true, true, true, false, false};
        // Runs downwards so that it ends in mode 0, whose maximum is checked right after the loop.
        for (int mode = 4; mode >= 0; --mode) {
            choose(f.find<QComboBox>("ComboBoxOutput"), mode);
            QCOMPARE(slider->knobVisible(), knob[mode]);
            QCOMPARE(play->isEnabled(), knob[mode]);
        }
        // The finished run shows its last generation, so the legend's maximum must be the one for
        // generation 300.
        QCOMPARE(f.find<QLabel>("LabelMaxDensityDensity")->text(),
                 QString::number(maxPopulationSize(*f.window->world().drainage, 300)));
        choose(f.find<QComboBox>("ComboBoxOutput"), 1);
        QCOMPARE(f.find<QLabel>("LabelMaxDensityMigration")->text(),
                 QString::number(maxImmigrants(*f.window->world().drainage, 300)));
    }

    void aClickSelectsTheNearestSegmentWithItsDetailsAndCharts() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        TSegment& s = junction(f);
        // The position and the colour are taken before the selection, since the selection repaints
        // this pixel and the test later checks that the colour comes back.
        const QPoint at = middleOf(f, s);
        const Rgb before = pixelAt(f.window->shownPicture(), at);
        // Opens the first page, so that finding page 4 in front later proves the click switched to
        // it.
        f.find<QTabWidget>("PageControlImage")->setCurrentIndex(0);

        // Real mouse events this time, so the path from the label to the window is tested too. The
        // move comes before the click, as it would for a user.
        QTest::mouseMove(f.find<QLabel>("ImageImage"), at);
        QTest::mouseClick(f.find<QLabel>("ImageImage"), Qt::LeftButton, {}, at);
        // Compares addresses: the selection must be the very segment object owned by the drainage,
        // not a copy.
        QCOMPARE(f.window->state().activeSegment, &s);
        QCOMPARE(f.find<QComboBox>("ActiveSeg")->currentText(), QString::number(s.id));
        QCOMPARE(pixelAt(f.window->shownPicture(), at), f.window->state().colors.active);
        QVERIFY(f.find<QLabel>("CursorPosition")->text().startsWith("Cursor: "));
        QVERIFY(f.find<QLabel>("CursorPosition")->text().endsWith("°N"));
        // Coordinates are shown with three decimals. They are widened to double first, because
        // that is what the formatting takes.
        QCOMPARE(f.find<QLabel>("ActiveCoordinates")->text(),
                 QString("%1°E, %2°N").arg(double(s.lon), 0, 'f', 3).arg(double(s.lat), 0, 'f', 3));
        QCOMPARE(f.find<QLabel>("ActiveFNode")->text(), "ID: " + QString::number(s.fNode->id));
        QCOMPARE(f.find<QLabel>("ActiveTNode")->text(), "ID: " + QString::number(s.tNode->id));
        QVERIFY(f.find<QLabel>("ActiveLength")->text().endsWith(" m"));
        QCOMPARE(f.find<QLabel>("ActiveNbNeighbour")->text(), QString::number(s.nbNeighbour));
        QCOMPARE(f.find<QLabel>("ActiveCarrCap")->text(), "200");
        // firstArrival gives -1 for a segment that was not reached; the window must put words in
        // its place, not "-1 generations".
        const int arrival = firstArrival(s, 1);
        QCOMPARE(f.find<QLabel>("ActiveFirstArrival")->text(),
                 arrival == -1 ? QString("never colonized") : QString::number(arrival) + " generations");

        // The charts of the segment, on the page "Time Series".
        QCOMPARE(f.find<QTabWidget>("PageControlImage")->currentIndex(), 4);
        const auto& sizes = f.window->findChild<TimeSeriesChart*>("DemographicChart")->values();
        // Generations 0 to 300 inclusive make 301 values, and the index is the generation, so
        // entry 150 below is the size at generation 150.
        QCOMPARE(sizes.front().size(), std::size_t(301));
        QCOMPARE(sizes.front()[150], int32_t(sizeAt(s, 150)));
        const auto& migrants = f.window->findChild<TimeSeriesChart*>("MigrationChart")->values();
        // One line per neighbour. This is why the test picks a junction: with a single neighbour a
        // missing line would hardly show.
        QCOMPARE(int(migrants.size()), s.nbNeighbour);
        QCOMPARE(migrants.front().size(), std::size_t(301));
        // The last entry belongs to generation 300 and is 0, although the line is as long as the
        // one for the sizes.
        QCOMPARE(migrants.front().back(), 0);

        // "not selected" restores the segment's look and clears the details.
        choose(f.find<QComboBox>("ActiveSeg"), 0);
        QCOMPARE(f.window->state().activeSegment, nullptr);
        // The pixel must return to the colour it had before the click, which shows that the
        // highlight was undone and not just painted over.
        QCOMPARE(pixelAt(f.window->shownPicture(), at), before);
        for (const char* name : {"ActiveCoordinates", "ActiveFNode", "ActiveLength", "ActiveCarrCap"})
            QCOMPARE(f.find<QLabel>(name)->text(), "...");

        // The list selects too.
        auto* list = f.find<QComboBox>("ActiveSeg");
        // The list is searched by the segment id kept as item data, because an id is not a list
        // index and entry 0 means "not selected".
        choose(list, list->findData(s.id));
        QCOMPARE(f.window->state().activeSegment, &s);
        QCOMPARE(f.find<QLabel>("ActiveFNode")->text(), "ID: " + QString::number(s.fNode->id));

        // Moving the slider clears the selection.
        f.find<TimeSlider>("TrackBarSelectTime")->setValue(50);
        QCOMPARE(f.window->state().activeSegment, nullptr);
        // The slider has 100 steps and counts back from the end: position 50 of a 300-generation
        // run is generation 150. At 25 years per generation that is 3750 years, and from a start
        // at 12000 BP it leaves 8250 BP.
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "150 generations");
        QCOMPARE(f.find<QLabel>("DisplSimulTime")->text(), "3750 years");
        QCOMPARE(f.find<QLabel>("DisplRealTime")->text(), "8250 BP");
    }

    void aSegmentSelectedWithoutARunGetsEmptyMigrationLines() {
        WindowFixture f;
        f.start();
        f.window->BitBtnResizeGetWorldClick();  // a drainage without a database
        TSegment& s = junction(f);
        choose(f.find<QComboBox>("ActiveSeg"), f.find<QComboBox>("ActiveSeg")->findData(s.id));
        const auto& migrants = f.window->findChild<TimeSeriesChart*>("MigrationChart")->values();
        // The chart still gets one line per neighbour, so code that reads a line for each
        // neighbour finds it even when no run has filled it.
        QCOMPARE(int(migrants.size()), s.nbNeighbour);
        // The capacity is shown from a run's data, so without one its label keeps the placeholder.
        QCOMPARE(f.find<QLabel>("ActiveCarrCap")->text(), "...");
    }

    // While a run goes on, a later generation has no data yet. Asking for one must give the same
    // picture as the last stored generation.
    void theMapNeverShowsAGenerationNotComputedYet() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        World& world = f.window->world();
        QImage atLast, pastLast;
        // Draws in the middle of the run: the second function is called once the condition holds,
        // here after 50 generations are stored. It must be registered before the run starts.
        atPumpWhen(
            f.window.get(), [&] { return world.lastStoredGeneration() >= 50; },
            [&] {
                // Read once, so that both drawings refer to the same generation.
                const int32_t last = world.lastStoredGeneration();
                f.window->setDisplayTime(last + 1, false);
                f.window->drawImage(Density, {});
                // Keeps the first picture before the second drawing replaces it in the window.
                pastLast = f.window->shownPicture();
                f.window->setDisplayTime(last, false);
                f.window->drawImage(Density, {});
                atLast = f.window->shownPicture();
            });
        f.simulateDemography();
        // Guards the comparison below: if the function had not been called, both images would be
        // null and therefore equal.
        QVERIFY(!atLast.isNull());
        QCOMPARE(pastLast, atLast);
        // Two empty maps would be equal as well, so something must have been drawn.
        QVERIFY(pixelsOtherThan(atLast, f.window->state().colors.background) > 0);
    }

    // A stopped run leaves fewer generations than were asked for. The slider, its end label and
    // the status text must then follow the number stored, not the 300 planned.
    void stopEndsTheRunAndTheSliderSpansWhatWasSimulated() {
        WindowFixture f(true, 3);
        f.start();
        f.buildNetwork();
        World& world = f.window->world();
        // Presses Stop through the window while the run is under way, once generation 40 is
        // stored.
        atPumpWhen(
            f.window.get(), [&] { return world.lastStoredGeneration() >= 40; },
            [&] { f.find<QPushButton>("BitBtnStopDemography")->click(); });
        f.simulateDemography();
        const int32_t last = world.lastStoredGeneration();
        // The run may go a little past 40 before it ends, so the test accepts a range and uses the
        // real last generation from here on.
        QVERIFY(last >= 40 && last < 300);
        QVERIFY(f.window->runControl().wasStopped());
        QCOMPARE(f.window->state().sliderGenerations, last);
        QCOMPARE(f.find<QLabel>("StatusPanel1")->text(),
                 QString(" Stopped on request after generation %1 of 300.").arg(last));
        // The end of the scale is the date reached. With a last generation of 40 it would be 12000
        // - 25 * 40 = 11000.
        QCOMPARE(f.find<QLabel>("LabelTrackBarMax")->text(), QString::number(12000 - 25 * last));
        // Position 0 is the end of the run, so the slider rests on the last generation stored.
        QCOMPARE(f.find<TimeSlider>("TrackBarSelectTime")->value(), 0);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), QString("%1 generations").arg(last));
        // Every position of the slider shows a generation that was simulated.
        f.find<TimeSlider>("TrackBarSelectTime")->setValue(1);
        // One step back must show an earlier generation even in a short run. With 40 generations a
        // step is 0.4 of a generation, and rounding 39.6 to the nearest would show 40 again.
        QVERIFY(f.window->state().displayTime < last);
    }

    void playReplaysTheHistoryAndStops() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        auto* play = f.find<QToolButton>("BitBtnPlay");
        auto* slider = f.find<TimeSlider>("TrackBarSelectTime");
        // Set before Play is pressed, so that the replay runs at this pace from its start.
        f.find<QSpinBox>("SpinBoxPlayPace")->setValue(50);
        QCOMPARE(slider->value(), 0);

        play->click();  // from the end, the replay starts again at generation 0
        QVERIFY(f.window->play().isPlaying());
        // Play moves the slider from 100 down to 0. QTRY_VERIFY keeps the event loop running while
        // it waits, without which the replay would stand still.
        QTRY_VERIFY(slider->value() < 95);
        // The window stays usable: the display mode changes while it plays.
        choose(f.find<QComboBox>("ComboBoxOutput"), 1);
        QVERIFY(f.window->play().isPlaying());
        play->click();
        QVERIFY(!f.window->play().isPlaying());
        // A step that was already due when Play was stopped must not move the slider afterwards,
        // so the test lets events run for 100 ms and compares.
        const int stoppedAt = slider->value();
        QTest::qWait(100);
        QCOMPARE(slider->value(), stoppedAt);

        // Position 3 is generation 291, which leaves a short replay up to 300. It must end by
        // itself, with no second click.
        slider->setValue(3);
        play->click();
        QTRY_VERIFY(!f.window->play().isPlaying());
        // The end is reached exactly: the slider stands at 0 and the label shows the last
        // generation.
        QCOMPARE(slider->value(), 0);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "300 generations");

        // A run takes the slider over.
        play->click();
        QVERIFY(f.window->play().isPlaying());
        // Both the replay and a run move the slider, so starting a run has to end the replay, or
        // the two would pull it in different directions.
        f.simulateDemography();
        QVERIFY(!f.window->play().isPlaying());
    }

    void overlaysDrawIntoTheShownPicture() {
        WindowFixture f;
        // One sample placed by position, on segment 7 away from the source on segment 1; a segment 12
        // that also starts at node 2 makes segment 1 a watershed.
        writeFile(f.path("GeneSamples.sam"), "1\n1\nName\tGenes\tLon\tLat\nEast\t10\t7.66\t47.25\n");
        // The leading line break puts the new segment on its own row even if the file does not end
        // with one.
        writeFile(f.path("Segments.txt"),
                  readFile(f.path("Segments.txt")) + "\n12\t2\t9\t1000\t7.45\t47.47\n");
        // Both input files are written before the start, so the window finds them when it loads
        // its data.
        f.start();
        f.window->BitBtnResizeGetWorldClick();  // the network page's buttons come with a loaded drainage
        World& world = f.window->world();
        const WindowState& state = f.window->state();

        const TSegment* watershed = world.drainage->findSegment(1);
        // Confirms that the added segment joined the network: segments 1 and 12 both start at this
        // node. Without that the overlay below would have no watershed to show here.
        QCOMPARE(watershed->fNode->fromSegments.size(), std::size_t(2));
        // Kept for the last check, which wants this colour back once the overlays are gone.
        const Rgb beforeOverlays = pixelAt(f.window->shownPicture(), middleOf(f, *watershed));
        f.find<QPushButton>("BitBtnShowFF")->click();
        QCOMPARE(pixelAt(f.window->shownPicture(), middleOf(f, *watershed)), rgb(128, 0, 128));

        f.find<QPushButton>("BitBtnShowSamplesSegs")->click();
        const PopulationSource& sample = *world.getSamplePopulations()->pops.front();
        // The sample came with a longitude and latitude and no segment; loading must have placed
        // it on segment 7.
        QCOMPARE(sample.segment, world.drainage->findSegment(7));
        QCOMPARE(pixelAt(f.window->shownPicture(), middleOf(f, *sample.segment)), state.colors.sample);
        const TSegment& source = *world.getSourcePopulations()->pops.front()->segment;
        // The source lies on segment 1, which was just painted as a watershed. The later overlay
        // therefore has to be drawn over the earlier one.
        QCOMPARE(pixelAt(f.window->shownPicture(), middleOf(f, source)), state.colors.active);

        f.find<QPushButton>("BitBtnShowSampleLocations")->click();
        const image::MapTransform& t = state.shownTransform;
        // The cross's strokes meet at the position; pixels off its strokes keep their colour.
        const QPoint centre{t.toPixelX(sample.lon), t.toPixelY(sample.lat)};
        QCOMPARE(pixelAt(f.window->shownPicture(), centre), state.colors.sample);
        // Four pixels to the right and four up, because y grows downwards: this point lies on a
        // diagonal stroke, so the mark is a cross and not a single dot.
        QCOMPARE(pixelAt(f.window->shownPicture(), centre + QPoint(4, -4)), state.colors.sample);

        // The next drawing shows the map alone again.
        f.window->drawImage(Density, {});
        QCOMPARE(pixelAt(f.window->shownPicture(), middleOf(f, *watershed)), beforeOverlays);
    }

    void coloursAreSavedAndReset() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        // Holds one answer. The first dialog uses it, and the dialog opened for the maximum colour
        // then finds none, which stands for cancelling.
        f.prompter->colorAnswers = {QColor(10, 20, 30)};
        f.find<QPushButton>("BitBtnColorBackground")->click();
        QCOMPARE(f.window->state().colors.background, rgb(10, 20, 30));
        // The choice must be in settings.ini at once, without a separate save.
        QCOMPARE(settingsFile(f).colors.background, rgb(10, 20, 30));
        // The corner pixel lies outside the network, so it shows the background and proves that
        // the map was redrawn.
        QCOMPARE(pixelAt(f.window->shownPicture(), {0, 0}), rgb(10, 20, 30));

        f.find<QPushButton>("BitBtnColorMax")->click();  // cancelled: nothing changes
        QCOMPARE(f.window->state().colors.max, ImageColors{}.max);

        f.find<QPushButton>("BitBtnColorReset")->click();
        QCOMPARE(f.window->state().colors.background, ImageColors{}.background);
        // A reset is written to the file too, otherwise the old colour would return at the next
        // start.
        QCOMPARE(settingsFile(f).colors.background, ImageColors{}.background);
        QCOMPARE(pixelAt(f.window->shownPicture(), {0, 0}), ImageColors{}.background);
    }

    void segmentWidthBeforeAndAfterADrainage() {
        WindowFixture f;
        f.start();
        // Kept as bytes, so the comparison below notices any rewrite that changes the file.
        const QByteArray settingsBefore = readFile(f.settingsIni());
        auto* width = f.find<QLineEdit>("EditSegWidth");
        width->clear();
        // Key presses emit textEdited as well as textChanged, like a user at the keyboard; setText
        // would emit only textChanged.
        QTest::keyClicks(width, "5");
        QCOMPARE(readFile(f.settingsIni()), settingsBefore);  // nothing shown: nothing saved
        QVERIFY(f.window->shownPicture().isNull());

        f.buildNetwork();
        const Rgb background = f.window->state().colors.background;
        // A width of 0 draws nothing and is not logged, a word draws nothing and is logged, and 3
        // draws. The good width comes last to show that the map recovers after the two others.
        const struct {
            const char* text;
            bool drawn;
            bool logged;
        } widths[] = {{"0", false, false}, {"x", false, true}, {"3", true, false}};
        for (const auto& w : widths) {
            // Emptied in each pass, or the line logged for "x" would still be found when "3" is
            // checked.
            f.logText.str("");
            width->clear();
            QTest::keyClicks(width, w.text);
            // The text is saved as typed, even when it cannot be drawn with.
            QCOMPARE(settingsFile(f).segmentWidth, std::string(w.text));
            QCOMPARE(pixelsOtherThan(f.window->shownPicture(), background) > 0, w.drawn);
            QCOMPARE(f.log().find("couldn't be displayed!") != std::string::npos, w.logged);
        }
        // A half-typed width is normal, so the field must not interrupt typing with a message box.
        QVERIFY(f.prompter->boxes.empty());
    }

    // The signature is the start of the file's bytes, so a PNG name on a file written as BMP would
    // be noticed.
    void savesPictureAndLegendAsBmpAndPng_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("image bmp") << "SaveToBMPButton"
                                   << "map.bmp" << QByteArray("BM");
        QTest::newRow("image png") << "SaveToBMPButton"
                                   << "map.png" << QByteArray("\x89PNG");
        QTest::newRow("legend bmp") << "SaveLegendButton"
                                    << "legend.bmp" << QByteArray("BM");
        // The upper-case suffix checks that the format is chosen without regard to case.
        QTest::newRow("legend png") << "SaveLegendButton"
                                    << "legend.PNG" << QByteArray("\x89PNG");
    }
    void savesPictureAndLegendAsBmpAndPng() {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QByteArray, signature);
        WindowFixture f;
        f.start();
        f.window->BitBtnResizeGetWorldClick();
        f.find<QPushButton>("BitBtnShowFF")->click();  // what is shown is saved, overlays included
        // Remembered because saving into another folder must not change the working directory, on
        // which relative paths depend.
        const QString folder = QDir::currentPath();
        const QString path = f.path("out/" + file);
        // Writing an image does not create missing folders, so the target folder is made first.
        QDir().mkpath(f.path("out"));
        f.prompter->fileAnswers = {path};
        f.find<QPushButton>(button.toUtf8().constData())->click();
        QCOMPARE(QDir::currentPath(), folder);
        // Title and default suffix are the same for the image and the legend, and also when the
        // chosen file ends in png.
        QCOMPARE(f.prompter->fileRequests.back().title, "Save image to bmp");
        QCOMPARE(f.prompter->fileRequests.back().defaultSuffix, "bmp");
        QVERIFY(readFile(path).startsWith(signature));
        // A loaded file may have another pixel format than the picture in memory, and QImage
        // treats images of different formats as unequal. Both sides are therefore compared as
        // RGB32.
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (button == "SaveToBMPButton") {
            // The map as shown, with its legend on the left and a line below naming what it shows.
            const QImage& map = f.window->shownPicture();
            const QImage& legend = f.window->shownLegend();
            // The map starts 4 pixels to the right of the legend: with a legend 100 pixels wide
            // its left edge is at x = 104.
            QCOMPARE(saved.copy(legend.width() + 4, 0, map.width(), map.height()), map);
            QCOMPARE(saved.copy(0, 0, legend.width(), legend.height()), legend);
            // The saved picture must be taller than both parts, which leaves room for the line of
            // text below them.
            QVERIFY(saved.height() > std::max(map.height(), legend.height()));
        } else {
            QCOMPARE(saved, f.window->shownLegend());
        }

        f.prompter->fileAnswers = {std::nullopt};  // cancelled
        // Removes the file from the first save, so that a file found afterwards could only come
        // from the cancelled one.
        QFile::remove(path);
        f.find<QPushButton>(button.toUtf8().constData())->click();
        QVERIFY(!QFile::exists(path));
    }

    void aDynamicMapMovesTheTime() {
        WindowFixture f;
        // This entry brings in Ice.txt at generation 100; that map names segments 3 and 4, and the
        // test follows segment 3.
        writeFile(f.path("Dynamic.txt"), "100 Ice.txt // the ice comes\n");
        writeFile(f.path("Ice.txt"), "Ice\n0\n3 4\n");
        QByteArray project = readFile(f.path("example.txt"));
        // Switches the project to a dynamic environment before the window reads it. If the line
        // were worded differently nothing would be replaced, and the count of maps below would
        // reveal it.
        project.replace("0\t// static or dynamic environment?", "1\t// static or dynamic environment?");
        writeFile(f.path("example.txt"), project);
        f.start();
        f.buildNetwork();
        auto* maps = f.find<QComboBox>("ComboBoxDynamicEnvironment");
        QCOMPARE(maps->count(), 1);
        // The list of maps is there after the build, but moving to a map's time needs the
        // generations of a run.
        f.simulateDemography();
        const TSegment* gone = f.window->world().drainage->findSegment(3);
        QVERIFY(gone);
        choose(maps, 0);
        // Generation 100 is slider position 66, which shows generation 102.
        QCOMPARE(f.find<TimeSlider>("TrackBarSelectTime")->value(), 66);
        QCOMPARE(f.window->state().displayTime, 102);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "102 generations");
        // Segment 3 is named in Ice.txt, so at generation 102 it must have the colour of a
        // disabled segment.
        QCOMPARE(pixelAt(f.window->shownPicture(), middleOf(f, *gone)), f.window->state().colors.disabled);
    }
};

}  // namespace vandrel::gui::test

// The tests show a window and send it mouse and key events, so they need the QApplication that
// QTEST_MAIN creates.
QTEST_MAIN(vandrel::gui::test::ImageWindowTest)
#include "ImageWindowTest.moc"
