// The picture of the drainage: each display mode's colours, present, empty and disabled segments,
// the width rule, the failures, and the genetic modes.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "ImageWorld.h"
#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "image/Canvas.h"
#include "image/SegmentValues.h"

namespace vandrel::test {
namespace {

using image::interpolateColor;
using image::Rgb;

// Compares drawn pictures with values read from the segments. A test typically simulates some
// generations, takes an ImageState for the generation to show, draws, and reads the pixel at a
// segment's middle. Two times matter: the shown generation picks the values, while the clock's
// generation sets the scale maximum they are divided by. Bad texts in the state and files that
// cannot be written are checked through the captured log, cleared before the call so that its
// whole text can be compared.
const image::ImageColors kColors;

// What a segment shows in a demographic mode, read from the database as the modes define it.
double valueOf(DisplayMode mode, const TSegment& s, int32_t t) {
    // Zero or less means empty to the caller. Occupation turns a size into 0 or 1, and an arrival
    // of 0 (the source) or -1 (never settled) counts as empty too. ArrivalTime and
    // CarryingCapacity do not depend on t.
    switch (mode) {
        case Density:
            return sizeAt(s, t);
        case Migration:
            return keptImmigrantsAt(s, t);
        case Occupation:
            return sizeAt(s, t) > 0;
        case ArrivalTime:
            return firstArrival(s, 1);
        case CarryingCapacity:
            return s.state.K;
        default:
            ADD_FAILURE() << "not a demographic mode";
            return 0;
    }
}

TEST_F(ImageWorld, NothingIsDrawnBeforeADrainageIsShown) {
    image::ImageState state;  // no frame yet
    EXPECT_FALSE(image::drawImage(Density, state, world, currentGeneration).drawn);
}

TEST_F(ImageWorld, SegmentsTakeTheColourOfTheirValueInEachDemographicMode) {
    simulate(12);
    struct Mode {
        DisplayMode mode;
        Rgb empty, low, high;
    };
    // Occupation has white for both empty and low, and its maximum of 1 puts an occupied segment
    // at the very end of the ramp, so it shows just two colours.
    const Mode modes[] = {{Density, kColors.empty, kColors.min, kColors.max},
                          {Migration, kColors.empty, kColors.min, kColors.max},
                          {Occupation, image::kWhite, image::kWhite, kColors.max},
                          {ArrivalTime, kColors.empty, kColors.min, kColors.max},
                          {CarryingCapacity, kColors.empty, kColors.min, kColors.max}};
    int emptySeen = 0, rampSeen = 0;
    for (const Mode& m : modes) {
        for (const int32_t shown : {1, 12}) {
            double maximum = 0;  // at the current generation, over all segments (all are kept here)
            for (int id = 1; id <= 5; ++id)
                maximum = std::max(maximum, valueOf(m.mode, seg(id), currentGeneration));
            if (m.mode == Occupation) maximum = 1;
            // Arrival times are scaled by the length of the run: an arrival at generation 2 of 12
            // gets the fraction 2 / 12.
            if (m.mode == ArrivalTime) maximum = world.settings.nbGenerations;
            const image::ImageResult result = draw(m.mode, shown);
            ASSERT_TRUE(result.drawn);
            EXPECT_EQ(result.scaleMaximum, maximum);
            for (int id = 1; id <= 5; ++id) {
                const double v = valueOf(m.mode, seg(id), shown);
                const Rgb expected = v > 0 ? interpolateColor(m.low, m.high, float(v / maximum)) : m.empty;
                EXPECT_EQ(middleColour(result, id), expected)
                    << "mode " << m.mode << " generation " << shown << " segment " << id << " value " << v;
                (v > 0 ? rampSeen : emptySeen)++;
            }
        }
    }
    // Of the 50 checks (5 modes, 2 generations, 5 segments) more than 5 must fall on each branch;
    // otherwise one of the colour rules could go untested.
    EXPECT_GT(emptySeen, 5);  // the example shows both kinds
    EXPECT_GT(rampSeen, 5);
}

TEST_F(ImageWorld, TheBackgroundFillsThePictureAroundTheSegments) {
    simulate(5);
    const image::ImageResult result = draw(Density, 5);
    EXPECT_EQ(result.picture.size(), QSize(463, 463));  // a square frame in the 730 x 468 box
    EXPECT_EQ(pixelAt(result.picture, 0, 0), kColors.background);
    EXPECT_EQ(pixelAt(result.picture, 462, 462), kColors.background);
    EXPECT_EQ(pixelAt(result.picture, 300, 400), kColors.background);  // south-east, no river
}

TEST_F(ImageWorld, EmptyKeptSegmentsAndSegmentsWithoutKeepMark) {
    simulate(1);  // only the source segment and its neighbours are settled
    seg(4).keep = false;
    for (const DisplayMode mode : {Density, Occupation}) {
        // The missing mark wins over the mode's colours: segment 4 shows as disabled, not as
        // empty, while segment 5, empty but kept, takes the mode's empty colour.
        const image::ImageResult result = draw(mode, 0);
        EXPECT_EQ(middleColour(result, 4), kColors.disabled) << mode;
        EXPECT_EQ(middleColour(result, 5), mode == Occupation ? image::kWhite : kColors.empty) << mode;
        EXPECT_NE(middleColour(result, 1), middleColour(result, 5)) << mode;  // the source has people
    }
}

TEST_F(ImageWorld, ValuesAboveTheScaleMaximumShowTheMaximumColour) {
    simulate(12);
    // The scale maximum is taken at the clock's generation: at generation 1 it is far below the
    // sizes shown at generation 12.
    const image::ImageResult result = image::drawImage(Density, stateAt(12), world, 1);
    // Guards the premise of the test: a size above the maximum gives a fraction over 1, which has
    // to stop at the end of the ramp. Without it, a fraction of exactly 1 would pass as well.
    ASSERT_GT(sizeAt(seg(1), 12), maxPopulationSize(*world.drainage, 1));
    EXPECT_EQ(middleColour(result, 1), kColors.max);
}

TEST_F(ImageWorld, ArrivalTimeShowsTheSourceAndNeverColonisedSegmentsEmpty) {
    simulate(1);
    // After one generation the scale is 1, so segment 2, reached at generation 1, gets 1 / 1 and
    // the full maximum colour. Arrivals of 0 and -1 are not above zero and stay empty.
    image::ImageResult result = draw(ArrivalTime, 1);
    ASSERT_EQ(firstArrival(seg(1), 1), 0);
    ASSERT_EQ(firstArrival(seg(4), 1), -1);
    ASSERT_EQ(firstArrival(seg(2), 1), 1);
    EXPECT_EQ(middleColour(result, 1), kColors.empty);
    EXPECT_EQ(middleColour(result, 4), kColors.empty);
    EXPECT_EQ(middleColour(result, 2), kColors.max);

    simulate(12);  // the scale is the number of generations
    result = draw(ArrivalTime, 12);
    ASSERT_EQ(firstArrival(seg(4), 1), 2);
    EXPECT_EQ(middleColour(result, 4), interpolateColor(kColors.min, kColors.max, 2.0f / 12.0f));
}

TEST_F(ImageWorld, PresenceFollowsTheKeepMarksOnlyAtTheCurrentGenerationWithTheKnobShown) {
    // Segment 4 is covered from generation 3 to 5 by the dynamic environment.
    dir.write("Environment.txt", "3 ice.txt\n6 thaw.txt\n");
    // A map file holds a title, then 0 for covered or 1 for open, then the segment it applies to,
    // here 4.
    dir.write("ice.txt", "ice\n0\n4\n");
    dir.write("thaw.txt", "thaw\n1\n4\n");
    // SetUp has already built the drainage without these settings, so they are set first and
    // build() is run again.
    world.settings.dynamicEnvironment = true;
    world.settings.dynamicEnvFile = "Environment.txt";
    build();
    simulate(8);
    seg(5).keep = false;  // a mark the maps know nothing of
    struct Case {
        int32_t shown;
        bool knob;
        bool fourPresent, fivePresent;
    };
    // Segment 4 tells the periods apart: covered at 4, open at 2 and 6. Segment 5 tells the
    // sources apart: it is missing just when the keep marks are read instead of the maps.
    for (const Case& c : {Case{8, true, true, false},  // the marks
                          Case{8, false, true, true},  // the maps at 8
                          Case{4, true, false, true}, Case{2, true, true, true}, Case{6, true, true, true}}) {
        image::ImageState state = stateAt(c.shown);
        state.sliderKnobVisible = c.knob;
        const image::ImageResult result = draw(Occupation, state);
        EXPECT_EQ(middleColour(result, 4) != kColors.disabled, c.fourPresent)
            << c.shown << " knob " << c.knob;
        EXPECT_EQ(middleColour(result, 5) != kColors.disabled, c.fivePresent)
            << c.shown << " knob " << c.knob;
    }
}

TEST_F(ImageWorld, WidthDrawsThatManyRowsUnderALevelSegment) {
    const TSegment& level = seg(5);  // from node 4 at (2, 2) to node 6 at (3, 2)
    // Rows are counted downwards from the segment's middle until the background begins. Width 3
    // colours y, y + 1 and y + 2, width 0 colours nothing, and the row above y stays background.
    for (const int width : {0, 1, 2, 3, 5}) {
        image::ImageState state = stateAt(0);
        state.segmentWidth = std::to_string(width);
        const image::ImageResult result = draw(Density, state);
        const int x = result.transform.toPixelX(level.lon), y = result.transform.toPixelY(level.lat);
        const int end = result.transform.toPixelX(level.tNode->lon);
        int rows = 0;
        while (pixelAt(result.picture, x, y + rows) != kColors.background) ++rows;
        EXPECT_EQ(rows, width) << "width " << width;
        EXPECT_EQ(pixelAt(result.picture, x, y - 1), kColors.background) << "width " << width;
        // For width 3 the row tested is y + 2: coloured at end - 1, background at end. Width 1 has
        // no shifted row, so it is left out.
        if (width > 1) {
            // The last row is the polyline shifted down: up to its end point, which is left out.
            EXPECT_NE(pixelAt(result.picture, end - 1, y + width - 1), kColors.background)
                << "width " << width;
            EXPECT_EQ(pixelAt(result.picture, end, y + width - 1), kColors.background) << "width " << width;
        }
    }
}

TEST_F(ImageWorld, AWidthThatIsNoIntegerLosesEverySegmentButNotThePicture) {
    image::ImageState state = stateAt(0);
    // The whole text has to be an integer; reading just the leading digits would accept this one
    // as 2.
    state.segmentWidth = "2px";
    log.clear();
    const image::ImageResult result = draw(Density, state);
    ASSERT_TRUE(result.drawn);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(middleColour(result, id), kColors.background) << id;
    std::string expected;
    for (int id = 1; id <= 5; ++id)
        expected += "\nERROR: Segment " + std::to_string(id) + " couldn't be displayed!\n";
    EXPECT_EQ(log.text(), expected);
}

TEST_F(ImageWorld, AMaxDensityTextThatIsNoIntegerFailsTheModesThatReadIt) {
    simulate(3);
    struct Case {
        DisplayMode mode;
        bool densityText;  // which box holds the bad text
        bool fails;
    };
    // Each mode reads its own box: Density and Simulation the density text, Migration the
    // migration text, Occupation neither. A bad text in a box the mode does not read must do no
    // harm.
    for (const Case& c :
         {Case{Density, true, true}, Case{Simulation, true, true}, Case{Migration, false, true},
          Case{Migration, true, false}, Case{Density, false, false}, Case{Occupation, true, false}}) {
        log.clear();
        image::ImageState state = stateAt(3);
        (c.densityText ? state.maxDensityDensity : state.maxDensityMigration) = "1e3";
        if (c.fails) {
            // Unlike a bad width, which costs the segments but not the picture, a bad maximum ends
            // the whole drawing: it is logged once and the exception reaches the caller.
            EXPECT_ANY_THROW(draw(c.mode, state)) << c.mode;
            EXPECT_EQ(log.text(), " \nERROR: Creating an image!\n") << c.mode;
        } else {
            EXPECT_TRUE(draw(c.mode, state).drawn) << c.mode;
            EXPECT_EQ(log.text(), "") << c.mode;
        }
    }
}

TEST_F(ImageWorld, TheMaximumLabelsOfDensityAndMigration) {
    simulate(6);
    const image::ImageResult density = draw(Density, 6);
    EXPECT_EQ(density.labelMaxDensityDensity, std::to_string(maxPopulationSize(*world.drainage, 6)));
    // The labels are optional values: a mode fills the one for its own box and leaves the other
    // unset, which a caller can tell apart from a label of 0.
    EXPECT_FALSE(density.labelMaxDensityMigration);
    const image::ImageResult migration = draw(Migration, 6);
    EXPECT_EQ(migration.labelMaxDensityMigration, std::to_string(maxImmigrants(*world.drainage, 6)));
    EXPECT_FALSE(migration.labelMaxDensityDensity);
    EXPECT_FALSE(draw(CarryingCapacity, 6).labelMaxDensityDensity);

    // With no migrant anywhere the label says so, while the scale runs to 1.
    const image::ImageResult none = image::drawImage(Migration, stateAt(0), world, 0);
    EXPECT_EQ(none.labelMaxDensityMigration, "0");
    EXPECT_EQ(none.scaleMaximum, 1);
}

TEST_F(ImageWorld, WithoutADatabaseEverySegmentIsEmpty) {
    world.stateDB.reset();
    const image::ImageResult result = draw(Density, 0);
    EXPECT_EQ(result.scaleMaximum, 1);
    // Without a database the label is unset rather than "0", while the scale still gets 1 as a
    // usable divisor.
    EXPECT_FALSE(result.labelMaxDensityDensity);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(middleColour(result, id), kColors.empty) << id;
}

TEST_F(ImageWorld, PicturesWrittenAsBmpAndPngHoldTheDrawing) {
    simulate(4);
    for (const auto& [format, name] :
         {std::pair{image::ImageFormat::Bmp, "p.bmp"}, std::pair{image::ImageFormat::Png, "p.png"}}) {
        const image::ImageResult result =
            image::drawImageToFile(Density, stateAt(4), world, currentGeneration, dir.file(name), format);
        QImage read(QString::fromStdString(dir.file(name)));
        ASSERT_FALSE(read.isNull()) << name;
        EXPECT_EQ(read.size(), result.picture.size()) << name;
        // The file reader picks its own pixel format and QImage equality includes the format,
        // hence the conversion. BMP and PNG lose no colours, so the pixels must match exactly.
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), result.picture) << name;
    }
    log.clear();
    EXPECT_ANY_THROW(image::drawImageToFile(Density, stateAt(4), world, currentGeneration,
                                            dir.file("no/such/folder/p.bmp"), image::ImageFormat::Bmp));
    EXPECT_EQ(log.text(), " \nERROR: Creating an image!\n");
}

}  // namespace
}  // namespace vandrel::test
