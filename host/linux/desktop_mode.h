// The desktop's display mode, kept before the presentation switches the mode and given back
// on every ending the process lives through. Both work on a connection of their own, so that
// the mode comes back after the presentation's connection was lost too.
#pragma once

// Notes how every screen output of `displayName` (null: $DISPLAY) is driven: its mode,
// position and rotation, and the screen's size. False when the display has no RandR.
bool rememberDesktopMode(const char* displayName);

// Drives every noted output as it was noted, the screen at its noted size. Does nothing
// without a note; the note is used once (a second call does nothing).
void restoreDesktopMode();
