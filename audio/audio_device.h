// The audio output each OS provides (audio/linux, audio/win32): one stream of interleaved
// signed 16-bit stereo frames at 44100 Hz, played from memory that stays valid until the
// process ends. The OS entry hands its device to playback with setAudioDevice (playback.h).
#pragma once

#include <cstdint>

enum class AudioOutputState {
  kPlaying,  // the device plays (or stands paused)
  kLost,     // the output is gone; the device tries to get it back
  kBack,     // the output came back since the last question: it needs a place to play from
};

struct AudioDevice {
  // Opens the output, not yet playing; false when no device can be had.
  bool (*open)();

  // Stops whatever plays, then plays `frameCount` frames from `frames` once, starting at
  // once; the played count starts again from 0.
  void (*play)(const int16_t* frames, uint32_t frameCount);

  // Goes on from `frames` (`frameCount` of them) at once, as play does, but a paused stream
  // stays paused there; the played count starts again from 0.
  void (*seek)(const int16_t* frames, uint32_t frameCount);

  // Holds the stream at its position, and goes on from there.
  void (*pause)();
  void (*resume)();

  // Frames played since the last play; stands still while paused.
  uint32_t (*framesPlayed)();

  // How the output stands, asked after framesPlayed (nullptr: a device that is never lost).
  // A lost device (its sound server went away) is tried again by the device itself; once it
  // is back, playback seeks it to the picture's time.
  AudioOutputState (*outputState)() = nullptr;
};
