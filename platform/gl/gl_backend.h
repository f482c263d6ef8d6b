// gl_backend.h - our own renderer on OpenGL 3.3 core, in a context a host
// gives: one SDL makes on the target's window (Mesa's llvmpipe here, real
// drivers elsewhere; both give 3.3 core on X11 and on SDL's offscreen EGL
// driver), or the application's own, current when it calls us.
//
// One vertex buffer, mapped with invalidation for each hand-over of quads
// (never orphaned, so no fresh pages in a steady frame); four vertices a
// quad, drawn with glDrawElements through one index buffer of 32-bit
// indices made once (FillQuadIndices; made anew only when a frame outgrows
// it), one call per run, where a plain run samples
// up to eight textures and one font's page array (gl_pages.h), so a text
// mixing fonts stays one call; one shader pair for a run of one texture.
// The pixels are those of SDL's OpenGL renderer: the same projection
// matrix, vertex colours scaled by the same 1/255, texture times colour,
// straight alpha blended source alpha over inverse source alpha, clamped
// texture edges, and a back buffer stored top row first.
//
// In the application's context there is no back buffer: the backend draws
// into the framebuffer the application has bound when the frame is handed
// over, over a viewport at its origin, and every piece of state it changes
// is put back before it returns (gl_state.h). Nothing here calls SDL.
#pragma once

#include <SDL.h>

#include <memory>

#include "gl_functions.h"
#include "platform.h"
#include "render_backend.h"

// Where a GL backend's context comes from and where its frames go.
class GlHost {
public:
    virtual ~GlHost() = default;
    // The address of a GL entry point in the host's context.
    virtual GlFunctions::Lookup Lookup() const noexcept = 0;
    // Makes the host's context current (nothing for a borrowed one).
    virtual void MakeCurrent() noexcept = 0;
    // Shows the default framebuffer (nothing for a borrowed context: the
    // application presents).
    virtual void Swap() noexcept = 0;
    virtual bool SwapWaitsForRetrace() const noexcept = 0;
    // Whether the context is gone for good (a browser may take a WebGL
    // context back at any time): the backend then draws and reads nothing
    // and says so once on standard error, the page's console.
    virtual bool Lost() const noexcept { return false; }
};

enum class GlTarget : std::int32_t {
    BackBuffer,  // a texture of our own, copied into the window by Present
    Bound,       // the application's framebuffer, bound in its context
};

// The backend on host's context (current when this runs). Null, with the
// reason, when the context is below GL 3.3 core / GLES 3.0, lacks entry
// points, the shaders do not build or the size is out of the driver's range.
std::unique_ptr<RenderBackend> CreateGlBackendOn(std::unique_ptr<GlHost> host, GlTarget target, std::int32_t width,
                                                 std::int32_t height, PlatformStatus* status);

// On a context SDL makes on window; vsync asks presents to wait for the
// retrace (gl/sdl_gl_host.cpp).
std::unique_ptr<RenderBackend> CreateGlBackend(SDL_Window* window, bool vsync, std::int32_t width,
                                               std::int32_t height, PlatformStatus* status);

// "3.3 core", "OpenGL ES 3.0 ...": whether a GL_VERSION string names at
// least GL 3.3 or GLES 3.0.
bool GlVersionSuffices(const char* version) noexcept;
