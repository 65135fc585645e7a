// SIGINT, SIGTERM, SIGHUP and SIGPIPE ask a batch run to stop at the next generation or replicate
// boundary. The handler only records the signal; the batch window's message pump turns it into
// World::requestStop.
#pragma once

namespace vandrel::batch {

// Installs the handlers. A second SIGINT, SIGTERM or SIGHUP ends the process at once, as usual.
void installStopSignals();

// The signal that asked for a stop, or 0.
int stopSignal();

}  // namespace vandrel::batch
