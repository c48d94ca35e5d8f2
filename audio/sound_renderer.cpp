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
#include "gl/packed_word_texture.h"
#include "gl/shader_log.h"

namespace {

GLuint songDataTexture = 0;  // the SongData word list as a 39 x 39 RGBA8 texture
GLuint soundTarget = 0;      // framebuffer of the square block texture
GLuint noteListTexture = 0;  // the block's note lists (RGBA32F), rebuilt for every block

GLuint synthProgram = 0;
GLint iSampleRateLocation = -1;
GLint iBlockOffsetLocation = -1;
GLint iTexSizeLocation = -1;
GLint iTargetWidthLocation = -1;
GLint iSequenceLocation = -1;
GLint iSequenceWidthLocation = -1;
GLint iNoteListLocation = -1;

int32_t blockCount = 0;
int32_t totalFrames = 0;
uint16_t* samples = nullptr;  // the SampleBuffer; lives until the process ends

// Block side in pixels, from the run's settings.
int blockSide() { return static_cast<int>(runSettings.soundTextureSize); }

// The block's note lists on texture unit 1, for a synthesizer that reads them.
void uploadNoteLists(const NoteListTexture& lists) {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, noteListTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, lists.width, lists.height, 0, GL_RGBA, GL_FLOAT, lists.texels.data());
  glUniform1i(iNoteListLocation, 1);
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
  const int size = blockSide();

  // The song, two words per texel.
  songDataTexture = uploadPackedWordTexture(songDataWords, song::kTextureWidth, song::kTextureHeight);

  // The square target one block is drawn into.
  glGenFramebuffers(1, &soundTarget);
  glBindFramebuffer(GL_FRAMEBUFFER, soundTarget);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint targetTexture = 0;
  glGenTextures(1, &targetTexture);
  glBindTexture(GL_TEXTURE_2D, targetTexture);
  const SoundTargetShape shape = soundTargetShapeFor(size);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape.width, shape.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);

  blockCount = soundBlockCountFor(runSettings.samplesPerBlock);
  totalFrames = blockCount * runSettings.samplesPerBlock;
  // A set-up that runs again (tools and tests) replaces the buffer of the previous one.
  std::free(samples);
  samples = allocateSampleBuffer(static_cast<size_t>(totalFrames));

  // A failed compile or link goes to the debug log; the renderer goes on either way.
  const GLuint shader = compileAndLogShader(GL_FRAGMENT_SHADER, synthSource, "shaders/synth (ORDER)");
  synthProgram = glCreateProgram();
  glAttachShader(synthProgram, shader);
  glLinkProgram(synthProgram);
  logProgramLinkFailure(synthProgram, "synthesizer");
  glUseProgram(synthProgram);

  iSampleRateLocation = glGetUniformLocation(synthProgram, "iSampleRate");
  iBlockOffsetLocation = glGetUniformLocation(synthProgram, "iBlockOffset");
  iTexSizeLocation = glGetUniformLocation(synthProgram, "iTexSize");
  iTargetWidthLocation = glGetUniformLocation(synthProgram, "iTargetWidth");
  iSequenceLocation = glGetUniformLocation(synthProgram, "iSequence");
  iSequenceWidthLocation = glGetUniformLocation(synthProgram, "iSequenceWidth");
  iNoteListLocation = glGetUniformLocation(synthProgram, "iNoteList");
  if (noteListTexture == 0) glGenTextures(1, &noteListTexture);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  addWidenedProgress(0.025);
}

void renderSoundBlock(int block) {
  const SoundTargetShape shape = soundTargetShapeFor(blockSide());
  const int32_t samplesPerBlock = runSettings.samplesPerBlock;
  const int32_t firstFrame = block * samplesPerBlock;

  glBindFramebuffer(GL_FRAMEBUFFER, soundTarget);
  glUseProgram(synthProgram);
  glViewport(0, 0, shape.width, shape.height);
  glUniform1f(iSampleRateLocation, static_cast<float>(kSoundSampleRate));
  glUniform1f(iBlockOffsetLocation, static_cast<float>(firstFrame));
  glUniform1f(iTexSizeLocation, runSettings.soundTextureSize);
  glUniform1f(iTargetWidthLocation, static_cast<float>(shape.width));
  glUniform1i(iSequenceLocation, 0);
  glUniform1f(iSequenceWidthLocation, static_cast<float>(song::kTextureWidth));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, songDataTexture);
  if (iNoteListLocation >= 0) uploadNoteLists(buildBlockNoteLists(firstFrame, blockSide(), shape.width));
  drawFullScreenQuad();
  glActiveTexture(GL_TEXTURE0);

  uint16_t* blockWords = samples + static_cast<size_t>(firstFrame) * kSoundChannelCount;
  glReadPixels(0, 0, shape.width, shape.height, GL_RGBA, GL_UNSIGNED_BYTE, blockWords);
  glFlush();
  convertSynthWords(blockWords, static_cast<size_t>(samplesPerBlock) * kSoundChannelCount,
                    runSettings.mute != 0);

  addWidenedProgress(0.5 / blockCount);
}

int32_t soundBlockCount() { return blockCount; }

int32_t soundTotalFrames() { return totalFrames; }

const int16_t* sampleBuffer() { return reinterpret_cast<const int16_t*>(samples); }
