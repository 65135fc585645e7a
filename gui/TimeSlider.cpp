#include "gui/TimeSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace vandrel::gui {

TimeSlider::TimeSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    // Position 0 is the top: a vertical slider puts its minimum at the bottom unless inverted, and the
    // arrow keys then move the knob the way they point.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setRange(0, 100);
    setValue(100);
    setTickPosition(QSlider::TicksBothSides);
    setTickInterval(10);
    setPageStep(10);
}

void TimeSlider::setKnobVisible(bool visible) {
    if (knobVisible_ == visible) return;
    knobVisible_ = visible;
    update();
}

void TimeSlider::paintEvent(QPaintEvent* event) {
    if (knobVisible_) return QSlider::paintEvent(event);
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace vandrel::gui
