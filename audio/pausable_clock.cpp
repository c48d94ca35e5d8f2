/*
 * Keeps a value and the real time it was set at; a reading adds the time since, unless paused.
 */
#include "audio/pausable_clock.h"

#include <chrono>

void PausableClock::start(double startValue, double now) {
  valueAtMark = startValue;
  realAtMark = now;
  isPaused = false;
}

void PausableClock::togglePause(double now) {
  // Read before the flag flips: started at 10 at time 100 and paused at 103, it stands at 13.
  valueAtMark = read(now);
  realAtMark = now;
  isPaused = !isPaused;
}

void PausableClock::moveTo(double value, double now) {
  valueAtMark = value;
  realAtMark = now;
}

double PausableClock::read(double now) const {
  return isPaused ? valueAtMark : valueAtMark + (now - realAtMark);
}

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
