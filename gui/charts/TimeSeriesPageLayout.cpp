// The controls of the time-series page and where they sit.
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesPage.h"

namespace vandrel {

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and assigned to a
// typed member in one expression.
template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The range has to be set before the position, because setValue clamps to the range in force: with
// a new bar's default 0 to 99, a position of 360 would be cut to 99 and then raised to 270 by the
// range 270 to 360.
QScrollBar* scrollBar(const QString& name, int minimum, int maximum, int position) {
    auto* bar = named(new QScrollBar(Qt::Horizontal), name);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setEnabled(false);  // the view starts flat
    return bar;
}

void addLabelled(QGridLayout* grid, int row, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption);
    // The buddy gives the & in the caption its effect: the shortcut of "&Zoom:" moves the focus to
    // the field, not to the label.
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

// The parent owns the dialog, which is built once and run again for each save. AnyFile lets the
// user type the name of a file that does not exist yet.
QFileDialog* saveDialog(QWidget* parent, const QString& name, const QString& title,
                        const QStringList& filters, const QString& suffix) {
    auto* dialog = named(new QFileDialog(parent, title), name);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The filters keep their own descriptions; the patterns after them are for the dialog only.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(filters);
    // Added only to a name typed without a suffix: with "svg", "chart" becomes "chart.svg" while
    // "chart.txt" stays as it is.
    dialog->setDefaultSuffix(suffix);
    return dialog;
}

// The stretch factors 0 and 1 leave the button at its own width and give all remaining width to
// the chart. The page has no parent until addTab takes it over.
QWidget* withButtonOnLeft(QPushButton* button, QWidget* chart) {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(chart, 1);
    return page;
}

QWidget* alone(QWidget* chart) {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(chart);
    return page;
}

}  // namespace

// The signals are connected last, since the handlers use the controls and charts of both builders.
// Setting the bars' start positions and adding the first tab also emit signals, which must not
// reach a handler while members are still null.
TimeSeriesPage::TimeSeriesPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TimeSeriesPage");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(buildLeftColumn());
    row->addWidget(buildCharts(), 1);
    chartSaveDialog_ = saveDialog(this, "ChartSaveDialog", "Save to SVG",
                                  {"SVG files (.svg) (*.svg)", "All Files (*.*) (*)"}, "svg");
    dataExportDialog_ = saveDialog(this, "DataExportDialog", "Export data",
                                   {"Tab-separated text (*.tsv *.txt)", "All Files (*)"}, "tsv");
    connectControls();
}

QWidget* TimeSeriesPage::buildLeftColumn() {
    auto* column = new QWidget;
    // With a fixed width here and stretch 1 on the charts, widening the window widens the charts
    // alone.
    column->setFixedWidth(190);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(build3DGroup());
    staticYAxis_ = named(new QCheckBox("static y-axis"), "CheckBoxStaticYaxis");
    box->addWidget(staticYAxis_);
    box->addWidget(buildGraphGroup());
    box->addStretch();
    return column;
}

QWidget* TimeSeriesPage::build3DGroup() {
    // The check box stands in the frame in place of a title, as the group's heading.
    auto* group = named(new QGroupBox, "GroupBox3D");
    // The frame has no title of its own, so assistive tools get the group's name from here.
    group->setAccessibleName("3 Dimensions");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    check3D_ = named(new QCheckBox("3 Dimensions"), "CheckBox3DEnabled");
    grid->addWidget(check3D_, 0, 0, 1, 2);
    // Change3D copies these positions unconverted into the chart's View3D as depth, rotation and
    // elevation, so the ranges here bound what the user can set.
    zoom_ = scrollBar("ScrollBar3DZoom", 1, 100, 15);
    rotation_ = scrollBar("ScrollBar3DRotation", 270, 360, 360);
    elevation_ = scrollBar("ScrollBar3DElevation", 270, 360, 360);
    addLabelled(grid, 1, "&Zoom:", zoom_);
    addLabelled(grid, 2, "&Rotation:", rotation_);
    addLabelled(grid, 3, "&Elevation:", elevation_);
    return group;
}

