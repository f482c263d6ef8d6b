// sdl_renderer_screen.h - the platform over an SDL renderer that the
// application made and owns, for programs with their own window and loop.
//
// The returned Screen is the engine's SpritePlatform: install it with
// SetSpritePlatform, load fonts, and draw text between BeginSprite3D and
// EndSprite3D. It draws into the renderer's current target and never changes
// the target; EndSprite3D hands the collected quads to SDL, so call it before
// your own SDL_RenderPresent (or call Flip, which presents). Clear and
// DrawLine draw on the current target too; they leave the renderer's draw
// blend mode at SDL_BLENDMODE_NONE. The screen's Width and Height are the
// renderer's output size (SDL_GetRendererOutputSize: the current target's,
// or the window's drawable), followed as it changes; Resize to that size
// confirms it, any other is refused. ReadPixels reads that whole target.
//
// Distance-field fonts draw as white coverage made from their fields once,
// at load (SDL runs no shader of ours), tinted and transparent as any font,
// without outline or shadow. Making it reads the atlas back through a
// target texture and then puts the renderer's target, viewport, clip and
// scale back as they were.
//
// Create the renderer with SDL_RENDERER_ACCELERATED; if you name a render
// driver, set SDL_HINT_RENDER_BATCHING to "1" first, or SDL stops batching.
// Close the screen before you destroy the renderer; it does not destroy it.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform.h"
#include "session.h"

// Null (with the reason in *status, if given) when renderer is null or the
// screen's textures cannot be made on it.
std::unique_ptr<Screen> OpenScreenOnRenderer(SDL_Renderer* renderer, PlatformStatus* status = nullptr);

// The same screen as a session (session.h): font registry initialised, the
// options' sampling, the PNG decoder on, the screen installed for the engine;
// no platform or window of its own (options.backend is not used). Close the
// session before you destroy the renderer.
std::unique_ptr<PlatformSession> StartSessionOnRenderer(SDL_Renderer* renderer, const SessionOptions& options,
                                                        SessionStatus* status = nullptr);
