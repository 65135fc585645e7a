/*
 * Turns mouse, wheel and key events on the map into calls of the supplied actions (zoom, hover,
 * click, fit) and pans by moving the scroll bars itself. One event filter watches the picture, the
 * viewport and the box; returning true stops the event there. A left press records position and
 * scroll values, a move past the drag distance makes it a pan, and a release without one counts as
 * a click.
 */
#include "gui/MapNavigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace vandrel::gui {

MapNavigation::MapNavigation(QScrollArea* box, QLabel* picture, Actions actions)
    : QObject(box), box_(box), picture_(picture), actions_(std::move(actions)) {
    // Without tracking, moves arrive only while a button is down and hover would stay silent.
    picture_->setMouseTracking(true);
    picture_->installEventFilter(this);
    // The box beside a picture smaller than itself zooms and takes keys as well.
    box_->viewport()->installEventFilter(this);
    box_->installEventFilter(this);
    box_->setFocusPolicy(Qt::StrongFocus);
}

bool MapNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) return key(event) || QObject::eventFilter(watched, event);
    // The box itself is watched for keys only; mouse events are taken from the picture and the
    // viewport.
    if (watched == box_) return QObject::eventFilter(watched, event);
    // Before a drainage is shown the picture is disabled and takes no events; the box stays quiet too.
    if (!picture_->isEnabled()) return QObject::eventFilter(watched, event);
    return mouse(event) || QObject::eventFilter(watched, event);
}

bool MapNavigation::mouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            wheelRest_ += wheel->angleDelta().y();
            // One wheel notch is 120 units; finer devices send less, so the remainder is kept.
            // Three turns of 50 give 0, 0 and 1 step, with 30 left over.
            const int steps = wheelRest_ / 120;
            wheelRest_ -= steps * 120;
            const QPoint inBox = box_->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
            if (steps != 0) actions_.zoom(inBox, steps);
            return true;  // the box would scroll otherwise
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton) return false;
            box_->setFocus(Qt::MouseFocusReason);
            pressed_ = true;
            dragging_ = false;
            // Global coordinates, since panning moves the picture under the cursor and positions
            // relative to it would shift too.
            pressedAt_ = m->globalPosition().toPoint();
            scrollAtPress_ = {box_->horizontalScrollBar()->value(), box_->verticalScrollBar()->value()};
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint now = m->globalPosition().toPoint();
            if (pressed_ && !dragging_ &&
                (now - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                dragging_ = true;
                picture_->setCursor(Qt::ClosedHandCursor);
            }
            if (dragging_) {
                panBy(now - pressedAt_);
                return true;
            }
            const QPoint at = picture_->mapFromGlobal(now);
            if (picture_->rect().contains(at)) actions_.hover(at);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            // After a double click pressed_ is already false, so its second release is no click.
            if (m->button() != Qt::LeftButton || !pressed_) return false;
            pressed_ = false;
            if (dragging_) {
                dragging_ = false;
                picture_->setCursor(Qt::CrossCursor);
                return true;
            }
            const QPoint at = picture_->mapFromGlobal(m->globalPosition().toPoint());
            // A click beside a picture smaller than its box is no click on the map.
            if (!picture_->rect().contains(at)) return true;
            actions_.hover(at);
            actions_.click(at, m->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
        case QEvent::MouseButtonDblClick:
            pressed_ = false;
            actions_.fit();
            return true;
        default:
            return false;
    }
}

bool MapNavigation::key(QEvent* event) {
    if (!picture_->isEnabled()) return false;
    const int k = static_cast<QKeyEvent*>(event)->key();
    const QPoint middle = box_->viewport()->rect().center();
    switch (k) {
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so that key zooms without Shift as
        // well.
        case Qt::Key_Equal:
            actions_.zoom(middle, 1);
            return true;
        case Qt::Key_Minus:
            actions_.zoom(middle, -1);
            return true;
        case Qt::Key_0:
        case Qt::Key_Home:
            actions_.fit();
            return true;
        default:
            return false;
    }
}

void MapNavigation::panBy(QPoint delta) {
    // The delta counts from the press, not from the last move: a bar at 200 goes to 170 when the
    // cursor is 30 pixels to the right. The bars clamp at their ends.
    box_->horizontalScrollBar()->setValue(scrollAtPress_.x() - delta.x());
    box_->verticalScrollBar()->setValue(scrollAtPress_.y() - delta.y());
}

}  // namespace vandrel::gui
