// Which frames and which stretch of the soundtrack a capture from T0 to T1 covers: frame n
// shows t = T0 + n / fps (computed for each frame, never accumulated) for every t < T1, and
// the sound covers exactly the frames' time, from the frame playback starts at for T0. The
// song ends at 100 s: sound the last frame holds past it is silence, never read from beyond
// the soundtrack.
#pragma once

#include <cstdint>

struct CaptureSpan {
  double from;                // T0, seconds
  int fps;
  int sampleRate;
  long frameCount;            // frames with T0 + n / fps < T1
  int64_t firstAudioFrame;    // the soundtrack frame played when the clock reads T0
  int64_t audioFrameCount;    // the sound of frameCount / fps seconds
  int64_t songAudioFrames;    // the first of them that lie inside the song; the rest are silence
};

CaptureSpan captureSpan(double from, double to, int fps);

// The time frame n shows.
double captureFrameTime(const CaptureSpan& span, long n);

// Sound frames (counted from firstAudioFrame) up to the end of video frame n: the sound
// that goes with frames 0 .. n.
int64_t audioFramesThrough(const CaptureSpan& span, long n);

// The soundtrack blocks of `samplesPerBlock` frames that hold the span's song frames,
// first .. last; last < first when the span holds none.
struct SoundBlockRange {
  int first;
  int last;
};
SoundBlockRange soundBlocksOfSpan(const CaptureSpan& span, int64_t samplesPerBlock);
