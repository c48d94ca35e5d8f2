// Builds of the HUD and post passes with some of their layers left out, for the parts of
// the window where those layers cannot change a pixel (render/screen_regions.h). Each is
// compiled from its pass's own unit text with a layer switch defined to 0 and linked with
// the same library units, so the layers it keeps are the same code.
#pragma once

#include "render/shader_registry.h"

enum PassVariant : int {
  kHudWithoutText = 0,       // the resolve and the screen frame
  kHudWithoutBand = 1,       // the resolve, the title card and the screen frame
  kHudBandLeft = 2,          // the resolve, the band's panels with the left one's text and the screen frame
  kHudBandRight = 3,         // the resolve, the band's panels with the right one's text and the screen frame
  kHudBandPanels = 4,        // the resolve, the band's panels without their text and the screen frame
  kPostWithoutLayers = 5,    // the scene colour and the scanline tint
  kPassVariantCount = 6,
};

// Compiles and links every variant; the registry's programs must be linked. Each variant
// remembers the handle of the full program it was built beside.
void linkPassVariants();

// The variant's program, or nullptr unless it was built beside the full program's current
// handle (a relinked or replaced full program is then drawn everywhere).
const ShaderProgram* passVariant(PassVariant variant);

// Forgets the variants (their GL objects are left to the context), so that the full
// programs draw every pixel again: for tests that compare the two, and fresh contexts.
void resetPassVariants();
