/*
 * Builds synthetic stereo recordings in memory and checks what measureSoundEdges reports for them.
 * One tone is laid between silences, either cut off abruptly or played through a FadingFeed, so
 * both variants have their edges at the same frames. A few frames can also be zeroed to imitate a
 * dropout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/fading_feed.h"
#include "tests/e2e/check/sound_edges.h"

namespace {

// Music-like frames: a tone on a DC offset, never exactly 0.
std::vector<int16_t> music(int frames) {
  std::vector<int16_t> s(2 * static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    // The value stays between 1000 and 11000, so zero frames come only from silence or a dropout,
    // and it moves by at most about 157 a frame.
    const double v = 6000.0 + 5000.0 * std::sin(2.0 * M_PI * 220.0 * f / 44100.0);
    s[2 * f] = s[2 * f + 1] = static_cast<int16_t>(std::lround(v));
  }
  return s;
}

void append(std::vector<int16_t>& to, const std::vector<int16_t>& from) { to.insert(to.end(), from.begin(), from.end()); }
void silence(std::vector<int16_t>& to, int frames) { to.insert(to.end(), 2 * static_cast<size_t>(frames), 0); }

// The recording of a run: 0.5 s silence, 1 s of sound, a pause of 1.5 s, 1 s of sound,
// silence; cut at the edges, or through the fading feed.
std::vector<int16_t> run(bool faded, int gapAt = -1) {
  const std::vector<int16_t> song = music(3 * 44100);
  std::vector<int16_t> played(2 * 2 * 44100);
  if (faded) {
    // Each half asks for its fade kFadeFrames before its end, so the fade's last frame is the
    // half's last: 44100 - kFadeFrames plus kFadeFrames is 44100. Pause and stop must come before
    // the fill that carries their fade.
    FadingFeed feed;
    feed.play(song.data(), 3 * 44100);
    feed.fill(played.data(), 44100 - kFadeFrames);
    feed.pause();
    feed.fill(played.data() + 2 * (44100 - kFadeFrames), kFadeFrames);
    feed.resume();
    feed.fill(played.data() + 2 * 44100, 44100 - kFadeFrames);
    feed.stop();
    feed.fill(played.data() + 2 * (2 * 44100 - kFadeFrames), kFadeFrames);
  } else {
    std::copy(song.begin(), song.begin() + 2 * 2 * 44100, played.begin());
  }
  // gapAt counts frames of the played sound, without the silences added below; two samples make a
  // frame.
  if (gapAt >= 0) std::fill(played.begin() + 2 * gapAt, played.begin() + 2 * (gapAt + 7), 0);
  std::vector<int16_t> recording;
  silence(recording, 22050);
  append(recording, std::vector<int16_t>(played.begin(), played.begin() + 2 * 44100));
  silence(recording, 66150);
  append(recording, std::vector<int16_t>(played.begin() + 2 * 44100, played.end()));
  silence(recording, 22050);
  return recording;
}

TEST(SoundEdges, ACutIsLoudAtEveryEdgeAndAFadeIsFaint) {
  const SoundEdges cut = measureSoundEdges(run(false));
  const SoundEdges faded = measureSoundEdges(run(true));
  for (const SoundEdges* edges : {&cut, &faded}) {
    ASSERT_TRUE(edges->sounds);
    EXPECT_EQ(edges->start.frame, 22050);
    // The single pause gives two edges, and its 66150 silent frames are no gap. The assertion also
    // guards the indexing below.
    ASSERT_EQ(edges->pauses.size(), 2u);
    EXPECT_EQ(edges->gaps, 0);
  }
  // The cuts jump between 0 and about 6000, far beyond the tone's own steps.
  for (const SoundEdge& edge : {cut.start, cut.pauses[0], cut.pauses[1], cut.end}) {
    EXPECT_GT(edge.level, -20.0) << edge.frame;
    EXPECT_GT(edge.nearStep, cut.musicStep + kStepAllowance) << edge.frame;
  }
  for (const SoundEdge& edge : {faded.start, faded.pauses[0], faded.pauses[1], faded.end}) {
    EXPECT_LT(edge.level, -40.0) << edge.frame;
    EXPECT_LE(edge.nearStep, faded.musicStep + kStepAllowance) << edge.frame;
  }
}

TEST(SoundEdges, ADropoutInsideTheSoundIsAGap) {
  // Frame 30000 lies well inside the first second of sound, away from both fades.
  const SoundEdges edges = measureSoundEdges(run(true, 30000));
  EXPECT_EQ(edges.gaps, 1);
  EXPECT_EQ(edges.gapFrames, 7);
  EXPECT_EQ(edges.pauses.size(), 2u);
}

TEST(SoundEdges, ASilentRecordingHasNoSound) {
  EXPECT_FALSE(measureSoundEdges(std::vector<int16_t>(20000, 0)).sounds);
}

}  // namespace
