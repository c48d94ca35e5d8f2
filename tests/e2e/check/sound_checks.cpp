// The sound checks: the reference soundtrack drawn here, the onset of a recording, and a
// recording compared with the reference.
#include <algorithm>
#include <cstdio>

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tests/e2e/check/check_commands.h"
#include "tests/e2e/check/sound_correlated_match.h"
#include "tests/e2e/check/sound_exact_match.h"
#include "tools/capture/headless_gl_context.h"

namespace {

enum class SoundMatch { kExact, kCorrelated };

// Gives nothing for an absent or unknown --match, which the commands below turn into a usage
// error.
std::optional<SoundMatch> soundMatch(const Options& options) {
  const std::string match = option(options, "--match").value_or("");
  if (match == "exact") return SoundMatch::kExact;
  if (match == "correlated") return SoundMatch::kCorrelated;
  return std::nullopt;
}

}  // namespace

// Renders the soundtrack frames [trunc(44100 * from), + seconds * 44100) with small blocks,
// drawing only the blocks that hold them.
int soundtrackCommand(const Options& options) {
  const auto from = numberOption(options, "--from");
  const auto seconds = numberOption(options, "--seconds");
  const auto out = option(options, "--out");
  if (!from || !seconds || !out || out->empty() || *from < 0 || *seconds <= 0) {
    return fail("soundtrack needs --from T --seconds N --out FILE");
  }
  std::string error;
  // The context comes first because the sound is drawn with GL; the block side and mute are then
  // set before the renderer is set up.
  if (!createHeadlessGlContext(64, 64, &error)) return fail("no headless GL: " + error);
  setSoundBlockSide(runSettings, 128);
  runSettings.mute = 0;
  setUpSoundRenderer();
  const int32_t total = soundTotalFrames();
  const int32_t first = clampedStartFrame(*from, total);
  // The length is cut at the end of the soundtrack, so the range never runs past the last frame.
  const int32_t count = std::min(static_cast<int32_t>(*seconds * kRate), total - first);
  // The last frame is first + count - 1, so a range ending on a block boundary draws no extra
  // block. With 1000 frames per block, frames 2500 to 3999 need blocks 2 and 3.
  const int32_t lastBlock = (first + count - 1) / runSettings.samplesPerBlock;
  const int32_t firstBlock = first / runSettings.samplesPerBlock;
  renderSoundBlocks(firstBlock, lastBlock - firstBlock + 1);
  // The buffer is indexed from the soundtrack's start, not from the first drawn block, with two
  // samples per frame.
  const int16_t* frames = sampleBuffer() + 2 * static_cast<size_t>(first);
  if (!writeSamples(*out, frames, 2 * static_cast<size_t>(count))) return fail("could not write " + *out);
  std::printf("soundtrack frames %d to %d written to %s\n", first, first + count, out->c_str());
  return 0;
}

// Exits 0 once the recording holds sound: any sample that is not zero ("exact"), or a frame
// louder than the noise floor ("correlated").
int onsetCommand(const Options& options) {
  const auto path = option(options, "--recording");
  const auto match = soundMatch(options);
  if (!path || !match) return fail("onset needs --recording FILE and --match exact|correlated");
  const std::vector<int16_t> recording = readSamples(*path);
  // The exact search takes the interleaved samples, the correlated one their mono average. Both
  // start at frame 0, and a negative result counts as no sound found.
  const int64_t onset = *match == SoundMatch::kExact ? firstSoundingFrame(recording, 0)
                                                     : firstLoud(toMono(recording), 0);
  std::printf("recorded %.2f s, first sound at frame %lld\n",
              static_cast<double>(recording.size() / 2) / kRate, static_cast<long long>(onset));
  return onset >= 0 ? 0 : 1;
}

// Compares a recording with a reference file and returns the chosen comparison's exit code. The
// exact one gets both files as interleaved stereo, the correlated one as mono together with the
// pause, if given.
int compareSoundCommand(const Options& options) {
  const auto recordingPath = option(options, "--recording");
  const auto referencePath = option(options, "--reference");
  const auto match = soundMatch(options);
  const auto pause = numberOption(options, "--pause");
  // An absent --pause and one that is not a number both leave the number empty; looking up the raw
  // option tells them apart, so only the second is refused.
  if (!recordingPath || !referencePath || !match || (option(options, "--pause") && !pause)) {
    return fail("compare-sound needs --recording, --reference and --match exact|correlated");
  }
  if (*match == SoundMatch::kExact) {
    if (pause) return fail("compare-sound --match exact finds the pause itself: no --pause");
    return compareSoundExactly(readSamples(*recordingPath), readSamples(*referencePath));
  }
  // Without --pause an empty value is passed on, not zero, so the comparison can tell that no
  // pause was given.
  return compareSoundCorrelated(toMono(readSamples(*recordingPath)), toMono(readSamples(*referencePath)),
                                pause);
}
