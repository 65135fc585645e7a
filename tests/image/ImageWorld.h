// The drainage the image tests draw, built into a World with a deterministic demography:
//
//   lat 3                 5
//                       /        seg 4: 5 -> 4
//   lat 2     3       4---6      seg 5: 4 -> 6, level (node 4 starts two segments)
//               \   /            seg 2: 3 -> 2, seg 3: 4 -> 2
//   lat 1         2
//               /                seg 1: 2 -> 1, the mouth
//   lat 0     1
//         lon 0   1   2   3
//
// Every segment's middle lies halfway between its nodes, far from every other segment, so the
// pixel at a middle shows that segment's colour alone.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

#include "core/World.h"
#include "image/Color.h"
#include "image/NetworkImage.h"
#include "network/Drainage.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"

namespace vandrel::test {

// A test window that also runs a callback whenever the simulation asks for a picture.
class HookedWindow : public FakeWindow {
public:
    void drawImage(DisplayMode mode, const std::string& path) override {
        FakeWindow::drawImage(mode, path);
        if (onDrawImage) onDrawImage(mode);
    }
    std::function<void(DisplayMode)> onDrawImage;
};

class ImageWorld : public ::testing::Test {
protected:
    // The drainage is written and built with its database; `generations` of model 1 from a source of
    // 50 on segment 1 with K 100 are simulated when asked for.
    void SetUp() override;
    void TearDown() override { resetClock(); }

    void build();
    void simulate(int generations);
    // One genetic simulation of 10 genes each on segments 2 and 4.
    void simulateGenetics();

    // The image state of a new window showing this drainage at the current generation.
    image::ImageState stateAt(int32_t displayTime) const;
    image::ImageResult draw(DisplayMode mode, int32_t displayTime) const;
    image::ImageResult draw(DisplayMode mode, const image::ImageState& state) const;

    TSegment& seg(int id) const { return *world.drainage->findSegment(id); }
    // The colour of the pixel at the segment's middle.
    image::Rgb middleColour(const image::ImageResult& result, int id) const;

    LogCapture log;
    TempDir dir;
    HookedWindow window;
    World world{&window, 4711};
};

image::Rgb pixelAt(const QImage& picture, int x, int y);

}  // namespace vandrel::test
