/*
 * Turns a display mode into its three colours and paints them as a ramp of rows with value labels
 * over it. The map's segments are coloured from the same ModeColors, which keeps ramp and map in
 * agreement.
 */
#include "image/Legend.h"

#include <QPainter>

#include "image/Canvas.h"
#include "image/TextNumbers.h"

namespace vandrel::image {

ModeColors modeColors(DisplayMode mode, const ImageColors& colors) {
    ModeColors c{colors.empty, colors.min, colors.max};
    if (mode == Occupation) c.low = c.empty = kWhite;
    if (mode == Simulation) c.high = interpolateColor(colors.min, colors.max, 0.5f);
    return c;
}

std::vector<LegendLabel> legendLabels(DisplayMode mode, double maximum, int height) {
    if (mode == Occupation) return {{0, "Empty"}, {height / 2, "Colonized"}};
    std::vector<LegendLabel> labels;
    const int decimals = mode == Coalescences ? 2 : 0;
    for (int l = 0; l < 10; ++l) {
        // Label l stands for l tenths of the maximum: with 50, label 3 reads 15 and the last one
        // 45, so the maximum itself has no label.
        const float value = static_cast<float>(maximum) * 10.0f * static_cast<float>(l) * 0.01f;
        labels.push_back({(height / 10) * l, groupedNumber(value, decimals)});
    }
    return labels;
}

namespace {

void drawRamp(Canvas& canvas, DisplayMode mode, const ModeColors& colors) {
    const int h = canvas.height();
    for (int r = 0; r < h; ++r) {
        Rgb colour;
        if (mode == Occupation) {
            // A hard step at half height, where legendLabels puts "Colonized".
            colour = interpolateColor(colors.low, colors.high, float(r) / float(h) >= 0.5f ? 1.0f : 0.0f);
        } else if (r < 6) {
            colour = colors.empty;
        } else {
            // The first row below the empty band is exactly the low colour; the last stops one
            // step short of high, at 461/462 for 468 rows.
            colour = interpolateColor(colors.low, colors.high, float(r - 6) / float(h - 6));
        }
        canvas.row(r, colour);
    }
}

}  // namespace

void drawLegend(QImage& legend, DisplayMode mode, const ModeColors& colors, double maximum) {
    if (legend.isNull()) return;
    {
        // The inner block ends the Canvas before a QPainter opens on the same image.
        Canvas canvas(legend);
        drawRamp(canvas, mode, colors);
    }
    QPainter painter(&legend);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to put the top of the text at label.y.
    const int ascent = painter.fontMetrics().ascent();
    for (const LegendLabel& label : legendLabels(mode, maximum, legend.height())) {
        painter.drawText(3, label.y + ascent, QString::fromStdString(label.text));
    }
}

}  // namespace vandrel::image
