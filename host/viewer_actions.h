// What the viewer can do to a running presentation, whatever the platform: each backend
// turns its own window events (keys, buttons, a close) into these, and this one place
// carries them out.
#pragma once

enum class ViewerAction {
  End,          // Escape, the right button, a close: the run ends with exit code 0
  TogglePause,  // Space
  SeekBack,     // Left: 5 s back
  SeekOn,       // Right: 5 s on
  ToStart,      // Home: back to 0
};

// Carries the action out: End is endRun; pause and seeks go to the playback, which ignores
// them before it has started.
void performViewerAction(ViewerAction action);

// Ends the run with exit code 0, the frame handed to GL finished first: software GL may still
// be drawing it on its own threads, and a build that ends through the exit handlers would
// tear GL down under them.
[[noreturn]] void endRun();
