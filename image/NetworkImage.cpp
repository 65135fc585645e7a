/*
 * Builds the picture and its legend from the window state and the world, and can encode the
 * picture into a file. draw settles size, transform, mode colours and value scale first and then
 * paints background, segments, overlays and legend from that one ImageResult, so that map and
 * legend share colours and scale. An exception is logged where it is caught, in drawImage or
 * around writePicture, and rethrown, whereas a segment that fails costs only its own log line.
 */
#include "image/NetworkImage.h"

#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "core/World.h"
#include "image/Canvas.h"
#include "image/GeneticOverlays.h"
#include "image/ImageLog.h"
#include "image/SegmentDrawing.h"
#include "image/SegmentValues.h"
#include "image/TextNumbers.h"
#include "network/Drainage.h"
#include "util/TException.h"

namespace vandrel::image {

namespace {

// An RGB32 image; one without pixels still gets one, so that it can be shown and written.
QImage newImage(int32_t width, int32_t height) {
    // Tested before std::max below, which would turn a negative size into 1 and hide it.
    if (width < 0 || height < 0) throw std::runtime_error("negative image size");
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (image.isNull()) throw std::runtime_error("the image could not be allocated");
    return image;
}

// The max-density box of the mode must hold an integer, although its value does not set the scale.
void checkMaxDensityText(DisplayMode mode, const ImageState& state) {
    // Stays null in the modes that use neither box, and then no text is checked.
    const std::string* text = nullptr;
    if (mode == Density || mode == Simulation) text = &state.maxDensityDensity;
    if (mode == Migration) text = &state.maxDensityMigration;
    if (text && !readInteger(*text)) throw std::runtime_error("'" + *text + "' is not an integer");
}

// The labels show the largest value itself, also when it is 0 and the scale goes to 1.
void setMaximumLabels(DisplayMode mode, std::optional<double> largest, ImageResult& result) {
    if (!largest) return;
    // The cast cuts the fraction: a largest value of 12.9 is shown as 12.
    const std::string text = std::to_string(static_cast<long long>(*largest));
    if (mode == Density || mode == Simulation) result.labelMaxDensityDensity = text;
    if (mode == Migration) result.labelMaxDensityMigration = text;
}

void drawSegments(Canvas& canvas, DisplayMode mode, const ImageState& state, const World& world,
                  int32_t currentGeneration, const ImageResult& result) {
    // Read once for the whole picture. Text that is no integer does not stop the drawing: the loop
    // still visits each segment and logs it.
    const std::optional<int32_t> width = segmentWidth(state.segmentWidth);
    const ModeColors& colors = result.modeColors;
    for (const auto& [id, segment] : world.drainage->segments) {
        Rgb colour = state.colors.disabled;
        if (segmentPresent(world, *segment, state.displayTime, currentGeneration, state.sliderKnobVisible)) {
            const double value = segmentValue(world, *segment, mode, state.displayTime);
            // A value of 5 on a scale of 20 lies a quarter of the way from low to high. Zero takes
            // the empty colour, not the low end of the ramp.
            colour = value > 0 ? interpolateColor(colors.low, colors.high, float(value / result.scaleMaximum))
                               : colors.empty;
        }
        if (!width || !drawSegment(canvas, result.transform, *segment, colour, *width))
            logSegmentNotDisplayed(id);
    }
    // The overlays come after the loop so that they lie on top of the segments.
    if (mode == Simulation) drawActiveDemes(canvas, result.transform, world, state.colors.active, width);
    if (mode == Genealogy) drawGenealogy(canvas, result.transform, world);
}

ImageResult draw(DisplayMode mode, const ImageState& state, const World& world, int32_t currentGeneration) {
    ImageResult result;
    const PictureSize size =
        pictureSize(state.frame, state.boxWidth, state.boxHeight, state.zoomPercent, state.keepRatio);
    result.picture = newImage(size.width, size.height);
    // Keeps the computed size, not the one newImage raised to at least 1: with a width of 0 the
    // image has one column and toPixelX returns 0 for every longitude.
    result.transform = {state.frame, size.width, size.height};
    result.modeColors = modeColors(mode, state.colors);

    // Throws before anything is painted, so a bad text fails the whole picture.
    checkMaxDensityText(mode, state);
    const std::optional<double> largest = largestValue(world, mode, currentGeneration);
    // Must not be 0, as drawSegments divides by it.
    result.scaleMaximum = !largest || *largest == 0 ? 1 : *largest;  // the value drawn in the maximum colour
    setMaximumLabels(mode, largest, result);

    Canvas canvas(result.picture);
    canvas.fill(state.colors.background);
    drawSegments(canvas, mode, state, world, currentGeneration, result);

    result.legend = newImage(state.legendWidth, state.legendHeight);
    drawLegend(result.legend, mode, result.modeColors, result.scaleMaximum);
    result.drawn = true;
    return result;
}

}  // namespace

ImageResult drawImage(DisplayMode mode, const ImageState& state, const World& world,
                      int32_t currentGeneration) {
    // Nothing to show is no failure: the default result comes back with drawn false and null
    // images, and nothing is logged.
    if (!state.frame.isSet() || !world.drainage) return {};
    try {
        return draw(mode, state, world, currentGeneration);
    } catch (...) {
        logImageFailure();
        throw;
    }
}

void writePicture(const QImage& picture, const std::string& path, ImageFormat format) {
    // Encoded in memory first: the file is then written and closed by us, so that a full disk is
    // seen, even at the last buffer, and the cut picture removed instead of left as a result.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format == ImageFormat::Png ? "PNG" : "BMP")) {
        throw TException("The picture '" + path + "' could not be encoded!");
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.constData(), bytes.size());
    // close() writes out what the stream still buffers and sets its failure state if that goes
    // wrong, so the test below has to follow it. The same test catches a file that did not open.
    file.close();
    if (!file) {
        std::remove(path.c_str());
        throw TException("The picture '" + path + "' could not be written (is the disk full?)!");
    }
}

ImageResult drawImageToFile(DisplayMode mode, const ImageState& state, const World& world,
                            int32_t currentGeneration, const std::string& path, ImageFormat format) {
    // Stays outside the try block: drawImage has already logged its own failure, which would
    // otherwise appear twice.
    ImageResult result = drawImage(mode, state, world, currentGeneration);
    if (!result.drawn || path.empty()) return result;
    try {
        writePicture(result.picture, path, format);
    } catch (...) {
        logImageFailure();
        throw;
    }
    return result;
}

}  // namespace vandrel::image
