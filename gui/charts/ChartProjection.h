// The 3D view of a chart: how far it recedes and how it is turned, and the perspective transform
// that shows it so on a flat view.
#pragma once

#include <QSizeF>
#include <QTransform>

namespace vandrel {

struct View3D {
    bool enabled = false;
    int depth = 15;       // percent of the chart's width that it recedes, 1 ... 100
    int rotation = 360;   // degrees, 270 ... 360; 360 faces the viewer
    int elevation = 360;  // degrees, 270 ... 360; 360 looks straight on
    bool operator==(const View3D&) const = default;
};

// Maps a chart of `size` (its top-left corner at 0, 0) to the picture of it in the 3D view; the
// identity when the view is flat.
QTransform perspectiveOf(const View3D& view, const QSizeF& size);

}  // namespace vandrel
