/*
 * Saves the X server's monitor layout through RandR and puts it back later. Remembering fills one
 * file-wide note and raises a flag; restoring takes the flag, reads the layout again and
 * reprograms only the CRTCs that differ. The note holds copies and server ids, no Xlib pointers,
 * so it outlives the connection it was read on. Only the flag is atomic, so the two functions must
 * not overlap.
 */
#include "host/linux/desktop_mode.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// How one CRTC is driven. One that is off has mode None and no outputs.
struct CrtcSetting {
  RRCrtc crtc;
  int x, y;
  RRMode mode;
  Rotation rotation;
  std::vector<RROutput> outputs;
};

// The millimetre sizes are kept because XRRSetScreenSize wants them along with the pixels.
struct DesktopMode {
  std::string displayName;
  int screenWidth = 0, screenHeight = 0, screenWidthMm = 0, screenHeightMm = 0;
  std::vector<CrtcSetting> crtcs;
};

DesktopMode noted;
std::atomic<bool> haveNote{false};

// The screen resources and CRTCs of `display`'s default screen, as the server has them now.
std::vector<CrtcSetting> readCrtcs(Display* display, XRRScreenResources* resources) {
  std::vector<CrtcSetting> crtcs;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    // A CRTC that cannot be read is left out, and restoring then leaves it alone.
    if (info == nullptr) continue;
    // The outputs are copied, since XRRFreeCrtcInfo frees the array they come from.
    crtcs.push_back({resources->crtcs[i], info->x, info->y, info->mode, info->rotation,
                     std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
    XRRFreeCrtcInfo(info);
  }
  return crtcs;
}

// CRTCs and outputs came with RandR 1.2, so 1.1 is refused while 1.2 and 2.0 pass.
bool hasRandr(Display* display) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 2));
}

}  // namespace

bool rememberDesktopMode(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return false;
  bool remembered = false;
  if (hasRandr(display)) {
    const Window root = DefaultRootWindow(display);
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
      // Takes the name the connection resolved to, so restoring reaches the same display even when
      // the argument was null.
      noted.displayName = DisplayString(display);
      const int screen = DefaultScreen(display);
      noted.screenWidth = DisplayWidth(display, screen);
      noted.screenHeight = DisplayHeight(display, screen);
      noted.screenWidthMm = DisplayWidthMM(display, screen);
      noted.screenHeightMm = DisplayHeightMM(display, screen);
      noted.crtcs = readCrtcs(display, resources);
      XRRFreeScreenResources(resources);
      remembered = true;
    }
  }
  XCloseDisplay(display);
  // Raised only after the note is complete.
  haveNote.store(remembered);
  return remembered;
}

void restoreDesktopMode() {
  // The exchange reads and clears the flag in one step, so of two calls only one restores.
  if (!haveNote.exchange(false)) return;
  Display* display = XOpenDisplay(noted.displayName.c_str());
  if (display == nullptr) return;
  const Window root = DefaultRootWindow(display);
  // The server's changes apply together, not half of them under another client's.
  XGrabServer(display);
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    // The noted CRTCs that are driven otherwise now.
    std::vector<const CrtcSetting*> changed;
    for (const CrtcSetting& is : readCrtcs(display, resources)) {
      for (const CrtcSetting& was : noted.crtcs) {
        if (is.crtc == was.crtc && (is.mode != was.mode || is.x != was.x || is.y != was.y ||
                                    is.rotation != was.rotation || is.outputs != was.outputs)) {
          // Points into the note, whose list must stay unchanged until the last loop below.
          changed.push_back(&was);
        }
      }
    }
    // Those CRTCs off first, so that a screen made smaller holds them; then the screen's
    // size; then each as it was.
    for (const CrtcSetting* was : changed) {
      // Mode None with no outputs switches the CRTC off.
      XRRSetCrtcConfig(display, resources, was->crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    }
    const int screen = DefaultScreen(display);
    if (DisplayWidth(display, screen) != noted.screenWidth || DisplayHeight(display, screen) != noted.screenHeight) {
      XRRSetScreenSize(display, root, noted.screenWidth, noted.screenHeight, noted.screenWidthMm,
                       noted.screenHeightMm);
    }
    for (const CrtcSetting* was : changed) {
      // A CRTC noted as off gets None and zero outputs here, and so stays off. The cast is needed
      // because Xlib's parameter is not const.
      XRRSetCrtcConfig(display, resources, was->crtc, CurrentTime, was->x, was->y, was->mode, was->rotation,
                       const_cast<RROutput*>(was->outputs.data()), static_cast<int>(was->outputs.size()));
    }
    XRRFreeScreenResources(resources);
  }
  XUngrabServer(display);
  XSync(display, False);
  XCloseDisplay(display);
}
