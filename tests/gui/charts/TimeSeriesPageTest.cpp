// The page as the window uses it: its controls, the charts of a selected segment, "Compute", the
// fixed left axis and the 3D view, each chart keeping its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <array>

#include "ChartWorld.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesPage.h"
#include "demography/StateDB.h"
#include "util/Clock.h"

namespace vandrel {
namespace {

// Looks a child up by class and object name, so a widget with the right name but another class
// counts as not found. That is reported with the name before the null pointer goes back to the
// caller.
template <class W>
W* find(const QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(name);
    if (!widget) ADD_FAILURE() << "no " << name;
    return widget;
}

// The charts show whole numbers of people, so turning the points' doubles back into int32_t loses
// nothing and lets a test compare whole vectors.
std::vector<int32_t> yValues(const QLineSeries& line) {
    std::vector<int32_t> values;
    for (const QPointF& p : line.points()) values.push_back(int32_t(p.y()));
    return values;
}

class PageTest : public ::testing::Test {
protected:
    // The page asks for the slider's end through a function that reads `slider` at the time of the
    // call, so a test can move the slider just by assigning to it. No segment is selected yet;
    // each test that needs one calls showSegment itself.
    explicit PageTest(int32_t generations = 500) : run(generations) {
        page.setWorld(&run.world, [this] { return slider; });
        page.resize(1016, 300);
        page.show();
    }

    TimeSeriesChart& chart(const char* name) const { return *find<TimeSeriesChart>(page, name); }
    QTabWidget& tabs() const { return *find<QTabWidget>(page, "PageControlTimeSeries"); }
    QCheckBox& box(const char* name) const { return *find<QCheckBox>(page, name); }
    QScrollBar& bar(const char* name) const { return *find<QScrollBar>(page, name); }

    // The order of these members matters: the run and the slider exist before the page is built
    // and outlive it, as the page holds the world's address and a function that reads the slider.
    test::ChartWorld run;
    int32_t slider = 500;
    TimeSeriesPage page;
};

TEST(TimeSeriesPageControls, NamesCaptionsAndStartValues) {
    // No world is set: the controls and their start values have to be there from construction on.
    TimeSeriesPage page;
    EXPECT_EQ(page.objectName(), "TimeSeriesPage");
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"MigrSaveToWMFButton", "&Save ..."},
                   {"MigrWMFClipboardButton", "&Copy"},
                   {"ExportDataButton", "Export &data..."},
                   {"BitBtnDrawCummulativeDensity", "Compute"}};
    for (const auto& b : buttons) EXPECT_EQ(find<QPushButton>(page, b.name)->text(), b.caption);
    EXPECT_EQ(find<QCheckBox>(page, "CheckBoxStaticYaxis")->text(), "static y-axis");
    EXPECT_FALSE(find<QCheckBox>(page, "CheckBox3DEnabled")->isChecked());
    EXPECT_EQ(find<QGroupBox>(page, "GroupBoxGraph")->title(), "Graph");

