// Interrupt and terminate signals keep their usual effect (the process ends by the signal),
// but the desktop gets its display mode back first: the signals are taken by a thread of
// their own, which restores the mode and then lets the signal end the process.
#pragma once

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread started after it,
// and starts the thread that waits for them. Call first thing in main.
void watchStopSignals();
