#include "host/linux/stop_signal_watch.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/process_exit.h"
#include "host/linux/desktop_mode.h"

namespace {

int wakeUp[2] = {-1, -1};  // the handler writes the signal's number, the thread reads it
volatile sig_atomic_t signalled = 0;

// In whichever thread the signal lands: only what is safe in a handler.
void onStopSignal(int signal) {
  if (signalled != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  signalled = 1;
  const unsigned char number = static_cast<unsigned char>(signal);
  const ssize_t written = write(wakeUp[1], &number, 1);
  (void)written;
}

void* waitForStopSignal(void*) {
  unsigned char number = 0;
  while (read(wakeUp[0], &number, 1) != 1) {
    if (errno != EINTR) return nullptr;
  }
  // Not a signal handler: an ordinary thread, free to fade the sound out and to talk to the
  // X server on a connection of its own while the other threads go on. The hooks of every
  // ending (the sound's fade, then the display mode), and the mode again in case the
  // presentation had not yet handed its hook over.
  runProcessEndHooks();
  restoreDesktopMode();
  // The signal's own effect: the default action, taken in this thread.
  ::signal(number, SIG_DFL);
  raise(number);
  return nullptr;
}

}  // namespace

void watchStopSignals() {
  if (pipe2(wakeUp, O_CLOEXEC) != 0) return;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, waitForStopSignal, nullptr) != 0) {
    close(wakeUp[0]);
    close(wakeUp[1]);
    return;
  }
  pthread_detach(thread);
  // Handlers, not a blocked mask: programs started from here (a sound server, say) get the
  // signals' default actions back at exec, as they would without this watch.
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
