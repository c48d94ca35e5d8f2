// GL 1.x calls the shared drawing code makes that WebGL 2 spells otherwise.
#include <GLES3/gl3.h>

// One colour attachment drawn into: glDrawBuffers with one entry.
extern "C" void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
