// One chart of the time-series page: a line chart over the generations that keeps its own 3D view
// and its own left-axis state, so each page shows again what it showed when the user comes back.
#pragma once

#include <QChartView>
#include <QColor>
#include <QLineSeries>
#include <QList>
#include <QString>
#include <QValueAxis>
#include <optional>
#include <vector>

#include "charts/ChartProjection.h"
#include "charts/SeriesData.h"

namespace vandrel {

// The fixed look of one chart.
struct ChartLook {
    QString name;  // objectName of the view
    QString title;
    QString bottomTitle;
    QString leftTitle;
    bool legend = false;
    QColor bottomTitleColour = Qt::black;
    bool groupedLeftLabels = false;  // thousands separators on the left axis
};

class TimeSeriesChart : public QChartView {
    Q_OBJECT
public:
    TimeSeriesChart(const ChartLook& look, QWidget* parent = nullptr);

    // A new, empty line, 2 pixels wide, in `colour` or, when none is given, in the chart's next
    // default colour.
    QLineSeries* addLine(const QString& title, std::optional<QColor> colour = std::nullopt);
    QList<QLineSeries*> lines() const;
    // Every value of every line, in the order of lines().
    const std::vector<std::vector<int32_t>>& values() const { return values_; }

    // Laying out a long line takes milliseconds, and every change of an axis lays out every line
    // again; so the axes are fitted to the new values first and each line is filled once. A line
    // keeps all its values, but a long one is drawn with fewer points (DisplayPoints.h).

    // Replaces every line: one per entry, in the chart's default colours, values[t] at x = t.
    void setLines(const std::vector<NamedSeries>& lines);
    // New values for one line of the chart; the axes fit these values alone, so it is for charts of one line.
    void setValues(QLineSeries* line, const std::vector<int32_t>& values);

    void setTitle(const QString& title);
    QString title() const;

    const View3D& view3D() const { return view3D_; }
    void setView3D(const View3D& view);

    // The left axis ends at this value, or follows the data when there is none.
    std::optional<double> fixedMaximum() const { return fixedMaximum_; }
    void setFixedMaximum(std::optional<double> maximum);

    // The left axis title as given; the axis shows it on two lines when the plot is too short for one.
    const QString& leftTitle() const { return leftTitle_; }

    QValueAxis* bottomAxis() const { return bottom_; }
    QValueAxis* leftAxis() const { return left_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the axes must show: generations 0 ... lastX, values low ... high.
    struct Extent {
        double lastX = 1, low = 0, high = 0;
        void take(const std::vector<int32_t>& values);
    };
    void fitAxes();
    void applyView();
    void fitLeftTitle(const QRectF& plotArea);

    QValueAxis* bottom_;
    QValueAxis* left_;
    QString leftTitle_;
    std::vector<std::vector<int32_t>> values_;
    Extent extent_;
    View3D view3D_;
    std::optional<double> fixedMaximum_;
};

}  // namespace vandrel
