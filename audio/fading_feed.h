// Feeds an audio device's output blocks from a stretch of interleaved stereo frames, with a
// short linear fade wherever the sound is interrupted: the first frames of a play fade in, a
// pause fades out from the next frame and a resume fades in again, a seek crossfades out of
// the old place into the new one, and a stop fades out for good. A hard cut in the middle of
// a waveform is heard as a click; a ramp of a few milliseconds is not heard at all.
//
// The feed knows nothing of devices or threads: the device calls fill from wherever it
// produces blocks (a callback, a worker) and the requests from its own side, under its own
// lock. Away from a fade the frames are copied unchanged.
#pragma once

#include <array>
#include <cstdint>

// Frames of one fade: 5 ms at 44100 Hz.
inline constexpr uint32_t kFadeFrames = 221;

class FadingFeed {
 public:
  // Plays `frameCount` frames from `frames` from their first, fading in; what sounded until
  // now fades out under it.
  void play(const int16_t* frames, uint32_t frameCount);

  // Goes on from `frames`: the old place fades out while the new one fades in. While paused
  // the new place is only taken up (a resume fades it in from its first frame).
  void seek(const int16_t* frames, uint32_t frameCount);

  // Fades out from the next frame on, then gives silence.
  void pause();

  // Fades in again from where the pause began (the sound before it goes on without a gap
  // or a repeat, but for the few milliseconds of the fade-out).
  void resume();

  // Fades out for good: silence from then on (a pause that no resume ends).
  void stop() { pause(); }

  // Drops every sound at once, without a fade: for an output that starts again from
  // silence (a device opened anew), where nothing of the old sound is left to fade.
  void cut();

  // Writes `frameCount` stereo frames to `out`. Past the end of the frames, and while
  // paused after the fade-out, the output is silence.
  void fill(int16_t* out, uint32_t frameCount);

  // Frames of the current stretch taken so far (from the play or seek).
  uint32_t position() const { return current.position; }
  // Where the latest pause began (the position at the pause, or 0 after a seek in pause).
  uint32_t pausedAt() const { return pausePosition; }
  bool paused() const { return currentPaused; }
  // True once nothing sounds any more: paused (or stopped) and every fade-out is over.
  bool silent() const;

 private:
  // One stretch being read: its frames, the next frame and its gain in fade steps
  // (0 silent, kFadeFrames full).
  struct Voice {
    const int16_t* frames = nullptr;
    uint32_t frameCount = 0;
    uint32_t position = 0;
    uint32_t gain = 0;
  };

  // The current voice, if it is heard at all, goes on falling to silence among the
  // outgoing ones (when all are taken, the quietest of them ends where it stands).
  void fadeOutCurrent();

  Voice current;                 // rises to full gain, or falls to silence while paused
  std::array<Voice, 3> outgoing;  // each falls to silence
  bool currentPaused = true;     // nothing plays before the first play
  uint32_t pausePosition = 0;
};
