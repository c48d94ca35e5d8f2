#include "render/text_texture.h"

#include "base/load_progress.h"
#include "data/text_data.h"
#include "gl/packed_word_texture.h"

namespace {
GLuint texture = 0;
}

void uploadTextTexture() {
  const std::vector<uint8_t> bytes = packWordTexels(textDataWords(), kTextTextureWidth, kTextTextureWidth);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextTextureWidth, kTextTextureWidth, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, bytes.data());
  addWidenedProgress(0.025);
}

GLuint textDataTexture() { return texture; }
