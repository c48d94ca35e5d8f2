#include "audio/sound_renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_note_lists.h"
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
  GLint synthSum = -1;  // the second part's view of the first part's sums
};

// One program of the synthesizer, with its uniforms.
struct SynthPass {
  GLuint program = 0;
  SynthUniforms uniforms;
};

// Everything the renderer keeps between set-up and the last block.
struct SoundRendererState {
  GLuint songDataTexture = 0;  // the SongData word list as a 39 x 39 RGBA8 texture
  GLuint soundTarget = 0;      // framebuffer of the block's target texture
  GLuint noteListTexture = 0;  // the block's note lists (RGBA32F), rebuilt for every block
  int noteListBlock = -1;      // the block whose note lists the texture holds
  // A split synthesizer draws its synth tracks' sums into the sum target (RG32F, the shape of
  // the sound target), then its drum tracks and mix into the sound target; a whole one only
  // the latter, with no first pass.
  SynthPass synthTracks;
  SynthPass mix;
  GLuint sumTarget = 0;
  GLuint sumTexture = 0;
  SoundBlockShape shape;         // of the run's block size, from set-up on
  uint16_t* samples = nullptr;  // the SampleBuffer; lives until the process ends
};

SoundRendererState state;

// Texture units of the synthesizer's inputs.
constexpr int kSongDataUnit = 0;
constexpr int kNoteListUnit = 1;
constexpr int kSynthSumUnit = 2;

// The block's note lists into `texture`, bound on texture unit 1.
void uploadNoteLists(GLuint texture, const NoteListTexture& lists) {
  glActiveTexture(GL_TEXTURE0 + kNoteListUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, lists.width, lists.height, 0, GL_RGBA, GL_FLOAT, lists.texels.data());
}

// The float target a split synthesizer's first part draws its sums into, of the sound
// target's size, bound; its texture in `texture`.
GLuint createSumTarget(const SoundBlockShape& shape, GLuint* texture) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, shape.width, shape.rows, 0, GL_RG, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
  return framebuffer;
}

// The square target one block is drawn into (a wider strip for small blocks), bound.
GLuint createSoundTarget(const SoundBlockShape& shape) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint targetTexture = 0;
  glGenTextures(1, &targetTexture);
  glBindTexture(GL_TEXTURE_2D, targetTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape.width, shape.rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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
  std::free(state.samples);
  state.samples = allocateSampleBuffer(static_cast<size_t>(state.shape.totalFrames));
}

// A linked program of the synthesizer with its uniforms looked up.
SynthPass synthPassOf(GLuint program) {
  SynthPass pass;
  pass.program = program;
  SynthUniforms& u = pass.uniforms;
  u.sampleRate = glGetUniformLocation(program, "iSampleRate");
  u.blockOffset = glGetUniformLocation(program, "iBlockOffset");
  u.texSize = glGetUniformLocation(program, "iTexSize");
  u.targetWidth = glGetUniformLocation(program, "iTargetWidth");
  u.sequence = glGetUniformLocation(program, "iSequence");
  u.sequenceWidth = glGetUniformLocation(program, "iSequenceWidth");
  u.noteList = glGetUniformLocation(program, "iNoteList");
  u.synthSum = glGetUniformLocation(program, "iSynthSum");
  return pass;
}

