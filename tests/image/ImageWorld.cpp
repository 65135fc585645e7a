/*
 * Builds a small world of five segments from files written to a temporary folder, runs it and
 * paints it for the image tests. SetUp writes the inputs, chooses the settings and builds the
 * world, but simulates nothing: a test calls simulate first and simulateGenetics after it when it
 * needs their results. The draw methods then paint the world as it stands at that moment, and
 * middleColour finds a segment again through the transform returned with the picture.
 */
#include "ImageWorld.h"

#include "demography/StateDB.h"
#include "image/Canvas.h"
#include "support/DrainageFixtures.h"
#include "util/OutputPath.h"

namespace vandrel::test {

namespace {

constexpr const char* kNodes =
    "Title: image test nodes\nDate: Mon Jan 05 14:03:07 2004\nNodes: 6\nNodeID\tLon\tLat\n"
    "1\t0\t0\n2\t1\t1\n3\t0\t2\n4\t2\t2\n5\t3\t3\n6\t3\t2\n";

// Each Lon and Lat is the midpoint of the segment's two nodes: segment 2 joins (0, 2) and (1, 1),
// hence (0.5, 1.5). middleColour relies on this to hit the drawn line.
constexpr const char* kSegments =
    "Title: image test segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: "
    "5\nSegID\tFNode\tTNode\tLength\tLon\tLat\t\n"
    "1\t2\t1\t1000\t0.5\t0.5\n2\t3\t2\t1000\t0.5\t1.5\n3\t4\t2\t1000\t1.5\t1.5\n4\t5\t4\t1000\t2.5\t2.5\n"
    "5\t4\t6\t1000\t2.5\t2\n";

}  // namespace

image::Rgb pixelAt(const QImage& picture, int x, int y) {
    return image::fromArgb(picture.pixel(x, y));
}

void ImageWorld::SetUp() {
    resetClock();
    dir.write("Nodes.txt", kNodes);
    dir.write("Segments.txt", kSegments);
    dir.write("Sources.txt", "1\n0\nName Size SegID Resize Migration\nSource 50 1 0 0\n");
    dir.write("Samples.txt", "2\n0\nName Genes SegID\nWest 10 2\nNorth 10 4\n");
    projectFolder = dir.folder();
    TSettings& s = world.settings;
    s.nodeFile = "Nodes.txt";
    s.segmentFile = "Segments.txt";
    s.initialPopFile = "Sources.txt";
    s.sampleFile = "Samples.txt";
    // The small settings come first, so that the values assigned below have the last word.
    useSmallSettings(world, 20);
    s.growthRate = 0.5f;  // colonisation within a few generations
    s.nbGeneticSims = 1;
    s.maxCoalGenerations = 100000;
    s.nbIndepLoci = 1;
    s.nbLinkedLoci = 10;
    s.setDataType(2);
    build();
}

void ImageWorld::build() {
    world.BuildWorld();
    world.BuildDB();
}

void ImageWorld::simulate(int generations) {
    world.settings.nbGenerations = generations;
    world.SimulateDemography();
}

void ImageWorld::simulateGenetics() {
    world.SimulateGeneticData();
}

image::ImageState ImageWorld::stateAt(int32_t displayTime) const {
    image::ImageState state;
    state.frame = image::mapFrameOf(*world.drainage->nodes);
    state.displayTime = displayTime;
    state.sliderKnobVisible = true;
    return state;
}

image::ImageResult ImageWorld::draw(DisplayMode mode, int32_t displayTime) const {
    return draw(mode, stateAt(displayTime));
}

image::ImageResult ImageWorld::draw(DisplayMode mode, const image::ImageState& state) const {
    return image::drawImage(mode, state, world, currentGeneration);
}

image::Rgb ImageWorld::middleColour(const image::ImageResult& result, int id) const {
    const TSegment& s = seg(id);
    return pixelAt(result.picture, result.transform.toPixelX(s.lon), result.transform.toPixelY(s.lat));
}

}  // namespace vandrel::test
