// Colours, the map frame and picture size, the transform, the slider and the number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ImageWorld.h"
#include "image/Color.h"
#include "image/MapFrame.h"
#include "image/TextNumbers.h"
#include "image/TimeSlider.h"

namespace vandrel::image {
namespace {

// Halfway from silver to blue, red and green go from 192 to 96, and blue reaches 223.5, which is
// cut to 223 and not rounded to 224. At a quarter, blue is 207.75 and becomes 207. A NaN fraction
// gives the start colour.
TEST(InterpolateColor, ChannelsMoveSeparatelyAndTruncate) {
    const Rgb silver = rgb(192, 192, 192), blue = rgb(0, 0, 255);
    struct Case {
        float f;
        Rgb expected;
    };
    for (const Case& c :
         {Case{0.5f, rgb(96, 96, 223)}, Case{0.0f, silver}, Case{1.0f, blue}, Case{0.25f, rgb(144, 144, 207)},
          // Beyond the ends: the end colours, never a channel wrapped around.
          Case{1.5f, blue}, Case{40.0f, blue}, Case{-0.5f, silver},
          Case{std::numeric_limits<float>::quiet_NaN(), silver}}) {
        EXPECT_EQ(interpolateColor(silver, blue, c.f), c.expected) << c.f;
    }
    // Here one channel rises while two fall, so a shared direction or step would show: 0 to 250
    // gives 125, 200 to 100 gives 150, 150 to 0 gives 75.
    EXPECT_EQ(interpolateColor(rgb(0, 200, 150), rgb(250, 100, 0), 0.5f), rgb(125, 150, 75));
}

// This order is the reverse of Qt's QRgb, which has blue in the low byte, so pixels read from a
// QImage need converting before they are compared.
TEST(InterpolateColor, RedIsTheLowByte) {
    EXPECT_EQ(rgb(1, 2, 3), 0x030201u);
    EXPECT_EQ(redOf(0x030201u), 1u);
    EXPECT_EQ(greenOf(0x030201u), 2u);
    EXPECT_EQ(blueOf(0x030201u), 3u);
}

TEST(ResetColors, AreTheWindowDefaults) {
    const ImageColors c = resetColors();
    EXPECT_EQ(c.background, rgb(0, 200, 150));
    EXPECT_EQ(c.empty, rgb(255, 255, 255));
    EXPECT_EQ(c.disabled, rgb(128, 128, 0));
    EXPECT_EQ(c.sample, rgb(128, 0, 128));
    EXPECT_EQ(c.active, rgb(250, 100, 0));
    EXPECT_EQ(c.min, rgb(192, 192, 192));
    EXPECT_EQ(c.max, rgb(0, 0, 255));
}

// The frame stores its extents beside its edges, so both are filled in to agree. The edges start
// at 10 and 40, not at 0, so a transform that forgot to subtract the origin would fail.
MapFrame frameOf(float width, float height) {
    MapFrame f;
    f.minLon = 10;
    f.maxLon = 10 + width;
    f.minLat = 40;
    f.maxLat = 40 + height;
    f.lonExtent = width;
    f.latExtent = height;
    return f;
}

// The box is 730 by 468, and 99 percent of it is 722.7 by 463.32, cut to 722 by 463. A map twice
// as wide as high keeps 722.7 and takes half of it, 361. At zoom 200 the same map gives 1445.4 by
// 722.7. The tall map keeps the height and takes a third of it, 154. Without any extent in
// latitude the height is 0, whether or not the ratio is kept.
TEST(PictureSize, FitsTheBoxTimesZoomAndNinetyNinePercent) {
    struct Case {
        float width, height;
        int zoom;
        bool keepRatio;
        int expectedWidth, expectedHeight;
    };
    for (const Case& c : {
             Case{2.04f, 1.02f, 100, true, 722, 361},   // twice as wide as high: the width limits
             Case{2.04f, 1.02f, 100, false, 722, 463},  // each side fills its own box side
             Case{2.04f, 1.02f, 200, true, 1445, 722},
             Case{1.0f, 3.0f, 100, true, 154, 463},  // tall: the height limits
             Case{3.06f, 0.0f, 100, true, 722, 0},   // every node on one parallel
             Case{3.06f, 0.0f, 100, false, 722, 0},
         }) {
        const PictureSize size = pictureSize(frameOf(c.width, c.height), 730, 468, c.zoom, c.keepRatio);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " x " << c.height << " zoom " << c.zoom;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << " x " << c.height << " zoom " << c.zoom;
    }
}

using MapFrameOfNodes = test::ImageWorld;

// The nodes of the test world span 0 to 3 both ways, so one percent is 0.03 on each side and the
// extent grows to 3.06.
TEST_F(MapFrameOfNodes, WidensTheNodesByOnePercentOnEachSide) {
    const MapFrame f = mapFrameOf(*world.drainage->nodes);
    EXPECT_FLOAT_EQ(f.minLon, -0.03f);
    EXPECT_FLOAT_EQ(f.maxLon, 3.03f);
    EXPECT_FLOAT_EQ(f.minLat, -0.03f);
    EXPECT_FLOAT_EQ(f.maxLat, 3.03f);
    EXPECT_FLOAT_EQ(f.lonExtent, 3.06f);
    EXPECT_FLOAT_EQ(f.latExtent, 3.06f);
    EXPECT_TRUE(f.isSet());
    EXPECT_FALSE(MapFrame{}.isSet());
}

// Two degrees over 200 pixels make 100 pixels a degree. Rows count down from the north edge at 41,
// so latitude 40.5 is row 50, and row 25 leads back to 40.75.
TEST(MapTransform, NorthIsUpAndPixelsTruncate) {
    const MapTransform t{frameOf(2, 1), 200, 100};
    EXPECT_EQ(t.toPixelX(10), 0);
    EXPECT_EQ(t.toPixelX(11), 100);
    EXPECT_EQ(t.toPixelX(10.0149f), 1);  // 1.49 pixels
    EXPECT_EQ(t.toPixelY(41), 0);        // the top is the north edge
    EXPECT_EQ(t.toPixelY(40), 100);
    EXPECT_EQ(t.toPixelY(40.5f), 50);
    EXPECT_FLOAT_EQ(t.toLon(100), 11);
    EXPECT_FLOAT_EQ(t.toLat(25), 40.75f);
    // Positions far off the map stay far off instead of overflowing.
    EXPECT_GT(t.toPixelX(1e30f), 1000000);
    // Converting a float beyond the range of int is undefined in C++, so the position has to be
    // limited first. Far north gives a large negative row.
    EXPECT_LT(t.toPixelY(1e30f), -1000000);
}

// A map whose nodes share one parallel gets a height of 0, so this case does occur. The way back
// to degrees would divide by zero, and gives 0 instead of the frame's edge.
TEST(MapTransform, APictureWithoutPixelsMapsEverythingToZero) {
    const MapTransform t{frameOf(2, 1), 0, 0};
    EXPECT_EQ(t.toPixelX(11), 0);
    EXPECT_EQ(t.toPixelY(40.5f), 0);
    EXPECT_EQ(t.toLon(5), 0);
    EXPECT_EQ(t.toLat(5), 0);
}

// The slider runs backwards: 100 is generation 0 and 0 is the last one. Generation 50 of 300 lies
// at 83.3, cut to 83, and the 17 steps left from there stand for generation 51. With 500
// generations position 90 is exact.
TEST(TimeSlider, RefreshPositionsAndTheGenerationTheyShow) {
    struct Case {
        int generations, generation, position, shown;
    };
    for (const Case& c :
         {Case{300, 50, 83, 51},  // the slider's 100 steps cannot show generation 50
          Case{500, 50, 90, 50}, Case{300, 300, 0, 300}, Case{300, 0, 100, 0}, Case{0, 0, 100, 0}}) {
        const int position = sliderPositionFor(c.generation, c.generations);
        EXPECT_EQ(position, c.position) << c.generation << " of " << c.generations;
        EXPECT_EQ(displayTimeAt(position, c.generations), c.shown) << c.generation << " of " << c.generations;
    }
    EXPECT_EQ(limitedDisplayTime(-3, 300), 0);
    EXPECT_EQ(limitedDisplayTime(301, 300), 300);
    EXPECT_EQ(limitedDisplayTime(42, 300), 42);
}

TEST(TextNumbers, IntegersAreWholeNumbersOnly) {
    for (const char* good : {"0", "2", " 7", "-3", "+4", "2147483647", "-2147483648"}) {
        EXPECT_TRUE(readInteger(good).has_value()) << good;
    }
    EXPECT_EQ(readInteger(" -12"), -12);
    // A leading blank is accepted but a trailing one is not, and 2147483648 is one past the
    // largest 32-bit integer.
    for (const char* bad : {"", " ", "abc", "2x", "2 ", "1.5", "-", "2147483648", "99999999999999999999"}) {
        EXPECT_FALSE(readInteger(bad).has_value()) << bad;
    }
}

TEST(TextNumbers, ThousandsSeparatorsAndRounding) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 0, "0"}, Case{999, 0, "999"}, Case{1000, 0, "1,000"}, Case{1234567, 0, "1,234,567"},
          Case{0.5, 0, "1"}, Case{123.4, 0, "123"}, Case{1110.6, 0, "1,111"}, Case{1234.5678, 2, "1,234.57"},
          Case{0.3, 2, "0.30"}, Case{-1234, 0, "-1,234"}, Case{-0.4, 0, "0"}}) {
        EXPECT_EQ(groupedNumber(c.value, c.decimals), c.text) << c.value;
    }
}

}  // namespace
}  // namespace vandrel::image
