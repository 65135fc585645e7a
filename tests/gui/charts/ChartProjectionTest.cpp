// The 3D view as a picture: where the corners of a chart land.
#include <gtest/gtest.h>

#include <QLineF>
#include <QPolygonF>

#include "charts/ChartProjection.h"

namespace vandrel {
namespace {

// Four times as wide as high, with its centre at (400, 100), the point the depth test expects the
// chart to stay centred on.
const QSizeF size(800, 200);

QPolygonF corners(const View3D& view) {  // top-left, top-right, bottom-right, bottom-left
    // A polygon made from a rectangle is closed: it has five points, the fifth repeating the
    // first. The edge helpers below use points 0 to 3 only.
    return perspectiveOf(view, size).map(QPolygonF(QRectF(QPointF(0, 0), size)));
}

double leftEdge(const QPolygonF& p) {
    return QLineF(p[0], p[3]).length();
}
double rightEdge(const QPolygonF& p) {
    return QLineF(p[1], p[2]).length();
}
double topEdge(const QPolygonF& p) {
    return QLineF(p[0], p[1]).length();
}
double bottomEdge(const QPolygonF& p) {
    return QLineF(p[3], p[2]).length();
}

TEST(ChartProjection, FlatViewLeavesTheChartAsItIs) {
    // With `enabled` false, the depth of 80 and both angles must have no effect.
    EXPECT_TRUE(perspectiveOf(View3D{false, 80, 280, 290}, size).isIdentity());
}

TEST(ChartProjection, DepthPushesTheChartBackAboutItsCentre) {
    double previousWidth = size.width();
    // Each depth has to give a narrower chart than the one before, starting from the full 800.
    for (int depth : {1, 15, 50, 100}) {
        const QPolygonF p = corners({true, depth, 360, 360});
        EXPECT_LT(topEdge(p), previousWidth) << depth;
        previousWidth = topEdge(p);
        EXPECT_NEAR(leftEdge(p), rightEdge(p), 1e-6) << "facing the viewer, no edge is nearer";
        EXPECT_NEAR(p.boundingRect().center().x(), 400, 1e-6);
        EXPECT_NEAR(p.boundingRect().center().y(), 100, 1e-6);
    }
    // The greatest depth halves the chart: 800 becomes 400.
    EXPECT_NEAR(topEdge(corners({true, 100, 360, 360})), 400, 1e-6);
}

// Turned, one side of the chart comes nearer than the other and looks longer: a perspective.
TEST(ChartProjection, RotationAndElevationTiltTheChartInPerspective) {
    // 360 is face-on for both angles. Rotation alone makes left and right differ, elevation alone
    // top and bottom, and both together change both pairs.
    const struct {
        int rotation, elevation;
        bool sidesDiffer, topAndBottomDiffer;
    } cases[] = {{300, 360, true, false}, {360, 300, false, true}, {270, 270, true, true}};
    for (const auto& c : cases) {
        const QTransform t = perspectiveOf({true, 15, c.rotation, c.elevation}, size);
        EXPECT_FALSE(t.isAffine()) << c.rotation << " " << c.elevation;
        const QPolygonF p = corners({true, 15, c.rotation, c.elevation});
        // Comparing with the expected flag tests both directions: a pair that should stay equal
        // may not differ by more than one pixel.
        EXPECT_EQ(std::abs(leftEdge(p) - rightEdge(p)) > 1, c.sidesDiffer)
            << c.rotation << " " << c.elevation;
        EXPECT_EQ(std::abs(topEdge(p) - bottomEdge(p)) > 1, c.topAndBottomDiffer)
            << c.rotation << " " << c.elevation;
        // Even at 270, the end of the range, the picture must stay over 200 wide and 50 high.
        EXPECT_GT(p.boundingRect().width(), size.width() / 4) << "never turned edge-on";
        EXPECT_GT(p.boundingRect().height(), size.height() / 4) << "never turned edge-on";
    }
}

}  // namespace
}  // namespace vandrel
