#include "app/batch/ImageSeries.h"

namespace vandrel::batch {

int ImageSeriesOptions::interval(DisplayMode mode) const {
    switch (mode) {
        case Density: return density;
        case Migration: return migration;
        case Occupation: return occupation;
        case Simulation: return genetic;
        default: return 0;
    }
}

std::string pathForFormat(const std::string& path, ImageFileFormat format) {
    if (format != ImageFileFormat::Png) return path;
    const auto slash = path.find_last_of('/');
    const auto point = path.find_last_of('.');
    if (point == std::string::npos || (slash != std::string::npos && point < slash)) return path + ".png";
    return path.substr(0, point) + ".png";
}

}  // namespace vandrel::batch
