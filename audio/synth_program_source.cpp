/*
 * Builds the synthesizer's shader text by splicing generated blocks into the embedded mixer
 * template and appending the result to the synthesizer source. songSynthesizerSource calls
 * expandSongTracks, which cuts the track body and the drum voice out of the template by their
 * marker lines, repeats them with constants taken from the song data and puts them where the
 * placeholders stand. The part passed in decides which blocks are generated and which define
 * precedes the source. A template that cannot be expanded gives an empty mixer, and the source is
 * then returned without one.
 */
#include "audio/synth_program_source.h"

#include "audio/sound_note_lists.h"

#include <algorithm>

#include "data/binary16.h"
#include "data/song_data.h"
#include "embedded_shaders.h"

namespace {

// The match takes both newlines; the replacement puts the leading one back, and each generated
// block ends with its own.
constexpr const char* kTracksPlaceholder = "\nSONG_TRACKS\n";  // on a line of its own
constexpr const char* kDrumVoicesPlaceholder = "\nDRUM_VOICES\n";
constexpr const char* kBodyBegin = "// TRACK BODY BEGIN\n";
constexpr const char* kBodyEnd = "// TRACK BODY END\n";
constexpr const char* kDrumVoiceBegin = "// DRUM VOICE BEGIN\n";
constexpr const char* kDrumVoiceEnd = "// DRUM VOICE END\n";

size_t length(const char* text) { return std::char_traits<char>::length(text); }

// The text between `begin` and `end` in `text`, or empty if either is missing.
std::string section(const std::string& text, const char* begin, const char* end) {
  const size_t from = text.find(begin);
  const size_t to = text.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  return text.substr(from + length(begin), to - from - length(begin));
}

// The song data holds the synth number as a binary16 word, so it is decoded and truncated to an
// int.
int trackSynth(int track) {
  return static_cast<int>(decodeBinary16(songDataWords[song::trkSynWord(track)]));
}

}  // namespace

std::string expandSongTracks(const std::string& mixerTemplate, SynthesizerPart part) {
  const bool withSynthTracks = part != SynthesizerPart::DrumsAndMix;
  const bool withDrumTracks = part != SynthesizerPart::SynthTracks;
  const std::string body = section(mixerTemplate, kBodyBegin, kBodyEnd);
  const std::string drumVoice = section(mixerTemplate, kDrumVoiceBegin, kDrumVoiceEnd);
  // Only the text ahead of this marker is kept, so both placeholders must stand before it for the
  // replacements below to find them.
  const size_t begin = mixerTemplate.find(kBodyBegin);
  if (body.empty() || drumVoice.empty() || mixerTemplate.find(kTracksPlaceholder) == std::string::npos ||
      mixerTemplate.find(kDrumVoicesPlaceholder) == std::string::npos) {
    return {};
  }

  std::string tracks;
  int firstDrum = -1;
  int lastDrum = -1;
  // No increment here: a synth track advances by one, a drum run jumps past its end. With drums on
  // tracks 5 to 7, last reaches 8, the loop text covers 5 to below 8, and lastDrum is 7.
  for (int track = 0; track < song::kTrackCount;) {
    const int synth = trackSynth(track);
    if (synth != song::kDrumTrackSynth) {
      if (withSynthTracks)
        tracks += "    {\n        const int trk = " + std::to_string(track) + ";\n        const int syn = " +
                std::to_string(synth) + ";\n" + body + "    }\n";
      ++track;
      continue;
    }
    // The drum slots number the entries of one run of drum tracks.
    if (firstDrum >= 0) return {};
    int last = track + 1;
    while (last < song::kTrackCount && trackSynth(last) == song::kDrumTrackSynth) ++last;
    if (withDrumTracks)
      tracks += "    for (int trk = " + std::to_string(track) + "; trk < " + std::to_string(last) +
                "; ++trk)\n    {\n        const int syn = DRUM_TRACK;\n" + body + "    }\n";
    // Recorded even when the part leaves the drum loop out, because the defines below are written
    // for every part.
    firstDrum = track;
    lastDrum = last - 1;
    track = last;
  }

  std::string drums;
  // Columns continue after the track numbers in kVoicedDrums order, so voice 0 gets kTrackCount
  // whatever its drum number.
  for (int i = 0; withDrumTracks && i < kVoicedDrumCount; ++i) {
    drums += "    {\n        const int drum = " + std::to_string(kVoicedDrums[i]) +
             ";\n        const int drumVoiceColumn = " + std::to_string(song::kTrackCount + i) + ";\n" + drumVoice +
             "    }\n";
  }

  std::string mixer = "#define DRUM_SLOTS " + std::to_string(kDrumSlotCapacity) + "\n#define NOTE_LIST_ENTRY_TEXELS " +
                      std::to_string(kNoteListEntryTexels) + "\n#define FIRST_DRUM_TRACK " +
                      std::to_string(std::max(firstDrum, 0)) + "\n#define LAST_DRUM_TRACK " +
                      std::to_string(std::max(lastDrum, 0)) + "\n" + mixerTemplate.substr(0, begin);
  const size_t at = mixer.find(kTracksPlaceholder);
  mixer.replace(at, length(kTracksPlaceholder), "\n" + tracks);
  // Searched only after the first replacement, since inserting the tracks can shift this position.
  const size_t drumsAt = mixer.find(kDrumVoicesPlaceholder);
  mixer.replace(drumsAt, length(kDrumVoicesPlaceholder), "\n" + drums);
  return mixer;
}

std::string songSynthesizerSource(SynthesizerPart part) { return songSynthesizerSource(embedded::synth_source, part); }

std::string songSynthesizerSource(const std::string& synthSource, SynthesizerPart part) {
  const std::string mixer = expandSongTracks(embedded::synth_mixer, part);
  const char* partDefine = part == SynthesizerPart::SynthTracks   ? "#define SYNTH_TRACKS_TO_SUM\n"
                           : part == SynthesizerPart::DrumsAndMix ? "#define SYNTH_SUM_FROM_TARGET\n"
                                                                  : "";
  const std::string define = "#define SONG_MIXED_BY_TRACK\n" + std::string(partDefine) +
                             "#define NOTE_LIST_BAND_ROWS " + std::to_string(kNoteListBandRows) + "\n";
  // GLSL wants #version ahead of the defines, so they go in right after its line; without a
  // complete #version line they lead the text.
  const size_t version = synthSource.find("#version");
  const size_t lineEnd = version == std::string::npos ? std::string::npos : synthSource.find('\n', version);
  if (lineEnd == std::string::npos) return define + synthSource + mixer;
  return synthSource.substr(0, lineEnd + 1) + define + synthSource.substr(lineEnd + 1) + mixer;
}

SynthesizerSources songSynthesizerSources() {
  // The order must match the fields of SynthesizerSources.
  return {songSynthesizerSource(SynthesizerPart::Whole), songSynthesizerSource(SynthesizerPart::SynthTracks),
          songSynthesizerSource(SynthesizerPart::DrumsAndMix)};
}
