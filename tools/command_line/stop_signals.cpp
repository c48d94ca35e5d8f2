#include "tools/command_line/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t requestedSignal = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
bool installed = false;

// Only the first request counts; later ones change nothing, so that the stop stays clean
// (it comes after the frame or sound block under way) and removes what was begun.
void recordStop(int signalNumber) {
  if (requestedSignal == 0) requestedSignal = signalNumber;
}

}  // namespace

void installStopSignalHandlers() {
  requestedSignal = 0;
  struct sigaction action {};
  action.sa_handler = recordStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInterrupt);
  sigaction(SIGTERM, &action, &previousTerminate);
  installed = true;
}

void removeStopSignalHandlers() {
  if (!installed) return;
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
  installed = false;
}

bool stopRequested() { return requestedSignal != 0; }

int stopExitCode() { return 128 + static_cast<int>(requestedSignal); }
