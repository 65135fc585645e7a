/*
 * Shows series of values over generations as lines on two shared axes. New data goes through
 * setLines or setValues: both measure its extent, fit the axes to it, hand the line a reduced set
 * of points and keep the full values in values_. The 3D view is a transform of the whole view that
 * depends on the chart's size, so it is renewed on every resize. The left title is wrapped anew
 * whenever the plot area changes.
 */
#include "charts/TimeSeriesChart.h"

#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLocale>
#include <QPen>
#include <algorithm>
#include <limits>

#include "charts/DisplayPoints.h"

namespace vandrel {

namespace {

// The chart sits in a page a couple of hundred pixels high: small fonts and thin margins leave the
// plot most of the room.
QFont titleFont() {
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QFont smallFont(bool bold) {
    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

QValueAxis* makeAxis(const QString& title, const QColor& titleColour) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(smallFont(true));
    axis->setTitleBrush(titleColour);
    axis->setLabelsFont(smallFont(false));
    axis->setLabelFormat("%.0f");  // the only integer format that also takes a locale
    axis->setRange(0, 1);
    return axis;
}

// The default locale with its thousands separators switched on, whatever its own number options
// say.
QLocale groupedLocale() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

}  // namespace

// The chart takes ownership of both axes when they are added, so bottom_ and left_ are plain
// pointers that live as long as it does.
TimeSeriesChart::TimeSeriesChart(const ChartLook& look, QWidget* parent)
    : QChartView(new QChart, parent),
      bottom_(makeAxis(look.bottomTitle, look.bottomTitleColour)),
      left_(makeAxis(look.leftTitle, Qt::black)),
      leftTitle_(look.leftTitle) {
    setObjectName(look.name);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(200, 120);
    QChart* c = chart();
    c->setTitle(look.title);
    c->setTitleFont(titleFont());
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(2, 0, 2, 0));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    c->legend()->setVisible(look.legend);
    c->legend()->setAlignment(Qt::AlignRight);
    c->legend()->setFont(smallFont(false));
    if (look.groupedLeftLabels) {
        c->setLocalizeNumbers(true);
        c->setLocale(groupedLocale());
    }
    c->addAxis(bottom_, Qt::AlignBottom);
    c->addAxis(left_, Qt::AlignLeft);
    connect(c, &QChart::plotAreaChanged, this, &TimeSeriesChart::fitLeftTitle);
}

// The series must be in the chart before it can be attached to the chart's axes. The pen is read
// back after that too, so that the theme's colour survives when none is given.
QLineSeries* TimeSeriesChart::addLine(const QString& title, std::optional<QColor> colour) {
    auto* line = new QLineSeries;
    line->setName(title);
    chart()->addSeries(line);  // the theme gives it the next default colour here
    line->attachAxis(bottom_);
    line->attachAxis(left_);
    QPen pen = line->pen();
    pen.setWidth(2);
    if (colour) pen.setColor(*colour);
    line->setPen(pen);
    // Keeps values_ in step with lines(): the entry at an index belongs to the line at that index,
    // which setValues relies on.
    values_.emplace_back();
    return line;
}

QList<QLineSeries*> TimeSeriesChart::lines() const {
    QList<QLineSeries*> result;
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) result.append(line);
    }
    return result;
}

// Widens the extent to cover one more line. Values 4, 9, 2 reach x = 2, as the first generation is
// 0; an empty line changes nothing.
void TimeSeriesChart::Extent::take(const std::vector<int32_t>& values) {
    if (values.empty()) return;
    lastX = std::max(lastX, double(values.size() - 1));
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    low = std::min(low, double(*lowest));
    high = std::max(high, double(*highest));
}

void TimeSeriesChart::setLines(const std::vector<NamedSeries>& lines) {
    // This deletes the old series, so QLineSeries pointers obtained earlier are invalid after
    // setLines.
    chart()->removeAllSeries();
    values_.clear();
    extent_ = {};
    // All lines are measured before the axes are fitted once, so they share one range, and the
    // points arrive only when that range stands.
    for (const NamedSeries& line : lines) extent_.take(line.values);
    fitAxes();
    std::vector<QLineSeries*> added;
    for (const NamedSeries& line : lines) added.push_back(addLine(QString::fromStdString(line.title)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        added[i]->replace(displayPoints(lines[i].values));
        values_[i] = lines[i].values;
    }
}

// Replaces the values of one line, which must belong to this chart, since its index picks the
// entry in values_. The axes are then fitted to this line alone.
void TimeSeriesChart::setValues(QLineSeries* line, const std::vector<int32_t>& values) {
    // Emptied first, so the old points are not laid out against the new range.
    line->clear();
    extent_ = {};
    extent_.take(values);
    fitAxes();
    // The line gets only the points to draw, while values_ keeps every generation for the export.
    line->replace(displayPoints(values));
    values_[std::size_t(lines().indexOf(line))] = values;
}

void TimeSeriesChart::setTitle(const QString& title) {
    chart()->setTitle(title);
}
QString TimeSeriesChart::title() const {
    return chart()->title();
}

void TimeSeriesChart::setView3D(const View3D& view) {
    view3D_ = view;
    applyView();
}

void TimeSeriesChart::setFixedMaximum(std::optional<double> maximum) {
    fixedMaximum_ = maximum;
    fitAxes();
}

void TimeSeriesChart::resizeEvent(QResizeEvent* event) {
    // The base class resizes the chart to the view, and applyView needs that new size, so it comes
    // second.
    QChartView::resizeEvent(event);
    applyView();
}

void TimeSeriesChart::applyView() {
    setTransform(perspectiveOf(view3D_, chart()->size()));
}

// In the window the page is only a couple of hundred pixels high; on one line the title would be
// cut to "Emmigrants p...". Words go onto as many lines as the height of the plot needs.
void TimeSeriesChart::fitLeftTitle(const QRectF& plotArea) {
    const QFontMetricsF metrics(left_->titleFont());
    const double room = plotArea.height() - 8;  // the axis keeps a little padding around its title
    QString shown, line;
    for (const QString& word : leftTitle_.split(' ')) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        // With room for 80 pixels, words 30, 40 and 20 wide and spaces of 4, the first two fit in
        // 74; the third would make 98 and starts a new line. A word wider than the room still gets
        // a line of its own.
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
            line = longer;
            continue;
        }
        shown += line + "<br>";
        line = word;
    }
    shown += line;
    // A new title can change the plot area, which calls this method again; leaving an unchanged
    // text alone ends that cycle.
    if (left_->titleText() != shown) left_->setTitleText(shown);
}

void TimeSeriesChart::fitAxes() {
    bottom_->setRange(0, extent_.lastX);
    bottom_->applyNiceNumbers();
    // A fixed maximum stays exactly as given, so the range is not rounded. Five ticks make four
    // equal steps: from 0 to 1000 they stand at 0, 250, 500, 750 and 1000.
    if (fixedMaximum_) {
        left_->setRange(extent_.low, *fixedMaximum_);
        left_->setTickCount(5);
        return;
    }
    // Keeps the axis at least 1 high when all values are equal: a low and high of 5 give the range
    // 5 to 6 before rounding.
    left_->setRange(extent_.low, std::max(extent_.high, extent_.low + 1));
    left_->applyNiceNumbers();
}

}  // namespace vandrel
