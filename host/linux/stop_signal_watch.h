// Interrupt and terminate signals keep their usual effect (the process ends by the signal),
// but the desktop gets its display mode back first: the signals' handler only wakes a
// thread of its own, which restores the mode and then lets the signal end the process.
#pragma once

// Installs the handlers of SIGINT and SIGTERM and starts the thread they wake. A second
// signal while the first is being handled ends the process at once. Without the thread the
// signals act as before.
void watchStopSignals();
