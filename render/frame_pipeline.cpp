#include "render/frame_pipeline.h"

#include <algorithm>
#include <iterator>

#include "base/process_exit.h"
#include "base/run_settings.h"
#include "base/scene_times.h"
#include "gl/full_screen_quad.h"
#include "gl/window_framebuffer.h"
#include "render/draw_bands.h"
#include "render/fractal_hash_table.h"
#include "render/mosaic_bounds_table.h"
#include "render/pass_variants.h"
#include "render/scene_timeline.h"
#include "render/screen_regions.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"

namespace {

// The pipeline's targets and the time of the next frame.
struct FramePipelineState {
  OffscreenTarget sceneImage = {0, 0};
  OffscreenTarget postImage = {0, 0};
  // Two tables of the mosaic's height bounds: each frame draws one while the other stays on
  // the table's unit, so that the post program's draws always find a texture of the same
  // format and size there (Mesa builds machine code for the textures a draw finds).
  OffscreenTarget mosaicBounds[2] = {{0, 0}, {0, 0}};
  int mosaicBoundsDrawn = 0;
  // The parts the table is reduced from (render/mosaic_bounds_table.h).
  OffscreenTarget mosaicBoundsParts = {0, 0};
  double frameTime = 0.0;
};

FramePipelineState state;

// One RGBA8 target of the run's size: linear filtering, repeat wrap.
OffscreenTarget createTarget() {
  return createOffscreenTarget(runSettings.width, runSettings.height, GL_LINEAR, GL_REPEAT);
}

void setFloat(const ShaderProgram& program, Uniform uniform, float value) {
  glUniform1f(uniformLocation(program, uniform), value);
}

void setResolution(const ShaderProgram& program, float w, float h) {
  glUniform2f(uniformLocation(program, Uniform::Resolution), w, h);
}

void setPostUniforms(const ShaderProgram& post, float w, float h, float fsaa, float t) {
  setResolution(post, w, h);
  setFloat(post, Uniform::Fsaa, fsaa);
  glUniform1i(uniformLocation(post, Uniform::Channel0), 0);
  setFloat(post, Uniform::Time, t);
  glUniform1i(uniformLocation(post, Uniform::MosaicBounds), kMosaicBoundsTextureUnit);
  setFloat(post, Uniform::MosaicBoundsPass, 0.f);
}

// The Fractal's table of lattice hashes on its unit, for a program that samples it.
void setFractalHashes(const ShaderProgram& program) {
  const GLint location = uniformLocation(program, Uniform::FractalHashes);
  if (location < 0) return;
  bindFractalHashTable();
  glUniform1i(location, kFractalHashTextureUnit);
}

// Binds `texture` to the mosaic's table unit, leaving unit 0 active.
void bindMosaicBoundsTexture(GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + kMosaicBoundsTextureUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
}

// The mosaic's table of height bounds for global time t into the next of the two tables,
// drawn by the full post program over the scene image on unit 0: first its parts (with
// iMosaicBoundsPass 1, the other table on the table's unit), then the table from the parts
// (with 2, the parts on the table's unit); then that table is bound there. Leaves unit 0
// active and the table's framebuffer bound.
void drawMosaicBounds(double t, float fsaa) {
  const int next = 1 - state.mosaicBoundsDrawn;
  const ShaderProgram& post = shaderPrograms[kPostProgram];
  const TableSize size = mosaicBoundsTableSize(runSettings.width, runSettings.height);
  glBindFramebuffer(GL_FRAMEBUFFER, state.mosaicBoundsParts.framebuffer);
  bindMosaicBoundsTexture(state.mosaicBounds[state.mosaicBoundsDrawn].texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, state.sceneImage.texture);
  glUseProgram(post.handle);
  setPostUniforms(post, float(runSettings.width), float(runSettings.height), fsaa, static_cast<float>(t));
  setFloat(post, Uniform::MosaicBoundsPass, 1.f);
  glViewport(0, 0, size.columns * kMosaicBoundsParts, size.rows * kMosaicBoundsParts);
  drawFullScreenQuad();

  glBindFramebuffer(GL_FRAMEBUFFER, state.mosaicBounds[next].framebuffer);
  bindMosaicBoundsTexture(state.mosaicBoundsParts.texture);
  setFloat(post, Uniform::MosaicBoundsPass, 2.f);
  glViewport(0, 0, size.columns, size.rows);
  drawFullScreenQuad();
  glViewport(0, 0, runSettings.width, runSettings.height);
  state.mosaicBoundsDrawn = next;
  bindMosaicBoundsTexture(state.mosaicBounds[next].texture);
}

void setHudUniforms(const ShaderProgram& hud, float w, float h, float fsaa, float t) {
  setResolution(hud, w, h);
  setFloat(hud, Uniform::FontWidth, static_cast<float>(kTextTextureWidth));
  setFloat(hud, Uniform::Time, t);
  glUniform1i(uniformLocation(hud, Uniform::Channel0), 0);
  glUniform1i(uniformLocation(hud, Uniform::Font), 1);
  setFloat(hud, Uniform::Fsaa, fsaa);
}

using SetUniforms = void (*)(const ShaderProgram&, float, float, float, float);

// One pass drawn in pieces, each through a viewport of its own: `full` over `area`, and
// over every rectangle of `lighter` a build that leaves out layers which cannot change a
// pixel there. Without that build
// (nullptr) the full program covers the lighter rectangles too.
struct PassPiece {
  const ShaderProgram* program;
  PixelRect rect;
};

// Draws the current program over `area` in bands of `rows` rows, each band through a
// viewport of its own rather than under a scissor rectangle: the rasterizer then covers
// whole tiles without testing each pixel against the scissor (a whole-window scene pass
// under a scissor cost some 10 % more). gl_FragCoord keeps its window coordinates, so the
// pixels are the same. Leaves the viewport covering the run's size.
void drawBandedByViewport(const PixelRect& area, int rows) {
  const int bands = bandCount(area, rows);
  for (int i = 0; i < bands; ++i) {
    const PixelRect r = band(area, rows, i);
    glViewport(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    drawFullScreenQuad();
    bandDrawn(i);
  }
  glViewport(0, 0, runSettings.width, runSettings.height);
}

// Draws the pieces; with `rows` > 0 each piece in bands of so many rows, else each whole.
void drawPieces(const PassPiece* pieces, int count, SetUniforms setUniforms, float w, float h, float fsaa,
                float t, int rows) {
  for (int i = 0; i < count; ++i) {
    const PixelRect& r = pieces[i].rect;
    if (isEmpty(r)) continue;
    glUseProgram(pieces[i].program->handle);
    setUniforms(*pieces[i].program, w, h, fsaa, t);
    drawBandedByViewport(r, rows > 0 ? rows : r.y1 - r.y0);
  }
}

// Adds `program` over the parts of `area` outside `hole` (up to four pieces).
int addAround(PassPiece* pieces, int count, const ShaderProgram* program, const PixelRect& area,
              const PixelRect& hole) {
  PixelRect parts[4];
  const int n = rectsAround(area, hole, parts);
  for (int i = 0; i < n; ++i) pieces[count++] = {program, parts[i]};
  return count;
}

// Post pass: the emblem's footprint and, while the mosaic may show, the whole window with
// the full program; elsewhere the scene colour and the tint only.
void drawPostPieces(double t, int width, int height, float fsaa) {
  const ShaderProgram* full = &shaderPrograms[kPostProgram];
  const ShaderProgram* plain = passVariant(kPostWithoutLayers);
  const PixelRect window = windowRect(width, height);
  PassPiece pieces[5];
  int count = 0;
  if (plain == nullptr || mosaicMayShow(t)) {
    pieces[count++] = {full, window};
  } else {
    const PixelRect emblem = emblemRect(width, height);
    pieces[count++] = {full, emblem};
    count = addAround(pieces, count, plain, window, emblem);
  }
  drawPieces(pieces, count, setPostUniforms, float(width), float(height), fsaa, static_cast<float>(t),
             passBandRows(width));
}

// HUD pass (light enough to go whole): each of the band's two text rectangles with the build
// that draws that text (the title card never reaches them), the rest of the band's rows with
// the build that draws the band's panels only, the title card's rectangle while it may show
// with the build without the band, the rest with the resolve and frame only. In frames so
// small that the card reaches the band's rows, or that the two text rectangles meet, the
// full program draws the whole window.
void drawHudPieces(double t, int width, int height, float fsaa) {
  const ShaderProgram* plain = passVariant(kHudWithoutText);
  const ShaderProgram* card = passVariant(kHudWithoutBand);
  const ShaderProgram* left = passVariant(kHudBandLeft);
  const ShaderProgram* right = passVariant(kHudBandRight);
  const ShaderProgram* panels = passVariant(kHudBandPanels);
  const PixelRect text[2] = {hudBandLeftTextRect(width, height), hudBandRightTextRect(width, height)};
  PassPiece pieces[24];
  int count = 0;
  if (plain == nullptr || card == nullptr || left == nullptr || right == nullptr || panels == nullptr ||
      (titleCardMayShow(t) && titleCardReachesBand(width, height)) || !isEmpty(clipped(text[0], text[1]))) {
    pieces[count++] = {&shaderPrograms[kHudProgram], windowRect(width, height)};
  } else {
    const PixelRect bandRect = hudBandRect(width, height);
    const PixelRect belowBand = {0, 0, width, bandRect.y0};
    const PixelRect cardRect = titleCardMayShow(t) ? titleCardRect(width, height) : PixelRect{0, 0, 0, 0};
    pieces[count++] = {left, text[0]};
    pieces[count++] = {right, text[1]};
    PixelRect aroundText[16];
    const int around = rectsAroundTwo(bandRect, text[0], text[1], aroundText);
    for (int i = 0; i < around; ++i) pieces[count++] = {panels, aroundText[i]};
    pieces[count++] = {card, cardRect};
    count = addAround(pieces, count, plain, belowBand, cardRect);
  }
  drawPieces(pieces, count, setHudUniforms, float(width), float(height), fsaa, static_cast<float>(t), 0);
}

// A program of the run drawn once over one pixel, with the framebuffer, textures and
// state it has in drawFrame. The full HUD program is not among them: with its
// lighter builds linked, drawFrame draws it only in frames a few dozen pixels tall (where
// the title card reaches the band's rows), never at a presentation's sizes.
enum class WarmTarget { Scene, Post, Hud };

// Every program the frames may draw is warmed, whatever the start scene: seeking reaches
// every time of the production from any start.
struct WarmUp {
  WarmTarget target;
  int program;  // a program index, or -1 - a PassVariant
};

constexpr WarmUp kWarmUps[] = {
    {WarmTarget::Scene, kLeafProgram},
    {WarmTarget::Scene, kVortexProgram},
    {WarmTarget::Scene, kFractalProgram},
    {WarmTarget::Post, kPostProgram},
    {WarmTarget::Post, -1 - kPostWithoutLayers},
    {WarmTarget::Hud, -1 - kHudWithoutText},
    {WarmTarget::Hud, -1 - kHudWithoutBand},  // the title card's rectangle
    {WarmTarget::Hud, -1 - kHudBandLeft},
    {WarmTarget::Hud, -1 - kHudBandRight},
    {WarmTarget::Hud, -1 - kHudBandPanels},
};

// The framebuffers a warm-up step draws into.
struct WarmUpTargets {
  GLuint scene;
  GLuint post;
  GLuint window;
};

void warmUpStepInto(int step, const WarmUpTargets& targets) {
  const WarmUp& warm = kWarmUps[step];
  const ShaderProgram* program =
      warm.program >= 0 ? &shaderPrograms[warm.program] : passVariant(static_cast<PassVariant>(-1 - warm.program));
  if (program == nullptr || program->handle == 0) return;
  const float w = static_cast<float>(runSettings.width);
  const float h = static_cast<float>(runSettings.height);
  const float fsaa = static_cast<float>(runSettings.fsaaSamples);
  glUseProgram(program->handle);
  switch (warm.target) {
    case WarmTarget::Scene:
      // The scene pass draws in bands through viewports of their own: one band of one pixel.
      glBindFramebuffer(GL_FRAMEBUFFER, targets.scene);
      setFloat(*program, Uniform::Time, 0.f);
      setResolution(*program, w, h);
      setFractalHashes(*program);
      drawBandedByViewport({0, 0, 1, 1}, 1);
      break;
    case WarmTarget::Post: {
      glBindFramebuffer(GL_FRAMEBUFFER, targets.post);
      // A table on its unit as in the run (the draws of the table itself find one there too).
      bindMosaicBoundsTexture(state.mosaicBounds[state.mosaicBoundsDrawn].texture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, state.sceneImage.texture);
      const PassPiece piece = {program, {0, 0, 1, 1}};
      drawPieces(&piece, 1, setPostUniforms, w, h, fsaa, 0.f, 0);
      break;
    }
    case WarmTarget::Hud: {
      glBindFramebuffer(GL_FRAMEBUFFER, targets.window);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, state.postImage.texture);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, textDataTexture());
      const PassPiece piece = {program, {0, 0, 1, 1}};
      drawPieces(&piece, 1, setHudUniforms, w, h, fsaa, 0.f, 0);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
      break;
    }
  }
  // The machine code is built by the draw; wait for it here rather than in the first frame.
  glFinish();
  glUseProgram(0);
}

}  // namespace

