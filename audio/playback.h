// Playback of the soundtrack and the demo clock derived from it. The clock is the audio
// device's played frames / 44100 plus the start time; when no device opens it is a monotonic
// clock from the start time that honours pause, so the production still plays, silently.
#pragma once

#include <cstdint>

#include "audio/audio_device.h"
#include "audio/sound_format.h"

// How far Left and Right move the clock, in seconds.
inline constexpr double kSeekStep = 5.0;

// The device that openWaveDevice opens (the OS entry sets it; tests set fakes). Without one
// the run uses the fallback clock.
void setAudioDevice(const AudioDevice* device);

// Opens the audio output (not yet playing) and resets the clock: start offset 0, end time
// 100. From now on togglePause acts.
void openWaveDevice();

// Starts playing the sample buffer from the start time of scene `sceneIndex` (0 to 2) to
// the end time 100.
void startPlayback(int sceneIndex);

// Plays the sample buffer from `startTime`; `endTime` is kept as the presentation's end.
void playFrom(double startTime, double endTime);

// The same over any buffer of `totalFrames` stereo frames (tests and tools).
void playBufferFrom(const int16_t* frames, int32_t totalFrames, double startTime,
                    double endTime);

// Pauses when playing, resumes when paused; does nothing before openWaveDevice.
void togglePause();

// Moves the clock to `time` (0 below 0), paused or playing as it was; the sound goes on from
// the new position at once. Past the end time the run ends as it does at the end. Does
// nothing before playback starts.
void seekTo(double time);

// Moves the clock `seconds` on (or back, when negative) from where it stands (seekTo).
void seekBy(double seconds);

// The presentation time in seconds; stands still while paused.
double readClock();

// The first frame played for `startTime`: trunc(44100 * startTime), kept inside the buffer
// (0 when negative, totalFrames - 1 when beyond it; 0 for an empty buffer).
int32_t clampedStartFrame(double startTime, int32_t totalFrames);

// The clock value for a device that has played `framesPlayed` frames since a start at
// `startOffset`: framesPlayed * (1 / 44100) + startOffset.
double clockFromFrames(uint32_t framesPlayed, double startOffset);

// State for tests and diagnostics.
bool playbackPaused();
// True when no device opened, when the device says its output is lost, or when the
// device's count stood still while it played unpaused: for 2 s after it had moved, or for
// 10 s from a play, seek or resume without ever moving (a slow start is no stall). The
// fallback clock then goes on from there; a lost device that comes back is sought to the
// fallback clock's time and carries the picture again once it counts.
bool playbackUsesFallbackClock();
double playbackStartOffset();
double playbackEndTime();

// Replaces the fallback clock's time source (seconds, monotonic) and closes the playback
// state again, for tests.
void setPlaybackTimeSource(double (*now)());
void resetPlayback();
