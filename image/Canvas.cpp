#include "image/Canvas.h"

#include <algorithm>
#include <stdexcept>

namespace vandrel::image {

QRgb toArgb(Rgb colour) { return qRgb(int(redOf(colour)), int(greenOf(colour)), int(blueOf(colour))); }

Rgb fromArgb(QRgb argb) { return rgb(uint32_t(qRed(argb)), uint32_t(qGreen(argb)), uint32_t(qBlue(argb))); }

Canvas::Canvas(QImage& picture) : picture_(picture) {
    if (picture_.format() != QImage::Format_RGB32) throw std::logic_error("Canvas needs an RGB32 picture");
    bits_ = picture_.bits();  // detaches once, so that plotting writes into this picture only
    bytesPerLine_ = picture_.bytesPerLine();
    width_ = picture_.width();
    height_ = picture_.height();
}

void Canvas::fill(Rgb colour) { picture_.fill(toArgb(colour)); }

void Canvas::setPen(Rgb colour) { penArgb_ = toArgb(colour); }

void Canvas::moveTo(int64_t x, int64_t y) {
    penX_ = x;
    penY_ = y;
}

void Canvas::lineTo(int64_t x, int64_t y) {
    line(penX_, penY_, x, y);
    penX_ = x;
    penY_ = y;
}

void Canvas::row(int32_t y, Rgb colour) {
    if (y < 0 || y >= height_) return;
    std::fill_n(reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_), width_, toArgb(colour));
}

bool Canvas::pixel(int32_t x, int32_t y, Rgb& colour) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    colour = fromArgb(reinterpret_cast<const QRgb*>(bits_ + y * bytesPerLine_)[x]);
    return true;
}

// Step k of the n steps along the major axis lands on minor offset round(k x m / n), halves
// rounded up; the end point (step n) is left out. Only the steps whose major coordinate lies in
// the picture are walked.
void Canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int64_t majorDelta = xMajor ? x1 - x0 : y1 - y0, minorDelta = xMajor ? y1 - y0 : x1 - x0;
    const int64_t n = std::llabs(majorDelta), m = std::llabs(minorDelta);
    if (n == 0) return;
    const int64_t majorStep = majorDelta > 0 ? 1 : -1, minorStep = minorDelta > 0 ? 1 : -1;
    const int64_t limit = xMajor ? width_ : height_;

    // Steps k with 0 <= major0 + majorStep * k < limit.
    int64_t first = majorStep > 0 ? -major0 : major0 - (limit - 1);
    int64_t last = majorStep > 0 ? limit - 1 - major0 : major0;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n - 1);
    if (first > last) return;

    const int64_t twoN = 2 * n, twoM = 2 * m;
    int64_t numerator = 2 * first * m + n;  // minor offset = numerator / 2n
    int64_t offset = numerator / twoN;
    int64_t rest = numerator % twoN;
    for (int64_t k = first; k <= last; ++k) {
        const int64_t major = major0 + majorStep * k, minor = minor0 + minorStep * offset;
        if (xMajor) {
            plot(major, minor);
        } else {
            plot(minor, major);
        }
        rest += twoM;
        if (rest >= twoN) {  // m <= n, so one carry at most
            rest -= twoN;
            ++offset;
        }
    }
}

}  // namespace vandrel::image