    // 360 is the face-on position of both angles and also their upper end, so the bars can only
    // turn the chart away from it, down to 270. All three are disabled because the 3D box starts
    // unchecked.
    const struct {
        const char* name;
        const char* label;
        int minimum, maximum, position;
    } bars[] = {{"ScrollBar3DZoom", "&Zoom:", 1, 100, 15},
                {"ScrollBar3DRotation", "&Rotation:", 270, 360, 360},
                {"ScrollBar3DElevation", "&Elevation:", 270, 360, 360}};
    for (const auto& b : bars) {
        const QScrollBar* bar = find<QScrollBar>(page, b.name);
        EXPECT_EQ(bar->minimum(), b.minimum) << b.name;
        EXPECT_EQ(bar->maximum(), b.maximum) << b.name;
        EXPECT_EQ(bar->value(), b.position) << b.name;
        EXPECT_FALSE(bar->isEnabled()) << b.name;
        int buddies = 0;
        // The & in a label makes a shortcut that moves the focus to the label's buddy. Exactly one
        // label must point to each bar; with none the shortcut would lead nowhere.
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->buddy() != bar) continue;
            EXPECT_EQ(label->text(), b.label);
            ++buddies;
        }
        EXPECT_EQ(buddies, 1) << b.name;
    }

    const QTabWidget* tabs = find<QTabWidget>(page, "PageControlTimeSeries");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Migration");
    EXPECT_EQ(tabs->tabText(1), "Demography");
    EXPECT_EQ(tabs->tabText(2), "Cumulative Density");
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST(TimeSeriesPageControls, ChartsCarryTheirTitlesAxesAndLines) {
    TimeSeriesPage page;
    // The migration chart starts without lines, because their number depends on the neighbours of
    // the selected segment. The other two have one standing line each, which is filled later, and
    // so need no legend.
    const struct {
        const char* name;
        int tab;
        const char* title;
        const char* left;
        bool legend;
        int lines;
    } charts[] = {
        {"MigrationChart", 0, "Number of emmigrants per generation", "Emmigrants per generation", true, 0},
        {"DemographicChart", 1, "Density per generation", "Number of people per cell", false, 1},
        {"Cumul_Dens_chart", 2, "Cummulative density over all generations", "Cummulative number of people",
         false, 1},
    };
    const QTabWidget* tabs = find<QTabWidget>(page, "PageControlTimeSeries");
    for (const auto& c : charts) {
        const TimeSeriesChart* chart = find<TimeSeriesChart>(page, c.name);
        EXPECT_TRUE(tabs->widget(c.tab)->isAncestorOf(chart)) << c.name;
        EXPECT_EQ(chart->title(), c.title);
        EXPECT_EQ(chart->bottomAxis()->titleText(), "Generations");
        EXPECT_EQ(chart->leftTitle(), c.left);
        EXPECT_EQ(chart->chart()->legend()->isVisible(), c.legend) << c.name;
        EXPECT_EQ(chart->chart()->plotAreaBackgroundBrush().color(), QColor(Qt::white));
        const QFont font = chart->chart()->titleFont();
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_EQ(font.family(), "Arial");
        EXPECT_FALSE(chart->view3D().enabled);
        ASSERT_EQ(chart->lines().size(), c.lines) << c.name;
        for (const QLineSeries* line : chart->lines()) {
            EXPECT_EQ(line->pen().color(), QColor(Qt::red)) << c.name;
            EXPECT_EQ(line->pen().width(), 2) << c.name;
        }
    }
    const TimeSeriesChart* cumulative = find<TimeSeriesChart>(page, "Cumul_Dens_chart");
    EXPECT_EQ(cumulative->bottomAxis()->titleBrush().color(), QColor(0, 128, 0));
    const QChart* c = cumulative->chart();
    EXPECT_TRUE(c->localizeNumbers());
    // The separator is taken from the chart's own locale, so the test holds in each language
    // setting where digits are grouped in threes: "1,234,567" with a comma as separator.
    EXPECT_EQ(c->locale().toString(1234567),
              "1" + c->locale().groupSeparator() + "234" + c->locale().groupSeparator() + "567");
    // Labels without decimals, as the axis counts people.
    EXPECT_EQ(cumulative->leftAxis()->labelFormat(), "%.0f");
}

// At the height the window gives the page, a left title on one line would be cut short; with room
// it stays on one line. Broken or not, it keeps its words.
TEST_F(PageTest, LeftTitleBreaksIntoLinesWhenThePlotIsShort) {
    // The same page at two heights: at 198 all three left titles have to break, at 420 none may.
    for (const auto& [height, broken] : {std::pair{198, true}, std::pair{420, false}}) {
        page.resize(1016, height);
        for (int tab : {0, 1, 2}) {
            tabs().setCurrentIndex(tab);
            // Lets the resize and the new layout reach the chart before its title is read; without
            // it the title could still be the one for the previous height.
            QApplication::processEvents();
            const TimeSeriesChart& c = *page.currentChart();
            // A break takes the place of a blank, so joining the parts with blanks must give back
            // the full title.
            const QStringList lines = c.leftAxis()->titleText().split("<br>");
            EXPECT_EQ(lines.join(' '), c.leftTitle());
            EXPECT_EQ(lines.size() > 1, broken) << height << " " << c.leftTitle().toStdString();
            const QFontMetricsF metrics(c.leftAxis()->titleFont());
            for (const QString& line : lines) {
                // A single word cannot be broken further and may be longer than the plot. Other
                // lines are measured against the plot's height, not its width, because the left
                // title runs upwards along the axis.
                if (line.contains(' '))
                    EXPECT_LE(metrics.horizontalAdvance(line), c.chart()->plotArea().height());
            }
        }
    }
}

