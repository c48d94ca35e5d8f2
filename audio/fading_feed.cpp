/*
 * Mixes one current voice and up to three outgoing ones into clamped 16-bit stereo. The requests
 * only set up voices, positions and the pause flag; the ramps happen in fill, which moves gains
 * one step per frame. An interrupted voice is copied among the outgoing ones, so that the current
 * slot can start anew from gain 0.
 */
#include "audio/fading_feed.h"

#include <algorithm>

namespace {

// `sample` at `gain` fade steps, rounded to the nearest word.
int32_t scaled(int16_t sample, uint32_t gain) {
  if (gain == kFadeFrames) return sample;
  const int32_t product = static_cast<int32_t>(sample) * static_cast<int32_t>(gain);
  const int32_t half = static_cast<int32_t>(kFadeFrames / 2);
  // Division truncates toward zero, so the half takes the product's sign: -100 at gain 110 gives
  // -11110 / 221 = -50.
  return (product >= 0 ? product + half : product - half) / static_cast<int32_t>(kFadeFrames);
}

// Adds the voice's next frame to `left` and `right` at its gain, and moves it on.
template <typename Voice>
void mixNextFrame(Voice& voice, int32_t& left, int32_t& right) {
  if (voice.position >= voice.frameCount) return;
  const int16_t* frame = voice.frames + 2 * static_cast<size_t>(voice.position++);
  left += scaled(frame[0], voice.gain);
  right += scaled(frame[1], voice.gain);
}

}  // namespace

bool FadingFeed::silent() const {
  if (!currentPaused || current.gain > 0) return false;
  return std::all_of(outgoing.begin(), outgoing.end(), [](const Voice& v) { return v.gain == 0; });
}

void FadingFeed::fadeOutCurrent() {
  if (current.gain == 0) return;  // nothing of it is heard
  Voice* quietest = &outgoing[0];
  for (Voice& voice : outgoing) {
    if (voice.gain < quietest->gain) quietest = &voice;
  }
  // A current voice no louder than the quietest outgoing one ends here instead: at gain 40 it
  // replaces none of 200, 150 and 90.
  if (quietest->gain < current.gain) *quietest = current;
  current.gain = 0;
}

void FadingFeed::play(const int16_t* frames, uint32_t frameCount) {
  fadeOutCurrent();
  current = Voice{frames, frames != nullptr ? frameCount : 0u, 0u, 0u};
  currentPaused = false;
}

void FadingFeed::seek(const int16_t* frames, uint32_t frameCount) {
  fadeOutCurrent();
  current = Voice{frames, frames != nullptr ? frameCount : 0u, 0u, 0u};
  pausePosition = 0;
}

void FadingFeed::pause() {
  if (currentPaused) return;
  currentPaused = true;
  pausePosition = current.position;
}

void FadingFeed::resume() {
  if (!currentPaused) return;
  currentPaused = false;
  if (pausePosition == current.position) return;  // it rises again from its present gain
  // The copy is made before the rewind: paused at 1000 with full gain and resumed 50 frames later,
  // it falls on from 1050 at gain 171 while the current voice rises from 1000.
  fadeOutCurrent();
  current.position = pausePosition;
}

void FadingFeed::cut() {
  current.gain = 0;
  for (Voice& voice : outgoing) voice.gain = 0;
}

void FadingFeed::fill(int16_t* out, uint32_t frameCount) {
  for (uint32_t f = 0; f < frameCount; ++f) {
    int32_t left = 0;
    int32_t right = 0;
    for (Voice& voice : outgoing) {
      if (voice.gain == 0) continue;
      --voice.gain;
      mixNextFrame(voice, left, right);
    }
    if (!currentPaused) {
      // The step comes before the mix, so the first frame already sounds, at 1/221.
      current.gain = std::min(current.gain + 1, kFadeFrames);
      mixNextFrame(current, left, right);
    } else if (current.gain > 0) {
      --current.gain;
      mixNextFrame(current, left, right);
    }
    out[2 * static_cast<size_t>(f)] = static_cast<int16_t>(std::clamp(left, -32768, 32767));
    out[2 * static_cast<size_t>(f) + 1] = static_cast<int16_t>(std::clamp(right, -32768, 32767));
  }
}
