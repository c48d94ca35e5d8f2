/*
 * Copies frames out of OpenGL through a ring of pixel pack buffers. create() loads the entry
 * points and allocates the ring, queueRead() starts a read into the next buffer, and takeOldest()
 * maps the oldest one and copies it. The calls all need the GL context current, and the caller
 * must take a read before queueing more than the ring holds.
 */
#include "tools/capture/frame_readback.h"

#include <cstring>

#include "gl/gl_api.h"
#include "tools/capture/headless_gl_context.h"

namespace {

// Buffer object entry points, which the production's table does not carry.
struct BufferEntryPoints {
  PFNGLGENBUFFERSPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  PFNGLBUFFERDATAPROC bufferData = nullptr;
  PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
  PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
};
// Shared by all FrameReadback objects and filled by create(); the destructor tests it because
// create() may not have run.
BufferEntryPoints buffers;

template <typename T>
void lookUp(T* entry, const char* name) {
  *entry = reinterpret_cast<T>(lookUpHeadlessGlFunction(name));
}

bool loadBufferEntryPoints() {
  lookUp(&buffers.genBuffers, "glGenBuffers");
  lookUp(&buffers.deleteBuffers, "glDeleteBuffers");
  lookUp(&buffers.bindBuffer, "glBindBuffer");
  lookUp(&buffers.bufferData, "glBufferData");
  lookUp(&buffers.mapBufferRange, "glMapBufferRange");
  lookUp(&buffers.unmapBuffer, "glUnmapBuffer");
  return buffers.genBuffers && buffers.deleteBuffers && buffers.bindBuffer && buffers.bufferData &&
         buffers.mapBufferRange && buffers.unmapBuffer;
}

}  // namespace

FrameReadback::~FrameReadback() {
  if (depth_ > 0 && buffers.deleteBuffers) buffers.deleteBuffers(depth_, buffers_);
}

bool FrameReadback::create(int width, int height, int depth, std::string* error) {
  if (!loadBufferEntryPoints()) {
    *error = "the OpenGL context has no pixel buffer objects";
    return false;
  }
  width_ = width;
  height_ = height;
  // Clamped to 1 .. kMaxDepth, the size of buffers_, so a caller asking for more gets a shorter
  // ring.
  depth_ = depth < 1 ? 1 : (depth > kMaxDepth ? kMaxDepth : depth);
  frameBytes_ = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  buffers.genBuffers(depth_, buffers_);
  for (int i = 0; i < depth_; ++i) {
    buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[i]);
    buffers.bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes_), nullptr, GL_STREAM_READ);
  }
  buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  next_ = 0;
  pending_ = 0;
  return true;
}

void FrameReadback::queueRead() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
  // With a pack buffer bound, the null pointer is an offset into that buffer, and the call need
  // not wait for the pixels.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  next_ = (next_ + 1) % depth_;
  ++pending_;
}

bool FrameReadback::takeOldest(uint8_t* pixels) {
  if (pending_ == 0) return false;
  // Adding depth_ keeps the remainder from going negative: with depth 2, next_ 0 and 1 pending, (0
  // - 1 + 2) % 2 = 1.
  const int oldest = (next_ - pending_ + depth_) % depth_;
  buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]);
  const void* mapped =
      buffers.mapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frameBytes_), GL_MAP_READ_BIT);
  bool ok = mapped != nullptr;
  if (ok) std::memcpy(pixels, mapped, frameBytes_);
  if (mapped != nullptr) buffers.unmapBuffer(GL_PIXEL_PACK_BUFFER);
  buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Counted as taken even when mapping failed, so a loop that drains the ring still ends.
  --pending_;
  return ok;
}
