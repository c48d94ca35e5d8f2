#include "audio/sound_renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_note_lists.h"
#include "audio/sound_target_shape.h"
#include "audio/synth_program_source.h"
#include "base/fatal_error.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "data/song_data.h"
#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "gl/glsl_dialect.h"
#include "gl/packed_word_texture.h"
#include "gl/shader_log.h"

namespace {

// The synthesizer's uniform locations, looked up once after its link.
struct SynthUniforms {
  GLint sampleRate = -1;
  GLint blockOffset = -1;
  GLint texSize = -1;
  GLint targetWidth = -1;
  GLint sequence = -1;
  GLint sequenceWidth = -1;
  GLint noteList = -1;
};

// Everything the renderer keeps between set-up and the last block.
struct SoundRendererState {
  GLuint songDataTexture = 0;  // the SongData word list as a 39 x 39 RGBA8 texture
  GLuint soundTarget = 0;      // framebuffer of the block's target texture
  GLuint noteListTexture = 0;  // the block's note lists (RGBA32F), rebuilt for every block
  int noteListBlock = -1;      // the block whose note lists the texture holds
  GLuint synthProgram = 0;
  SynthUniforms uniforms;
  int32_t blockCount = 0;
  int32_t totalFrames = 0;
  uint16_t* samples = nullptr;  // the SampleBuffer; lives until the process ends
};

SoundRendererState state;

// Block side in pixels, from the run's settings.
int blockSide() { return static_cast<int>(runSettings.soundTextureSize); }

// The block's note lists on texture unit 1, for a synthesizer that reads them.
void uploadNoteLists(const NoteListTexture& lists) {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, state.noteListTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, lists.width, lists.height, 0, GL_RGBA, GL_FLOAT, lists.texels.data());
  glUniform1i(state.uniforms.noteList, 1);
}

// The square target one block is drawn into (a wider strip for small blocks), bound.
GLuint createSoundTarget(int side) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint targetTexture = 0;
  glGenTextures(1, &targetTexture);
  glBindTexture(GL_TEXTURE_2D, targetTexture);
  const SoundTargetShape shape = soundTargetShapeFor(side);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape.width, shape.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
  return framebuffer;
}

// The SampleBuffer for the run's block size. A set-up that runs again (tools and tests)
// replaces the buffer of the previous one.
void allocateBlocks() {
  state.blockCount = soundBlockCountFor(runSettings.samplesPerBlock);
  state.totalFrames = state.blockCount * runSettings.samplesPerBlock;
  std::free(state.samples);
  state.samples = allocateSampleBuffer(static_cast<size_t>(state.totalFrames));
}

// Compiles and links the synthesizer, leaves it in use and looks its uniforms up. A failed
// compile or link goes to the debug log; the renderer goes on either way.
void linkSynthesizer(const char* synthSource) {
  state.synthProgram = glCreateProgram();
  attachAssembledShaders(state.synthProgram, assembleGlslSource(synthSource, glslDialect()), "shaders/synth (ORDER)");
  glLinkProgram(state.synthProgram);
  logProgramLinkFailure(state.synthProgram, "synthesizer");
  glUseProgram(state.synthProgram);

  const GLuint program = state.synthProgram;
  SynthUniforms& u = state.uniforms;
  u.sampleRate = glGetUniformLocation(program, "iSampleRate");
  u.blockOffset = glGetUniformLocation(program, "iBlockOffset");
  u.texSize = glGetUniformLocation(program, "iTexSize");
  u.targetWidth = glGetUniformLocation(program, "iTargetWidth");
  u.sequence = glGetUniformLocation(program, "iSequence");
  u.sequenceWidth = glGetUniformLocation(program, "iSequenceWidth");
  u.noteList = glGetUniformLocation(program, "iNoteList");
  if (state.noteListTexture == 0) glGenTextures(1, &state.noteListTexture);
  state.noteListBlock = -1;
}

}  // namespace

int32_t soundBlockCountFor(int32_t samplesPerBlock) {
  return static_cast<int32_t>(kSoundSampleRate * kSoundDuration / samplesPerBlock + 1.0);
}

int32_t soundTotalFramesFor(int32_t samplesPerBlock) {
  return soundBlockCountFor(samplesPerBlock) * samplesPerBlock;
}

