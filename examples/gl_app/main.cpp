// gl_app: a game with its own resizable SDL window, its own OpenGL 3.3
// context and its own drawing (a background and a coloured panel), and a HUD
// drawn over it through SpriteFont in that same context: a title in a
// distance-field font with an outline, the score right-aligned at the right
// edge, and a status line in a pixel font sampled nearest at twice its size.
//
//   gl_app [--title-font FIELD.sf3d] [--pixel-font FONT.sf3d] [--frames N]
//          [--check] [--save FILE.png]
//
// Runs until the window is closed, or for N frames. --check reads the first
// frame back and exits 1 unless the game's drawing and the HUD are where
// they belong (beyond 800 x 600 too) and the game's GL state survived the
// HUD; --save writes that frame as PNG.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <spritefont/platform.h>
#include <spritefont/png_codec.h>
#include <spritefont/sprite_font.h>

namespace {

// The few GL entry points the game's own drawing needs.
#define GAME_GL(X)                                                                                          \
    X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLSHADERSOURCEPROC, ShaderSource)                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLLINKPROGRAMPROC, LinkProgram)                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f) X(PFNGLUNIFORM2FPROC, Uniform2f)                                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)               \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(decltype(&::glDrawArrays), DrawArrays)           \
    X(decltype(&::glClearColor), ClearColor) X(decltype(&::glClear), Clear)                                 \
    X(decltype(&::glViewport), Viewport) X(decltype(&::glGetIntegerv), GetIntegerv)

struct Gl {
#define GAME_GL_MEMBER(type, name) type name = nullptr;
    GAME_GL(GAME_GL_MEMBER)
#undef GAME_GL_MEMBER
    bool Load() {
        bool all = true;
#define GAME_GL_LOAD(type, name)                                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    all = all && name != nullptr;
        GAME_GL(GAME_GL_LOAD)
#undef GAME_GL_LOAD
        return all;
    }
};

// Rectangles in window pixels, turned into clip space by the shader.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
uniform vec2 u_size;
void main() { gl_Position = vec4(a_position / u_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0); }
)";
constexpr const char* kFragmentShader = R"(#version 330 core
uniform vec4 u_colour;
out vec4 o_colour;
void main() { o_colour = u_colour; }
)";

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Rect {
    float x, y, w, h;
};

// Two triangles per rectangle.
void PushRect(std::vector<float>& v, Rect r) {
    const float x1 = r.x + r.w, y1 = r.y + r.h;
    for (float f : {r.x, r.y, x1, r.y, r.x, y1, x1, r.y, x1, y1, r.x, y1}) v.push_back(f);
}

// The game's scene: a panel reaching past 800 x 600, and a marker drawn
// after the HUD (so the HUD must have left the game's state as it was).
constexpr Rect kPanel{760, 300, 420, 340};
constexpr Rect kMarker{1190, 650, 40, 40};
constexpr std::uint32_t kBackground = 0x1B2A3A;  // 0xRRGGBB, as ReadPixels gives it
constexpr std::uint32_t kPanelColour = 0xE0702A;
constexpr std::uint32_t kMarkerColour = 0x40D060;

float Channel(std::uint32_t rgb, int shift) { return static_cast<float>(rgb >> shift & 0xFF) / 255.0f; }

}  // namespace