QWidget* TimeSeriesPage::buildGraphGroup() {
    auto* group = named(new QGroupBox("Graph"), "GroupBoxGraph");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    saveButton_ = named(new QPushButton("&Save ..."), "MigrSaveToWMFButton");
    saveButton_->setToolTip("Save the chart in view as an SVG picture.");
    copyButton_ = named(new QPushButton("&Copy"), "MigrWMFClipboardButton");
    copyButton_->setToolTip("Copy the chart in view to the clipboard.");
    exportButton_ = named(new QPushButton("Export &data..."), "ExportDataButton");
    exportButton_->setToolTip("Save the lines of the chart in view as a tab-separated table.");
    grid->addWidget(saveButton_, 0, 0);
    grid->addWidget(copyButton_, 0, 1);
    grid->addWidget(exportButton_, 1, 0, 1, 2);
    return group;
}

QTabWidget* TimeSeriesPage::buildCharts() {
    pages_ = named(new QTabWidget, "PageControlTimeSeries");
    // The values after the left title are the legend, the bottom title's colour and the thousands
    // separators. Only the migration chart starts with a legend; fillSegmentCharts switches the
    // density chart's on when it shows more than one segment.
    migration_ = new TimeSeriesChart({"MigrationChart", "Number of emmigrants per generation", "Generations",
                                      "Emmigrants per generation", true});
    demography_ = new TimeSeriesChart(
        {"DemographicChart", "Density per generation", "Generations", "Number of people per cell", false});
    cumulative_ =
        new TimeSeriesChart({"Cumul_Dens_chart", "Cummulative density over all generations", "Generations",
                             "Cummulative number of people", false, QColor(0, 128, 0), true});
    // These two charts need a line from the start: computeCumulative takes lines().front() without
    // checking, and fillSegmentCharts refills a single existing line for one segment. The
    // migration chart gets its lines from setLines.
    demography_->addLine("Size", Qt::red);
    cumulative_->addLine("Total", Qt::red);
    computeButton_ = named(new QPushButton("Compute"), "BitBtnDrawCummulativeDensity");
    // The order of the tabs must match the Page enum in TimeSeriesPage.cpp (0 migration, 1
    // demography, 2 cumulative), because currentChart() picks the chart by tab index.
    pages_->addTab(alone(migration_), "Migration");
    pages_->addTab(alone(demography_), "Demography");
    pages_->addTab(withButtonOnLeft(computeButton_, cumulative_), "Cumulative Density");
    return pages_;
}

// Change3D and ChangeStaticYaxis take no arguments and read the controls themselves, so the check
// box and all three bars can share one handler.
void TimeSeriesPage::connectControls() {
    connect(check3D_, &QCheckBox::toggled, this, &TimeSeriesPage::Change3D);
    for (QScrollBar* bar : {zoom_, rotation_, elevation_}) {
        connect(bar, &QScrollBar::valueChanged, this, &TimeSeriesPage::Change3D);
    }
    connect(pages_, &QTabWidget::currentChanged, this, &TimeSeriesPage::PageControlTimeSeriesChange);
    connect(staticYAxis_, &QCheckBox::toggled, this, &TimeSeriesPage::ChangeStaticYaxis);
    connect(computeButton_, &QPushButton::clicked, this, &TimeSeriesPage::BitBtnDrawCummulativeDensityClick);
    connect(saveButton_, &QPushButton::clicked, this, &TimeSeriesPage::MigrSaveToWMFButtonClick);
    connect(copyButton_, &QPushButton::clicked, this, &TimeSeriesPage::MigrWMFClipboardButtonClick);
    connect(exportButton_, &QPushButton::clicked, this, &TimeSeriesPage::ExportDataButtonClick);
}

}  // namespace vandrel
