// SDL_opengl.h (browser build) - OpenGL ES 3.0 (WebGL2) in place of desktop
// OpenGL for the shared GL code: emscripten's own GLES3 header, plus the
// names of desktop-only enums that code mentions on paths the browser build
// never takes (read-back and upload in BGRA order, the geometry stage).
#pragma once

#include <GLES3/gl3.h>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif
#ifndef GL_GEOMETRY_SHADER
#define GL_GEOMETRY_SHADER 0x8DD9
#endif