// One program of the synthesizer drawn over rows firstRow .. firstRow + rowCount - 1 of
// block `block` into `target`, its inputs bound: the song, the block's note lists (uploaded
// by the caller) and, for a second part, the first part's sums.
void drawSynthPass(const SynthPass& pass, GLuint target, int block, int firstRow, int rowCount) {
  const SoundBlockShape& shape = state.shape;
  const SynthUniforms& u = pass.uniforms;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glUseProgram(pass.program);
  glViewport(0, 0, shape.width, shape.rows);
  glUniform1f(u.sampleRate, static_cast<float>(kSoundSampleRate));
  glUniform1f(u.blockOffset, static_cast<float>(shape.firstFrameOf(block)));
  glUniform1f(u.texSize, static_cast<float>(shape.side));
  glUniform1f(u.targetWidth, static_cast<float>(shape.width));
  glUniform1i(u.sequence, kSongDataUnit);
  glUniform1f(u.sequenceWidth, static_cast<float>(song::kTextureWidth));
  glActiveTexture(GL_TEXTURE0 + kSongDataUnit);
  glBindTexture(GL_TEXTURE_2D, state.songDataTexture);
  if (u.noteList >= 0) {
    glActiveTexture(GL_TEXTURE0 + kNoteListUnit);
    glBindTexture(GL_TEXTURE_2D, state.noteListTexture);
    glUniform1i(u.noteList, kNoteListUnit);
  }
  if (u.synthSum >= 0) {
    glActiveTexture(GL_TEXTURE0 + kSynthSumUnit);
    glBindTexture(GL_TEXTURE_2D, state.sumTexture);
    glUniform1i(u.synthSum, kSynthSumUnit);
  }
  // Every pixel is a function of its own position, so rows drawn apart give the words a
  // whole block gives.
  const bool band = firstRow > 0 || rowCount < shape.rows;
  if (band) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, firstRow, shape.width, rowCount);
  }
  drawFullScreenQuad();
  if (band) glDisable(GL_SCISSOR_TEST);
  if (u.synthSum >= 0) {
    // Unbound, so that the next block's first part draws into a texture that no unit holds.
    glActiveTexture(GL_TEXTURE0 + kSynthSumUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// The set-up shared by the whole and the split synthesizer: the song, the sound target and
// the SampleBuffer, the programs taken, the note lists' texture made.
void setUpWithPasses(GLuint synthTracks, GLuint mix) {
  // The song, two words per texel.
  state.songDataTexture = uploadPackedWordTexture(songDataWords, song::kTextureWidth, song::kTextureHeight);
  state.shape = soundBlockShapeOf(runSettings);
  state.soundTarget = createSoundTarget(state.shape);
  if (synthTracks != 0) state.sumTarget = createSumTarget(state.shape, &state.sumTexture);
  allocateBlocks();
  state.synthTracks = synthTracks != 0 ? synthPassOf(synthTracks) : SynthPass();
  state.mix = synthPassOf(mix);
  glUseProgram(mix);
  if (state.noteListTexture == 0) glGenTextures(1, &state.noteListTexture);
  state.noteListBlock = -1;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  addWidenedProgress(0.025);
}

}  // namespace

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

GLuint compileAndLinkSynthesizer(const char* synthSource) {
  const GLuint program = glCreateProgram();
  attachAssembledShaders(program, assembleGlslSource(synthSource, glslDialect()), "shaders/synth (ORDER)");
  glLinkProgram(program);
  logProgramLinkFailure(program, "synthesizer");
  return program;
}

void setUpSoundRendererWithSource(const char* synthSource) {
  setUpSoundRendererWithProgram(compileAndLinkSynthesizer(synthSource));
}

void setUpSoundRendererWithProgram(GLuint synthProgram) { setUpWithPasses(0, synthProgram); }

void setUpSoundRendererWithParts(GLuint synthTracks, GLuint drumsAndMix) { setUpWithPasses(synthTracks, drumsAndMix); }

void drawSoundBlockRows(int block, int firstRow, int rowCount) {
  if (runSettings.mute != 0) return;  // muted blocks stay silent without being drawn
  // The block's note lists once, with its first rows drawn.
  const bool readsNoteLists = state.mix.uniforms.noteList >= 0 || state.synthTracks.uniforms.noteList >= 0;
  if (readsNoteLists && state.noteListBlock != block) {
    uploadNoteLists(state.noteListTexture, buildBlockNoteLists(state.shape, block));
    state.noteListBlock = block;
  }
  if (state.synthTracks.program != 0) drawSynthPass(state.synthTracks, state.sumTarget, block, firstRow, rowCount);
  drawSynthPass(state.mix, state.soundTarget, block, firstRow, rowCount);
}

void finishSoundBlock(int block) {
  const SoundBlockShape& shape = state.shape;
  uint16_t* blockWords = state.samples + static_cast<size_t>(shape.firstFrameOf(block)) * kSoundChannelCount;
  const size_t wordCount = static_cast<size_t>(shape.frames) * kSoundChannelCount;
  if (runSettings.mute != 0) {
    convertSynthWords(blockWords, wordCount, true);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, state.soundTarget);
    glReadPixels(0, 0, shape.width, shape.rows, GL_RGBA, GL_UNSIGNED_BYTE, blockWords);
    glFlush();
    convertSynthWords(blockWords, wordCount, false);
  }
  addWidenedProgress(0.5 / shape.count);
}

