// The TextData texture: the packed font words, 26 x 26 texels, sampled by the HUD pass.
#pragma once

#include "gl/gl_api.h"

inline constexpr int kTextTextureWidth = 26;

// Creates and fills the texture and adds its share to the loading progress.
void uploadTextTexture();

// The texture's GL name; 0 before uploadTextTexture.
GLuint textDataTexture();
