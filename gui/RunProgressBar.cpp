/*
 * Draws a run's share done on a scale of 0 to 1000 and adds the time left to the text. Each
 * report() works from its arguments alone, between a begin() that resets and shows the bar and an
 * end() that hides it.
 */
#include "gui/RunProgressBar.h"

#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace vandrel::gui {

namespace {

// An estimate from the first instants of a run says more about the start-up than about the run.
constexpr double secondsBeforeEstimate = 2.0;
constexpr int steps = 1000;

QString roundedDuration(double seconds) {
    // Rounded up first, so 59.2 s counts as 60 and reads "1 min 0 s".
    const auto s = static_cast<long long>(std::ceil(seconds));
    if (s < 60) return QString("%1 s").arg(s);
    if (s < 3600) return QString("%1 min %2 s").arg(s / 60).arg(s % 60);
    if (s < 86400) return QString("%1 h %2 min").arg(s / 3600).arg(s % 3600 / 60);
    return QString("%1 d %2 h").arg(s / 86400).arg(s % 86400 / 3600);
}

}  // namespace

RunProgressBar::RunProgressBar(QStatusBar* bar, int index) : QProgressBar(bar) {
    setObjectName("RunProgressBar");
    setAccessibleName("Run progress");
    setRange(0, steps);
    setTextVisible(true);
    setMinimumWidth(220);
    setMaximumWidth(320);
    bar->insertWidget(index, this);
    hide();
}

QString RunProgressBar::timeLeft(double done, double total, double seconds) {
    // The negated tests turn away NaN as well as zero. With 25 of 100 done after 30 s, 30 * 75 /
    // 25 gives 90, shown as "1 min 30 s left".
    if (!(total > 0) || !(done > 0) || done >= total || seconds < secondsBeforeEstimate) return {};
    return roundedDuration(seconds * (total - done) / done) + " left";
}

void RunProgressBar::begin() {
    setRange(0, steps);
    setValue(0);
    setFormat("%p %");
    QProgressBar::show();
}

void RunProgressBar::report(double done, double total, double seconds) {
    if (!(total > 0)) {
        setRange(0, 0);  // busy, without a share
        return;
    }
    // Brings the scale back after a report without a total set the range to 0..0.
    setRange(0, steps);
    const double share = std::clamp(done / total, 0.0, 1.0);
    setValue(static_cast<int>(share * steps));
    const QString left = timeLeft(done, total, seconds);
    setFormat(left.isEmpty() ? QString("%p %") : "%p %  ·  " + left);
}

void RunProgressBar::end() {
    hide();
}

}  // namespace vandrel::gui
