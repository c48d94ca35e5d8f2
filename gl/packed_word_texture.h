// Lays a list of 16-bit words out as the bytes of an RGBA8 texture: word k in texel k/2,
// even words in R (low byte) and G (high byte), odd words in B and A; zero beyond the list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gl/gl_api.h"

// The width * height * 4 bytes of the texture. Words that do not fit are dropped.
std::vector<uint8_t> packWordTexels(std::span<const uint16_t> words, int width, int height);

// Creates a width x height RGBA8 texture holding `words` as above, sampled exactly (nearest,
// repeat), bound to the active texture unit; returns its name.
GLuint uploadPackedWordTexture(std::span<const uint16_t> words, int width, int height);