TEST_F(PageTest, SelectedSegmentFillsEveryGenerationAndTheLegendInTableOrder) {
    QSignalSpy shown(&page, &TimeSeriesPage::showTimeSeriesPage);
    page.showSegment(run.segment(7));
    // One selection sends the signal exactly once, although it fills two charts.
    EXPECT_EQ(shown.count(), 1);

    const QList<QLineSeries*> sizes = chart("DemographicChart").lines();
    ASSERT_EQ(sizes.size(), 1);
    ASSERT_EQ(sizes[0]->count(), 501);
    // Sizes are compared up to and including 500, while the migration lines below must read 0
    // there, at the generation of the clock.
    for (int32_t t : {0, 1, 499, 500}) EXPECT_EQ(sizes[0]->at(t), QPointF(t, sizeAt(run.segment(7), t)));

    const QList<QLineSeries*> lines = chart("MigrationChart").lines();
    ASSERT_EQ(lines.size(), 3);
    const char* legend[] = {"FT (5)", "TF (9)", "TF (11)"};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(lines[j]->name(), legend[j]);
        ASSERT_EQ(lines[j]->count(), 501);
        EXPECT_EQ(lines[j]->at(500), QPointF(500, 0));
        EXPECT_GT(lines[j]->at(1).y(), 0);
        EXPECT_EQ(lines[j]->pen().width(), 2);
        // Each line is compared with all earlier ones, so the three colours must differ pairwise
        // and not just from one neighbour to the next.
        for (int k = 0; k < j; ++k) EXPECT_NE(lines[j]->pen().color(), lines[k]->pen().color()) << j << k;
    }

    // The next selection replaces the lines as a whole.
    page.showSegment(run.segment(5));
    // Segment 5 has 7 as its only neighbour. The same joint that 7 lists as "FT (5)" reads "TF
    // (7)" from this side, since the own end is named first.
    ASSERT_EQ(chart("MigrationChart").lines().size(), 1);
    EXPECT_EQ(chart("MigrationChart").lines()[0]->name(), "TF (7)");
}

// A project loaded since the run may name more generations than the database holds, or fewer.
TEST_F(PageTest, SegmentChartsStopAtTheEndOfTheDatabaseOrOfTheSettings) {
    // The smaller of the two limits wins: settings of 800 stop at the database's 500 and give 501
    // points, settings of 200 give 201.
    for (const auto& [generations, points] : {std::pair{800, 501}, std::pair{200, 201}}) {
        run.world.settings.nbGenerations = generations;
        page.showSegment(run.segment(7));
        EXPECT_EQ(chart("DemographicChart").lines()[0]->count(), points) << generations;
        for (const QLineSeries* line : chart("MigrationChart").lines())
            EXPECT_EQ(line->count(), points) << generations;
    }
}

TEST_F(PageTest, WithoutDatabaseOnlyTheMigrationChartGetsZeroLines) {
    // Another segment is shown first, so that its sizes are on the chart and a change to them by
    // the later selection of 7 would be noticed.
    page.showSegment(run.segment(5));
    const std::vector<int32_t> sizesBefore = yValues(*chart("DemographicChart").lines()[0]);
    // From here on there is no database, while the drainage with its neighbour tables is still
    // there. That is enough for the names of the migration lines but not for their values.
    run.world.stateDB.reset();
    QSignalSpy shown(&page, &TimeSeriesPage::showTimeSeriesPage);

    page.showSegment(run.segment(7));
    // The page is not asked to come forward when there are no stored values to show.
    EXPECT_EQ(shown.count(), 0);
    const QList<QLineSeries*> lines = chart("MigrationChart").lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2]->name(), "TF (11)");
    // One point at 0 per line: the legend names the neighbours of 7, while the size chart keeps
    // the line of segment 5.
    for (const QLineSeries* line : lines) EXPECT_EQ(yValues(*line), std::vector<int32_t>{0});
    EXPECT_EQ(yValues(*chart("DemographicChart").lines()[0]), sizesBefore);

    page.fillSegmentCharts(run.segment(7));  // asked for directly, it still reads nothing
    EXPECT_EQ(yValues(*chart("DemographicChart").lines()[0]), sizesBefore);
    page.computeCumulative();
    // Without stored sizes the line stays empty and the title keeps its starting text; no total of
    // 0 is claimed.
    EXPECT_EQ(chart("Cumul_Dens_chart").lines()[0]->count(), 0);
    EXPECT_EQ(chart("Cumul_Dens_chart").title(), "Cummulative density over all generations");
}

