#include "image/Canvas.h"

#include <algorithm>
#include <stdexcept>

namespace vandrel::image {

QRgb toArgb(Rgb colour) {
    return qRgb(int(redOf(colour)), int(greenOf(colour)), int(blueOf(colour)));
}

Rgb fromArgb(QRgb argb) {
    return rgb(uint32_t(qRed(argb)), uint32_t(qGreen(argb)), uint32_t(qBlue(argb)));
}

Canvas::Canvas(QImage& picture) : picture_(picture) {
    if (picture_.format() != QImage::Format_RGB32) throw std::logic_error("Canvas needs an RGB32 picture");
    bits_ = picture_.bits();  // detaches once, so that plotting writes into this picture only
    bytesPerLine_ = picture_.bytesPerLine();
    width_ = picture_.width();
    height_ = picture_.height();
}

void Canvas::fill(Rgb colour) {
    picture_.fill(toArgb(colour));
}

void Canvas::setPen(Rgb colour) {
    penArgb_ = toArgb(colour);
}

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
// the picture are walked, so a line costs at most the picture's width or height.
void Canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    Walk w;
    w.major0 = xMajor ? x0 : y0;
    w.minor0 = xMajor ? y0 : x0;
    const int64_t majorDelta = xMajor ? x1 - x0 : y1 - y0, minorDelta = xMajor ? y1 - y0 : x1 - x0;
    w.n = std::llabs(majorDelta);
    w.m = std::llabs(minorDelta);
    if (w.n == 0) return;
    w.majorStep = majorDelta > 0 ? 1 : -1;
    w.minorStep = minorDelta > 0 ? 1 : -1;
    const int64_t limit = xMajor ? width_ : height_;

    // Steps k with 0 <= major0 + majorStep * k < limit.
    w.first = std::max<int64_t>(w.majorStep > 0 ? -w.major0 : w.major0 - (limit - 1), 0);
    w.last = std::min<int64_t>(w.majorStep > 0 ? limit - 1 - w.major0 : w.major0, w.n - 1);
    if (w.first > w.last) return;
    if (xMajor) {
        walk<true>(w);
    } else {
        walk<false>(w);
    }
}

template <bool xMajor>
void Canvas::walk(const Walk& w) {
    const int64_t twoN = 2 * w.n, twoM = 2 * w.m;
    const int64_t numerator = 2 * w.first * w.m + w.n;  // minor offset = numerator / 2n
    int64_t offset = numerator / twoN;
    int64_t rest = numerator % twoN;
    const int64_t minorLimit = xMajor ? height_ : width_;
    int64_t major = w.major0 + w.majorStep * w.first;
    for (int64_t k = w.first; k <= w.last; ++k, major += w.majorStep) {
        const int64_t minor = w.minor0 + w.minorStep * offset;
        if (static_cast<uint64_t>(minor) < static_cast<uint64_t>(minorLimit)) {
            if constexpr (xMajor) {
                reinterpret_cast<QRgb*>(bits_ + minor * bytesPerLine_)[major] = penArgb_;
            } else {
                reinterpret_cast<QRgb*>(bits_ + major * bytesPerLine_)[minor] = penArgb_;
            }
        }
        rest += twoM;
        if (rest >= twoN) {  // m <= n, so one carry at most
            rest -= twoN;
            ++offset;
        }
    }
}

}  // namespace vandrel::image
