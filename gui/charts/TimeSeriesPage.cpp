// What the time-series page does: filling its charts from the database, the 3D view, the fixed
// left axis and the export of the chart in view.
#include "charts/TimeSeriesPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLegend>
#include <QMessageBox>
#include <QMimeData>
#include <QPen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "charts/ChartExport.h"
#include "charts/SeriesData.h"
#include "charts/TimeSeriesChart.h"
#include "core/World.h"
#include "core/WorldView.h"
#include "network/Drainage.h"

namespace vandrel {

namespace {

enum Page { MigrationPage = 0, DemographyPage = 1, CumulativePage = 2 };

const char* const migrationTitle = "Number of emmigrants per generation";
const char* const densityTitle = "Density per generation";

}  // namespace

void TimeSeriesPage::setWorld(const World* world, std::function<int32_t()> sliderGenerations) {
    world_ = world;
    sliderGenerations_ = std::move(sliderGenerations);
}

bool TimeSeriesPage::hasDatabase() const {
    if (!world_) return false;
    const WorldView view(*world_);
    return view.drainage() && view.hasDatabase();
}

void TimeSeriesPage::showSegment(const TSegment& segment) {
    showSegments({&segment});
}

void TimeSeriesPage::showSegments(const std::vector<const TSegment*>& segments) {
    if (segments.empty()) return;
    const TSegment& first = *segments.front();
    const WorldView view(*world_);
    if (hasDatabase() && std::all_of(segments.begin(), segments.end(),
                                     [&](const TSegment* s) { return hasRecords(view, *s); })) {
        fillSegmentCharts(segments);
    } else {
        fillEmptyMigrationSeries(first);
    }
}

void TimeSeriesPage::fillSegmentCharts(const TSegment& segment) {
    fillSegmentCharts(std::vector<const TSegment*>{&segment});
}

void TimeSeriesPage::fillSegmentCharts(const std::vector<const TSegment*>& segments) {
    if (segments.empty() || !hasDatabase()) return;
    const WorldView view(*world_);
    for (const TSegment* s : segments) {
        if (!hasRecords(view, *s)) return;
    }
    const TSegment& segment = *segments.front();
    emit showTimeSeriesPage();
    // Generations past the database's end would read generation 0; a project loaded since the run
    // may ask for more than were stored.
    const int32_t last = std::min(view.settings().nbGenerations, view.databaseGenerations());
    if (segments.size() == 1 && demography_->lines().size() == 1) {
        QLineSeries* size = demography_->lines().front();
        size->setName(QString("Segment %1").arg(segment.id));
        demography_->setValues(size, sizeSeries(view, segment, last));
    } else {
        std::vector<NamedSeries> sizes;
        for (const TSegment* s : segments)
            sizes.push_back({"Segment " + std::to_string(s->id), sizeSeries(view, *s, last)});
        demography_->setLines(sizes);
        // The first line keeps the chart's red; the others take the chart's next colours.
        QPen pen = demography_->lines().front()->pen();
        pen.setColor(Qt::red);
        demography_->lines().front()->setPen(pen);
    }
    demography_->chart()->legend()->setVisible(segments.size() > 1);
    demography_->setTitle(QString::fromStdString(chartTitle(densityTitle, segments)));
    migration_->setTitle(QString::fromStdString(chartTitle(migrationTitle, {&segment})));
    // The migrants are cut at the last generation stored, which is the clock during and after a
    // demographic run; a genetic run leaves the clock below 0, which would cut every series to zeros.
    migration_->setLines(emigrantSeries(view, segment, last, view.lastStoredGeneration()));
}

void TimeSeriesPage::fillEmptyMigrationSeries(const TSegment& segment) {
    migration_->setLines(emptyEmigrantSeries(segment));
    migration_->setTitle(QString::fromStdString(chartTitle(migrationTitle, {&segment})));
}

void TimeSeriesPage::computeCumulative() {
    if (!hasDatabase()) return;
    const WorldView view(*world_);
    // The total runs up to the last generation stored: the clock during and after a demographic run,
    // while a genetic run leaves the clock below 0 (which would plot generation 0 alone). A database
    // built again for fewer generations holds no more than its own.
    const int32_t last = std::clamp(view.lastStoredGeneration(), 0, view.databaseGenerations());
    const std::vector<int32_t> totals = drainageTotals(view, last);
    cumulative_->setValues(cumulative_->lines().front(), totals);
    cumulative_->setTitle(QString::fromStdString(cumulativeTitle(last, totals.back())));
}

void TimeSeriesPage::BitBtnDrawCummulativeDensityClick() {
    emit busy();
    computeCumulative();
}

TimeSeriesChart* TimeSeriesPage::currentChart() const {
    switch (pages_->currentIndex()) {
        case DemographyPage:
            return demography_;
        case CumulativePage:
            return cumulative_;
        default:
            return migration_;
    }
}

void TimeSeriesPage::Change3D() {
    const bool on = check3D_->isChecked();
    for (QScrollBar* bar : {zoom_, rotation_, elevation_}) bar->setEnabled(on);
    View3D view = currentChart()->view3D();
    view.enabled = on;
    if (on) {
        view.depth = zoom_->value();
        view.rotation = rotation_->value();
        view.elevation = elevation_->value();
    }
    currentChart()->setView3D(view);
}

void TimeSeriesPage::PageControlTimeSeriesChange(int index) {
    TimeSeriesChart* chart = currentChart();
    if (index == CumulativePage) chart->setFixedMaximum(std::nullopt);
    showControlsOf(*chart);
}

// The controls take the chart's state with their handlers silent: the chart keeps what it had (a fixed
// maximum is not computed again for where the time slider stands now), and its 3D view is applied once.
void TimeSeriesPage::showControlsOf(const TimeSeriesChart& chart) {
    const View3D view = chart.view3D();
    {
        const QSignalBlocker a(check3D_), b(zoom_), c(rotation_), d(elevation_), e(staticYAxis_);
        check3D_->setChecked(view.enabled);
        zoom_->setValue(view.depth);
        rotation_->setValue(view.rotation);
        elevation_->setValue(view.elevation);
        staticYAxis_->setEnabled(pages_->currentIndex() != CumulativePage);
        staticYAxis_->setChecked(chart.fixedMaximum().has_value());
    }
    Change3D();
}

double TimeSeriesPage::staticMaximum() const {
    int16_t maximum = 0;
    if (hasDatabase()) {
        const int32_t t = sliderGenerations_ ? sliderGenerations_() : 0;
        const WorldView view(*world_);
        maximum =
            pages_->currentIndex() == MigrationPage ? view.largestKeptImmigrants(t) : view.largestSize(t);
    }
    // An axis from 0 to 0 has no room to draw in.
    return std::max<int16_t>(maximum, 1);
}

void TimeSeriesPage::ChangeStaticYaxis() {
    TimeSeriesChart* chart = currentChart();
    if (staticYAxis_->isChecked()) {
        chart->setFixedMaximum(staticMaximum());
    } else {
        chart->setFixedMaximum(std::nullopt);
    }
}

bool TimeSeriesPage::saveChartSvg(const QString& path, QString* error) const {
    return writeWhole(path, chartSvg(*currentChart()), error);
}

bool TimeSeriesPage::exportChartData(const QString& path, QString* error) const {
    return writeWhole(path, chartTable(*currentChart()), error);
}

void TimeSeriesPage::copyChart() const {
    auto* mime = new QMimeData;
    mime->setImageData(chartImage(*currentChart()));
    mime->setData("image/svg+xml", chartSvg(*currentChart()));
    QApplication::clipboard()->setMimeData(mime);
}

// The dialog may move the process's current folder on some platforms; the project's relative file
// names depend on it.
bool TimeSeriesPage::runSaveDialog(QFileDialog* dialog, QString* path) {
    const QString folder = QDir::currentPath();
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    if (chosen) *path = dialog->selectedFiles().constFirst();
    QDir::setCurrent(folder);
    return chosen;
}

void TimeSeriesPage::reportFailure(const QString& error) {
    QMessageBox::warning(this, "Error", error);
}

void TimeSeriesPage::MigrSaveToWMFButtonClick() {
    QString path, error;
    if (runSaveDialog(chartSaveDialog_, &path) && !saveChartSvg(path, &error)) reportFailure(error);
}

void TimeSeriesPage::MigrWMFClipboardButtonClick() {
    copyChart();
}

void TimeSeriesPage::ExportDataButtonClick() {
    QString path, error;
    if (runSaveDialog(dataExportDialog_, &path) && !exportChartData(path, &error)) reportFailure(error);
}

}  // namespace vandrel