TEST_F(PageTest, ComputeTotalsEveryStoredGenerationWithUnkeptSegments) {
    run.segment(9).keep = false;
    run.segment(11).keep = false;
    // The reference is held across the clicks and calls below, so the page has to refill this same
    // series and may not replace it by a new one.
    const QLineSeries& totals = *chart("Cumul_Dens_chart").lines()[0];
    // -1 can only remain if the signal never came. The slot runs inside the click, at the moment
    // the signal is sent, so 0 shows that the old points were gone and no new ones were there yet.
    int pointsWhenBusy = -1;
    QObject::connect(&page, &TimeSeriesPage::busy, [&] { pointsWhenBusy = totals.count(); });

    find<QPushButton>(page, "BitBtnDrawCummulativeDensity")->click();
    EXPECT_EQ(pointsWhenBusy, 0) << "busy comes first";
    ASSERT_EQ(totals.count(), 501);
    int32_t total = 0;
    // The sum runs over all four segments, including the two just marked as unkept.
    for (int32_t id : {5, 7, 9, 11}) total += sizeAt(run.segment(id), 500);
    EXPECT_EQ(totals.at(500).y(), total);
    EXPECT_EQ(chart("Cumul_Dens_chart").title().toStdString(),
              "Population size after 500 generations: " + std::to_string(total));

    // Wherever the clock stands (the coalescent leaves it below 0; a later build may leave it past
    // the end), the totals run to the last generation the run stored.
    for (const int32_t clock : {-40, 120, 5000}) {
        // Sets the global clock by hand after the run. The database still ends at 500, so the
        // number of points and the generation in the title may not follow the clock.
        currentGeneration = clock;
        page.computeCumulative();
        EXPECT_EQ(totals.count(), 501) << clock;
        EXPECT_TRUE(chart("Cumul_Dens_chart").title().startsWith("Population size after 500 generations: "))
            << clock;
    }
}

// Page 0 fixes its axis at the largest immigrant total of a kept segment at the slider's end, page 1
// at the largest kept size; page 2 never fixes its axis, and each page shows its own state again.
TEST_F(PageTest, StaticAxisBelongsToEachPage) {
    page.showSegment(run.segment(7));
    // The expected maxima are read after this change, so the page has to look at `keep` when the
    // box is checked and not at an earlier state.
    run.segment(9).keep = false;  // kept segments only
    // Half-way through the run, so a maximum taken at the last generation would show up as a
    // difference.
    slider = 250;
    QCheckBox& fixed = box("CheckBoxStaticYaxis");
    const TSegmentVector& drainage = *run.world.drainage;
    // If both maxima were equal, the checks below could not tell whether a page had used the other
    // page's number.
    ASSERT_NE(maxImmigrants(drainage, 250), maxPopulationSize(drainage, 250));

    fixed.setChecked(true);
    // fixedMaximum() is an optional: it holds a value while the axis is fixed and is empty
    // otherwise, which the later checks use as a plain true or false.
    EXPECT_EQ(chart("MigrationChart").fixedMaximum(), double(maxImmigrants(drainage, 250)));
    EXPECT_EQ(chart("MigrationChart").leftAxis()->max(), maxImmigrants(drainage, 250));

    tabs().setCurrentIndex(1);
    // The box now shows the state of page 1, which was never fixed. Unchecking it by the switch
    // must not free the axis of page 0, as the return to that page shows.
    EXPECT_FALSE(fixed.isChecked());
    EXPECT_TRUE(fixed.isEnabled());
    fixed.setChecked(true);
    EXPECT_EQ(chart("DemographicChart").fixedMaximum(), double(maxPopulationSize(drainage, 250)));

    tabs().setCurrentIndex(2);
    EXPECT_FALSE(fixed.isChecked());
    // The cumulative page does not offer a fixed axis, so the box is disabled there and has to be
    // enabled again on the way back.
    EXPECT_FALSE(fixed.isEnabled());
    EXPECT_FALSE(chart("Cumul_Dens_chart").fixedMaximum());

    slider = 10;  // coming back shows the page's state; it does not compute it again
    tabs().setCurrentIndex(0);
    EXPECT_TRUE(fixed.isChecked());
    EXPECT_TRUE(fixed.isEnabled());
    EXPECT_EQ(chart("MigrationChart").fixedMaximum(), double(maxImmigrants(drainage, 250)));

    fixed.setChecked(false);
    EXPECT_FALSE(chart("MigrationChart").fixedMaximum());
    EXPECT_GE(chart("MigrationChart").leftAxis()->max(), maxImmigrants(drainage, 250));
    // Freeing the axis of page 0 leaves the one of page 1 fixed at the value it got at generation
    // 250.
    EXPECT_EQ(chart("DemographicChart").fixedMaximum(), double(maxPopulationSize(drainage, 250)));
}