void renderSoundBlock(int block) {
  drawSoundBlockRows(block, 0, state.shape.rows);
  finishSoundBlock(block);
}

std::vector<int16_t> synthesizeBlockAside(int block) {
  const SoundBlockShape& shape = state.shape;
  if (state.samples == nullptr || block < 0 || block >= shape.count) return {};
  uint16_t* blockWords = state.samples + static_cast<size_t>(shape.firstFrameOf(block)) * kSoundChannelCount;
  const size_t wordCount = static_cast<size_t>(shape.frames) * kSoundChannelCount;
  const std::vector<uint16_t> kept(blockWords, blockWords + wordCount);
  const int32_t mute = runSettings.mute;
  runSettings.mute = 0;
  renderSoundBlock(block);
  runSettings.mute = mute;
  std::vector<int16_t> words(wordCount);
  std::memcpy(words.data(), blockWords, wordCount * sizeof(uint16_t));
  std::memcpy(blockWords, kept.data(), wordCount * sizeof(uint16_t));
  return words;
}

void warmUpSynthesizerHere(GLuint synthProgram, SynthesizerPart part) {
  if (runSettings.mute != 0 || synthProgram == 0) return;  // never drawn
  const SoundBlockShape shape = soundBlockShapeOf(runSettings);
  // Framebuffers are not shared between contexts, and the renderer may not be set up yet:
  // the target and the textures are this context's own, of the formats and sizes the
  // renderer's first block has (the driver's code depends on whether each side of a
  // texture is a power of two too).
  GLuint sums = 0;
  if (part == SynthesizerPart::DrumsAndMix) {
    createSumTarget(shape, &sums);  // the first part's sums, read on their unit
    glActiveTexture(GL_TEXTURE0 + kSynthSumUnit);
    glBindTexture(GL_TEXTURE_2D, sums);
    glActiveTexture(GL_TEXTURE0);
  }
  if (part == SynthesizerPart::SynthTracks) {
    createSumTarget(shape, &sums);  // bound: the draw goes there
  } else {
    createSoundTarget(shape);
  }
  glActiveTexture(GL_TEXTURE0 + kSongDataUnit);
  uploadPackedWordTexture(songDataWords, song::kTextureWidth, song::kTextureHeight);
  glUseProgram(synthProgram);
  glUniform1i(glGetUniformLocation(synthProgram, "iSequence"), kSongDataUnit);
  const GLint noteList = glGetUniformLocation(synthProgram, "iNoteList");
  if (noteList >= 0) {
    GLuint noteLists = 0;
    glGenTextures(1, &noteLists);
    uploadNoteLists(noteLists, buildBlockNoteLists(shape, 0));
    glUniform1i(noteList, kNoteListUnit);
  }
  const GLint synthSum = glGetUniformLocation(synthProgram, "iSynthSum");
  if (synthSum >= 0) glUniform1i(synthSum, kSynthSumUnit);
  glViewport(0, 0, 1, 1);
  drawFullScreenQuad();
  glFinish();
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

const SoundBlockShape& soundBlockShape() { return state.shape; }

int32_t soundBlockCount() { return state.shape.count; }

int32_t soundTotalFrames() { return state.shape.totalFrames; }

const int16_t* sampleBuffer() { return reinterpret_cast<const int16_t*>(state.samples); }
