/*
 * Measures the caption and both pictures first to get the size of the result, then paints legend,
 * map and caption onto a white image of that size.
 */
#include "image/AnnotatedPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace vandrel::image {

QImage annotatedPicture(const QImage& map, const QImage& legend, const std::string& caption) {
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // Without a legend the map starts at x = 0; a legend 100 wide puts it at 104.
    const int gap = legend.isNull() ? 0 : 4;
    const int legendWidth = legend.isNull() ? 0 : legend.width();
    const int strip = metrics.height() + 8;
    const QString text = QString::fromStdString(caption);
    // A picture narrower than its caption is widened rather than the caption cut.
    const int width = std::max(legendWidth + gap + map.width(), metrics.horizontalAdvance(text) + 12);
    const int height = std::max(map.height(), legend.isNull() ? 0 : legend.height()) + strip;
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    if (!legend.isNull()) painter.drawImage(0, 0, legend);
    painter.drawImage(legendWidth + gap, 0, map);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, hence the ascent; the strip's 8 spare pixels split into 4 above
    // the text and 4 below.
    painter.drawText(6, height - strip + 4 + metrics.ascent(), text);
    return out;
}

}  // namespace vandrel::image
