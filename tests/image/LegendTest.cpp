// The legend: its colour ramp, the halves of the occupation legend and the value labels.
#include <gtest/gtest.h>

#include <QImage>

#include "ImageWorld.h"
#include "image/Legend.h"

namespace vandrel::image {
namespace {

// Checks the legend pixel by pixel and label by label. legendOf paints one legend, 70 pixels wide,
// in a mode's colours; the tests read single pixels at column 66, clear of the texts, and find
// text with hasInk, which looks for near-black pixels in a band of rows. legendLabels gives texts
// and rows as data, so wording and positions are compared without reading pixels.
const ImageColors kColors;

QImage legendOf(DisplayMode mode, double maximum, int height = 468) {
    // QImage leaves the pixels of a new image uninitialised, so drawLegend has to paint the whole
    // area; the checks would otherwise read chance values.
    QImage legend(70, height, QImage::Format_RGB32);
    drawLegend(legend, mode, modeColors(mode, kColors), maximum);
    return legend;
}

// Dark pixels of text (smoothed text has grey ones too) between two rows.
bool hasInk(const QImage& image, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb c = test::pixelAt(image, x, y);
            if (redOf(c) < 100 && greenOf(c) < 100 && blueOf(c) < 100) return true;
        }
    }
    return false;
}

TEST(ModeColors, OccupationIsWhiteToMaxAndSimulationStopsHalfway) {
    const ModeColors occupation = modeColors(Occupation, kColors);
    EXPECT_EQ(occupation.empty, kWhite);
    EXPECT_EQ(occupation.low, kWhite);
    EXPECT_EQ(occupation.high, kColors.max);
    const ModeColors simulation = modeColors(Simulation, kColors);
    EXPECT_EQ(simulation.low, kColors.min);
    EXPECT_EQ(simulation.high, rgb(96, 96, 223));
    const ModeColors density = modeColors(Density, kColors);
    EXPECT_EQ(density.empty, kColors.empty);
    EXPECT_EQ(density.high, kColors.max);
}

TEST(Legend, OccupationHasAWhiteUpperAndAMaxColouredLowerHalf) {
    const QImage legend = legendOf(Occupation, 1);
    const int x = 66;  // right of the texts
    // The halves meet at 468 / 2 = 234: row 233 is the last white one and row 234 the first in the
    // maximum colour.
    for (const int y : {0, 100, 233}) EXPECT_EQ(test::pixelAt(legend, x, y), kWhite) << y;
    for (const int y : {234, 300, 467}) EXPECT_EQ(test::pixelAt(legend, x, y), kColors.max) << y;
    EXPECT_TRUE(hasInk(legend, 0, 20));     // "Empty"
    EXPECT_TRUE(hasInk(legend, 234, 254));  // "Colonized"
    EXPECT_FALSE(hasInk(legend, 30, 230));
    // The text stands on an opaque white ground inside the blue half.
    bool whiteInBlue = false;
    for (int x2 = 3; x2 < 40; ++x2) whiteInBlue |= test::pixelAt(legend, x2, 236) == kWhite;
    EXPECT_TRUE(whiteInBlue);
    const std::vector<LegendLabel> labels = legendLabels(Occupation, 1, 468);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "Empty");
    EXPECT_EQ(labels[0].y, 0);
    EXPECT_EQ(labels[1].text, "Colonized");
    EXPECT_EQ(labels[1].y, 234);
}

TEST(Legend, OtherModesStartWithSixRowsOfTheEmptyColourThenRamp) {
    const int h = 468;
    const QImage legend = legendOf(Density, 50, h);
    const int x = 66;
    for (int y = 0; y < 6; ++y) EXPECT_EQ(test::pixelAt(legend, x, y), kColors.empty) << y;
    EXPECT_EQ(test::pixelAt(legend, x, 6), kColors.min);
    // The ramp has 468 - 6 = 462 rows, and row y takes the fraction (y - 6) / 462. Row 237 gives
    // 231 / 462, exactly half; the last row gives 461 / 462, one step short of the maximum colour.
    EXPECT_EQ(test::pixelAt(legend, x, 237), interpolateColor(kColors.min, kColors.max, 231.0f / 462.0f));
    EXPECT_EQ(test::pixelAt(legend, x, h - 1), interpolateColor(kColors.min, kColors.max, 461.0f / 462.0f));
    for (int l = 0; l < 10; ++l) EXPECT_TRUE(hasInk(legend, 46 * l, 46 * l + 14)) << "label " << l;
}

TEST(Legend, LabelsAreTenthsOfTheMaximumWithThousandsSeparators) {
    struct Case {
        DisplayMode mode;
        double maximum;
        std::vector<std::string> texts;
    };
    // Label l stands for maximum * l / 10. With 1234, label 4 is 493.6 and reads 494, and label 9
    // is 1110.6 and reads 1,111. Coalescences keeps two decimals here, while ArrivalTime rounds to
    // whole numbers even for a maximum of 1, so 0.4 reads 0 and 0.5 reads 1.
    for (const Case& c :
         {Case{Density, 1234, {"0", "123", "247", "370", "494", "617", "740", "864", "987", "1,111"}},
          Case{Coalescences,
               3,
               {"0.00", "0.30", "0.60", "0.90", "1.20", "1.50", "1.80", "2.10", "2.40", "2.70"}},
          Case{ArrivalTime, 1, {"0", "0", "0", "0", "0", "1", "1", "1", "1", "1"}},
          Case{Migration,
               120000,
               {"0", "12,000", "24,000", "36,000", "48,000", "60,000", "72,000", "84,000", "96,000",
                "108,000"}}}) {
        const std::vector<LegendLabel> labels = legendLabels(c.mode, c.maximum, 468);
        ASSERT_EQ(labels.size(), 10u);
        for (int l = 0; l < 10; ++l) {
            EXPECT_EQ(labels[std::size_t(l)].text, c.texts[std::size_t(l)]) << c.mode << " label " << l;
            EXPECT_EQ(labels[std::size_t(l)].y, 46 * l);
        }
    }
}

TEST(Legend, TinyLegendsDrawWithoutFailing) {
    // Up to height 6 no row is left for the ramp, and at exactly 6 its row count, the divisor of
    // the fractions, is zero. Height 7 leaves one ramp row.
    for (const int h : {1, 5, 6, 7}) {
        const QImage legend = legendOf(Density, 10, h);
        EXPECT_EQ(test::pixelAt(legend, 66, 0), kColors.empty) << h;
    }
}

}  // namespace
}  // namespace vandrel::image
