// The map as users of map viewers handle it: the wheel zooms about the cursor, a drag pans without
// selecting, a click selects and Ctrl+click adds, a double click shows the whole drainage again,
// the generation box goes to an exact generation, and the charts' titles name what they show.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "WindowFixture.h"
#include "charts/TimeSeriesChart.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "gui/TimeSlider.h"
#include "network/Drainage.h"

namespace vandrel::gui::test {

namespace {

// Each test drives a whole window through a fixture of its own: start, then buildNetwork, and
// simulateDemography where generations or charts are checked. The helpers turn points between the
// scroll box, the picture label that may be larger than it, and longitude and latitude through the
// window's current transform. Mouse and wheel events go straight to the label, and their effects
// are read back from the window state, the scroll bars, the charts and the label's pixmap.
QLabel* picture(WindowFixture& f) {
    return f.find<QLabel>("ImageImage");
}
QScrollArea* box(WindowFixture& f) {
    return f.find<QScrollArea>("ScrollBoxImage");
}
QPoint scroll(WindowFixture& f) {
    return {box(f)->horizontalScrollBar()->value(), box(f)->verticalScrollBar()->value()};
}

// The map position under a point of the image box, as the cursor read-out computes it.
QPointF mapAt(WindowFixture& f, QPoint inBox) {
    const image::MapTransform& t = f.window->state().shownTransform;
    // A scrolled label has a negative position, so subtracting it adds the scroll offset: with the
    // label at (-60, -40), box point (200, 150) is label point (260, 190).
    const QPoint on = inBox - picture(f)->pos();
    return {t.toLon(on.x()), t.toLat(on.y())};
}

// Qt counts 120 units of wheel angle per notch; positive notches zoom in. sendEvent delivers at
// once, so the new zoom can be checked right after the call.
void wheel(WindowFixture& f, QPoint inBox, int notches) {
    QWidget* target = picture(f);
    const QPoint local = inBox - picture(f)->pos();
    QWheelEvent event(local, target->mapToGlobal(local), {}, {0, 120 * notches}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Needs a built, non-empty drainage. Only segments with two or more neighbours use up skip: with
// 1, the first match lowers it to 0 and the second is returned. With too few matches, the first
// segment of the container comes back, whatever its neighbours.
TSegment& segmentWithNeighbours(WindowFixture& f, int skip = 0) {
    for (auto& [id, s] : f.window->world().drainage->segments) {
        if (s->nbNeighbour >= 2 && skip-- == 0) return *s;
    }
    return *f.window->world().drainage->segments.begin()->second;
}

// The result is in the label's own pixels, not the box's, and holds only for the current zoom, so
// ask again after zooming.
QPoint pixelOf(WindowFixture& f, const TSegment& s) {
    const image::MapTransform& t = f.window->state().shownTransform;
    return {t.toPixelX(s.lon), t.toPixelY(s.lat)};
}

const TimeSeriesChart* chart(WindowFixture& f, const char* name) {
    return f.window->findChild<TimeSeriesChart*>(name);
}

}  // namespace

class MapViewTest : public QObject {
    Q_OBJECT

private slots:
    void theWheelZoomsAboutTheCursorAndADoubleClickFits() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        // From 250 % the picture is larger than the box both ways, so every point can stay put.
        auto* zoom = f.find<QComboBox>("ComboBoxImageZoom");
        zoom->setCurrentIndex(zoom->findData(250));
        // Changing the index in code does not emit activated, which Qt keeps for a choice by the
        // user, so the test emits it itself.
        emit zoom->activated(zoom->currentIndex());
        QCOMPARE(f.window->state().zoomPercent, 250);
        // The steps build on each other, and the figures fit a factor of 1.25 per notch, rounded
        // to whole percent: 250 gives 312.5, so 313; two more notches give 489; one back gives
        // 391.
        const struct {
            QPoint at;
            int notches;
            int zoom;
        } steps[] = {{{300, 200}, 1, 313}, {{200, 150}, 2, 489}, {{350, 220}, -1, 391}};
        for (const auto& s : steps) {
            // Must be read before the wheel turns, since mapAt uses the live transform and label
            // position.
            const QPointF before = mapAt(f, s.at);
            // One pixel of the picture before, in degrees.
            const double pixelX = double(f.window->state().map.lonExtent) / f.window->shownPicture().width();
            const double pixelY = double(f.window->state().map.latExtent) / f.window->shownPicture().height();
            wheel(f, s.at, s.notches);
            QCOMPARE(f.window->state().zoomPercent, s.zoom);
            const QPointF after = mapAt(f, s.at);
            QVERIFY2(std::abs(after.x() - before.x()) <= pixelX && std::abs(after.y() - before.y()) <= pixelY,
                     qPrintable(QString("%1 notches: %2,%3 became %4,%5")
                                    .arg(s.notches)
                                    .arg(before.x())
                                    .arg(before.y())
                                    .arg(after.x())
                                    .arg(after.y())));
        }
        wheel(f, {200, 150}, -30);
        QCOMPARE(f.window->state().zoomPercent, 100);  // no farther than the whole drainage
        // Zooming in again moves the map off its origin; otherwise the scroll check after the
        // double click would pass without any reset.
        wheel(f, {200, 150}, 4);
        QVERIFY(scroll(f) != QPoint(0, 0));
        QTest::mouseDClick(picture(f), Qt::LeftButton, {}, {20, 20});
        QCOMPARE(f.window->state().zoomPercent, 100);
        QCOMPARE(scroll(f), QPoint(0, 0));
        QVERIFY(f.prompter->boxes.empty());
    }

    void aDragPansWithoutSelectingAndAClickSelects() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        // At 100 % the map has no room to scroll, so it is enlarged before the drag.
        wheel(f, {150, 120}, 5);
        const QPoint start = scroll(f);
        QLabel* p = picture(f);
        const QPoint from = QPoint(200, 150) - p->pos();
        // The label moves under the cursor while the map pans. Later positions are therefore
        // worked out from this fixed screen point; label coordinates taken before the pan would be
        // off by the distance already scrolled.
        const QPoint global = p->mapToGlobal(from);
        QTest::mousePress(p, Qt::LeftButton, {}, from);
        QTest::mouseMove(p, from + QPoint(-30, -20));
        QTest::mouseMove(p, p->mapFromGlobal(global + QPoint(-60, -40)));
        QTest::mouseRelease(p, Qt::LeftButton, {}, p->mapFromGlobal(global + QPoint(-60, -40)));
        // The map follows the cursor, so moving it 60 left and 40 up raises the scroll values by
        // 60 and 40.
        QCOMPARE(scroll(f), start + QPoint(60, 40));
        QCOMPARE(f.window->state().activeSegment, nullptr);

        // A click without a drag selects the segment under it; the shown map outlines it in black.
        TSegment& s = segmentWithNeighbours(f);
        box(f)->ensureVisible(pixelOf(f, s).x(), pixelOf(f, s).y());
        QTest::mouseClick(p, Qt::LeftButton, {}, pixelOf(f, s));
        QCOMPARE(f.window->state().activeSegment, &s);
        const QImage shown = p->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        // With equal sizes, the same rectangle covers the same spot in both pictures. The 25 by 25
        // pixels around the segment must differ, as only the label's picture carries the outline.
        QCOMPARE(f.window->shownPicture().size(), shown.size());
        QVERIFY(shown.copy(QRect(pixelOf(f, s) - QPoint(12, 12), QSize(25, 25)))
                    .convertToFormat(QImage::Format_RGB32) !=
                f.window->shownPicture().copy(QRect(pixelOf(f, s) - QPoint(12, 12), QSize(25, 25))));
    }

