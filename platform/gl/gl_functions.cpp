#include "gl_functions.h"

bool GlFunctions::Load() noexcept {
    bool all = true;
#define SPRITEFONT_GL_LOAD(type, name)                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    all = all && name != nullptr;
    SPRITEFONT_GL_FUNCTIONS(SPRITEFONT_GL_LOAD)
#undef SPRITEFONT_GL_LOAD
    return all;
}