void convertSynthWords(uint16_t* words, size_t wordCount, bool mute) {
  if (mute) {
    std::memset(words, 0, wordCount * sizeof(uint16_t));
    return;
  }
  for (size_t i = 0; i < wordCount; ++i) words[i] = static_cast<uint16_t>(words[i] + 0x8000u);
}

uint16_t* allocateSampleBuffer(size_t frameCount) {
  void* memory = frameCount <= SIZE_MAX / (kSoundChannelCount * sizeof(uint16_t))
                     ? std::calloc(frameCount, kSoundChannelCount * sizeof(uint16_t))
                     : nullptr;
  if (memory == nullptr) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Not enough memory for the soundtrack: %.1f MB for %llu frames could not be allocated.",
                  static_cast<double>(frameCount) * kSoundChannelCount * sizeof(uint16_t) / 1e6,
                  static_cast<unsigned long long>(frameCount));
    fatalError(message);
  }
  return static_cast<uint16_t*>(memory);
}

void setUpSoundRenderer() { setUpSoundRendererWithSource(songSynthesizerSource().c_str()); }

void setUpSoundRendererWithSource(const char* synthSource) {
  // The song, two words per texel.
  state.songDataTexture = uploadPackedWordTexture(songDataWords, song::kTextureWidth, song::kTextureHeight);
  state.soundTarget = createSoundTarget(blockSide());
  allocateBlocks();
  linkSynthesizer(synthSource);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  addWidenedProgress(0.025);
}

void drawSoundBlockRows(int block, int firstRow, int rowCount) {
  if (runSettings.mute != 0) return;  // muted blocks stay silent without being drawn
  const SoundTargetShape shape = soundTargetShapeFor(blockSide());
  const int32_t firstFrame = block * runSettings.samplesPerBlock;

  glBindFramebuffer(GL_FRAMEBUFFER, state.soundTarget);
  glUseProgram(state.synthProgram);
  glViewport(0, 0, shape.width, shape.height);
  glUniform1f(state.uniforms.sampleRate, static_cast<float>(kSoundSampleRate));
  glUniform1f(state.uniforms.blockOffset, static_cast<float>(firstFrame));
  glUniform1f(state.uniforms.texSize, runSettings.soundTextureSize);
  glUniform1f(state.uniforms.targetWidth, static_cast<float>(shape.width));
  glUniform1i(state.uniforms.sequence, 0);
  glUniform1f(state.uniforms.sequenceWidth, static_cast<float>(song::kTextureWidth));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, state.songDataTexture);
  // The block's note lists once, with its first rows drawn.
  if (state.uniforms.noteList >= 0 && state.noteListBlock != block) {
    uploadNoteLists(buildBlockNoteLists(firstFrame, blockSide(), shape.width));
    state.noteListBlock = block;
  } else if (state.uniforms.noteList >= 0) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, state.noteListTexture);
    glUniform1i(state.uniforms.noteList, 1);
  }
  // Every pixel is a function of its own position, so rows drawn apart give the words a
  // whole block gives.
  const bool band = firstRow > 0 || rowCount < shape.height;
  if (band) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, firstRow, shape.width, rowCount);
  }
  drawFullScreenQuad();
  if (band) glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
}

void finishSoundBlock(int block) {
  const SoundTargetShape shape = soundTargetShapeFor(blockSide());
  const int32_t samplesPerBlock = runSettings.samplesPerBlock;
  const int32_t firstFrame = block * samplesPerBlock;
  uint16_t* blockWords = state.samples + static_cast<size_t>(firstFrame) * kSoundChannelCount;
  const size_t wordCount = static_cast<size_t>(samplesPerBlock) * kSoundChannelCount;
  if (runSettings.mute != 0) {
    convertSynthWords(blockWords, wordCount, true);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, state.soundTarget);
    glReadPixels(0, 0, shape.width, shape.height, GL_RGBA, GL_UNSIGNED_BYTE, blockWords);
    glFlush();
    convertSynthWords(blockWords, wordCount, false);
  }
  addWidenedProgress(0.5 / state.blockCount);
}

void renderSoundBlock(int block) {
  drawSoundBlockRows(block, 0, soundBlockRows());
  finishSoundBlock(block);
}

int soundBlockRows() { return soundTargetShapeFor(blockSide()).height; }

int32_t soundBlockCount() { return state.blockCount; }

int32_t soundTotalFrames() { return state.totalFrames; }

const int16_t* sampleBuffer() { return reinterpret_cast<const int16_t*>(state.samples); }
