// A probe for the browser tests, never called by the page itself: synthesizes one sound block
// of the run's block size with the run's own renderer (the program the loader linked, the
// same draw and read-back), so that a test can set the browser's words beside the desktop's
// without waiting minutes for the whole song. A muted run links the synthesizer too, so the
// probe serves the muted test runs. What the viewer hears is left as it was: the block's
// frames of the SampleBuffer stay as they were, and the GL state the frames rely on is put back.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "audio/sound_renderer.h"
#include "gl/gl_api.h"

namespace {

// The last probed block's words, interleaved signed 16-bit stereo.
std::vector<int16_t> probedWords;

// The bindings a frame may find left from the one before, saved around the probe's draw.
struct SavedGlState {
  GLint framebuffer = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  GLint program = 0;
  GLint activeTexture = GL_TEXTURE0;
  GLint textures[2] = {0, 0};  // on units 0 and 1, which the synthesizer binds
};

SavedGlState saveGlState() {
  SavedGlState saved;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
  glGetIntegerv(GL_VIEWPORT, saved.viewport);
  glGetIntegerv(GL_CURRENT_PROGRAM, &saved.program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &saved.activeTexture);
  for (int unit = 0; unit < 2; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.textures[unit]);
  }
  return saved;
}

void restoreGlState(const SavedGlState& saved) {
  for (int unit = 0; unit < 2; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.textures[unit]));
  }
  glActiveTexture(static_cast<GLenum>(saved.activeTexture));
  glUseProgram(static_cast<GLuint>(saved.program));
  glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
}

}  // namespace

// Synthesizes block `block` (0 .. soundBlockCount() - 1) even in a muted run; returns its
// stereo frames, or 0 before the renderer is set up or for a block outside the song. The
// words are then at soundBlockProbeWords().
extern "C" EMSCRIPTEN_KEEPALIVE int probeSoundBlock(int block) {
  if (soundBlockCount() == 0 || block < 0 || block >= soundBlockCount()) return 0;
  const SavedGlState saved = saveGlState();
  probedWords = synthesizeBlockAside(block);  // also steps the loading progress, which nothing reads after loading
  restoreGlState(saved);
  return soundBlockShape().frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* soundBlockProbeWords() { return probedWords.data(); }
