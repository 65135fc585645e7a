// The page "Time Series": the size of the active segment, the migrants it sends to each neighbour
// and the whole drainage's population over the generations, with a 3D view, a fixed left axis and
// export of the chart in view. It reads the World it is given and never changes it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QFileDialog;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace vandrel {

class World;
struct TSegment;
class TimeSeriesChart;

class TimeSeriesPage : public QWidget {
    Q_OBJECT
public:
    explicit TimeSeriesPage(QWidget* parent = nullptr);

    // The window's World (it outlives the page) and the number of generations its time slider spans.
    void setWorld(const World* world, std::function<int32_t()> sliderGenerations);

    // A segment became active: its charts from the database, or its empty migration lines without one.
    void showSegment(const TSegment& segment);
    // Several selected segments: one size line each in the density chart, with a legend; the
    // migration chart shows the first one's neighbours. Both titles name what they show.
    void showSegments(const std::vector<const TSegment*>& segments);
    void fillSegmentCharts(const TSegment& segment);
    void fillSegmentCharts(const std::vector<const TSegment*>& segments);
    void fillEmptyMigrationSeries(const TSegment& segment);
    void computeCumulative();

    TimeSeriesChart* currentChart() const;

    // The chart in view as SVG, and its lines as a tab-separated table. On failure nothing is left
    // at `path`, the result is false and `error` says why.
    bool saveChartSvg(const QString& path, QString* error) const;
    bool exportChartData(const QString& path, QString* error) const;
    // Puts the chart in view on the clipboard as a picture and as SVG.
    void copyChart() const;

    QFileDialog* chartSaveDialog() const { return chartSaveDialog_; }
    QFileDialog* dataExportDialog() const { return dataExportDialog_; }

signals:
    void busy();                // the window's setBusy
    void showTimeSeriesPage();  // the window shows its page "Time Series"

public slots:
    void Change3D();
    void PageControlTimeSeriesChange(int index);
    void ChangeStaticYaxis();
    void BitBtnDrawCummulativeDensityClick();
    void MigrSaveToWMFButtonClick();
    void MigrWMFClipboardButtonClick();
    void ExportDataButtonClick();

private:
    QWidget* buildLeftColumn();
    QWidget* build3DGroup();
    QWidget* buildGraphGroup();
    QTabWidget* buildCharts();
    void connectControls();
    bool hasDatabase() const;
    double staticMaximum() const;
    void showControlsOf(const TimeSeriesChart& chart);
    bool runSaveDialog(QFileDialog* dialog, QString* path);
    void reportFailure(const QString& error);

    const World* world_ = nullptr;
    std::function<int32_t()> sliderGenerations_;

    QCheckBox* check3D_ = nullptr;
    QScrollBar* zoom_ = nullptr;
    QScrollBar* rotation_ = nullptr;
    QScrollBar* elevation_ = nullptr;
    QCheckBox* staticYAxis_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* computeButton_ = nullptr;
    QTabWidget* pages_ = nullptr;
    TimeSeriesChart* migration_ = nullptr;
    TimeSeriesChart* demography_ = nullptr;
    TimeSeriesChart* cumulative_ = nullptr;
    QFileDialog* chartSaveDialog_ = nullptr;
    QFileDialog* dataExportDialog_ = nullptr;
};

}  // namespace vandrel
