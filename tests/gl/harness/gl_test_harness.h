// Shaders on a real headless GL context: evaluate GLSL functions over tables of inputs and
// draw whole programs at small sizes, reading the values back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gl/gl_api.h"

struct Vec4 {
  float x, y, z, w;
};

// Pixels read back from a target, bottom row first (as GL numbers them).
struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<Vec4> pixels;
  // The pixel at column x, row y counted from the bottom.
  const Vec4& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Makes the headless context current (creating it once); fails the test if it cannot.
void ensureGlContext();

// Compiles `sources` as fragment shaders and links them into a new program; adds a test
// failure with the info log of any unit that fails to compile or of a failed link.
GLuint linkTestProgram(const std::vector<const char*>& sources);

// Declarations a probe unit pastes after its "#version 130" line: the row it computes and
// its input columns.
extern const char* const kProbePrelude;

// Evaluates `probe` (a fragment unit with main) linked with `units` once per row of `rows`
// (each row up to 8 vec4 input columns), into an RGBA32F target; one output per row.
// `setUniforms`, when given, is called with the linked program in use before the draw, for
// the units' own uniforms (texture unit 0 holds the probe's input).
std::vector<Vec4> evaluateProbe(const std::vector<const char*>& units, const std::string& probe,
                                const std::vector<std::vector<Vec4>>& rows,
                                const std::function<void(GLuint)>& setUniforms = {});

// Draws one full-screen quad with `program` into a new w x h target after calling
// setUniforms with the program in use; float (RGBA32F) or byte (RGBA8, read as /255).
FloatImage drawProgramToFloat(GLuint program, int w, int h, const std::function<void()>& setUniforms);
FloatImage drawProgramToBytes(GLuint program, int w, int h, const std::function<void()>& setUniforms);

// The RGBA8 pixels of `framebuffer`'s w x h lower left corner, bottom row first, tightly
// packed.
std::vector<uint8_t> readFramebufferBytes(GLuint framebuffer, int w, int h);

// An image of values 0..1 as RGBA8 bytes (each rounded to the nearest of 255 steps), in its
// own order.
std::vector<uint8_t> imageBytes(const FloatImage& image);

// A new RGBA8 texture of w x h from `rgba` (rows bottom first, tightly packed), bound to the
// active texture unit, with `filter` for both filters and repeat wrap (as the targets are).
GLuint uploadRgbaTexture(int w, int h, const uint8_t* rgba, GLint filter);

// A GL 2+ function that the entry-point table does not carry, looked up by name.
void* lookUpGlFunction(const char* name);

// Writes an image (values clamped to 0..1) as a PNG, top row first, for looking at it.
bool writeImagePng(const std::string& path, const FloatImage& image);
