/*
 * Keeps the uploaded texture's name in one file-local variable, which stays 0 until the upload
 * replaces it.
 */
#include "render/text_texture.h"

#include "base/load_progress.h"
#include "data/text_data.h"
#include "gl/packed_word_texture.h"

namespace {
GLuint texture = 0;
}

void uploadTextTexture() {
  texture = uploadPackedWordTexture(textDataWords(), kTextTextureWidth, kTextTextureWidth);
  addWidenedProgress(0.025);
}

GLuint textDataTexture() { return texture; }
