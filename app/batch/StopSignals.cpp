#include "app/batch/StopSignals.h"

#include <csignal>

namespace vandrel::batch {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onStopSignal(int signal) {
    if (requested != 0) {
        // Asked twice: the user wants out now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    requested = signal;
}

// A reader of the log that went away (`| head`) fails every later write to standard output as well:
// the run stops as on SIGTERM, and the writes that follow never end it at once.
extern "C" void onBrokenPipe(int signal) {
    if (requested == 0) requested = signal;
}

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session: the run ends as on SIGTERM, with its files complete.
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = onBrokenPipe;
    sigaction(SIGPIPE, &action, nullptr);
}

int stopSignal() {
    return requested;
}

}  // namespace vandrel::batch
