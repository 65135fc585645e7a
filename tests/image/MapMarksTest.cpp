// The marks the window draws over its map: where the sample names go, the outline of a selected
// segment, and the picture saved with its legend and caption.
#include <gtest/gtest.h>

#include <QPainter>

#include "ImageWorld.h"
#include "image/AnnotatedPicture.h"
#include "image/MapMarks.h"

namespace vandrel::test {
namespace {

// Checks three helpers that work on a finished map. The SiteLabels tests give placeLabels plain
// points and sizes, need no drainage, and use overlapsAny to compare each name with the others.
// The MarkedImage tests draw one density picture in SetUp, then mark a copy of it or compose a
// saved picture, and judge the outcome by comparing regions and counting colours. QImage copies
// detach when written to, so the fixture's picture stays as the reference.
bool overlapsAny(const QRect& r, const std::vector<QRect>& others, std::size_t except) {
    for (std::size_t j = 0; j < others.size(); ++j) {
        if (j != except && r.intersects(others[j])) return true;
    }
    return false;
}

TEST(SiteLabels, NamesGoBesideTheirSitesOnThePictureWithoutCoveringEachOther) {
    const QSize picture(400, 300);
    const QSize name(60, 14);
    const struct {
        const char* what;
        std::vector<QPoint> sites;
    } cases[] = {
        {"one site", {{100, 100}}},
        {"a site at the right edge", {{395, 150}}},
        {"a site in the bottom right corner", {{398, 298}}},
        {"two sites side by side", {{100, 100}, {140, 100}}},
        {"four sites in a tight row", {{100, 100}, {110, 100}, {120, 100}, {130, 100}}},
        {"a column of sites", {{200, 100}, {200, 112}, {200, 124}}},
    };
    // Names are 60 x 14. At x = 395 of 400 a name cannot stand to the right, and in the corner it
    // cannot go below either. The column's sites lie 12 apart, less than a name's height, so names
    // placed alike would overlap.
    for (const auto& c : cases) {
        const std::vector<QSize> sizes(c.sites.size(), name);
        const std::vector<QRect> places = image::placeLabels(c.sites, sizes, picture);
        ASSERT_EQ(places.size(), c.sites.size()) << c.what;
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(QRect(QPoint(0, 0), picture).contains(places[i])) << c.what << " " << i;
            EXPECT_FALSE(overlapsAny(places[i], places, i)) << c.what << " " << i;
            // Beside its own site: within a few pixels of it, never on it.
            EXPECT_FALSE(places[i].contains(c.sites[i])) << c.what << " " << i;
            // The name grown by 8 pixels on each side must reach its site: a name starting at x =
            // 106 grows to 98 and so takes in a site at x = 100.
            EXPECT_TRUE(places[i].adjusted(-8, -8, 8, 8).contains(c.sites[i])) << c.what << " " << i;
            for (std::size_t j = 0; j < c.sites.size(); ++j)
                EXPECT_FALSE(places[i].contains(c.sites[j]))
                    << c.what << ": name " << i << " covers site " << j;
        }
    }
}

TEST(SiteLabels, TheFirstChoiceIsToTheRight) {
    const auto places = image::placeLabels({{100, 100}}, {{60, 14}}, {400, 300});
    EXPECT_GT(places[0].left(), 100);
}

// The base SetUp has to run first, because simulate needs the drainage built there.
class MarkedImage : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        simulate(12);
        state = stateAt(12);
        result = draw(Density, state);
    }
    image::ImageState state;
    image::ImageResult result;
};

// Each comparison adds 0 or 1. For RGB32 pictures pixel() returns full alpha, as qRgb does, so
// whole values can be compared.
int countColour(const QImage& picture, QRgb colour) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == colour;
    }
    return n;
}

TEST_F(MarkedImage, ASelectedSegmentGetsADarkBandAroundItsOwnColour) {
    QImage marked = result.picture;
    const TSegment& s = seg(3);
    image::outlineSegment(marked, result.transform, s, image::rgb(250, 100, 0), 2);
    // With no black in the picture beforehand, the black pixels counted next can come from the
    // outline alone.
    EXPECT_EQ(countColour(result.picture, qRgb(0, 0, 0)), 0);
    EXPECT_GT(countColour(marked, qRgb(0, 0, 0)), 10);
    // The middle of the segment is in the inner colour.
    const QPoint middle(result.transform.toPixelX(s.lon), result.transform.toPixelY(s.lat));
    EXPECT_EQ(marked.pixel(middle + QPoint(0, 0)), qRgb(250, 100, 0));
    // A width of 0 draws no segment, and no outline either.
    QImage none = result.picture;
    image::outlineSegment(none, result.transform, s, image::rgb(250, 100, 0), 0);
    EXPECT_EQ(none, result.picture);
}

TEST_F(MarkedImage, TheSavedPictureHoldsTheLegendTheMapAndTheCaption) {
    const QImage saved = image::annotatedPicture(result.picture, result.legend, "Density, 12 generations");
    // QImage equality covers size and format as well as pixels, so the parts must be pasted
    // unscaled.
    EXPECT_EQ(saved.copy(0, 0, result.legend.width(), result.legend.height()), result.legend);
    const int mapLeft = result.legend.width() + 4;
    EXPECT_EQ(saved.copy(mapLeft, 0, result.picture.width(), result.picture.height()), result.picture);
    EXPECT_GT(saved.height(), std::max(result.picture.height(), result.legend.height()));
    // The caption: dark pixels in the strip below.
    const QImage strip = saved.copy(0, saved.height() - 14, saved.width(), 14);
    // All pixels less the white ones leaves the text, with its smoothed grey pixels.
    EXPECT_GT(strip.width() * strip.height() - countColour(strip, qRgb(255, 255, 255)), 20);
    // A caption longer than the picture widens it.
    const QImage narrow =
        image::annotatedPicture(QImage(20, 20, QImage::Format_RGB32), QImage(), std::string(60, 'W'));
    EXPECT_GT(narrow.width(), 200);
}

}  // namespace
}  // namespace vandrel::test
