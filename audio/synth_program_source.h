// The production's synthesizer text: the shaders/synth files in their ORDER, with the
// driver's own mainSynth left out (SONG_MIXED_BY_TRACK) and the mixer template expanded from
// the song data in its place: the track loop unrolled with every track's voice a constant,
// so that each track's code holds only its own voice.
#pragma once

#include <string>

// Which of the mixer's tracks a synthesizer text holds: all of them in one program, or one of
// the two parts drawn one after the other into the same block (the synth tracks' sums into a
// float target, then the drum tracks and the mix reading them), whose machine code the driver
// can build side by side. The parts give the words of the whole.
enum class SynthesizerPart { Whole, SynthTracks, DrumsAndMix };

// The mixer's SONG_TRACKS: for each synth track a block that fixes trk and syn around the
// track body; for each run of consecutive drum tracks one loop around it, so that the drum
// kit's code is there once per run rather than once per track. A part holds only its own
// tracks (and the drum voices only with the drum tracks).
std::string expandSongTracks(const std::string& mixerTemplate, SynthesizerPart part = SynthesizerPart::Whole);

// `synthSource` (by default the embedded synthesizer) with SONG_MIXED_BY_TRACK (and the part's
// own define) after its "#version" line and the mixer, expanded for the part, at its end.
std::string songSynthesizerSource(SynthesizerPart part = SynthesizerPart::Whole);
std::string songSynthesizerSource(const std::string& synthSource, SynthesizerPart part = SynthesizerPart::Whole);

// The texts a loading may build: the whole synthesizer, and its two parts (both empty when the
// synthesizer is not to be split, as for a test's own quick synthesizer).
struct SynthesizerSources {
  std::string whole;
  std::string synthTracks;
  std::string drumsAndMix;

  bool split() const { return !synthTracks.empty() && !drumsAndMix.empty(); }
};

// The song's synthesizer whole and in its two parts.
SynthesizerSources songSynthesizerSources();
