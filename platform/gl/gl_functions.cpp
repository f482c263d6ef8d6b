/*
 * Fills each entry point in SPRITEFONT_GL_FUNCTIONS through lookup, asking by its gl-prefixed
 * name.
 */
#include "gl_functions.h"

bool GlFunctions::Load(Lookup lookup) noexcept {
    if (lookup == nullptr) return false;
    bool all = true;
// A missing entry stops nothing; the rest still load, and all only turns false.
#define SPRITEFONT_GL_LOAD(type, name)                    \
    name = reinterpret_cast<type>(lookup("gl" #name)); \
    all = all && name != nullptr;
    SPRITEFONT_GL_FUNCTIONS(SPRITEFONT_GL_LOAD)
#undef SPRITEFONT_GL_LOAD
    return all;
}
