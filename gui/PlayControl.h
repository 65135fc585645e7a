// Play: replays the stored history by stepping the time slider from where it stands (or from
// generation 0 when it stands at the end) up to the last generation, at a pace the user sets in
// slider steps per second. Pressing the button again, reaching the end, or a command that changes
// the history stops it. The event loop runs between the steps, so the window stays usable.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QSlider;
class QSpinBox;

namespace vandrel::gui {

class PlayControl : public QObject {
public:
    // `step` runs after each move of the slider (the slider's own handler has run by then).
    PlayControl(QAbstractButton* button, QSlider* slider, QSpinBox* pace, std::function<void()> step);

    bool isPlaying() const { return timer_.isActive(); }
    void start();
    void stop();
    void toggle();

private:
    void advance();
    void showState();
    int interval() const;

    QAbstractButton* button_;
    QSlider* slider_;
    QSpinBox* pace_;
    std::function<void()> step_;
    QTimer timer_;
};

}  // namespace vandrel::gui