int main(int argc, char** argv) {
    const char* titlePath = DEFAULT_FONT;
    const char* pixelPath = DEFAULT_FONT;
    long frames = -1;
    bool check = false;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--title-font") == 0 && i + 1 < argc) titlePath = argv[++i];
        else if (std::strcmp(argv[i], "--pixel-font") == 0 && i + 1 < argc) pixelPath = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else {
            std::fprintf(stderr, "gl_app: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    const std::vector<char> titleFont = ReadFile(titlePath), pixelFont = ReadFile(pixelPath);
    if (titleFont.empty() || pixelFont.empty()) {
        std::fprintf(stderr, "gl_app: cannot read %s\n", titleFont.empty() ? titlePath : pixelPath);
        return 1;
    }

    // The game's window and context: ours to make, not the library's.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gl_app: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("gl_app", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    Gl gl;
    if (!context || !gl.Load()) {
        std::fprintf(stderr, "gl_app: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    GLuint program = gl.CreateProgram();
    for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, {GL_FRAGMENT_SHADER, kFragmentShader}}) {
        const GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        gl.AttachShader(program, shader);
    }
    gl.LinkProgram(program);
    GLuint vao = 0, vbo = 0;
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    std::vector<float> vertices;
    PushRect(vertices, kPanel);
    PushRect(vertices, kMarker);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    const GLint size = gl.GetUniformLocation(program, "u_size");
    const GLint colour = gl.GetUniformLocation(program, "u_colour");

    // Our HUD in the game's context, over its framebuffer's pixels.
    int windowW = 0, windowH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
    PlatformStatus status;
    std::unique_ptr<Screen> hud = OpenScreenOnGLContext(pixelsW, pixelsH, &status);
    if (!hud) {
        std::fprintf(stderr, "gl_app: %s (%s)\n", PlatformErrorMessage(status.error), status.detail.c_str());
        return 1;
    }
    hud->Resize(pixelsW, pixelsH, static_cast<float>(pixelsW) / static_cast<float>(windowW));
    hud->EnablePngDecoder();
    InitSpriteFonts();
    SetSpritePlatform(hud.get());
    const FontId title = LoadSpriteFont(1, titleFont.data(), titleFont.size());
    const FontId pixel = LoadSpriteFont(2, pixelFont.data(), pixelFont.size());
    SpriteFontFieldEffects outline;
    outline.outlineWidth = 3.0f;
    outline.outlineColor = 0x1830B0;  // 0xBBGGRR: a deep red
    SetSpriteFontFieldEffects(title, outline);
    SpriteFontMetrics metrics{};
    GetSpriteFontMetrics(title, &metrics);
    const float titleSize = metrics.lineHeight > 0 ? 72.0f / static_cast<float>(metrics.lineHeight) : 1.0f;
    const float scoreSize = titleSize * 0.5f;

    int failures = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) {
            quit |= event.type == SDL_QUIT;
            // The window changed size: the game's viewport and the HUD's follow.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GetWindowSize(window, &windowW, &windowH);
                SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
                if (!hud->Resize(pixelsW, pixelsH, static_cast<float>(pixelsW) / static_cast<float>(windowW), &status))
                    std::fprintf(stderr, "gl_app: %s\n", status.detail.c_str());
            }
        }
        if (quit) break;

        // The game's own frame.
        gl.Viewport(0, 0, pixelsW, pixelsH);
        gl.ClearColor(Channel(kBackground, 16), Channel(kBackground, 8), Channel(kBackground, 0), 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.UseProgram(program);
        gl.BindVertexArray(vao);
        gl.Uniform2f(size, static_cast<float>(windowW), static_cast<float>(windowH));
        gl.Uniform4f(colour, Channel(kPanelColour, 16), Channel(kPanelColour, 8), Channel(kPanelColour, 0), 1.0f);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);

        // The HUD: field-font title and score sampled bilinearly, then the
        // pixel font's status line sampled nearest.
        hud->SetSprite3DQuality(1);
        hud->BeginSprite3D();
        SetSpriteFontColor(title, 0x40D0FF);  // 0xBBGGRR: gold
        SetSpriteFontStyle(title, StyleAlignX, 0.5f);
        DrawSpriteFontText(title, windowW / 2, 24, "STARFALL RUN", -1.0f, titleSize);
        SetSpriteFontColor(title, 0xFFFFFF);
        SetSpriteFontStyle(title, StyleAlignX, 1.0f);
        char score[32];
        std::snprintf(score, sizeof score, "SCORE %07ld", 12480 + frame * 10);
        DrawSpriteFontText(title, windowW - 16, 120, score, -1.0f, scoreSize);
        // A label over the game's own panel, blended onto its pixels.
        SetSpriteFontStyle(title, StyleAlignX, 0.5f);
        DrawSpriteFontText(title, static_cast<int>(kPanel.x + kPanel.w / 2), static_cast<int>(kPanel.y) + 16,
                           "DOCKING BAY", -1.0f, scoreSize);
        hud->EndSprite3D();
        hud->SetSprite3DQuality(0);
        hud->BeginSprite3D();
        SetSpriteFontColor(pixel, 0xC0FFC0);
        DrawSpriteFontText(pixel, 24, windowH - 56, "HP 87   AMMO 24   SECTOR 7-G", -1.0f, 2.0f);
        hud->EndSprite3D();

        // The game draws on with the state it had set.
        gl.Uniform4f(colour, Channel(kMarkerColour, 16), Channel(kMarkerColour, 8), Channel(kMarkerColour, 0), 1.0f);
        gl.DrawArrays(GL_TRIANGLES, 6, 6);

        if ((check || savePath) && frame == 0) {
            GLint current = 0, array = 0;
            gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
            gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
            const std::vector<std::uint32_t> pixels = hud->ReadPixels();
            const int w = hud->Width(), h = hud->Height();
            const float scale = hud->Scale();
            const auto at = [&](int x, int y) {
                const int px = static_cast<int>(static_cast<float>(x) * scale);
                const int py = static_cast<int>(static_cast<float>(y) * scale);
                const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(px);
                return pixels[i] & 0xFFFFFFu;
            };
            // Ink: pixels of the background that the HUD changed in a band.
            const auto ink = [&](int x0, int y0, int x1, int y1, int* right) {
                int count = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        if (at(x, y) != kBackground) {
                            ++count;
                            if (right && x > *right) *right = x;
                        }
                return count;
            };
            const auto expect = [&](bool ok, const char* what) {
                if (!ok) {
                    std::fprintf(stderr, "gl_app: %s\n", what);
                    ++failures;
                }
            };
            expect(pixels.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) && w >= 1280 && h >= 720,
                   "the HUD does not read the whole 1280 x 720 window");
            if (failures == 0) {
                expect(current == static_cast<GLint>(program) && array == static_cast<GLint>(vao),
                       "the game's program or vertex array changed under the HUD");
                expect(at(1279, 719) == kBackground, "no background at (1279, 719)");
                expect(at(1000, 620) == kPanelColour, "no panel at (1000, 620)");
                expect(at(1229, 689) == kMarkerColour, "no marker drawn after the HUD at (1229, 689)");
                int right = 0;
                expect(ink(900, 100, 1280, 200, &right) > 200, "no score at the top right");
                expect(right >= 1240 && right < 1265, "the score does not end at the right edge");
                expect(ink(300, 10, 980, 110, nullptr) > 1000, "no title");
                expect(ink(0, 600, 800, 720, nullptr) > 200, "no status line below y 600");
            }
            std::vector<std::uint8_t> png;
            if (savePath && !pixels.empty() && EncodePng(pixels.data(), w, h, false, png))
                std::ofstream(savePath, std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        SDL_GL_SwapWindow(window);
    }

    // The HUD's textures live in the game's context: they go first.
    SetSpritePlatform(nullptr);
    hud.reset();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return check && failures != 0 ? 1 : 0;
}
