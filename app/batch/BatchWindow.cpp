/*
 * Answers the simulations' window calls with progress on standard error, messages in the log and
 * picture files. demography_ and genetics_ decide which progress line may appear. Each such line
 * starts with a carriage return and overwrites itself, so progressLineOpen_ records that the
 * cursor still stands on it until finishProgress() ends it. The generation set through
 * setDisplayTime() feeds both the progress line and the pictures.
 */
#include "app/batch/BatchWindow.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/batch/FileNames.h"
#include "app/batch/StopSignals.h"
#include "core/World.h"
#include "util/Log.h"
#include "util/TException.h"
#include "util/Timer.h"

namespace vandrel::batch {

void BatchWindow::showElapsedTime(double seconds) {
    if (!progress_ || !demography_) return;
    std::cerr << "\r  generation " << generation_;
    // 100LL makes the product 64-bit: from 21,474,837 generations on, a 32-bit one would overflow.
    if (generations_ > 0)
        std::cerr << " of " << generations_ << " (" << 100LL * generation_ / generations_ << " %)";
    // The trailing spaces wipe up to three characters left over from a longer previous line.
    std::cerr << ", " << durationText(seconds) << "   " << std::flush;
    progressLineOpen_ = true;
}

void BatchWindow::showStatus(const std::string& text) {
    // During a genetic run a status text would break up the replicate line, so it is dropped.
    if (!progress_ || genetics_) return;
    finishProgress();
    std::cerr << text << std::endl;
}

void BatchWindow::beginGenetics() {
    genetics_ = true;
    geneticsStart_ = processSeconds();
    // With -1, a clock reading of 0 or more passes the 0.25 s test, so the first replicate shows
    // at once.
    lastReplicateLine_ = -1;
}

void BatchWindow::replicateFinished(int replicate, int replicates) {
    // Counted before the early returns, so the row count stays right when no progress is shown.
    if (tableRows_ > 0) ++tableRowsDone_;
    if (!progress_ || !genetics_) return;
    const double now = processSeconds();
    // Thousands of short replicates would flood the terminal: a few updates a second are enough.
    if (replicate < replicates && now - lastReplicateLine_ < 0.25) return;
    lastReplicateLine_ = now;
    const double elapsed = now - geneticsStart_;
    std::cerr << "\r  replicate " << replicate << " of " << replicates;
    if (replicates > 0) std::cerr << " (" << 100LL * replicate / replicates << " %)";
    if (elapsed > 0) {
        std::ostringstream rate;
        rate << std::fixed << std::setprecision(1) << replicate / elapsed;
        std::cerr << ", " << rate.str() << " replicates/s";
    }
    std::cerr << ", " << durationText(elapsed);
    writeTableProgress(now);
    std::cerr << "   " << std::flush;
    progressLineOpen_ = true;
}

// Continues the replicate line. 50 of 200 rows after 20 s give 2.50 rows/s and, for the 150
// missing rows, 60 s left. Before the first row there is no rate to divide by, so only the counts
// appear.
void BatchWindow::writeTableProgress(double now) const {
    if (tableRows_ <= 0) return;
    std::cerr << "; table: row " << tableRowsDone_ << " of " << tableRows_;
    const double elapsed = now - tableStart_;
    if (elapsed <= 0 || tableRowsDone_ == 0) return;
    const double rate = static_cast<double>(tableRowsDone_) / elapsed;
    std::ostringstream text;
    text << std::fixed << std::setprecision(rate < 10 ? 2 : 1) << rate;
    std::cerr << ", " << text.str() << " rows/s, "
              << durationText(static_cast<double>(tableRows_ - tableRowsDone_) / rate) << " left";
}

void BatchWindow::processMessages() {
    if (stopSignal() != 0 && world_) world_->requestStop();
}

void BatchWindow::finishProgress() {
    if (progressLineOpen_) std::cerr << std::endl;
    progressLineOpen_ = false;
}

// The window shows a picture whose folder could not be made on the screen instead; with no screen,
// a series the user asked for would silently stop, so the run stops with it.
void BatchWindow::drawImage(DisplayMode mode, const std::string& path) {
    if (!world_) return;
    if (path.empty()) throw TException("An image could not be written: its folder could not be created!");
    if (!imageSeries_) imageSeries_ = std::make_unique<ImageSeries>(images_.format);
    imageSeries_->write(mode, beforeExtension(path, imageSuffix_), *world_, generation_);
}

bool BatchWindow::askOkCancel(const std::string& text, const std::string& caption) {
    const bool ok = !strict_;
    logStream() << "\n[" << caption << "] " << text << " -> " << (ok ? "OK" : "Cancel (--strict)")
                << std::endl;
    // Nothing in this class clears the flag: one Cancel marks the whole run.
    if (!ok) stoppedByStrict_ = true;
    return ok;
}

void BatchWindow::showMessage(const std::string& text, const std::string& caption) {
    logStream() << "\n[" << caption << "] " << text << std::endl;
}

}  // namespace vandrel::batch
