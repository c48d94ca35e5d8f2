// Where a recording's sound starts and stops: the level of the sample next to each edge of
// silence (the start, each pause, the end) and the silent gaps inside the sound. A device that
// stops or starts mid-waveform leaves a loud sample at an edge (a click); one that fades
// leaves a faint one. A gap of silence inside the sound is a dropout.
#pragma once

#include <cstdint>
#include <vector>

struct SoundEdge {
  int64_t frame;    // the sounding frame next to the silence
  double level;     // its larger channel, in dBFS
  double nearStep;  // the largest sample-to-sample step within 5 ms on its sounding side,
                    // the step out of the silence included, dBFS
};

struct SoundEdges {
  bool sounds = false;
  SoundEdge start;                  // the first sounding frame
  std::vector<SoundEdge> pauses;    // per pause (1 s of silence or more): before it, after it
  SoundEdge end;                    // the last sounding frame
  int gaps = 0;                     // silent runs of 4 frames up to 1 s inside the sound
  int64_t gapFrames = 0;
  double musicStep = 0.0;           // the 99.9th percentile of the sound's own steps, dBFS
};

// How far the largest step beside an edge may exceed the sound's own steps, in dB: a fade's
// ramp adds a little to the waveform's own slope, a cut adds the whole level.
inline constexpr double kStepAllowance = 6.0;

// Silence is exact zeros, as a null sink's monitor records while nothing plays.
SoundEdges measureSoundEdges(const std::vector<int16_t>& recording);