    void theGenerationBoxGoesToAnExactGeneration() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        auto* generation = f.find<QSpinBox>("SpinBoxGeneration");
        auto* slider = f.find<TimeSlider>("TrackBarSelectTime");
        QCOMPARE(generation->maximum(), 300);
        QCOMPARE(generation->value(), 300);
        // Selecting the old text makes the typed digits replace 300 instead of being added to it.
        generation->selectAll();
        QTest::keyClicks(generation, "137");
        QCOMPARE(f.window->state().displayTime, 300);  // not on every digit
        QTest::keyClick(generation, Qt::Key_Return);
        QCOMPARE(f.window->state().displayTime, 137);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "137 generations");
        // Both slider figures here fit a knob running backwards in steps of three, 300 - 3 *
        // position: 54 stands for 138 and 55 for 135, and 137 is nearer to 138.
        QCOMPARE(slider->value(), 54);  // the nearest knob position; the time stays exact
        // Stepping starts from the exact 137, not from the knob's 138, and takes effect without
        // Return.
        QTest::keyClick(generation, Qt::Key_Up);
        QCOMPARE(f.window->state().displayTime, 138);
        QCOMPARE(f.find<QLabel>("DisplGenerationTime")->text(), "138 generations");
        // The slider moves the box along.
        slider->setValue(50);
        QCOMPARE(generation->value(), 150);
        QVERIFY(f.prompter->boxes.empty());
    }

    void theChartsNameTheSegmentsAndCtrlClickAddsOne() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        TSegment& a = segmentWithNeighbours(f);
        // Skipping one match gives a second segment, so that a and b differ.
        TSegment& b = segmentWithNeighbours(f, 1);
        QTest::mouseClick(picture(f), Qt::LeftButton, {}, pixelOf(f, a));
        QCOMPARE(f.window->state().activeSegment, &a);
        const QString named = QString("segment %1 (%2°E, %3°N; upper node %4, lower node %5)")
                                  .arg(a.id)
                                  .arg(double(a.lon), 0, 'f', 3)
                                  .arg(double(a.lat), 0, 'f', 3)
                                  .arg(a.fNode->id)
                                  .arg(a.tNode->id);
        QCOMPARE(chart(f, "DemographicChart")->title(), "Density per generation, " + named);
        QCOMPARE(chart(f, "MigrationChart")->title(), "Number of emmigrants per generation, " + named);

        QTest::mouseClick(picture(f), Qt::LeftButton, Qt::ControlModifier, pixelOf(f, b));
        QCOMPARE(f.window->state().activeSegment, &a);  // the details stay with the first
        const auto& sizes = chart(f, "DemographicChart")->values();
        QCOMPARE(int(sizes.size()), 2);
        // Series follow the order of selection, so index 1 is b, and 150 is the generation. The
        // size is cast to the chart's integer type before comparing.
        QCOMPARE(sizes[1][150], int32_t(sizeAt(b, 150)));
        QCOMPARE(chart(f, "DemographicChart")->title(),
                 QString("Density per generation, segments %1 and %2").arg(a.id).arg(b.id));
        QVERIFY(chart(f, "DemographicChart")->chart()->legend()->isVisible());
        // The migration chart still has one series per neighbour of a, the active segment; adding
        // b does not change it.
        QCOMPARE(int(chart(f, "MigrationChart")->values().size()), a.nbNeighbour);

        // A second Ctrl+click takes it off; a plain click starts a new selection.
        QTest::mouseClick(picture(f), Qt::LeftButton, Qt::ControlModifier, pixelOf(f, b));
        QCOMPARE(int(chart(f, "DemographicChart")->values().size()), 1);
        QVERIFY(!chart(f, "DemographicChart")->chart()->legend()->isVisible());
        // b is added again so that the plain click meets two selected segments and must leave b
        // alone, dropping a.
        QTest::mouseClick(picture(f), Qt::LeftButton, Qt::ControlModifier, pixelOf(f, b));
        QTest::mouseClick(picture(f), Qt::LeftButton, {}, pixelOf(f, b));
        QCOMPARE(f.window->state().activeSegment, &b);
        QCOMPARE(int(chart(f, "DemographicChart")->values().size()), 1);
        QVERIFY(chart(f, "DemographicChart")->title().contains(QString("segment %1 (").arg(b.id)));
    }

    void sampleNamesStandOnTheShownMapOnly() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        // Both sides of each comparison are brought to one pixel format, because QImage equality
        // depends on the format too.
        const QImage before = picture(f)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        f.find<QCheckBox>("CheckBoxSampleNames")->setChecked(true);
        QVERIFY(!f.window->state().sampleSites.empty());
        const QImage named = picture(f)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(named != before);
        QCOMPARE(f.window->shownPicture(), before);  // the drawing itself is untouched
        f.find<QCheckBox>("CheckBoxSampleNames")->setChecked(false);
        // Switching the names off must give back the earlier picture pixel for pixel.
        QCOMPARE(picture(f)->pixmap().toImage().convertToFormat(QImage::Format_RGB32), before);
        QVERIFY(f.prompter->boxes.empty());
    }
};

}  // namespace vandrel::gui::test

// Supplies main with a QApplication and runs each private slot as a test. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(vandrel::gui::test::MapViewTest)
#include "MapViewTest.moc"