int warmUpStepCount() { return static_cast<int>(std::size(kWarmUps)); }

void warmUpStep(int step) {
  warmUpStepInto(step, {state.sceneImage.framebuffer, state.postImage.framebuffer, windowFramebuffer()});
}

void warmUpStepHere(int step) {
  // Framebuffers are not shared between contexts: this context's own, of the same formats
  // (the window's own when the run draws straight into it), made at its first step.
  thread_local WarmUpTargets own = {0, 0, 0};
  thread_local bool made = false;
  if (!made) {
    own.scene = createTarget().framebuffer;
    own.post = createTarget().framebuffer;
    own.window = windowFramebuffer() == 0 ? 0 : createTarget().framebuffer;
    made = true;
  }
  warmUpStepInto(step, own);
}

void createSceneTarget() {
  // The post target and the table first, so that the scene target is what stays bound.
  state.postImage = createTarget();
  for (OffscreenTarget& table : state.mosaicBounds) table = createMosaicBoundsTarget(runSettings.width, runSettings.height);
  state.mosaicBoundsParts = createMosaicBoundsPartsTarget(runSettings.width, runSettings.height);
  state.mosaicBoundsDrawn = 0;
  state.sceneImage = createTarget();
}

OffscreenTarget sceneTarget() { return state.sceneImage; }
OffscreenTarget postTarget() { return state.postImage; }
OffscreenTarget mosaicBoundsTarget() { return state.mosaicBounds[state.mosaicBoundsDrawn]; }
OffscreenTarget mosaicBoundsPartsTarget() { return state.mosaicBoundsParts; }

