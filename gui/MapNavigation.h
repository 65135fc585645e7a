// The mouse and keys on the map as a map viewer handles them: the wheel zooms about the cursor, a
// drag pans, a click without a drag selects (Ctrl adds to the selection), a double click or the key
// 0 shows the whole drainage again, + and - zoom about the middle of the box.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QLabel;
class QScrollArea;

namespace vandrel::gui {

class MapNavigation : public QObject {
public:
    struct Actions {
        std::function<void(QPoint onPicture)> hover;
        std::function<void(QPoint onPicture, bool add)> click;
        // `steps` wheel notches (positive: closer) about `inBox`, a point of the box's viewport.
        std::function<void(QPoint inBox, int steps)> zoom;
        std::function<void()> fit;
    };

    MapNavigation(QScrollArea* box, QLabel* picture, Actions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouse(QEvent* event);
    bool key(QEvent* event);
    void panBy(QPoint delta);

    QScrollArea* box_;
    QLabel* picture_;
    Actions actions_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressedAt_;      // global position of the press
    QPoint scrollAtPress_;  // the scroll bars' values then
    int wheelRest_ = 0;     // eighths of a degree short of a whole notch (touchpads send small steps)
};

}  // namespace vandrel::gui
