// One frame of the production: the scene of the moment into the scene target, the post
// pass into the post target (sampling the scene image), and the HUD pass into the window
// (sampling the post image and the text texture). Every pass is full-screen quads, each
// drawn through a viewport of its own: the post and HUD passes piecewise, the full programs
// only where their costly layers can show (render/screen_regions.h); the scene pass and the
// post pass in bands of rows, flushed one by one (render/draw_bands.h). While the mosaic may
// show, the post pass first draws the mosaic's table of height bounds into a small target of
// its own (render/mosaic_bounds_table.h) and samples it beside the scene image.
#pragma once

#include "gl/gl_api.h"

// An offscreen RGBA8 colour target (the scene and post targets are of the run's size).
struct OffscreenTarget {
  GLuint framebuffer;
  GLuint texture;
};

// A new RGBA8 target of `width` x `height` with the texture's filter and wrap, colour
// attachment 0 as the draw buffer, no depth or stencil; its framebuffer left bound and its
// texture bound to the active texture unit.
OffscreenTarget createOffscreenTarget(int width, int height, GLint filter, GLint wrap);

// Creates the scene target and the post target (same size and format) and the mosaic's
// table of height bounds. Leaves the scene target's framebuffer bound and its texture bound
// to the active texture unit.
void createSceneTarget();

// The targets, for tools and tests; zero names before createSceneTarget.
OffscreenTarget sceneTarget();
OffscreenTarget postTarget();
OffscreenTarget mosaicBoundsTarget();
OffscreenTarget mosaicBoundsPartsTarget();

// The clock value the next drawFrame shows, in seconds.
void setFrameTime(double t);
double frameTime();

// Draws the frame of frameTime() into the window's framebuffer (framebuffer 0), relying on
// the viewport covering the run's size. A frame time above the end time ends the process
// with exit code 0 before anything is drawn.
void drawFrame();

// The three passes of drawFrame on their own, at global time t: the scene pass into the
// scene image, the post pass from the scene image into the post image, the HUD pass from
// the post image into framebuffer 0. Each leaves its framebuffer bound; the post and HUD
// passes leave texture unit 0 (post) or 1 (HUD) active.
void drawScenePass(double t);
void drawPostPass(double t);
void drawHudPass(double t);

// Warming up: Mesa builds a program's machine code at its first draw, for the framebuffer
// format, textures and state of that draw. Each step draws one of the programs drawFrame
// uses once, over one pixel, with the targets and textures it has in the run, so that the
// first frames find their code built. Programs that a run from the chosen scene never
// draws are left out (their steps draw nothing). Needs the targets, the linked programs
// and their variants and the text texture. Leaves the viewport covering the run's size
// and no program in use; the framebuffer bound is the step's own.
int warmUpStepCount();
void warmUpStep(int step);

// The same step on another context sharing this one's objects, current on the calling
// thread (render/side_by_side_builds.h): into framebuffers of that context's own, of the same
// formats, so that its draw has the state of warmUpStep's. Needs what warmUpStep needs.
void warmUpStepHere(int step);
