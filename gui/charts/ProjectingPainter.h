// Drawing through a perspective onto a device that cannot show one. SVG knows only affine
// transforms, so a chart in the 3D view is drawn here primitive by primitive: every outline, line
// and glyph is mapped through the perspective on our side and reaches the SVG as plain geometry.
#pragma once

#include <QPaintDevice>
#include <QTransform>
#include <memory>

class QPainter;

namespace vandrel {

class ProjectingEngine;

// A paint device of `size` whose drawings land on `target`, mapped through `projection`.
class ProjectingDevice : public QPaintDevice {
public:
    ProjectingDevice(QPainter* target, const QTransform& projection, const QSize& size);
    ~ProjectingDevice() override;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<ProjectingEngine> engine_;
    QSize size_;
};

}  // namespace vandrel
