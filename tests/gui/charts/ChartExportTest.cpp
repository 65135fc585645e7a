// The chart in view leaves the program: as SVG that another reader parses, as a table of the stored
// values, and on the clipboard; a file that cannot be written is an error and leaves nothing behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <map>
#include <sstream>

#include "ChartWorld.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesPage.h"
#include "demography/StateDB.h"
#include "support/Command.h"

namespace vandrel {
namespace {

// Cuts a saved table into rows at line ends and into cells at tabs. getline gives no cell after a
// closing tab, so "1\t5\t" comes back as two cells, not three; the test of lines of unequal length
// therefore compares the raw text.
std::vector<std::vector<std::string>> readTable(const std::string& fileName) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(test::readFile(fileName));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

class ExportTest : public ::testing::Test {
protected:
    // The run has finished when this body starts, so showSegment finds 500 simulated generations
    // to draw. The slider's end is a constant 500 here, and the page stays on its first tab, the
    // migration chart.
    ExportTest() {
        page.setWorld(&run.world, [] { return 500; });
        page.resize(1016, 300);
        page.show();
        page.showSegment(run.segment(7));
    }

    // Saving, exporting and copying work on the chart in view, so a test that wants another chart
    // must switch tabs first: 0 is migration, 1 demography, 2 the cumulative chart.
    void showPage(int index) { page.findChild<QTabWidget*>("PageControlTimeSeries")->setCurrentIndex(index); }
    TimeSeriesChart& migration() { return *page.findChild<TimeSeriesChart*>("MigrationChart"); }

