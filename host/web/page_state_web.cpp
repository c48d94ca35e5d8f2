// Readings of the run for the page (and whoever drives it): the clock and the pause.
#include <emscripten.h>

#include "audio/playback.h"

extern "C" EMSCRIPTEN_KEEPALIVE double pageClock() { return readClock(); }

extern "C" EMSCRIPTEN_KEEPALIVE int pagePaused() { return playbackPaused() ? 1 : 0; }
