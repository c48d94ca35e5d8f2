#include "host/linux/lost_display_connection.h"

#include <X11/Xlib.h>

#include <cstdio>

#include "base/process_exit.h"
#include "host/presentation.h"

namespace {

// Returning would make Xlib end the process with code 1, indistinguishable from a fatal
// error; nothing can be drawn or shown any more.
int onDisplayConnectionLost(Display*) {
  std::fputs("ombrevalisse: the display connection was lost\n", stderr);
  endProcess(kDisplayLostExitCode);
}

}  // namespace

void endOnLostDisplayConnection() { XSetIOErrorHandler(onDisplayConnectionLost); }
