// The mosaic's march takes shortcuts that change no pixel: it goes in full steps through the
// tiles of the table of height bounds that its rays cross above or below every sphere, and
// it skips the sides of a cell's outer ring of neighbours that can change neither the cell's
// radius nor where the ray leaves the cell. The post pass drawn without them (over a table
// that holds the whole range of heights in every tile, or by a build that meets every point
// of the outer ring) gives the pipeline's pixels: exactly without the skipped sides, and
// without the table in all but a few pixels (2 of these 36864 at 66.2 s), where a table
// that cuts into a sphere changes whole cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/frame_pipeline.h"
#include "render/mosaic_bounds_table.h"
#include "render/shader_registry.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr int kW = 256;
constexpr int kH = 144;
constexpr int kFsaa = 4;

using Bytes = std::vector<uint8_t>;

Bytes readFramebuffer(GLuint framebuffer) { return readFramebufferBytes(framebuffer, kW, kH); }

int differingPixels(const Bytes& a, const Bytes& b) {
  int count = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++count;
  return count;
}

// The post program's units, the pass's own with `switches` after its version line.
GLuint postProgramWith(const std::string& switches) {
  const ShaderProgram& post = shaderPrograms[kPostProgram];
  std::vector<std::string> texts;
  for (int i = 0; i < post.unitCount; ++i) texts.push_back(shaderUnit(post.unitList[i]).source);
  const size_t lineEnd = texts[0].find('\n') + 1;
  texts[0] = texts[0].substr(0, lineEnd) + switches + "#line 2\n" + texts[0].substr(lineEnd);
  std::vector<const char*> sources;
  for (const std::string& text : texts) sources.push_back(text.c_str());
  return linkTestProgram(sources);
}

// The post pass of global time t by `program` over the pipeline's scene picture, with
// `table` on the table's unit.
Bytes postPassBy(GLuint program, double t, GLuint table) {
  return imageBytes(drawProgramToBytes(program, kW, kH, [&] {
    glActiveTexture(GL_TEXTURE0 + kMosaicBoundsTextureUnit);
    glBindTexture(GL_TEXTURE_2D, table);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget().texture);
    glUniform1i(glGetUniformLocation(program, "iChannel0"), 0);
    glUniform1i(glGetUniformLocation(program, "iMosaicBounds"), kMosaicBoundsTextureUnit);
    glUniform1f(glGetUniformLocation(program, "iMosaicBoundsPass"), 0.f);
    glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(t));
    glUniform1f(glGetUniformLocation(program, "iFSAA"), float(kFsaa));
    glUniform2f(glGetUniformLocation(program, "iResolution"), float(kW), float(kH));
  }));
}

TEST(MosaicShortcuts, ThePassWithoutThemGivesThePipelinesPixels) {
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(kW, kH, kFsaa, &error)) << error;
  const GLuint wholeRing = postProgramWith("#define MOSAIC_WHOLE_OUTER_RING 1\n");
  const GLuint pass = postProgramWith("");
  ASSERT_NE(wholeRing, 0u);
  ASSERT_NE(pass, 0u);
  const TableSize size = mosaicBoundsTableSize(kW, kH);
  const std::vector<uint8_t> zeros(static_cast<size_t>(size.columns) * size.rows * 4, 0);
  const GLuint wholeRange = uploadRgbaTexture(size.columns, size.rows, zeros.data(), GL_NEAREST);
  // Tiny cells (the table's first moments), full-size cells lifted highest, cells lifted
  // less, and cells shrinking with the lift near 0.
  for (const double t : {61.5, 63.0, 66.2, 71.8}) {
    setFrameTime(t);
    drawFrame();
    glFinish();
    const Bytes post = readFramebuffer(postTarget().framebuffer);
    const Bytes scene = readFramebuffer(sceneTarget().framebuffer);
    // The mosaic covers the picture: most pixels are not the scene's.
    EXPECT_GT(differingPixels(post, scene), kW * kH / 2) << t << " s";
    const GLuint table = mosaicBoundsTarget().texture;
    EXPECT_EQ(differingPixels(postPassBy(pass, t, table), post), 0) << "the pass's own build, " << t << " s";
    EXPECT_LE(differingPixels(postPassBy(pass, t, wholeRange), post), kW * kH / 5000)
        << "no tile skipped, " << t << " s";
    EXPECT_EQ(differingPixels(postPassBy(wholeRing, t, table), post), 0) << "the whole outer ring, " << t << " s";
  }
  glDeleteTextures(1, &wholeRange);
}

}  // namespace
