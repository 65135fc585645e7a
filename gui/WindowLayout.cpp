// The window's size on the screen it opens on, and the map that follows the size of its box.
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui {

namespace {

constexpr int designedWidth = 1016;
constexpr int designedHeight = 713;
// A resize by dragging comes as a stream of events: the map is drawn again once it rests.
constexpr int redrawDelayMs = 120;

// Calls back when the watched widget changed its size.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* watched, std::function<void()> resized)
        : QObject(watched), resized_(std::move(resized)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) resized_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

}  // namespace

void TKorvathForm::fitToScreen() {
    // The designed size where the screen holds it; on a small screen (or a large scale factor) the
    // window takes the screen's free area, and the pages scroll.
    QSize size(designedWidth, designedHeight);
    if (const QScreen* shownOn = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen()) {
        // What the window frame and the desktop's panels take, roughly.
        const QSize room = shownOn->availableGeometry().size() - QSize(16, 40);
        size = size.boundedTo(room).expandedTo(minimumSizeHint());
    }
    resize(size);
}

void TKorvathForm::followMapBox() {
    auto* redraw = new QTimer(this);
    redraw->setSingleShot(true);
    redraw->setInterval(redrawDelayMs);
    connect(redraw, &QTimer::timeout, this, [this] {
        // A running command redraws at its next step; a drawn picture shows its overlays until the
        // next redraw, as after any other change of the drawing.
        if (commandDepth_ > 0 || !state_.map.isSet() || !(world_->drainage != nullptr)) return;
        runCommand([this] {
            TSegment* active = state_.activeSegment;
            drawImage(currentMode(), {});
            if (active) highlightSegment(active);
        });
    });
    new ResizeWatcher(ui_.lower.ScrollBoxImage, [redraw] { redraw->start(); });

    // The charts take half the height while their page is shown; the other pages give it back.
    auto* split = ui_.clientArea.findChild<QSplitter*>("SplitterPages");
    connect(&ui_.PageControlImage, &QTabWidget::currentChanged, this, [this, split](int index) {
        const bool charts = static_cast<Pages::Page>(index) == Pages::Page::TimeSeries;
        const QList<int> sizes = split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (charts && sizes.value(0) < total / 2) {
            splitBeforeCharts_ = sizes;
            split->setSizes({total / 2, total - total / 2});
        } else if (!charts && !splitBeforeCharts_.isEmpty()) {
            split->setSizes(splitBeforeCharts_);
            splitBeforeCharts_.clear();
        }
    });
}

}  // namespace vandrel::gui
