// A clock that runs in real time from a start value and stands still while paused. It
// carries the picture when no audio device plays; times are passed in, so it is testable.
#pragma once

class PausableClock {
 public:
  // Starts at `startValue` at real time `now` (seconds of any monotonic source), running.
  void start(double startValue, double now);

  // Pauses when running, resumes when paused; the value is continuous across both.
  void togglePause(double now);

  // Sets the value to `value` at real time `now`, paused or running as it was.
  void moveTo(double value, double now);

  // The clock value at real time `now`.
  double read(double now) const;

  bool paused() const { return isPaused; }

 private:
  double valueAtMark = 0.0;  // clock value at realAtMark
  double realAtMark = 0.0;   // real time of the last start or toggle
  bool isPaused = false;
};

// Seconds of the process's monotonic clock.
double monotonicSeconds();
