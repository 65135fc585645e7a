// The vertical time slider of the image: 0 at the top (the last generation) to 100 at the bottom
// (generation 0). Its knob is hidden while the image shows no time (arrival, capacity, coalescences).
#pragma once

#include <QSlider>

namespace vandrel::gui {

class TimeSlider : public QSlider {
public:
    explicit TimeSlider(QWidget* parent);

    bool knobVisible() const { return knobVisible_; }
    void setKnobVisible(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool knobVisible_ = false;
};

}  // namespace vandrel::gui
