// A chart drawn as it stands on the screen (SVG, picture), its lines as a table, and files written
// whole or not at all.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vandrel {

class TimeSeriesChart;

QByteArray chartSvg(TimeSeriesChart& chart);
QImage chartImage(TimeSeriesChart& chart);

// Header "generation" and the legend names, then one row per generation with every value a line
// holds (not only the points it is drawn with); a line that ends early leaves its later cells empty.
QByteArray chartTable(const TimeSeriesChart& chart);

// Writes `bytes` to `path` through a temporary file, so a failure leaves what was there before.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace vandrel
