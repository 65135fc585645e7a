/*
 * Turns a chart into SVG, a picture or a text table, and saves bytes to a file. The SVG is painted
 * afresh, through a projecting device when the 3D view is on, while the picture is a grab of the
 * widget and the table comes from the stored values rather than the drawn points.
 */
#include "charts/ChartExport.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>

#include "charts/ProjectingPainter.h"
#include "charts/TimeSeriesChart.h"

namespace vandrel {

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
        // Declared after the device, this painter is destroyed first and so ends while the device
        // still exists.
        QPainter flat(&tilted);
        chart.scene()->render(&flat, chart.sceneRect(), chart.sceneRect());
    } else {
        chart.render(&painter, QRectF(QPointF(0, 0), size), chart.viewport()->rect());
    }
    // The generator completes the document when painting ends, so the buffer may be read only
    // after this.
    painter.end();
    return buffer.data();
}

QImage chartImage(TimeSeriesChart& chart) {
    return chart.grab().toImage();
}

QByteArray chartTable(const TimeSeriesChart& chart) {
    const QList<QLineSeries*> lines = chart.lines();
    const std::vector<std::vector<int32_t>>& values = chart.values();
    QString text = "generation";
    std::size_t rows = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += '\t' + lines[i]->name();
        // Line i and values[i] belong together; the longest line sets the number of rows.
        rows = std::max(rows, values[std::size_t(i)].size());
    }
    text += '\n';
    for (std::size_t t = 0; t < rows; ++t) {
        text += QString::number(t);
        for (const std::vector<int32_t>& line : values) {
            text += '\t' + (t < line.size() ? QString::number(line[t]) : QString());
        }
        text += '\n';
    }
    return text.toUtf8();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The checks stop at the first failure, so commit, which puts the new file in place, is
    // reached only after all the bytes were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = "File '" + path + "' could not be written: " + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace vandrel
