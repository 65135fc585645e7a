/*
 * Draws selection outlines and site names over a picture, through the map's own MapTransform so
 * that the marks fall on what the map shows. For names, drawSiteLabels turns the labels into pixel
 * sites and text sizes, placeLabels picks a rectangle for each without drawing, and then the
 * markers and the texts are painted. Sites, sizes, places and labels are matched by index, so
 * their order must stay the same through these steps.
 */
#include "image/MapMarks.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <limits>

#include "image/Canvas.h"
#include "network/Drainage.h"

namespace vandrel::image {

namespace {

constexpr int kMarkerRadius = 3;
constexpr int kGap = 4;  // between a site and its name

QColor qColor(Rgb colour) {
    return QColor::fromRgb(toArgb(colour));
}

QFont labelFont() {
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

int64_t overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    // One factor is widened first, so that the area is multiplied in 64 bits.
    return both.isEmpty() ? 0 : int64_t(both.width()) * both.height();
}

// The extra 1 counts the centre pixel: radius 3 gives a square of 7 by 7.
QRect markerRect(QPoint site) {
    return {site.x() - kMarkerRadius, site.y() - kMarkerRadius, 2 * kMarkerRadius + 1, 2 * kMarkerRadius + 1};
}

}  // namespace

void outlineSegment(QImage& picture, const MapTransform& transform, const TSegment& segment, Rgb inner,
                    int32_t width) {
    if (!segment.fNode || !segment.tNode || width <= 0) return;
    // The strokes of a segment cover `width` pixels right of and below the line through its points.
    const double shift = (width - 1) / 2.0;
    // Moves the centred pen stroke onto the middle of the segment's band: by 0.5 pixels for width
    // 2, by 2 for width 5.
    const auto at = [&](float lon, float lat) {
        return QPointF(transform.toPixelX(lon) + shift, transform.toPixelY(lat) + shift);
    };
    const QPolygonF line{at(segment.fNode->lon, segment.fNode->lat), at(segment.lon, segment.lat),
                         at(segment.tNode->lon, segment.tNode->lat)};
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto stroke = [&](const QColor& colour, double penWidth) {
        painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line);
    };
    // Widest first, as each stroke covers the middle of the one before. Width 2 gives pens of 8, 5
    // and 3, which leaves a black rim of 1.5 pixels and a white ring of 1 on each side.
    stroke(Qt::black, width + 6);
    stroke(Qt::white, width + 3);
    stroke(qColor(inner), width + 1);
}

std::vector<QRect> placeLabels(const std::vector<QPoint>& sites, const std::vector<QSize>& sizes,
                               QSize picture) {
    const QRect bounds(QPoint(0, 0), picture);
    std::vector<QRect> taken;
    // Every marker is entered before the first name is placed, so early names also keep clear of
    // later sites. It also makes taken[i] the marker of site i, which the j != i test below relies
    // on.
    for (const QPoint& site : sites) taken.push_back(markerRect(site));
    std::vector<QRect> placed;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const QPoint s = sites[i];
        const int w = sizes[i].width(), h = sizes[i].height();
        // The gap counts from the marker's edge: a name to the right starts 4 + 3 = 7 pixels from
        // the site's centre, beyond its own marker, which reaches 3.
        const int right = s.x() + kGap + kMarkerRadius, left = s.x() - kGap - kMarkerRadius - w;
        const int above = s.y() - kGap - kMarkerRadius - h, below = s.y() + kGap + kMarkerRadius;
        const QRect candidates[] = {
            {right, s.y() - h / 2, w, h}, {left, s.y() - h / 2, w, h},   // beside
            {s.x() - w / 2, above, w, h}, {s.x() - w / 2, below, w, h},  // above, below
            {right, above, w, h},         {left, above, w, h},           // the corners
            {right, below, w, h},         {left, below, w, h},
        };
        QRect best = candidates[0];
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        for (const QRect& c : candidates) {
            // The cost is in pixels: areas shared with markers and earlier names, plus the area
            // off the picture. A pixel covered by two of them counts twice.
            int64_t cost = 0;
            for (std::size_t j = 0; j < taken.size(); ++j) {
                if (j != i) cost += overlap(c, taken[j]);  // its own marker lies outside every place
            }
            // Off the picture counts as covering: the name would be cut.
            cost += int64_t(c.width()) * c.height() - overlap(c, bounds);
            // Strictly less, so that on a tie the earlier candidate stays: the order of the array
            // is the order of preference.
            if (cost < bestCost) {
                best = c;
                bestCost = cost;
            }
            if (cost == 0) break;
        }
        placed.push_back(best);
        taken.push_back(best);
    }
    return placed;
}

void drawSiteLabels(QImage& picture, const MapTransform& transform, const std::vector<SiteLabel>& labels,
                    Rgb marker) {
    if (labels.empty()) return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    std::vector<QPoint> sites;
    std::vector<QSize> sizes;
    for (const SiteLabel& l : labels) {
        sites.emplace_back(transform.toPixelX(l.lon), transform.toPixelY(l.lat));
        // The 2 extra pixels go with the text starting 1 pixel inside its place.
        sizes.emplace_back(metrics.horizontalAdvance(QString::fromStdString(l.name)) + 2, metrics.height());
    }
    const std::vector<QRect> places = placeLabels(sites, sizes, picture.size());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(qColor(marker));
    for (const QPoint& s : sites) painter.drawEllipse(s, kMarkerRadius, kMarkerRadius);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The name becomes a path so that its outline can be stroked. The white stroke comes first
        // and the black fill covers its inner half, which leaves a halo of about 1.5 pixels around
        // the letters.
        QPainterPath text;
        text.addText(places[i].left() + 1, places[i].top() + metrics.ascent(), font,
                     QString::fromStdString(labels[i].name));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(text);
    }
}

}  // namespace vandrel::image
