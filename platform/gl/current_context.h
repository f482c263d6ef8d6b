// current_context.h - the GL context the calling thread has current, found
// through the window system's own library (EGL or GLX) that the process has
// loaded already; no SDL.
#pragma once

#include "gl_functions.h"

// The lookup of entry points in the current context, or null when the
// thread has no current context.
GlFunctions::Lookup CurrentContextLookup() noexcept;