    // Declared before the page, so that the page is destroyed first, while the world whose address
    // it was given still exists.
    test::ChartWorld run{500};
    TimeSeriesPage page;
};

// What the independent reader found in a saved SVG: its title and, per line colour, the number of
// points and the box around them.
struct SvgReading {
    std::string title;
    std::map<std::string, std::pair<int, QRect>> lines;
};

// Runs the reader script in a process of its own and parses what it prints. ASSERT macros need a
// function returning void, so a non-zero exit is recorded with EXPECT and whatever was printed is
// still parsed.
SvgReading readSvg(const std::string& file, const test::TempDir& dir) {
    const test::CommandResult read =
        test::runCommand(std::string("/usr/bin/python3 ") + CHART_SVG_READER + " " + file, dir);
    EXPECT_EQ(read.status, 0) << read.err;
    SvgReading reading;
    std::istringstream in(read.out);
    // A record starts with a word. After "title" the rest of the row is the title; after another
    // word come the colour, the number of points and the four edges of the box.
    for (std::string kind; in >> kind;) {
        if (kind == "title") {
            // Skips the one blank after the word, which getline would otherwise keep at the front
            // of the title.
            in.get();
            std::getline(in, reading.title);
            continue;
        }
        std::string colour;
        int points = 0, left = 0, top = 0, right = 0, bottom = 0;
        in >> colour >> points >> left >> top >> right >> bottom;
        // The colour is the key, so two lines drawn in the same colour would share one entry and
        // the count in expectLinesIn would no longer match. A QRect made from two corners includes
        // both: left 10 and right 20 give a width of 11.
        reading.lines[colour] = {points, QRect(QPoint(left, top), QPoint(right, bottom))};
    }
    return reading;
}

// Every line of the chart, with all its points, inside the plot area as the view shows it.
void expectLinesIn(const SvgReading& reading, TimeSeriesChart& chart) {
    // mapFromScene applies the view's transform, so this also works for a tilted chart, where the
    // plot area becomes a four-sided shape and its upright bounding box is used. The two extra
    // pixels on each side leave room for boxes given in whole pixels.
    const QRectF plot = chart.mapFromScene(chart.chart()->plotArea()).boundingRect().adjusted(-2, -2, 2, 2);
    EXPECT_EQ(reading.title, chart.title().toStdString());
    // A failing ASSERT leaves only this helper; the calling test goes on. Equal counts, together
    // with finding every chart line by its colour below, rule out extra lines in the file.
    ASSERT_EQ(reading.lines.size(), std::size_t(chart.lines().size()));
    for (const QLineSeries* line : chart.lines()) {
        // QColor::name() gives the form #rrggbb, which the reader has to print as well for the
        // lookup to succeed.
        const auto found = reading.lines.find(line->pen().color().name().toStdString());
        ASSERT_NE(found, reading.lines.end()) << line->name().toStdString();
        EXPECT_EQ(found->second.first, line->count());
        EXPECT_TRUE(plot.contains(found->second.second)) << line->name().toStdString();
    }
}

TEST_F(ExportTest, SavedSvgHoldsEveryLineForAnIndependentReader) {
    const std::string file = run.dir.file("migration.svg");
    QString error;
    ASSERT_TRUE(page.saveChartSvg(QString::fromStdString(file), &error)) << error.toStdString();
    const SvgReading reading = readSvg(file, run.dir);
    // Segment 7 has three neighbours. Without this fixed number, an empty chart saved as an empty
    // picture would pass expectLinesIn.
    EXPECT_EQ(reading.lines.size(), 3u);
    expectLinesIn(reading, migration());
}

// SVG has no perspective; the lines must still land where the tilted view shows them.
TEST_F(ExportTest, SvgOfTheThreeDimensionalViewHoldsTheLinesWhereTheViewShowsThem) {
    const std::string flatFile = run.dir.file("flat.svg"), tiltedFile = run.dir.file("tilted.svg");
    // The flat picture has to be saved before the 3D box is checked, as both files come from the
    // same chart and differ only in its view.
    ASSERT_TRUE(page.saveChartSvg(QString::fromStdString(flatFile), nullptr));
    page.findChild<QCheckBox*>("CheckBox3DEnabled")->setChecked(true);
    page.findChild<QScrollBar*>("ScrollBar3DRotation")->setValue(300);
    page.findChild<QScrollBar*>("ScrollBar3DElevation")->setValue(320);
    ASSERT_TRUE(page.saveChartSvg(QString::fromStdString(tiltedFile), nullptr));

    const SvgReading flat = readSvg(flatFile, run.dir), tilted = readSvg(tiltedFile, run.dir);
    expectLinesIn(tilted, migration());
    for (const auto& [colour, line] : tilted.lines) {
        EXPECT_LT(line.second.width(), flat.lines.at(colour).second.width() * 0.95) << colour;
    }
}

TEST_F(ExportTest, TableRowsAreTheStoredValues) {
    const std::string migrationFile = run.dir.file("migration.tsv");
    ASSERT_TRUE(page.exportChartData(QString::fromStdString(migrationFile), nullptr));
    showPage(1);
    const std::string sizesFile = run.dir.file("sizes.tsv");
    ASSERT_TRUE(page.exportChartData(QString::fromStdString(sizesFile), nullptr));

    const auto migrationRows = readTable(migrationFile);
    // One header row and one row for each generation from 0 to 500 make 502.
    ASSERT_EQ(migrationRows.size(), 502u);
    EXPECT_EQ(migrationRows[0], (std::vector<std::string>{"generation", "FT (5)", "TF (9)", "TF (11)"}));
    const auto sizeRows = readTable(sizesFile);
    ASSERT_EQ(sizeRows.size(), 502u);
    EXPECT_EQ(sizeRows[0], (std::vector<std::string>{"generation", "Segment 7"}));

    const TSegment& seven = run.segment(7);
    for (int32_t t = 0; t <= 500; ++t) {
        std::vector<std::string> migrants{std::to_string(t)};
        for (int32_t j = 0; j < 3; ++j) {
            // What 7 sent is stored with the receiver: neighbours[j] is the segment at the other
            // side and backIndex[j] is the place of 7 in that segment's own table.
            const int16_t stored =
                immigrantsAt(*seven.neighbours[std::size_t(j)], seven.backIndex[std::size_t(j)], t);
            // The migration chart shows 0 at the clock's generation, whatever is stored there, so
            // the last row reads "500\t0\t0\t0".
            migrants.push_back(std::to_string(t < 500 ? stored : 0));
        }
        ASSERT_EQ(migrationRows[std::size_t(t) + 1], migrants) << t;
        // Sizes have no such cut at the clock: generation 500 is compared with its stored value
        // too. The + 1 steps over the header row.
        ASSERT_EQ(sizeRows[std::size_t(t) + 1],
                  (std::vector<std::string>{std::to_string(t), std::to_string(sizeAt(seven, t))}))
            << t;
    }
}

TEST_F(ExportTest, LinesOfUnequalLengthLeaveEmptyCells) {
    // Replaces the lines of segment 7 by made-up ones. The table gets as many rows as the longest
    // line has values; at generation 1 "long" gives 5 and "short" has nothing left, which makes
    // "1\t5\t" with the tab kept.
    migration().setLines({{"long", {4, 5, 6}}, {"short", {7}}});
    const std::string file = run.dir.file("ragged.tsv");
    ASSERT_TRUE(page.exportChartData(QString::fromStdString(file), nullptr));
    EXPECT_EQ(test::readFile(file), "generation\tlong\tshort\n0\t4\t7\n1\t5\t\n2\t6\t\n");
}

TEST(EmptyChartExport, HeaderOnly) {
    TimeSeriesPage page;
    // This page was given no world. The cumulative chart starts with one line, "Total", that holds
    // no points, so its name reaches the header and no row follows.
    page.findChild<QTabWidget*>("PageControlTimeSeries")->setCurrentIndex(2);
    test::TempDir dir;
    ASSERT_TRUE(page.exportChartData(QString::fromStdString(dir.file("empty.tsv")), nullptr));
    EXPECT_EQ(test::readFile(dir.file("empty.tsv")), "generation\tTotal\n");
}

TEST_F(ExportTest, UnwritableFileIsAnErrorAndLeavesNothing) {
    // The folder is never created, so writing fails because of the path itself and does not depend
    // on the rights of the user running the test.
    const std::string folder = run.dir.file("missing-folder");
    for (const char* name : {"chart.svg", "chart.tsv"}) {
        const QString path = QString::fromStdString(folder + "/" + name);
        QString error;
        // The ending picks which of the two writers is tried; both have to report failure in the
        // same way.
        const bool written = std::string(name).ends_with(".svg") ? page.saveChartSvg(path, &error)
                                                                 : page.exportChartData(path, &error);
        EXPECT_FALSE(written) << name;
        EXPECT_TRUE(error.startsWith("File '" + path + "' could not be written")) << error.toStdString();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ExportTest, SaveButtonAsksForAnSvgNameAndKeepsTheCurrentFolder) {
    QFileDialog* dialog = page.chartSaveDialog();
    EXPECT_EQ(dialog->windowTitle(), "Save to SVG");
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"SVG files (.svg) (*.svg)", "All Files (*.*) (*)"}));
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(dialog->defaultSuffix(), "svg");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);

    const QString folder = QDir::currentPath();
    // Has to be armed before the click, which returns only when the dialog is closed. The timer
    // fires inside the dialog's own event loop and plays the user: pick the folder, type a name,
    // accept.
    QTimer::singleShot(0, dialog, [&] {
        dialog->setDirectory(QString::fromStdString(run.dir.path().string()));
        dialog->selectFile("typed-without-extension");
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. It is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own Save button does
    });
    page.findChild<QPushButton*>("MigrSaveToWMFButton")->click();
    // The name was typed without an ending; the dialog's default suffix supplies ".svg".
    EXPECT_TRUE(std::filesystem::exists(run.dir.file("typed-without-extension.svg")));
    EXPECT_EQ(QDir::currentPath(), folder);
}

TEST_F(ExportTest, CopyPutsPictureAndSvgOnTheClipboard) {
    showPage(1);
    page.findChild<QPushButton*>("MigrWMFClipboardButton")->click();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    const TimeSeriesChart* chart = page.findChild<TimeSeriesChart*>("DemographicChart");
    // The picture is in device pixels: on a screen with ratio 2, a chart 1000 wide gives an image
    // 2000 wide.
    EXPECT_EQ(image.size(), chart->size() * chart->devicePixelRatio());
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    // The check ends at the bracket because the position and node numbers of the segment follow
    // there.
    EXPECT_TRUE(data->data("image/svg+xml").contains("<title>Density per generation, segment 7 ("));
}

}  // namespace
}  // namespace vandrel
