// Pen drawing on a picture the way the drawing routines expect it: a 1-pixel pen that moves to a
// point and draws lines to the next point without painting that end point, so that a polyline
// paints each of its corners once. Lines are clipped to the picture, so positions far outside it
// cost no more than the picture's own width or height.
#pragma once

#include <QImage>
#include <cstdint>

#include "image/Color.h"

namespace vandrel::image {

class Canvas {
public:
    explicit Canvas(QImage& picture);

    void fill(Rgb colour);
    void setPen(Rgb colour);
    void moveTo(int64_t x, int64_t y);
    void lineTo(int64_t x, int64_t y);
    // A horizontal row across the whole picture.
    void row(int32_t y, Rgb colour);
    // The colour of one pixel; false outside the picture.
    bool pixel(int32_t x, int32_t y, Rgb& colour) const;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    void plot(int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_)[x] = penArgb_;
        }
    }
    // A line as steps along its major axis (the longer one), clipped to the steps first ... last.
    struct Walk {
        int64_t major0, minor0, n, m, majorStep, minorStep, first, last;
    };
    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    template <bool xMajor>
    void walk(const Walk& w);

    QImage& picture_;
    uchar* bits_;
    int64_t bytesPerLine_;
    int32_t width_, height_;
    QRgb penArgb_ = 0xff000000;
    int64_t penX_ = 0, penY_ = 0;
};

QRgb toArgb(Rgb colour);
Rgb fromArgb(QRgb argb);

}  // namespace vandrel::image
