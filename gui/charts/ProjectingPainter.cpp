/*
 * Lets a QPainter draw on a device that draws nothing itself but forwards to another painter.
 * QPainter reports state changes and primitives to the engine, which maps the geometry through the
 * current transform and the projection and repeats the call on the target. The device only
 * supplies that engine and the measurements QPainter asks for.
 */
#include "charts/ProjectingPainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vandrel {

// Remembers the pen, brush and transform last reported, since the drawing calls do not carry them.
// The target painter is not owned and must outlive the engine; its pen, brush and clip are left
// changed.
class ProjectingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating some of them itself, so shapes arrive
    // untransformed and the transform comes as state.
    ProjectingEngine(QPainter* target, const QTransform& projection)
        : QPaintEngine(AllFeatures), target_(target), projection_(projection) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags dirty = s.state();
        if (dirty & DirtyPen) pen_ = s.pen();
        if (dirty & DirtyBrush) brush_ = s.brush();
        if (dirty & DirtyTransform) world_ = s.transform();
        // This has to follow the transform update, because the clip is mapped through world_ as
        // well.
        if (dirty & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) updateClip(s);
    }

    void drawPath(const QPainterPath& path) override { draw(path, true); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2) return;
        if (mode == PolylineMode) {
            // A projection keeps straight lines straight: mapping the corners maps the whole line.
            target_->setPen(pen_);
            target_->drawPolyline(mapping().map(QPolygonF(QList<QPointF>(points, points + count))));
            return;
        }
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        draw(path, true);
    }

    void drawTextItem(const QPointF& position, const QTextItem& item) override {
        QPainterPath glyphs;
        glyphs.addText(position, item.font(), item.text());
        target_->setPen(Qt::NoPen);
        // The glyphs are outlines to be filled, so the text's colour, which is the pen's, has to
        // serve as the brush.
        target_->setBrush(pen_.brush());
        target_->drawPath(mapping().map(glyphs));
    }

    // Pictures (legend markers at most) are too small for their tilt to show: their corners are placed.
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override {
        target_->drawPixmap(mapping().mapRect(rect), pixmap, source);
    }

private:
    // Qt applies the left factor first: the scene's own transform, then the perspective. Swapped,
    // the scene's offsets would be added after the tilt.
    QTransform mapping() const { return world_ * projection_; }

    void draw(const QPainterPath& path, bool fill) {
        target_->setPen(pen_);
        target_->setBrush(fill ? brush_ : Qt::NoBrush);
        target_->drawPath(mapping().map(path));
    }

    void updateClip(const QPaintEngineState& s) {
        if (!s.isClipEnabled() || s.clipOperation() == Qt::NoClip) {
            target_->setClipping(false);
            return;
        }
        // The clip comes as a region or as a path. Both end up as a path, since a rectangle seen
        // in perspective need not stay one.
        QPainterPath clip = s.state() & DirtyClipRegion ? QPainterPath() : s.clipPath();
        if (s.state() & DirtyClipRegion) clip.addRegion(s.clipRegion());
        target_->setClipPath(mapping().map(clip));
    }

    QPainter* target_;
    QTransform projection_;
    QTransform world_;
    QPen pen_;
    QBrush brush_;
};

ProjectingDevice::ProjectingDevice(QPainter* target, const QTransform& projection, const QSize& size)
    : engine_(std::make_unique<ProjectingEngine>(target, projection)), size_(size) {}

// Defined here, where ProjectingEngine is complete, because unique_ptr must be able to delete it.
ProjectingDevice::~ProjectingDevice() = default;

QPaintEngine* ProjectingDevice::paintEngine() const {
    return engine_.get();
}

int ProjectingDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
            // Millimetres at 96 dots per inch: 960 pixels are 10 inches, or 254 mm. Multiplying
            // first keeps the integer division from losing more than the fraction.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        default:  // dots per inch, numbers of colours
            return 96;
    }
}

}  // namespace vandrel
