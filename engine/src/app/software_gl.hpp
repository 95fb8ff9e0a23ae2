#pragma once
// Choosing SDL's own software renderer where OpenGL could only be a software rasterizer
// (Mesa's llvmpipe and its kin, as on a machine without a GPU or under Xvfb). There the GL
// driver costs some 75 MB of memory and a slower start while it draws no faster than SDL's
// blitter; on a real GPU OpenGL stays. KITE_RENDERER=opengl or =software settles it by hand.

#include <SDL.h>

namespace kite::detail {

// Decided before any window exists, so the GL driver is never loaded when it is not needed:
// true when asked for, when Mesa is told to rasterize in software, or when there is no GPU
// device to drive.
bool softwareGlExpected();

// After the fact, for machines where it could not be told beforehand: the renderer draws
// through OpenGL and the GL driver names a software rasterizer.
bool drawsThroughSoftwareGl(SDL_Renderer* renderer);

// SDL's software renderer on a window made without OpenGL; null (with a log line) on failure.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window);

}  // namespace kite::detail
