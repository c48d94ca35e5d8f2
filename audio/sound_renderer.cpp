#include "audio/sound_renderer.h"

#include <algorithm>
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
  GLuint noteListTexture = 0;  // the span's note lists (RGBA32F), rebuilt for every span
  int noteListFirst = -1;      // the first block and the blocks of the span they are of
  int noteListCount = 0;
  // A split synthesizer draws its synth tracks' sums into the sum target (RG32F, the shape of
  // the sound target), then its drum tracks and mix into the sound target; a whole one only
  // the latter, with no first pass.
  SynthPass synthTracks;
  SynthPass mix;
  GLuint sumTarget = 0;
  GLuint sumTexture = 0;
  SoundBlockShape shape;         // of the run's block size, from set-up on
  int blocksPerDraw = 1;         // blocks the targets hold one above the other
  uint16_t* samples = nullptr;  // the SampleBuffer; lives until the process ends
};

SoundRendererState state;

// Texture units of the synthesizer's inputs.
constexpr int kSongDataUnit = 0;
constexpr int kNoteListUnit = 1;
constexpr int kSynthSumUnit = 2;

// Frames one draw should cover at least: small blocks are drawn several at a time, one
// above the other in a taller target, so that every draw gives the rasterizer's threads
// as many tiles as one block of side 512 does (a draw of a few tiles leaves them idle
// while it waits for its slowest tile, and every block read back waits for its draw).
constexpr int32_t kFramesPerDraw = 512 * 512;

// Rows a target may have.
constexpr int32_t kMostTargetRows = 4096;

// Blocks of `shape` drawn at once. A block's note lists are rows per band of target rows,
// so blocks stack only where a block's rows are whole bands.
int blocksPerDrawOf(const SoundBlockShape& shape) {
  if (shape.rows <= 0 || shape.rows % kNoteListBandRows != 0) return 1;
  return std::max(1, std::min(kFramesPerDraw / shape.frames, kMostTargetRows / shape.rows));
}

// The note lists of blocks first .. first + count - 1 one above the other: a block's rows
// start at its first target row's band, each row as wide as the widest (the columns past a
// row's own lists are zeros, which no header points to).
NoteListTexture spanNoteLists(const SoundBlockShape& shape, int first, int count) {
  if (count == 1) return buildBlockNoteLists(shape, first);
  std::vector<NoteListTexture> blocks;
  int width = 0;
  for (int b = first; b < first + count; ++b) {
    blocks.push_back(buildBlockNoteLists(shape, b));
    width = std::max(width, blocks.back().width);
  }
  const int rowsPerBlock = shape.rows / kNoteListBandRows;
  NoteListTexture span;
  span.width = width;
  span.height = rowsPerBlock * count;
  span.texels.assign(static_cast<size_t>(span.width) * span.height * 4, 0.f);
  for (int k = 0; k < count; ++k) {
    const NoteListTexture& lists = blocks[static_cast<size_t>(k)];
    for (int row = 0; row < lists.height && row < rowsPerBlock; ++row) {
      const float* from = lists.texels.data() + static_cast<size_t>(row) * lists.width * 4;
      float* to = span.texels.data() + (static_cast<size_t>(k) * rowsPerBlock + row) * span.width * 4;
      std::copy(from, from + static_cast<size_t>(lists.width) * 4, to);
    }
  }
  return span;
}

// The span's note lists into `texture`, bound on texture unit 1.
void uploadNoteLists(GLuint texture, const NoteListTexture& lists) {
  glActiveTexture(GL_TEXTURE0 + kNoteListUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, lists.width, lists.height, 0, GL_RGBA, GL_FLOAT, lists.texels.data());
}

// The float target a split synthesizer's first part draws its sums into, of the sound
// target's size, bound; its texture in `texture`.
GLuint createSumTarget(const SoundBlockShape& shape, int blocks, GLuint* texture) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, shape.width, shape.rows * blocks, 0, GL_RG, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
  return framebuffer;
}

