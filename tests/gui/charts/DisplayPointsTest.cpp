// Long lines are drawn with fewer points, and no peak or dip may get lost on the way.
#include <gtest/gtest.h>

#include "charts/DisplayPoints.h"

namespace vandrel {
namespace {

TEST(DisplayPoints, ShortLinesKeepEveryPoint) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(501), kMostDrawnPoints}) {
        std::vector<int32_t> values(n);
        for (std::size_t t = 0; t < n; ++t) values[t] = int32_t(t * 7919 % 301);
        const QList<QPointF> points = displayPoints(values);
        ASSERT_EQ(std::size_t(points.size()), n);
        for (std::size_t t = 0; t < n; ++t)
            ASSERT_EQ(points[qsizetype(t)], QPointF(double(t), values[t])) << t;
    }
}

// A quiet history of 20 000 generations with a peak and a dip of a single generation each, over
// noise: every drawn point is a stored one, in order, and the peak, the dip and both ends are drawn.
TEST(DisplayPoints, LongLinesKeepTheirEndsPeaksAndDips) {
    for (std::size_t n : {kMostDrawnPoints + 1, std::size_t(20001), std::size_t(100000)}) {
        std::vector<int32_t> values(n);
        for (std::size_t t = 0; t < n; ++t) values[t] = 200 + int32_t(t * 7919 % 31);
        values[777] = -3;
        values[n - 1234] = 500;
        const QList<QPointF> points = displayPoints(values);
        EXPECT_LE(std::size_t(points.size()), kMostDrawnPoints + 2) << n;
        EXPECT_EQ(points.constFirst(), QPointF(0, values[0])) << n;
        EXPECT_EQ(points.constLast(), QPointF(double(n - 1), values[n - 1])) << n;
        EXPECT_TRUE(points.contains(QPointF(777, -3))) << n;
        EXPECT_TRUE(points.contains(QPointF(double(n - 1234), 500))) << n;
        for (qsizetype i = 0; i < points.size(); ++i) {
            ASSERT_EQ(points[i].y(), values[std::size_t(points[i].x())]) << n << " " << i;
            if (i > 0) ASSERT_GT(points[i].x(), points[i - 1].x()) << n << " " << i;
        }
    }
}

}  // namespace
}  // namespace vandrel