TEST_F(PageTest, StaticAxisWithoutDatabaseStillLeavesRoomToDraw) {
    run.world.stateDB.reset();
    box("CheckBoxStaticYaxis").setChecked(true);
    // With nothing stored there is no maximum to use. The axis then ends at 1, as a range from 0
    // to 0 would have no height to draw in.
    EXPECT_EQ(chart("MigrationChart").fixedMaximum(), 1.0);
}

// Each chart keeps its own 3D view; switching pages shows it in the controls and never passes the
// controls of the page left behind to the chart of the new one.
TEST_F(PageTest, ThreeDimensionalViewBelongsToEachChart) {
    QCheckBox& on = box("CheckBox3DEnabled");
    QScrollBar &zoom = bar("ScrollBar3DZoom"), &rotation = bar("ScrollBar3DRotation"),
               &elevation = bar("ScrollBar3DElevation");
    on.setChecked(true);
    // Checking the box alone switches the view on with the bars' start positions, so the chart is
    // still face-on and only set back by the zoom of 15.
    EXPECT_EQ(chart("MigrationChart").view3D(), (View3D{true, 15, 360, 360}));
    for (QScrollBar* b : {&zoom, &rotation, &elevation}) EXPECT_TRUE(b->isEnabled());
    // Each bar passes its value on to the chart in view; all three together make the view compared
    // below.
    zoom.setValue(40);
    rotation.setValue(300);
    elevation.setValue(330);
    const View3D migration{true, 40, 300, 330};
    EXPECT_EQ(chart("MigrationChart").view3D(), migration);
    EXPECT_FALSE(chart("MigrationChart").transform().isAffine()) << "a perspective, not a flat turn";

    tabs().setCurrentIndex(1);
    EXPECT_FALSE(on.isChecked());
    EXPECT_EQ(zoom.value(), 15);
    EXPECT_EQ(rotation.value(), 360);
    for (QScrollBar* b : {&zoom, &rotation, &elevation}) EXPECT_FALSE(b->isEnabled());
    // The second chart still has the default view, so nothing set on the first page has reached
    // it, although the bars moved back to their start positions during the switch.
    EXPECT_EQ(chart("DemographicChart").view3D(), View3D{});
    EXPECT_TRUE(chart("DemographicChart").transform().isIdentity());
    // Gives the second chart a view of its own, different from the first one's, so that a mix-up
    // on the way back would be seen.
    on.setChecked(true);
    elevation.setValue(280);

    tabs().setCurrentIndex(0);
    EXPECT_TRUE(on.isChecked());
    // The extra brackets keep the macro from splitting its arguments at the commas. Comparing
    // arrays checks the three bars in one go.
    EXPECT_EQ((std::array{zoom.value(), rotation.value(), elevation.value()}), (std::array{40, 300, 330}));
    EXPECT_EQ(chart("MigrationChart").view3D(), migration);
    // The other direction of the same rule: restoring 40, 300 and 330 in the controls must not
    // reach the chart that was just left.
    EXPECT_EQ(chart("DemographicChart").view3D(), (View3D{true, 15, 360, 280}));

    // Switching off makes the chart flat but keeps its three positions, so that checking the box
    // again can bring back the same tilt.
    on.setChecked(false);
    EXPECT_TRUE(chart("MigrationChart").transform().isIdentity());
    EXPECT_EQ(chart("MigrationChart").view3D(), (View3D{false, 40, 300, 330}));
    for (QScrollBar* b : {&zoom, &rotation, &elevation}) EXPECT_FALSE(b->isEnabled());
}

}  // namespace
}  // namespace vandrel
