// Pictures of the time-series page after a demographic run of the Elbe example, for a person to look
// at: every chart page, flat and in 3D, at the height the window gives the page and with more room.
// Usage: chart_screenshots EXAMPLE_PROJECT_FILE OUTPUT_FOLDER
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineSeries>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "support/FakeWindow.h"
#include "util/Clock.h"
#include "util/Log.h"

namespace {

using vandrel::TimeSeriesPage;

// The segment where most rivers meet, and among those the first in id order: the busiest legend.
const vandrel::TSegment& busiestSegment(const vandrel::TSegmentVector& drainage) {
    const vandrel::TSegment* best = nullptr;
    for (const auto& [id, segment] : drainage.segments) {
        if (!best || segment->nbNeighbour > best->nbNeighbour) best = segment.get();
    }
    return *best;
}

void set3D(TimeSeriesPage& page, bool on, int zoom, int rotation, int elevation) {
    page.findChild<QCheckBox*>("CheckBox3DEnabled")->setChecked(on);
    page.findChild<QScrollBar*>("ScrollBar3DZoom")->setValue(zoom);
    page.findChild<QScrollBar*>("ScrollBar3DRotation")->setValue(rotation);
    page.findChild<QScrollBar*>("ScrollBar3DElevation")->setValue(elevation);
}

// Pixels of the picture in about the colour of the chart's first line: a chart that draws nothing, or
// draws it hidden, has none.
int pixelsOfFirstLine(const QImage& picture, const vandrel::TimeSeriesChart& chart) {
    const QColor line = chart.lines().constFirst()->pen().color();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) +
                         std::abs(c.blue() - line.blue()) <
                     40;
        }
    }
    return count;
}

void shoot(QMainWindow& window, TimeSeriesPage& page, const QDir& folder, const QString& name) {
    QApplication::processEvents();
    const QImage picture = window.grab().toImage();
    const QString file = folder.filePath(name + ".png");
    if (!picture.save(file)) throw std::runtime_error("could not write " + file.toStdString());
    const int drawn = pixelsOfFirstLine(picture, *page.currentChart());
    std::cout << file.toStdString() << ": " << drawn << " pixels of the first line" << std::endl;
    if (drawn < 100) throw std::runtime_error(name.toStdString() + " shows too little of its first line");
}

void shootPages(QMainWindow& window, TimeSeriesPage& page, const QDir& folder, const QString& size) {
    auto* tabs = page.findChild<QTabWidget*>("PageControlTimeSeries");
    const char* names[] = {"migration", "demography", "cumulative"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        shoot(window, page, folder, QString("%1-%2").arg(names[i], size));
    }
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        set3D(page, true, 30 + 10 * i, 330 - 10 * i, 340);
        shoot(window, page, folder, QString("%1-3d-%2").arg(names[i], size));
        set3D(page, false, 15, 360, 360);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: chart_screenshots EXAMPLE_PROJECT_FILE OUTPUT_FOLDER" << std::endl;
        return 2;
    }
    std::ostringstream log;
    vandrel::setLogStream(&log);
    vandrel::test::FakeWindow link;
    vandrel::World world(&link, 1);
    try {
        world.settings.loadSettingsFile(argv[1]);
        world.BuildWorld();
        world.BuildDB();
        world.SimulateDemography();

        QMainWindow window;
        auto* page = new TimeSeriesPage;
        page->setWorld(&world, [&] { return world.settings.nbGenerations; });
        window.setCentralWidget(page);
        window.setWindowTitle("Time Series");
        window.show();
        page->showSegment(busiestSegment(*world.drainage));
        page->findChild<QPushButton*>("BitBtnDrawCummulativeDensity")->click();
        page->findChild<QCheckBox*>("CheckBoxStaticYaxis")->setChecked(false);

        QDir folder;
        folder.mkpath(argv[2]);
        folder.cd(argv[2]);
        // The window gives the page what is left of its 225-pixel page control under the tabs.
        window.resize(1016, 198);
        shootPages(window, *page, folder, "page");
        window.resize(1016, 420);
        shootPages(window, *page, folder, "tall");
        QString error;
        page->findChild<QTabWidget*>("PageControlTimeSeries")->setCurrentIndex(0);
        set3D(*page, true, 30, 330, 340);
        if (!page->saveChartSvg(folder.filePath("migration-3d.svg"), &error))
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception& e) {
        std::cerr << "ERROR: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
