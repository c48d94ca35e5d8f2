// Helpers shared by the synthesizer's GL tests: probe sources built from the synth files,
// and the song data texture.
#pragma once

#include <string>
#include <vector>

#include "data/song_data.h"
#include "embedded_shaders.h"
#include "gl/gl_api.h"
#include "gl/packed_word_texture.h"
#include "tests/gl/harness/gl_test_harness.h"

// `text` without its "#version" line, so that it can follow a probe's own.
inline std::string withoutVersionLine(const char* text) {
  std::string s = text;
  const size_t at = s.find("#version");
  if (at == std::string::npos) return s;
  const size_t end = s.find('\n', at);
  return s.substr(0, at) + (end == std::string::npos ? "" : s.substr(end + 1));
}

// The driver without its fragment entry, so that a probe can call mainSynth itself.
inline std::string driverWithoutEntry() {
  const std::string s = embedded::synth_driver;
  return s.substr(0, s.find("void main()"));
}

// The driver's fragment entry alone (pixel to time, packing), for probe synthesizers.
inline std::string driverEntry() {
  const std::string s = embedded::synth_driver;
  return s.substr(s.find("void main()"));
}

// One probe unit: "#version 130", the probe prelude, the given synth texts and `body`.
inline std::string synthProbe(const std::vector<std::string>& parts, const std::string& body) {
  std::string source = "#version 130\n";
  source += kProbePrelude;
  for (const std::string& part : parts) source += withoutVersionLine(part.c_str());
  return source + body;
}

// The SongData texture as the sound renderer uploads it (39 x 39 RGBA8, nearest).
inline GLuint createSongDataTexture() {
  const std::vector<uint8_t> texels = packWordTexels(songDataWords, song::kTextureWidth, song::kTextureHeight);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, song::kTextureWidth, song::kTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  return texture;
}
