#include "charts/ChartProjection.h"

#include <algorithm>

namespace vandrel {

namespace {

// A quarter turn would show the chart edge-on, that is not at all; the full range of a scroll bar
// turns it by three quarters of that, where it is still readable.
constexpr double kTurnShare = 0.75;

double turnOf(int position) {
    return kTurnShare * std::clamp(360 - position, 0, 90);
}

}  // namespace

QTransform perspectiveOf(const View3D& view, const QSizeF& size) {
    if (!view.enabled) return {};
    // The chart stands on a plane pushed back by its depth: a depth of 100 % puts it one chart width
    // behind the front, where it looks half as large.
    const double recede = 1.0 / (1.0 + std::clamp(view.depth, 0, 100) / 100.0);
    const double cx = size.width() / 2, cy = size.height() / 2;
    QTransform t;
    t.translate(cx, cy);
    t.rotate(-turnOf(view.rotation), Qt::YAxis);
    t.rotate(turnOf(view.elevation), Qt::XAxis);
    t.scale(recede, recede);
    t.translate(-cx, -cy);
    return t;
}

}  // namespace vandrel
