#include "host/linux/stop_signal_watch.h"

#include <pthread.h>
#include <signal.h>

#include "host/linux/desktop_mode.h"

namespace {

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void* waitForStopSignal(void*) {
  const sigset_t set = stopSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // Not a signal handler: an ordinary thread, free to talk to the X server on a connection
  // of its own while the other threads go on.
  restoreDesktopMode();
  // The signal's own effect: the default action, taken in this thread.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  return nullptr;
}

}  // namespace

void watchStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, waitForStopSignal, nullptr) == 0) {
    pthread_detach(thread);
  } else {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no watcher: the signals act as before
  }
}
