/*
 * Keeps only the pointer, so the installed maker must outlive its use.
 */
#include "gl/shared_gl_contexts.h"

namespace {

const SharedGlContextMaker* installedMaker = nullptr;

}  // namespace

void setSharedGlContextMaker(const SharedGlContextMaker* maker) { installedMaker = maker; }

const SharedGlContextMaker* sharedGlContextMaker() { return installedMaker; }
