// Drawing on the shown picture: selection by click, the highlight and its undoing, and the overlays.
#include <gtest/gtest.h>

#include "ImageWorld.h"
#include "image/ScreenOverlays.h"
#include "network/Population.h"

namespace vandrel::test {
namespace {

using image::Rgb;

// Paints on a picture that is already drawn and reads back the middles of the segments. ShownImage
// keeps picture, transform and state together, and screen() hands them to the overlay functions,
// which paint into the fixture's own picture, so middle() sees a change at once. Tests therefore
// read the colours they need, or copy the picture, before they draw. The highlight is undone with
// the colour that ActiveSegment carries from one call to the next.
const image::ImageColors kColors;

class ShownImage : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        simulate(12);
        state = stateAt(12);
        result = draw(Density, state);
    }
    image::Screen screen() { return {result.picture, result.transform, state}; }
    image::Rgb middle(int id) const { return middleColour(result, id); }

    image::ImageState state;
    image::ImageResult result;
};

TEST_F(ShownImage, AClickSelectsTheSegmentUnderIt) {
    for (int id = 1; id <= 5; ++id) {
        const TSegment& s = seg(id);
        const int x = result.transform.toPixelX(s.lon), y = result.transform.toPixelY(s.lat);
        EXPECT_EQ(image::segmentAtPixel(*world.drainage, result.transform, x, y), &s) << id;
    }
}

TEST_F(ShownImage, AClickBeforeADrainageIsShownSelectsNothing) {
    EXPECT_EQ(image::segmentAtPixel(*world.drainage, image::MapTransform{}, 10, 10), nullptr);
}

TEST_F(ShownImage, TheHighlightSavesTheColourAndGivesItBack) {
    const Rgb two = middle(2), four = middle(4);
    ASSERT_NE(two, kColors.active);
    image::ActiveSegment active;
    image::Screen s = screen();

    image::highlightSegment(s, *world.drainage, active, &seg(2));
    EXPECT_EQ(active.id, 2);
    EXPECT_EQ(active.savedColor, two);
    EXPECT_EQ(middle(2), kColors.active);

    // Moving the highlight takes one call: the old segment gets its saved colour back, and the new
    // one is saved and painted. A null segment, as below, does the first half alone.
    image::highlightSegment(s, *world.drainage, active, &seg(4));
    EXPECT_EQ(middle(2), two);
    EXPECT_EQ(middle(4), kColors.active);

    image::highlightSegment(s, *world.drainage, active, nullptr);
    EXPECT_EQ(middle(4), four);
    EXPECT_FALSE(active.isSet());
}

TEST_F(ShownImage, AHighlightOfASegmentThatIsGoneIsForgotten) {
    image::ActiveSegment active{99, kColors.sample};  // from a drainage since rebuilt
    image::Screen s = screen();
    const QImage before = result.picture;
    // The drainage has segments 1 to 5, so 99 is not found: nothing is repainted and the saved
    // colour is dropped.
    image::highlightSegment(s, *world.drainage, active, nullptr);
    EXPECT_EQ(result.picture, before);
    EXPECT_FALSE(active.isSet());
}

TEST_F(ShownImage, WatershedsArePurple) {
    image::Screen s = screen();
    const Rgb one = middle(1), two = middle(2), four = middle(4);
    image::drawWatersheds(s, *world.drainage);
    // Node 4 is the upper node of segments 3 and 5.
    EXPECT_EQ(middle(3), image::kWatershedPurple);
    EXPECT_EQ(middle(5), image::kWatershedPurple);
    EXPECT_EQ(middle(1), one);
    EXPECT_EQ(middle(2), two);
    EXPECT_EQ(middle(4), four);
}

TEST_F(ShownImage, PopulationSegmentsInTheSampleAndActiveColours) {
    image::Screen s = screen();
    const Rgb three = middle(3);
    image::drawPopulationSegments(s, world.getSamplePopulations(), world.getSourcePopulations());
    // The samples lie on segments 2 and 4 and the source on segment 1. Segment 3 is in neither
    // list and must keep its colour.
    EXPECT_EQ(middle(2), kColors.sample);
    EXPECT_EQ(middle(4), kColors.sample);
    EXPECT_EQ(middle(1), kColors.active);
    EXPECT_EQ(middle(3), three);
}

TEST_F(ShownImage, CrossesMarkThePositionsOfThePopulations) {
    dir.write("Placed.txt", "1\n1\nName Genes Lon Lat\nEast 10 2.5 0.5\n");
    world.settings.sampleFile = "Placed.txt";
    // Dropping the populations already loaded makes the next getSamplePopulations() read
    // Placed.txt.
    world.samplePopulations.reset();
    image::Screen s = screen();
    image::drawPopulationCrosses(s, world.getSamplePopulations(), nullptr);
    const int x = result.transform.toPixelX(2.5f), y = result.transform.toPixelY(0.5f);
    // Pixel rows grow downwards, so (-5, 5) is the lower left tip. (2, -1) lies beside the
    // diagonal, which shows that the strokes are more than one pixel wide.
    for (const auto& [dx, dy] : {std::pair{-5, 5}, {-5, -5}, {0, 0}, {4, -4}, {1, 1}, {2, -1}}) {
        EXPECT_EQ(pixelAt(result.picture, x + dx, y + dy), kColors.sample) << dx << "," << dy;
    }
    EXPECT_EQ(pixelAt(result.picture, x - 6, y + 6), kColors.background);
    EXPECT_EQ(pixelAt(result.picture, x + 7, y), kColors.background);
}

TEST_F(ShownImage, OverlayFailuresAreLoggedAndDrawNothing) {
    state.segmentWidth = "wide";
    image::Screen s = screen();
    const QImage before = result.picture;
    // Fetched before the log is cleared, so that anything logged while loading stays out of the
    // comparison.
    PopulationVector* samples = world.getSamplePopulations();
    log.clear();
    image::drawWatersheds(s, *world.drainage);
    image::drawPopulationCrosses(s, samples, nullptr);
    EXPECT_EQ(result.picture, before);
    // Two watershed segments and two sample crosses give one message each, so the crosses depend
    // on the segment width too. The calls log and return; they do not throw.
    EXPECT_EQ(log.text(),
              "\nERROR: The segment couldn't be displayed!\n\nERROR: The segment couldn't be displayed!\n"
              "\nERROR: The cross couldn't be drawn!\n\nERROR: The cross couldn't be drawn!\n");
}

}  // namespace
}  // namespace vandrel::test
