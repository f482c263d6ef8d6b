// platform.h - the window, the screen and its sprites, for the demonstration
// and the tools.
//
// A screen is made of parts (each in a file of its own):
//   - the sprite table (sprite_table.h): sprite and 3D-sprite handles and
//     what a 3D sprite remembers (texture rectangle, zoom, turn, tint);
//   - the quad batch (quad_batch.h): the frame's quads as vertices, in runs
//     of one texture;
//   - a backend that draws (render_backend.h): our own OpenGL 3.3 renderer
//     (gl/gl_backend.h, with the field program for distance-field fonts in
//     gl/field_program.h), or SDL's renderer (sdl_renderer_backend.h) for
//     applications that own one and where GL 3.3 cannot be had;
//   - a target that a flip shows the frame in (screen_target.h): the
//     window, nothing (offscreen), or an application's renderer.
// The start-up of a program that draws through the engine is one call,
// StartOffscreenSession or StartWindowedSession (session.h).
//
// Every frame is drawn into a back buffer (800 x 600 unless asked otherwise);
// a windowed screen copies it into its window at each flip, an offscreen
// screen (SDL's offscreen video driver with EGL, no X server) keeps it for
// readback. Both run the same drawing code, so a captured frame is the frame
// the window shows. A screen on an application's GL context
// (OpenScreenOnGLContext) has no back buffer: it draws into the
// application's framebuffer.
//
// A frame on either screen:
//   Clear -> BeginSprite3D -> DisplaySprite3D ... -> EndSprite3D
//         -> Begin2D -> SetDrawingMode -> DrawLine -> End2D -> Flip
//
// Sprites: CreateSprite decodes a PNG (see png_codec.h) into a texture of
// exactly its size; CreateSprite3D puts a quad over it. Quads displayed inside
// the batch collect in one vertex array and reach the driver in one draw
// call per run of consecutive quads with the same texture.
//
// No SDL or libpng type appears here. Threads: one, the one that opened the
// platform. Handles that name nothing are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <spritefont/sprite_font.h>

inline constexpr std::int32_t kScreenWidth = 800;
inline constexpr std::int32_t kScreenHeight = 600;

// Event codes of PlatformWindow::PollEvent.
inline constexpr std::int32_t EventNone = 0;
inline constexpr std::int32_t EventRepaint = 15;  // the window needs the last frame again: call Screen::Repaint
inline constexpr std::int32_t EventClose = 16;    // close box, window menu, desktop shortcut, SIGINT
// A resizable window changed size: read it with PlatformWindow::Size, pass it to Screen::Resize.
inline constexpr std::int32_t EventResize = 17;

// What a window or offscreen screen draws with.
enum class ScreenBackend : std::int32_t {
    Gl,           // our own OpenGL 3.3 core renderer (SDL's renderer if no such context can be had)
    SdlRenderer,  // SDL's renderer (OpenGL where the machine has it)
};

enum class VideoMode : std::int32_t {
    Window,     // a real display (X11 or Wayland); headless drivers are refused
    Offscreen,  // no display at all; offscreen screens only
};

// Why opening something failed. Tests compare kinds, never the message text.
enum class PlatformError : std::int32_t {
    Ok = 0,
    NoDisplay,       // no display to open a window on (or only a headless video driver)
    VideoInit,       // SDL's video could not start
    WindowCreate,    // the window could not be made
    NoRenderer,      // no accelerated renderer for the window or the offscreen surface
    TargetTexture,   // the 800 x 600 back buffer could not be made
    AlreadyOpen,     // a second platform, window or screen where only one may exist
    BadSize,         // a width or height of 0, negative, or beyond the driver's limit
    NoContext,       // no GL context is current on the calling thread
    OldContext,      // the current GL context is below OpenGL 3.3 core / OpenGL ES 3.0
};

const char* PlatformErrorMessage(PlatformError error) noexcept;

struct PlatformStatus {
    PlatformError error = PlatformError::Ok;
    std::string detail;  // SDL's own words, when it gave any
};

// Counters of the batch, for tests and benchmarks. A frame starts at Clear.
struct DrawStats {
    std::uint64_t geometryCalls = 0;       // draw calls of 3D-sprite quads since the screen opened
    std::uint64_t frameGeometryCalls = 0;  // ... since the last Clear
    std::uint64_t quads = 0;               // quads submitted since the screen opened
    std::uint64_t frameQuads = 0;          // ... since the last Clear
    std::uint64_t frames = 0;              // flips
};

class Screen;

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    // Never waits; takes at most one event. Returns EventNone, EventClose or
    // EventRepaint (the frame loop then calls the screen's Repaint, or draws
    // a new frame); everything else the program does not act on is kept out
    // of the queue.
    virtual std::int32_t PollEvent() noexcept = 0;
    // The window system's handle (an SDL_Window*), to pass on to a screen.
    virtual void* SystemHandle() noexcept = 0;
    // The client area in pixels, as it is now (after EventResize, its new size).
    virtual void Size(std::int32_t* width, std::int32_t* height) noexcept = 0;
};

// A window other than the demonstration's.
struct WindowOptions {
    const char* title = "SCREEN";
    std::int32_t width = kScreenWidth;
    std::int32_t height = kScreenHeight;
    bool resizable = false;  // a resizable window reports EventResize
};

class Screen : public SpritePlatform {
public:
    // 3D-sprite sampling from the next batch on: 0 nearest, 1 (or more) bilinear.
    virtual void SetSprite3DQuality(std::int32_t quality) noexcept = 0;
    // Until this runs CreateSprite accepts no image.
    virtual void EnablePngDecoder() noexcept = 0;

