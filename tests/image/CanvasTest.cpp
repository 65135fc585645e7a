// The pen: lines leave out their end point, polylines paint each corner once, and lines reaching
// far outside the picture are clipped to it.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <utility>

#include "ImageWorld.h"
#include "image/Canvas.h"

namespace vandrel::image {
namespace {

constexpr Rgb kGround = rgb(1, 2, 3);
constexpr Rgb kInk = rgb(200, 10, 20);

struct Sheet {
    Sheet(int width, int height) : picture(width, height, QImage::Format_RGB32), canvas(picture) {
        canvas.fill(kGround);
        canvas.setPen(kInk);
    }
    std::set<std::pair<int, int>> inked() const {
        std::set<std::pair<int, int>> pixels;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (test::pixelAt(picture, x, y) == kInk) pixels.insert({x, y});
            }
        }
        return pixels;
    }
    QImage picture;
    Canvas canvas;
};

using Pixels = std::set<std::pair<int, int>>;

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        Pixels expected;
    };
    for (const Case& c :
         {Case{1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}}}, Case{4, 1, 1, 1, {{4, 1}, {3, 1}, {2, 1}}},
          Case{2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}}, Case{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
          Case{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // halves round up
          Case{3, 3, 3, 3, {}}}) {
        Sheet sheet(8, 8);
        sheet.canvas.moveTo(c.x0, c.y0);
        sheet.canvas.lineTo(c.x1, c.y1);
        EXPECT_EQ(sheet.inked(), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(Canvas, APolylinePaintsItsCornerButNotItsLastPoint) {
    Sheet sheet(8, 8);
    sheet.canvas.moveTo(1, 1);
    sheet.canvas.lineTo(3, 1);
    sheet.canvas.lineTo(3, 3);
    EXPECT_EQ(sheet.inked(), (Pixels{{1, 1}, {2, 1}, {3, 1}, {3, 2}}));
}

TEST(Canvas, FarOffLinesAreClippedToThePicture) {
    Sheet sheet(6, 4);
    sheet.canvas.moveTo(-16000000, 2);
    sheet.canvas.lineTo(16000000, 2);  // through the picture: its whole row
    sheet.canvas.moveTo(-16000000, -16000000);
    sheet.canvas.lineTo(-15000000, 16000000);  // wholly left of it: nothing
    EXPECT_EQ(sheet.inked(), (Pixels{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));

    // A steep line entering from above keeps the pixels it would have had unclipped.
    Sheet steep(4, 4);
    steep.canvas.moveTo(0, -4);
    steep.canvas.lineTo(2, 4);
    EXPECT_EQ(steep.inked(), (Pixels{{1, 0}, {1, 1}, {2, 2}, {2, 3}}));
}

TEST(Canvas, PixelsReadBackAndNothingOutside) {
    Sheet sheet(3, 3);
    sheet.canvas.row(1, kWhite);
    Rgb colour = 0;
    EXPECT_TRUE(sheet.canvas.pixel(2, 1, colour));
    EXPECT_EQ(colour, kWhite);
    EXPECT_TRUE(sheet.canvas.pixel(0, 0, colour));
    EXPECT_EQ(colour, kGround);
    EXPECT_FALSE(sheet.canvas.pixel(3, 0, colour));
    EXPECT_FALSE(sheet.canvas.pixel(0, -1, colour));
    sheet.canvas.row(7, kWhite);  // off the picture: ignored
}

}  // namespace
}  // namespace vandrel::image
