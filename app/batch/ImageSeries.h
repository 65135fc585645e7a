// The image series of a batch run: the pictures the simulations ask the window for, drawn by the
// image module and written as BMP or PNG files. Without the image module (a build without Qt) no
// series can be asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/WindowLink.h"

namespace vandrel {
class World;
}

namespace vandrel::batch {

enum class ImageFileFormat { Bmp, Png };

// Intervals in generations; 0 leaves a series off.
struct ImageSeriesOptions {
    int density = 0;
    int migration = 0;
    int occupation = 0;
    int genetic = 0;  // coalescent generations
    ImageFileFormat format = ImageFileFormat::Bmp;

    int interval(DisplayMode mode) const;
};

// Whether this build can draw images at all.
bool imagesBuiltIn();

// The path with the extension of the format: the simulations name every picture ".bmp".
std::string pathForFormat(const std::string& path, ImageFileFormat format);

class ImageSeries {
public:
    explicit ImageSeries(ImageFileFormat format);
    ~ImageSeries();
    ImageSeries(const ImageSeries&) = delete;
    ImageSeries& operator=(const ImageSeries&) = delete;

    // Draws the World's drainage as the window would show it at displayTime (the image box of a
    // new window: 730 x 468 pixels, zoom 100, kept ratio, width 2, default colours) and writes the
    // picture. The first picture starts Qt's GUI layer, on the offscreen platform.
    void write(DisplayMode mode, const std::string& path, const World& world, int32_t displayTime);

private:
    struct Drawing;
    ImageFileFormat format_;
    std::unique_ptr<Drawing> drawing_;
};

}  // namespace vandrel::batch