void setFrameTime(double t) { state.frameTime = t; }
double frameTime() { return state.frameTime; }

void drawFrame() {
  const double t = state.frameTime;
  glBindFramebuffer(GL_FRAMEBUFFER, state.sceneImage.framebuffer);
  if (t > kEndTime) endProcess(0);

  drawScenePass(t);
  drawPostPass(t);
  drawHudPass(t);
}

void drawScenePass(double t) {
  const float w = static_cast<float>(runSettings.width);
  const float h = static_cast<float>(runSettings.height);
  glBindFramebuffer(GL_FRAMEBUFFER, state.sceneImage.framebuffer);
  // The timeline's program with the scene's own time, in bands.
  const SceneChoice scene = chooseScene(t);
  const ShaderProgram& sceneProgram = shaderPrograms[scene.program];
  glUseProgram(sceneProgram.handle);
  setFloat(sceneProgram, Uniform::Time, static_cast<float>(scene.sceneTime));
  setResolution(sceneProgram, w, h);
  setFractalHashes(sceneProgram);
  drawBandedByViewport(windowRect(runSettings.width, runSettings.height), passBandRows(runSettings.width));
}

void drawPostPass(double t) {
  if (mosaicMayShow(t)) drawMosaicBounds(t, static_cast<float>(runSettings.fsaaSamples));
  bindMosaicBoundsTexture(state.mosaicBounds[state.mosaicBoundsDrawn].texture);
  glBindFramebuffer(GL_FRAMEBUFFER, state.postImage.framebuffer);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, state.sceneImage.texture);
  drawPostPieces(t, runSettings.width, runSettings.height, static_cast<float>(runSettings.fsaaSamples));
}

void drawHudPass(double t) {
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, state.postImage.texture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, textDataTexture());
  drawHudPieces(t, runSettings.width, runSettings.height, static_cast<float>(runSettings.fsaaSamples));
  glBindTexture(GL_TEXTURE_2D, 0);
}

OffscreenTarget createOffscreenTarget(int width, int height, GLint filter, GLint wrap) {
  OffscreenTarget target = {0, 0};
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glGenTextures(1, &target.texture);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  return target;
}
