// The progress of a simulation in the status bar: the share done and, once the run has gone on long
// enough for an estimate, the time left at the pace so far. Hidden while no simulation runs.
#pragma once

#include <QProgressBar>

class QStatusBar;

namespace vandrel::gui {

class RunProgressBar : public QProgressBar {
public:
    // Placed in `bar` before its widget at `index`.
    RunProgressBar(QStatusBar* bar, int index);

    void begin();
    // `done` of `total` units after `seconds`; without a total the bar only says that the run goes on.
    void report(double done, double total, double seconds);
    void end();

    // "1 min 20 s left"; empty while too little is done or too little time has passed to tell.
    static QString timeLeft(double done, double total, double seconds);
};

}  // namespace vandrel::gui
