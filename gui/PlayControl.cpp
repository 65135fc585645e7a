/*
 * Lowers a slider from a timer: each timeout leads to advance(), which moves the slider down by
 * one, runs the step callback and stops at the minimum. The timer's active state is the one record
 * of whether a replay runs, so start() and stop() change the timer first and then let showState()
 * redraw the button from it.
 */
#include "gui/PlayControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

namespace vandrel::gui {

PlayControl::PlayControl(QAbstractButton* button, QSlider* slider, QSpinBox* pace, std::function<void()> step)
    : QObject(button), button_(button), slider_(slider), pace_(pace), step_(std::move(step)) {
    connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
    connect(pace_, &QSpinBox::valueChanged, this, [this] { timer_.setInterval(interval()); });
    connect(button_, &QAbstractButton::clicked, this, [this] { toggle(); });
    showState();
}

int PlayControl::interval() const {
    // Whole milliseconds: a pace of 3 gives 333. A pace below 1 counts as 1, which keeps the
    // divisor from being zero.
    return 1000 / std::max(pace_->value(), 1);
}

void PlayControl::start() {
    if (isPlaying()) return;
    // The top of the slider is the last generation: a replay from there starts again at generation 0.
    if (slider_->value() <= slider_->minimum()) slider_->setValue(slider_->maximum());
    timer_.start(interval());
    showState();
}

void PlayControl::stop() {
    if (!isPlaying()) return;
    timer_.stop();
    showState();
}

void PlayControl::toggle() {
    if (isPlaying()) {
        stop();
    } else {
        start();
    }
}

void PlayControl::advance() {
    if (!button_->isEnabled() || slider_->value() <= slider_->minimum()) return stop();
    slider_->setValue(slider_->value() - 1);
    if (step_) step_();
    // Tested again after the move, so the button turns back to Play with the last step and not one
    // interval later.
    if (slider_->value() <= slider_->minimum()) stop();
}

void PlayControl::showState() {
    const QStyle* style = button_->style();
    button_->setIcon(style->standardIcon(isPlaying() ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    const QString what = isPlaying() ? "Stop the replay" : "Replay the stored generations";
    button_->setToolTip(what);
    button_->setAccessibleName(isPlaying() ? "Stop replay" : "Play");
}

}  // namespace vandrel::gui
