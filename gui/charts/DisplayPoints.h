// The points a line series is drawn with. A long history has many more generations than the plot
// has pixel columns, and a line of 20 000 points takes the chart tens of milliseconds to lay out; so
// past a few thousand points each stretch of generations is drawn by its lowest and its highest
// value, in their order, which leaves every column of the plot with the same vertical extent.
#pragma once

#include <QList>
#include <QPointF>
#include <cstdint>
#include <vector>

namespace vandrel {

// Up to this many points a line is drawn point by point; longer lines are drawn from half as many
// stretches. More stretches than a wide screen has pixel columns in a plot.
inline constexpr std::size_t kMostDrawnPoints = 4096;

// values[t] at x = t, or the first, last, lowest and highest points of each stretch of a long line.
QList<QPointF> displayPoints(const std::vector<int32_t>& values);

}  // namespace vandrel
