/*
 * Scales the window's picture onto an off-screen target of the screen's size and reads it back.
 * The placement comes from the same rectangle function that callers can use alone. The target
 * lives in function statics, so repeated calls at one size reuse it.
 */
#include "tests/e2e/check/shown_picture.h"

#include <EGL/egl.h>

#include <algorithm>

#include "gl/gl_api.h"

ShownRect shownPictureRect(int width, int height, int shownWidth, int shownHeight) {
  // The smaller ratio makes both sides fit: 1280 x 720 on 1024 x 768 has ratios 0.8 and 1.07, so
  // it becomes 1024 x 576 at (0, 96).
  const double scale = std::min(static_cast<double>(shownWidth) / width, static_cast<double>(shownHeight) / height);
  const int w = static_cast<int>(width * scale + 0.5), h = static_cast<int>(height * scale + 0.5);
  return {(shownWidth - w) / 2, (shownHeight - h) / 2, w, h};
}

std::vector<uint8_t> windowPixelsAsShown(int width, int height, int shownWidth, int shownHeight) {
  static const auto blit = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(eglGetProcAddress("glBlitFramebuffer"));
  static GLuint framebuffer = 0, texture = 0;
  static int targetWidth = 0, targetHeight = 0;
  // A new target is made on the first call and whenever the screen size differs from the last one.
  if (framebuffer == 0 || targetWidth != shownWidth || targetHeight != shownHeight) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, shownWidth, shownHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    targetWidth = shownWidth;
    targetHeight = shownHeight;
  }
  const auto [x, y, w, h] = shownPictureRect(width, height, shownWidth, shownHeight);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // The blit writes only the picture's rectangle, so without this clear the bars would keep older
  // contents.
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  blit(0, 0, width, height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  std::vector<uint8_t> bottomUp(static_cast<size_t>(shownWidth) * shownHeight * 4);
  // The blit read from the window; the read binding must move to the target before the pixels are
  // fetched.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, shownWidth, shownHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(shownWidth) * 4;
  for (int j = 0; j < shownHeight; ++j) {
    // GL returns the bottom row first: with three rows, output row 0 takes row 2.
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (shownHeight - 1 - j)), row,
                topDown.begin() + static_cast<std::ptrdiff_t>(row * j));
  }
  return topDown;
}
