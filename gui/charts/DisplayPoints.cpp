/*
 * Reduces a series of values to the points worth drawing. A short series passes through point by
 * point; a longer one is cut into nearly equal stretches, whose extremes are added in order of
 * time between the first and the last value.
 */
#include "charts/DisplayPoints.h"

#include <algorithm>

namespace vandrel {

namespace {

// Drops an index that is not beyond the last point's, so x strictly rises even where a stretch's
// lowest and highest value are one element.
void append(QList<QPointF>& points, const std::vector<int32_t>& values, std::size_t t) {
    if (points.isEmpty() || points.constLast().x() < double(t)) points.append(QPointF(double(t), values[t]));
}

}  // namespace

QList<QPointF> displayPoints(const std::vector<int32_t>& values) {
    QList<QPointF> points;
    const std::size_t n = values.size();
    if (n <= kMostDrawnPoints) {
        points.reserve(qsizetype(n));
        for (std::size_t t = 0; t < n; ++t) points.append(QPointF(double(t), values[t]));
        return points;
    }
    const std::size_t stretches = kMostDrawnPoints / 2;
    points.reserve(qsizetype(kMostDrawnPoints + 2));
    append(points, values, 0);
    for (std::size_t s = 0; s < stretches; ++s) {
        // For 5000 values the stretches begin at 0, 2, 4, 7 and so on; above 4096 values each
        // holds at least two, so minmax_element never gets an empty range.
        const auto begin = values.begin() + std::ptrdiff_t(s * n / stretches);
        const auto end = values.begin() + std::ptrdiff_t((s + 1) * n / stretches);
        const auto [low, high] = std::minmax_element(begin, end);
        const auto first = std::min(low, high), second = std::max(low, high);
        append(points, values, std::size_t(first - values.begin()));
        append(points, values, std::size_t(second - values.begin()));
    }
    append(points, values, n - 1);
    return points;
}

}  // namespace vandrel
