// The SDL subset of sdl_subset/SDL.h over emscripten's HTML5 API: a window
// is a canvas, a GL context a WebGL2 context on it.
#include <SDL.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <string>

#include "canvas_gl.h"

// Each SDL call here is answered by an emscripten HTML5 call. A window holds only its canvas
// selector, and a context is the integer WebGL handle carried inside the void* SDL_GLContext.
// SDL_GL_CreateContext builds a WebGL2 context on that selector and makes it current, so GL calls
// made right after it reach the canvas. Failures leave a message in g_error for SDL_GetError. The
// attribute, swap and interval calls do nothing, because the browser presents the canvas itself.
struct SDL_Window {
    std::string selector;
};

namespace {

// Starts empty, and only SDL_GL_CreateContext sets it; a later successful call does not clear an
// earlier message.
const char* g_error = "";

// The integer handle goes through intptr_t into the pointer and back again in ToHandle, so handle
// 0, meaning no current context, comes out as null.
SDL_GLContext ToContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle) noexcept {
    return reinterpret_cast<SDL_GLContext>(static_cast<std::intptr_t>(handle));
}
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ToHandle(SDL_GLContext context) noexcept {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
}

}  // namespace

SDL_Window* CreateCanvasWindow(const char* selector) {
    return new SDL_Window{selector != nullptr ? selector : "#canvas"};
}

void DestroyCanvasWindow(SDL_Window* window) noexcept { delete window; }

void SDL_GL_ResetAttributes() noexcept {}

int SDL_GL_SetAttribute(SDL_GLattr, int) noexcept { return 0; }

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) noexcept {
    if (window == nullptr) {
        g_error = "no canvas";
        return nullptr;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The frame is opaque and single-sampled, as the native back buffer is;
    // it stays on the canvas after a single-frame page has stopped drawing.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(window->selector.c_str(), &attributes);
    // emscripten gives a positive handle on success; zero or a negative EMSCRIPTEN_RESULT means
    // the canvas gave no context.
    if (context <= 0) {
        g_error = "the browser gives no WebGL2 context on the canvas";
        return nullptr;
    }
    // This is done at once so that the shared GL code can load and call functions without its own
    // make-current.
    emscripten_webgl_make_context_current(context);
    return ToContext(context);
}

void SDL_GL_DeleteContext(SDL_GLContext context) noexcept {
    if (context != nullptr) emscripten_webgl_destroy_context(ToHandle(context));
}

int SDL_GL_MakeCurrent(SDL_Window*, SDL_GLContext context) noexcept {
    return emscripten_webgl_make_context_current(ToHandle(context)) ==
                   EMSCRIPTEN_RESULT_SUCCESS
               ? 0
               : -1;
}

SDL_GLContext SDL_GL_GetCurrentContext() noexcept {
    return ToContext(emscripten_webgl_get_current_context());
}

bool CanvasContextLost(SDL_GLContext context) noexcept {
    return context != nullptr && emscripten_is_webgl_context_lost(ToHandle(context));
}

void SDL_GL_SwapWindow(SDL_Window*) noexcept {}

int SDL_GL_SetSwapInterval(int) noexcept { return 0; }

int SDL_GL_GetSwapInterval() noexcept { return 1; }

void* SDL_GL_GetProcAddress(const char* name) noexcept { return emscripten_webgl_get_proc_address(name); }

const char* SDL_GetError() noexcept { return g_error; }
