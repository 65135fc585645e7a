#include "charts/ChartExport.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "charts/ProjectingPainter.h"
#include "charts/TimeSeriesChart.h"

namespace vandrel {

namespace {

QString integerText(double value) { return QString::number(qint64(std::llround(value))); }

}  // namespace

QByteArray chartSvg(TimeSeriesChart& chart) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QSize size = chart.viewport()->size();
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart.title());
    svg.setDescription("Vandrel chart");
    QPainter painter(&svg);
    if (chart.view3D().enabled) {
        // The scene is drawn flat and every primitive goes through the view's perspective on its way.
        ProjectingDevice tilted(&painter, chart.viewportTransform(), size);
        QPainter flat(&tilted);
        chart.scene()->render(&flat, chart.sceneRect(), chart.sceneRect());
    } else {
        chart.render(&painter, QRectF(QPointF(0, 0), size), chart.viewport()->rect());
    }
    painter.end();
    return buffer.data();
}

QImage chartImage(TimeSeriesChart& chart) { return chart.grab().toImage(); }

QByteArray chartTable(const TimeSeriesChart& chart) {
    const QList<QLineSeries*> lines = chart.lines();
    QString text = "generation";
    int rows = 0;
    for (const QLineSeries* line : lines) {
        text += '\t' + line->name();
        rows = std::max(rows, line->count());
    }
    text += '\n';
    for (int i = 0; i < rows; ++i) {
        QString row;
        for (const QLineSeries* line : lines) {
            if (row.isEmpty() && i < line->count()) row = integerText(line->at(i).x());
        }
        for (const QLineSeries* line : lines) row += '\t' + (i < line->count() ? integerText(line->at(i).y()) : "");
        text += row + '\n';
    }
    return text.toUtf8();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = "File '" + path + "' could not be written: " + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace vandrel
