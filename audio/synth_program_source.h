// The production's synthesizer text: the shaders/synth files in their ORDER, with the
// driver's own mainSynth left out (SONG_MIXED_BY_TRACK) and the mixer template expanded from
// the song data in its place: the track loop unrolled with every track's voice a constant,
// so that each track's code holds only its own voice.
#pragma once

#include <string>

// The mixer's SONG_TRACKS: for each synth track a block that fixes trk and syn around the
// track body; for each run of consecutive drum tracks one loop around it, so that the drum
// kit's code is there once per run rather than once per track.
std::string expandSongTracks(const std::string& mixerTemplate);

// `synthSource` (by default the embedded synthesizer) with SONG_MIXED_BY_TRACK defined after
// its "#version" line and the expanded mixer at its end.
std::string songSynthesizerSource();
std::string songSynthesizerSource(const std::string& synthSource);
