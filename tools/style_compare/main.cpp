// Synthetic bold, oblique and outline of face fonts, and their underline and
// strikethrough metrics, beside the same text drawn by SDL_ttf from the same
// face at the same size: ours on the offscreen screen (our GL renderer),
// SDL_ttf's surfaces laid over the read-back frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "command_line.h"
#include "file_io.h"
#include "png_codec.h"
#include "session.h"
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>

namespace {

// One line of UTF-8 at (x, y): the font's styles, at a size and transparency of its own.
void DrawLine(FontId font, std::int32_t x, std::int32_t y, const char* text, float transparency, float size) {
    // Each call fills only these six fields and leaves the rest of TextCall as constructed; the
    // callers below pass -1.0f for transparency, and for size too on the sample text.
    TextCall call;
    call.font = font;
    call.text = text;
    call.x = x;
    call.y = y;
    call.size = size;
    call.transparency = transparency;
    DrawSpriteText(call);
}

// Printed to stdout when --help or -h appears anywhere in the arguments, before they are counted.
const char kUsage[] =
    "usage: spritefont_style_compare OUT.png [FACE.ttf]\n"
    "\n"
    "Draws one text plain, bold, oblique, outlined, and underlined and struck\n"
    "through, with face fonts (SpriteFont::face, FaceOptions::bold, oblique,\n"
    "outline; TextStyle::underline and strikethrough) on the left and\n"
    "with SDL_ttf (TTF_SetFontStyle, TTF_SetFontOutline) on the right, both\n"
    "from FACE (default DejaVu Sans) at 28 px.\n"
    "\n"
    "Exit status: 0 done, 1 the work failed, 2 wrong command line.\n";

constexpr int kPixels = 28;
// Our column starts 20 px in from the left edge and SDL_ttf's 20 px in from this half-width mark,
// so the two columns sit side by side.
constexpr int kRight = kScreenWidth / 2;
// Row r's label sits at kTop + r * kRow and its sample text 22 px lower; for example, row 5's text
// is at 44 + 380 + 22 = 446.
constexpr int kTop = 44, kRow = 76;
constexpr std::uint32_t kInk = 0x302418;      // 0xBBGGRR: a dark blue-grey
constexpr std::uint32_t kRing = 0xF0B43C;     // a light blue, under the text's ring
const char kText[] = "Hamburgefonts 1234";

// SDL_ttf's emboldening is an em / 24 and its slant a shear of 0x366A / 65536;
// ours take the same amounts so the rows compare like for like.
constexpr float kBold = kPixels / 24.0f;
// Roughly 0.2126; kBold works out to 28 / 24, about 1.17 px.
constexpr float kShear = 0x366A / 65536.0f;
// SDL_ttf's outlined surface is laid kOutline px up and to the left, so its ring lines up with the
// plain text drawn at the unshifted position.
constexpr int kOutline = 2;

// Unpacks the low byte as red and the third byte as blue, with alpha forced opaque; kInk 0x302418
// gives r 0x18, g 0x24, b 0x30.
SDL_Color Colour(std::uint32_t bgr) {
    return SDL_Color{static_cast<Uint8>(bgr & 0xFF), static_cast<Uint8>(bgr >> 8 & 0xFF),
                     static_cast<Uint8>(bgr >> 16 & 0xFF), 255};
}

// Lays an SDL_ttf surface over the frame (0xAARRGGBB) at (x, y), blended by its alpha.
void Over(std::vector<std::uint32_t>& frame, SDL_Surface* text, int x, int y) {
    // Takes ownership of text: it is freed whether or not the conversion succeeds, so callers pass
    // the render result straight in, and a null render just draws nothing.
    if (text == nullptr) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(text);
    if (argb == nullptr) return;
    for (int row = 0; row < argb->h; ++row)
        for (int col = 0; col < argb->w; ++col) {
            const int fx = x + col, fy = y + row;
            // Pixels falling outside the screen are skipped, so a surface near the edge is clipped
            // rather than written out of bounds.
            if (fx < 0 || fy < 0 || fx >= kScreenWidth || fy >= kScreenHeight) continue;
            // pitch is in bytes, so dividing by 4 gives the row stride in 32-bit pixels.
            const std::uint32_t s = static_cast<const std::uint32_t*>(argb->pixels)[row * argb->pitch / 4 + col];
            std::uint32_t& d = frame[static_cast<std::size_t>(fy) * kScreenWidth + static_cast<std::size_t>(fx)];
            const std::uint32_t a = s >> 24;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // A rounded source-over blend per channel; with a = 128, s = 0 and d = 255 it
                // gives (0 + 255 * 127 + 127) / 255 = 127. The result is always opaque.
                const std::uint32_t c = ((s >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a) + 127) / 255;
                out |= c << shift;
            }
            d = out;
        }
    SDL_FreeSurface(argb);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return CommandLineError("spritefont_style_compare", "unknown option " + a);
        }
    if (args.empty() || args.size() > 2) return CommandLineError("spritefont_style_compare", "give a picture and at most one face");
    const std::string face = args.size() == 2 ? args[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SessionStatus status;
    auto session = StartOffscreenSession(SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "spritefont_style_compare: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* screen = session->screen.get();
    // The other three options copy this one and change one field each, so every font differs from
    // the plain one in a single style.
    const FaceOptions plainOptions{.pixelSize = static_cast<float>(kPixels)};
    FaceOptions boldOptions = plainOptions, obliqueOptions = plainOptions, ringOptions = plainOptions;
    boldOptions.bold = kBold;
    obliqueOptions.oblique = kShear;
    ringOptions.outline = static_cast<float>(kOutline);
    const FontId plain = LoadSpriteFontFace(AutoId, face.c_str(), plainOptions);
    const FontId bold = LoadSpriteFontFace(AutoId, face.c_str(), boldOptions);
    const FontId oblique = LoadSpriteFontFace(AutoId, face.c_str(), obliqueOptions);
    const FontId ring = LoadSpriteFontFace(AutoId, face.c_str(), ringOptions);
    if (plain == 0 || bold == 0 || oblique == 0 || ring == 0) {
        std::fprintf(stderr, "spritefont_style_compare: %s: %s\n", face.c_str(), SpriteFontLastError());
        return 1;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "spritefont_style_compare: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    TTF_Font* ttf = TTF_OpenFont(face.c_str(), kPixels);
    // A second SDL_ttf font is opened because the outline applies to the whole font, and ttf has
    // to stay unoutlined for the other rows.
    TTF_Font* ttfRing = TTF_OpenFont(face.c_str(), kPixels);
    if (ttf == nullptr || ttfRing == nullptr) {
        std::fprintf(stderr, "spritefont_style_compare: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    TTF_SetFontOutline(ttfRing, kOutline);
    // ring alone is light blue; it is drawn under the dark plain text.
    for (FontId f : {plain, bold, oblique}) SetSpriteFontColor(f, kInk);
    SetSpriteFontColor(ring, kRing);

    static const char* const kRows[] = {"plain", "bold", "oblique", "outline, the plain text over it",
                                        "underline and strikethrough", "bold oblique"};
    // First pass: both columns' headings and row labels, plus our samples for rows 0 to 4. Row 5's
    // sample is filled in later from a second frame.
    screen->Clear(0xF4F0EC);
    screen->BeginSprite3D();
    DrawLine(plain, 20, 6, "SpriteFont face fonts", -1.0f, 0.8f);
    // This is the SDL_ttf library linked at run time, which the right-hand heading names.
    const SDL_version* linked = TTF_Linked_Version();
    const std::string ttfName = "SDL_ttf " + std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
                                std::to_string(linked->patch);
    DrawLine(plain, kRight + 20, 6, ttfName.c_str(), -1.0f, 0.8f);
    for (int r = 0; r < 6; ++r) {
        const int y = kTop + r * kRow;
        DrawLine(plain, 20, y, kRows[r], -1.0f, 0.5f);
        DrawLine(plain, kRight + 20, y, kRows[r], -1.0f, 0.5f);
        const int ty = y + 22;
        switch (r) {
            case 0: DrawLine(plain, 20, ty, kText, -1.0f, -1.0f); break;
            case 1: DrawLine(bold, 20, ty, kText, -1.0f, -1.0f); break;
            case 2: DrawLine(oblique, 20, ty, kText, -1.0f, -1.0f); break;
            case 3:
                // Ring first, then the plain text over it, so the text sits on top of its ring.
                DrawLine(ring, 20, ty, kText, -1.0f, -1.0f);
                DrawLine(plain, 20, ty, kText, -1.0f, -1.0f);
                break;
            case 4: {
                // The engine's bars, at the face's underline and strikeout.
                TextStyle barred;
                // Underline and strikethrough come from a TextStyle on the plain font rather than
                // from a font of their own.
                barred.size = -1.0f;
                barred.tint = kInk;
                barred.underline = true;
                barred.strikethrough = true;
                TextCall call;
                call.font = plain;
                call.text = kText;
                call.style = &barred;
                call.x = 20;
                call.y = ty;
                DrawSpriteText(call);
                break;
            }
            default: break;
        }
    }
    screen->EndSprite3D();
    std::vector<std::uint32_t> frame = screen->ReadPixels();
    // Over and the row copy below index the frame as kScreenWidth by kScreenHeight, so any other
    // size stops here.
    if (frame.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
        std::fprintf(stderr, "spritefont_style_compare: the frame could not be read\n");
        return 1;
    }

    // Indexed by row, matching kRows; row 3 uses the normal style, and its ring comes from
    // ttfRing.
    const int styles[] = {TTF_STYLE_NORMAL, TTF_STYLE_BOLD, TTF_STYLE_ITALIC, TTF_STYLE_NORMAL,
                          TTF_STYLE_UNDERLINE | TTF_STYLE_STRIKETHROUGH, TTF_STYLE_BOLD | TTF_STYLE_ITALIC};
    for (int r = 0; r < 6; ++r) {
        const int y = kTop + r * kRow + 22;
        TTF_SetFontStyle(ttf, styles[r]);
        if (r == 3) Over(frame, TTF_RenderUTF8_Blended(ttfRing, kText, Colour(kRing)), kRight + 20 - kOutline, y - kOutline);
        Over(frame, TTF_RenderUTF8_Blended(ttf, kText, Colour(kInk)), kRight + 20, y);
    }
    // Our bold oblique: a face font may take both.
    FaceOptions both = boldOptions;
    both.oblique = kShear;
    const FontId boldOblique = LoadSpriteFontFace(AutoId, face.c_str(), both);
    if (boldOblique != 0) {
        SetSpriteFontColor(boldOblique, kInk);
        screen->Clear(0xF4F0EC);
        screen->BeginSprite3D();
        // Drawn alone at y = 10; frame rows 10 to 49 are then copied into frame rows 446 to 485,
        // and only the left kRight columns, so SDL_ttf's row 5 stays intact.
        DrawLine(boldOblique, 20, 10, kText, -1.0f, -1.0f);
        screen->EndSprite3D();
        const std::vector<std::uint32_t> second = screen->ReadPixels();
        const int y = kTop + 5 * kRow + 22;
        for (int row = 0; row < 40 && y + row < kScreenHeight; ++row)
            std::copy_n(second.begin() + static_cast<std::ptrdiff_t>((10 + row) * kScreenWidth),
                        kRight, frame.begin() + static_cast<std::ptrdiff_t>((y + row) * kScreenWidth));
    }
    TTF_CloseFont(ttf);
    TTF_CloseFont(ttfRing);
    TTF_Quit();

    // Only the top 44 + 456 + 10 = 510 rows of the frame go into the picture.
    const int rows = kTop + 6 * kRow + 10;
    std::vector<std::uint8_t> png;
    std::string why;
    // The file is replaced atomically; why carries the write error, if any, for the message.
    if (!EncodePng(frame.data(), kScreenWidth, rows, false, png) || !sftools::WriteFileAtomically(args[0], png, &why)) {
        std::fprintf(stderr, "spritefont_style_compare: the picture could not be written %s\n", why.c_str());
        return 1;
    }
    // boldOblique can be 0 when its load failed, so it is skipped then.
    for (FontId f : {plain, bold, oblique, ring, boldOblique})
        if (f != 0) UnloadSpriteFont(f);
    SetSpritePlatform(nullptr);
    return 0;
}
