#include "audio/synth_program_source.h"

#include "audio/sound_note_lists.h"

#include "data/binary16.h"
#include "data/song_data.h"
#include "embedded_shaders.h"

namespace {

constexpr const char* kTracksPlaceholder = "\nSONG_TRACKS\n";  // on a line of its own
constexpr const char* kBodyBegin = "// TRACK BODY BEGIN\n";
constexpr const char* kBodyEnd = "// TRACK BODY END\n";

int trackSynth(int track) {
  return static_cast<int>(decodeBinary16(songDataWords[song::trkSynWord(track)]));
}

}  // namespace

std::string expandSongTracks(const std::string& mixerTemplate) {
  const size_t begin = mixerTemplate.find(kBodyBegin);
  const size_t end = mixerTemplate.find(kBodyEnd);
  const size_t placeholder = mixerTemplate.find(kTracksPlaceholder);
  if (begin == std::string::npos || end == std::string::npos || placeholder == std::string::npos) return {};
  const std::string body = mixerTemplate.substr(begin + std::char_traits<char>::length(kBodyBegin),
                                                end - begin - std::char_traits<char>::length(kBodyBegin));

  std::string tracks;
  for (int track = 0; track < song::kTrackCount;) {
    const int synth = trackSynth(track);
    if (synth != song::kDrumTrackSynth) {
      tracks += "    {\n        const int trk = " + std::to_string(track) + ";\n        const int syn = " +
                std::to_string(synth) + ";\n" + body + "    }\n";
      ++track;
      continue;
    }
    int last = track + 1;
    while (last < song::kTrackCount && trackSynth(last) == song::kDrumTrackSynth) ++last;
    tracks += "    for (int trk = " + std::to_string(track) + "; trk < " + std::to_string(last) +
              "; ++trk)\n    {\n        const int syn = DRUM_TRACK;\n" + body + "    }\n";
    track = last;
  }
  std::string mixer = mixerTemplate.substr(0, begin);
  return mixer.replace(placeholder, std::char_traits<char>::length(kTracksPlaceholder), "\n" + tracks);
}

std::string songSynthesizerSource() { return songSynthesizerSource(embedded::synth_source); }

std::string songSynthesizerSource(const std::string& synthSource) {
  const std::string mixer = expandSongTracks(embedded::synth_mixer);
  const std::string define = "#define SONG_MIXED_BY_TRACK\n#define NOTE_LIST_BAND_ROWS " +
                             std::to_string(kNoteListBandRows) + "\n";
  const size_t version = synthSource.find("#version");
  const size_t lineEnd = version == std::string::npos ? std::string::npos : synthSource.find('\n', version);
  if (lineEnd == std::string::npos) return define + synthSource + mixer;
  return synthSource.substr(0, lineEnd + 1) + define + synthSource.substr(lineEnd + 1) + mixer;
}
