// The map as a picture to keep: what it shows cannot be read from the colours alone, so the saved
// picture carries its legend on the left and a line below that names the display mode and time.
#pragma once

#include <QImage>
#include <string>

namespace vandrel::image {

// The legend, the map beside it and `caption` on a white strip below both; RGB32.
QImage annotatedPicture(const QImage& map, const QImage& legend, const std::string& caption);

}  // namespace vandrel::image
