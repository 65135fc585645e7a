/*
 * Finds the interval of a display mode's series, 0 (off) for a mode that has none, and fits
 * picture names to the file format.
 */
#include "app/batch/FileNames.h"
#include "app/batch/ImageSeries.h"

namespace vandrel::batch {

int ImageSeriesOptions::interval(DisplayMode mode) const {
    switch (mode) {
        case Density:
            return density;
        case Migration:
            return migration;
        case Occupation:
            return occupation;
        case Simulation:
            return genetic;
        default:
            return 0;
    }
}

std::string pathForFormat(const std::string& path, ImageFileFormat format) {
    // BMP paths already carry their extension and pass unchanged.
    return format == ImageFileFormat::Png ? withExtension(path, ".png") : path;
}

}  // namespace vandrel::batch
