// The drainage drawn as a picture in a display mode, with its legend: what the window shows and
// what the image series write. The window's state comes in as a plain record, the simulation as a
// read-only World and the clock's generation; the result holds everything the window then shows.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

#include "core/WindowLink.h"
#include "image/Color.h"
#include "image/Legend.h"
#include "image/MapFrame.h"

namespace vandrel {
class World;
}

namespace vandrel::image {

// The window's state that the drawing reads; the defaults are those of a new window.
struct ImageState {
    ImageColors colors;
    MapFrame frame;          // set when a drainage is shown; nothing is drawn while unset
    int32_t boxWidth = 730;  // outer size of the image box, in pixels
    int32_t boxHeight = 468;
    int32_t zoomPercent = 100;
    bool keepRatio = true;
    std::string segmentWidth = "2";  // the width box's text, read as an integer for every segment
    int32_t displayTime = 0;         // the generation shown
    bool sliderKnobVisible = false;
    int32_t legendWidth = 70;  // size of the legend image
    int32_t legendHeight = 468;
    std::string maxDensityDensity = "0";    // must read as integers in the modes that use them;
    std::string maxDensityMigration = "0";  // their values do not change the scale
};

struct ImageResult {
    bool drawn = false;      // false while no drainage is shown: nothing was drawn
    QImage picture;          // RGB32
    QImage legend;           // RGB32
    MapTransform transform;  // frame and picture size, for the cursor and selection
    ModeColors modeColors;
    double scaleMaximum = 1;
    // Texts for the labels beside the two max-density boxes, in the modes that set them.
    std::optional<std::string> labelMaxDensityDensity;
    std::optional<std::string> labelMaxDensityMigration;
};

// Draws picture and legend of `mode` at state.displayTime; currentGeneration is the clock's.
// A failure logs " \nERROR: Creating an image!" and passes on; a segment that cannot be drawn
// logs its own line and the others are drawn.
ImageResult drawImage(DisplayMode mode, const ImageState& state, const World& world,
                      int32_t currentGeneration);

enum class ImageFormat { Bmp, Png };

// Writes the picture; throws when the file cannot be written.
void writePicture(const QImage& picture, const std::string& path, ImageFormat format);

// drawImage, then the picture (not the legend) written to `path`. A failure to write is a failure
// of the drawing: logged the same way, and passed on. An empty path (its folder could not be made)
// writes nothing: the window then shows the result instead.
ImageResult drawImageToFile(DisplayMode mode, const ImageState& state, const World& world,
                            int32_t currentGeneration, const std::string& path, ImageFormat format);

}  // namespace vandrel::image
