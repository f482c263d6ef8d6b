// SDL.h (browser build) - the few SDL calls the platform's shared GL code
// makes (its context, present and loader), declared for the browser build
// and answered by canvas_gl.cpp over emscripten's HTML5 API on a WebGL2
// canvas. No SDL port is linked; only this folder's headers stand in for
// SDL's, and only for the sources the browser build compiles.
#pragma once

// A canvas on the page, named by its CSS selector (canvas_gl.cpp).
struct SDL_Window;
// Appears in declarations only: the browser build has no SDL renderer.
struct SDL_Renderer;

using SDL_GLContext = void*;

enum SDL_GLattr {
    SDL_GL_CONTEXT_MAJOR_VERSION,
    SDL_GL_CONTEXT_MINOR_VERSION,
    SDL_GL_CONTEXT_PROFILE_MASK,
};
enum SDL_GLprofile { SDL_GL_CONTEXT_PROFILE_CORE = 1 };

// Context attributes are those of WebGL2 whatever is asked: accepted and ignored.
void SDL_GL_ResetAttributes() noexcept;
int SDL_GL_SetAttribute(SDL_GLattr attribute, int value) noexcept;
// A WebGL2 context on the window's canvas; null (SDL_GetError says why) when
// the browser gives none.
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) noexcept;
void SDL_GL_DeleteContext(SDL_GLContext context) noexcept;
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) noexcept;
SDL_GLContext SDL_GL_GetCurrentContext() noexcept;
// The browser shows the canvas when the frame's callback returns: nothing to do.
void SDL_GL_SwapWindow(SDL_Window* window) noexcept;
// The page's animation frames keep the display's pace; no interval to set.
int SDL_GL_SetSwapInterval(int interval) noexcept;
int SDL_GL_GetSwapInterval() noexcept;
void* SDL_GL_GetProcAddress(const char* name) noexcept;
const char* SDL_GetError() noexcept;