    // colour is 0xBBGGRR (red in the low byte); the whole back buffer takes it.
    virtual void Clear(std::uint32_t colour) noexcept = 0;
    virtual void BeginSprite3D() noexcept = 0;
    virtual void EndSprite3D() noexcept = 0;

    // 2D drawing on the back buffer after the batch. Begin2D ends any batch
    // still open and returns false when there is nothing to draw on.
    virtual bool Begin2D() noexcept = 0;
    // 1 is a transparent background for text and patterns; lines ignore it.
    virtual void SetDrawingMode(std::int32_t mode) noexcept = 0;
    // From (x, y) to (x + width - 1, y + height - 1), both ends included.
    virtual void DrawLine(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::uint32_t colour) noexcept = 0;
    virtual void End2D() noexcept = 0;

    // Shows the back buffer. A windowed screen presents it in step with the
    // display's retrace, or paces itself to the refresh rate where the retrace
    // cannot be had. An offscreen screen only finishes the frame.
    virtual void Flip() noexcept = 0;
    // Shows the last finished frame again (a repaint request).
    virtual void Repaint() noexcept = 0;

    // The frame as 0xAARRGGBB, row after row from the top: the back buffer,
    // or the viewport on an application's GL context; out must hold
    // Width() * Height() pixels. False when it cannot be read.
    virtual bool ReadPixels(std::span<std::uint32_t> out) noexcept = 0;
    std::vector<std::uint32_t> ReadPixels();

    // The frame's size in pixels (what ReadPixels reads), and the pixels per
    // unit of the coordinates drawing takes (2 on a drawable twice the size
    // of its window).
    virtual std::int32_t Width() const noexcept = 0;
    virtual std::int32_t Height() const noexcept = 0;
    virtual float Scale() const noexcept = 0;
    // Draws at width x height pixels from the next frame on, coordinates in
    // units of scale pixels (0.25 to 16). A back buffer of the screen's own
    // starts the new size white. False, with the reason in *status (if
    // given), when the driver cannot draw that size: the old size stays.
    // Screens on SDL's renderer draw at 800 x 600 only.
    virtual bool Resize(std::int32_t width, std::int32_t height, float scale = 1.0f,
                        PlatformStatus* status = nullptr) noexcept = 0;

    virtual const DrawStats& Stats() const noexcept = 0;
    // The backend in use: "gl" for our own renderer, else SDL's render
    // driver ("opengl", "opengles2", ...).
    virtual const char* RendererName() const noexcept = 0;
    // True when Flip paces itself because the retrace is not available.
    virtual bool SelfPaced() const noexcept = 0;
    // Frames per second Flip aims at when it paces itself.
    virtual double RefreshRate() const noexcept = 0;
};

// Starts and stops SDL's video. One per process, in one mode: a process that
// opens a window cannot open an offscreen screen, and the other way round.
// Close in reverse order of opening: screens, then the window, then this.
class Platform {
public:
    static std::unique_ptr<Platform> Start(VideoMode mode, PlatformStatus* status);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    VideoMode Mode() const noexcept { return mode_; }
    // The SDL video driver in use ("x11", "offscreen", ...).
    const char* VideoDriver() const noexcept;

    // Title "SCREEN", client area 800 x 600, not resizable, centred, shown.
    // Only in VideoMode::Window.
    std::unique_ptr<PlatformWindow> OpenWindow(PlatformStatus* status);
    // A window of the options' title and size (1 up to what the display
    // allows), centred and shown.
    std::unique_ptr<PlatformWindow> OpenWindow(const WindowOptions& options, PlatformStatus* status);
    // The screen filling the window's client area, at the window's size.
    // One screen per window.
    std::unique_ptr<Screen> OpenWindowedScreen(PlatformWindow& window, PlatformStatus* status,
                                               ScreenBackend backend = ScreenBackend::Gl);
    // 800 x 600 (or width x height, up to the driver's limit) with no
    // window; only in VideoMode::Offscreen. SDL's renderer draws 800 x 600 only.
    std::unique_ptr<Screen> OpenOffscreenScreen(PlatformStatus* status, ScreenBackend backend = ScreenBackend::Gl,
                                                std::int32_t width = kScreenWidth, std::int32_t height = kScreenHeight);

private:
    explicit Platform(VideoMode mode) : mode_(mode) {}
    VideoMode mode_;
};

// Our renderer in the application's own GL context (OpenGL 3.3 core or
// OpenGL ES 3.0), current on the calling thread, with no platform, window or
// SDL of ours: it draws into the framebuffer the application has bound for
// drawing, over a viewport of width x height pixels at its origin. Every GL
// state it changes is put back before the call that drew returns (the
// program, vertex array, buffers, unit 0's texture and sampler and the active
// unit, framebuffers, viewport, scissor, blend, depth, stencil, cull, colour
// mask, clear colour, pixel store): Clear, EndSprite3D, DrawLine and Flip
// hand their drawing over at once, so the application's drawing before and
// after is its own. Flip presents nothing; the application swaps. Call
// Resize as the drawable changes (with its scale on high-DPI drawables).
// Textures and programs live in that context: keep it current whenever the
// screen is called, and close the screen before the context goes.
// Null, with the reason in *status, for a size of 0, negative or beyond
// GL_MAX_VIEWPORT_DIMS (BadSize), no current context (NoContext), or a
// context below 3.3 / ES 3.0 (OldContext); nothing is drawn then.
std::unique_ptr<Screen> OpenScreenOnGLContext(std::int32_t width, std::int32_t height,
                                              PlatformStatus* status = nullptr);
