#include "render/frame_pipeline.h"

#include "base/process_exit.h"
#include "base/run_settings.h"
#include "gl/full_screen_quad.h"
#include "gl/window_framebuffer.h"
#include "render/scene_timeline.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"

namespace {

// The pipeline's targets and the time of the next frame.
struct FramePipelineState {
  OffscreenTarget sceneImage = {0, 0};
  OffscreenTarget postImage = {0, 0};
  double frameTime = 0.0;
};

FramePipelineState state;

// One RGBA8 target of the run's size: linear filtering, repeat wrap, colour attachment 0
// as the draw buffer, no depth or stencil.
OffscreenTarget createTarget() {
  OffscreenTarget target = {0, 0};
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glGenTextures(1, &target.texture);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, runSettings.width, runSettings.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  return target;
}

void setFloat(const ShaderProgram& program, Uniform uniform, float value) {
  glUniform1f(uniformLocation(program, uniform), value);
}

void setResolution(const ShaderProgram& program, float w, float h) {
  glUniform2f(uniformLocation(program, Uniform::Resolution), w, h);
}

}  // namespace

void createSceneTarget() {
  // The post target first, so that the scene target is what stays bound.
  state.postImage = createTarget();
  state.sceneImage = createTarget();
}

OffscreenTarget sceneTarget() { return state.sceneImage; }
OffscreenTarget postTarget() { return state.postImage; }

void setFrameTime(double t) { state.frameTime = t; }
double frameTime() { return state.frameTime; }

void drawFrame() {
  const double t = state.frameTime;
  const OffscreenTarget& sceneImage = state.sceneImage;
  const OffscreenTarget& postImage = state.postImage;
  const float w = static_cast<float>(runSettings.width);
  const float h = static_cast<float>(runSettings.height);
  const float fsaa = static_cast<float>(runSettings.fsaaSamples);

  glBindFramebuffer(GL_FRAMEBUFFER, sceneImage.framebuffer);
  if (t > kEndTime) endProcess(0);

  // Scene pass: the timeline's program with the scene's own time.
  const SceneChoice scene = chooseScene(t);
  const ShaderProgram& sceneProgram = shaderPrograms[scene.program];
  glUseProgram(sceneProgram.handle);
  setFloat(sceneProgram, Uniform::Time, static_cast<float>(scene.sceneTime));
  setResolution(sceneProgram, w, h);
  drawFullScreenQuad();

  // Post pass: reads the scene image, writes the post image.
  const ShaderProgram& post = shaderPrograms[kPostProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, postImage.framebuffer);
  glUseProgram(post.handle);
  setResolution(post, w, h);
  setFloat(post, Uniform::Fsaa, fsaa);
  glUniform1i(uniformLocation(post, Uniform::Channel0), 0);
  setFloat(post, Uniform::Time, static_cast<float>(t));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneImage.texture);
  drawFullScreenQuad();

  // HUD pass: resolves the post image and draws the text into the window.
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
  const ShaderProgram& hud = shaderPrograms[kHudProgram];
  glUseProgram(hud.handle);
  setResolution(hud, w, h);
  setFloat(hud, Uniform::FontWidth, static_cast<float>(kTextTextureWidth));
  setFloat(hud, Uniform::Time, static_cast<float>(t));
  glUniform1i(uniformLocation(hud, Uniform::Channel0), 0);
  glUniform1i(uniformLocation(hud, Uniform::Font), 1);
  setFloat(hud, Uniform::Fsaa, fsaa);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, postImage.texture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, textDataTexture());
  drawFullScreenQuad();
  glBindTexture(GL_TEXTURE_2D, 0);
}