// The target `blocks` blocks are drawn into, one above the other (each a square, or a
// wider strip for small blocks), bound.
GLuint createSoundTarget(const SoundBlockShape& shape, int blocks) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint targetTexture = 0;
  glGenTextures(1, &targetTexture);
  glBindTexture(GL_TEXTURE_2D, targetTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape.width, shape.rows * blocks, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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

// One program of the synthesizer drawn over rows firstRow .. firstRow + rowCount - 1 of the
// span of `count` blocks from `first` into `target`, its inputs bound: the song, the span's
// note lists (uploaded by the caller) and, for a second part, the first part's sums.
// The pixel n rows of the span up stands for the frame n rows after the span's first, and
// its time is worked out from the first block's first frame: the sums of whole and half
// numbers below 2^23 that give it are exact, so a block drawn in a span has the time, and
// the words, it has drawn alone.
void drawSynthPass(const SynthPass& pass, GLuint target, int first, int count, int firstRow, int rowCount) {
  const SoundBlockShape& shape = state.shape;
  const SynthUniforms& u = pass.uniforms;
  const int spanRows = shape.rows * count;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glUseProgram(pass.program);
  glViewport(0, 0, shape.width, spanRows);
  glUniform1f(u.sampleRate, static_cast<float>(kSoundSampleRate));
  glUniform1f(u.blockOffset, static_cast<float>(shape.firstFrameOf(first)));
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
  const bool band = firstRow > 0 || rowCount < spanRows;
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
  state.blocksPerDraw = blocksPerDrawOf(state.shape);
  state.soundTarget = createSoundTarget(state.shape, state.blocksPerDraw);
  if (synthTracks != 0) state.sumTarget = createSumTarget(state.shape, state.blocksPerDraw, &state.sumTexture);
  allocateBlocks();
  state.synthTracks = synthTracks != 0 ? synthPassOf(synthTracks) : SynthPass();
  state.mix = synthPassOf(mix);
  glUseProgram(mix);
  if (state.noteListTexture == 0) glGenTextures(1, &state.noteListTexture);
  state.noteListFirst = -1;
  state.noteListCount = 0;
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

int soundBlocksPerDraw() { return state.blocksPerDraw; }

void drawSoundBlocksRows(int firstBlock, int blockCount, int firstRow, int rowCount) {
  if (runSettings.mute != 0) return;  // muted blocks stay silent without being drawn
  // The span's note lists once, with its first rows drawn.
  const bool readsNoteLists = state.mix.uniforms.noteList >= 0 || state.synthTracks.uniforms.noteList >= 0;
  if (readsNoteLists && (state.noteListFirst != firstBlock || state.noteListCount != blockCount)) {
    uploadNoteLists(state.noteListTexture, spanNoteLists(state.shape, firstBlock, blockCount));
    state.noteListFirst = firstBlock;
    state.noteListCount = blockCount;
  }
  if (state.synthTracks.program != 0) {
    drawSynthPass(state.synthTracks, state.sumTarget, firstBlock, blockCount, firstRow, rowCount);
  }
  drawSynthPass(state.mix, state.soundTarget, firstBlock, blockCount, firstRow, rowCount);
}

void finishSoundBlocks(int firstBlock, int blockCount) {
  const SoundBlockShape& shape = state.shape;
  // Only the blocks inside the buffer that the target holds are read back.
  if (firstBlock < 0 || firstBlock >= shape.count) return;
  blockCount = std::min({blockCount, shape.count - firstBlock, state.blocksPerDraw});
  if (blockCount <= 0) return;
  uint16_t* blockWords = state.samples + static_cast<size_t>(shape.firstFrameOf(firstBlock)) * kSoundChannelCount;
  const size_t wordCount = static_cast<size_t>(shape.frames) * blockCount * kSoundChannelCount;
  if (runSettings.mute != 0) {
    convertSynthWords(blockWords, wordCount, true);
  } else {
    // The span's rows in order are its blocks' frames in order.
    glBindFramebuffer(GL_FRAMEBUFFER, state.soundTarget);
    glReadPixels(0, 0, shape.width, shape.rows * blockCount, GL_RGBA, GL_UNSIGNED_BYTE, blockWords);
    glFlush();
    convertSynthWords(blockWords, wordCount, false);
  }
  addWidenedProgress(0.5 * blockCount / shape.count);
}

void renderSoundBlocks(int firstBlock, int blockCount) {
  const int end = std::min(firstBlock + blockCount, state.shape.count);
  for (int first = std::max(firstBlock, 0); first < end; first += state.blocksPerDraw) {
    const int count = std::min(state.blocksPerDraw, end - first);
    drawSoundBlocksRows(first, count, 0, state.shape.rows * count);
    finishSoundBlocks(first, count);
  }
}

void drawSoundBlockRows(int block, int firstRow, int rowCount) { drawSoundBlocksRows(block, 1, firstRow, rowCount); }

void finishSoundBlock(int block) { finishSoundBlocks(block, 1); }

void renderSoundBlock(int block) { renderSoundBlocks(block, 1); }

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
  // renderer's first span of blocks has (the driver's code depends on whether each side of a
  // texture is a power of two too).
  GLuint sums = 0;
  if (part == SynthesizerPart::DrumsAndMix) {
    createSumTarget(shape, blocksPerDrawOf(shape), &sums);  // the first part's sums, read on their unit
    glActiveTexture(GL_TEXTURE0 + kSynthSumUnit);
    glBindTexture(GL_TEXTURE_2D, sums);
    glActiveTexture(GL_TEXTURE0);
  }
  if (part == SynthesizerPart::SynthTracks) {
    createSumTarget(shape, blocksPerDrawOf(shape), &sums);  // bound: the draw goes there
  } else {
    createSoundTarget(shape, blocksPerDrawOf(shape));
  }
  glActiveTexture(GL_TEXTURE0 + kSongDataUnit);
  uploadPackedWordTexture(songDataWords, song::kTextureWidth, song::kTextureHeight);
  glUseProgram(synthProgram);
  glUniform1i(glGetUniformLocation(synthProgram, "iSequence"), kSongDataUnit);
  const GLint noteList = glGetUniformLocation(synthProgram, "iNoteList");
  if (noteList >= 0) {
    GLuint noteLists = 0;
    glGenTextures(1, &noteLists);
    uploadNoteLists(noteLists, spanNoteLists(shape, 0, blocksPerDrawOf(shape)));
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
