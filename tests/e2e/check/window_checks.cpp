// The one window request xdotool cannot make: a window manager's close.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "tests/e2e/check/check_commands.h"

// Asks a window to close, as a window manager's close button does.
int closeWindowCommand(const Options& options) {
  const std::string id = option(options, "--window").value_or("");
  if (id.empty()) return fail("close-window needs --window ID");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no X display");
  const Window window = static_cast<Window>(std::strtoul(id.c_str(), nullptr, 0));
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  std::printf("close request sent to window %s\n", id.c_str());
  return sent != 0 ? 0 : 1;
}
