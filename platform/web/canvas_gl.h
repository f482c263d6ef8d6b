// canvas_gl.h - the page's canvas as the window the shared GL code draws on
// (see sdl_subset/SDL.h).
#pragma once

#include <SDL.h>

// The canvas named by a CSS selector ("#canvas"); nothing is checked until a
// context is made on it.
SDL_Window* CreateCanvasWindow(const char* selector);
void DestroyCanvasWindow(SDL_Window* window) noexcept;

// Whether the browser has taken the context back (WEBGL_lose_context, a GPU
// reset, too many contexts): every later GL call then does nothing.
bool CanvasContextLost(SDL_GLContext context) noexcept;
