// The five pages after a whole run of the small example, as pictures under the build folder, and the
// window's size and layout rules checked on a real display.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"

namespace vandrel::gui::test {

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(initial, QSize(1016, 713));
        QCOMPARE(fixture.find<QLabel>("StatusPanel0")->text(), " idle");
    }

    void lowerRegionGrowsWithTheWindow() {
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
