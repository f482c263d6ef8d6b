// The straight line's own loop: the most drawn text there is, written from
// the text to the platform's vertices in one pass. Everything here gives the
// quads the general route (Walk, PlaceUpright, QuadWriter) gives, bit for
// bit; a glyph it does not know how to take (a fallback's, a tab, a pen far
// out) hands the rest of the line to that route where it stands.
#include <cmath>
#include <cstring>

#include "place.h"
#include "verbs.h"

namespace sprite_font_detail {

namespace {

// Past 2^22 the rounding below is no longer the processor's; such glyphs go
// the general way.
constexpr float kNear = 4194304.0f;

// Nearest integer, halves to even (the default rounding mode), as
// RoundToInt32 gives it for |value| < 2^22, kept as a float.
inline float Nearest(float value) noexcept { return (value + 12582912.0f) - 12582912.0f; }

// A space shows nothing: it writes no quad (its texels are the atlas's
// empty ones, and a blended transparent quad leaves every pixel as it was).
inline bool Blank(char32_t c) noexcept { return c == U' ' || c == 0xA0 || c == 0x3000; }

}  // namespace

// The quads of one glyph at the pen, as PlaceUpright and QuadWriter::Glyph
// make them; false when the glyph needs the general way.
struct StraightLoop {
    QuadWriter& w;
    const UprightFrame f;
    std::uint32_t colour;  // the room's bytes
    std::uint32_t white;   // the same, red, green and blue 255

    // Writes the glyph's quad (or nothing where it shows nothing).
    [[gnu::always_inline]] inline bool Put(const GlyphSlot& g, const GlyphUv& uv, const PageRef* page,
                                           float penX) noexcept {
        const float pen = f.x + penX;
        float x0, x1, y0, y1;
        if (f.unit) {
            const float a = pen + ToFloat(g.offsetX);
            const float b = pen + ToFloat(g.offsetX + g.srcWidth);
            if (!(std::fabs(a) < kNear && std::fabs(b) < kNear)) return false;
            x0 = Nearest(a);
            x1 = f.steady ? Nearest(b) : x0 + ToFloat(g.srcWidth);
            y0 = ToFloat(g.offsetY + f.top);
            y1 = y0 + ToFloat(g.srcHeight);
            if (!(std::fabs(x1) < kNear && std::fabs(y0) < kNear && std::fabs(y1) < kNear)) return false;
        } else {
            const float a = pen + ToFloat(g.offsetX) * f.size;
            const float top = ToFloat(g.offsetY) * f.size + f.y;
            float b, c;
            if (f.steady) {
                b = pen + ToFloat(g.offsetX + g.srcWidth) * f.size;
                c = ToFloat(g.offsetY + g.srcHeight) * f.size + f.y;
            } else {
                b = ToFloat(g.srcWidth) * f.size;
                c = ToFloat(g.srcHeight) * f.size;
            }
            if (!(std::fabs(a) < kNear && std::fabs(b) < kNear && std::fabs(top) < kNear && std::fabs(c) < kNear))
                return false;
            x0 = Nearest(a);
            y0 = Nearest(top);
            x1 = f.steady ? Nearest(b) : x0 + Nearest(b);
            y1 = f.steady ? Nearest(c) : y0 + Nearest(c);
            // Beyond 2^22 the sums of a box far out are no longer exact.
            if (!(std::fabs(x1) < kNear && std::fabs(y1) < kNear)) return false;
        }
        // Empty, or mirrored one way only (its winding turned): nothing shows.
        if (!((x1 - x0) * (y1 - y0) > 0.0f) || page == nullptr) return true;
        // The table's coordinates stand for the slot's rectangle unless the
        // slot changed since the load; a rectangle outside the texture shows nothing.
        static_assert(offsetof(GlyphSlot, srcHeight) - offsetof(GlyphSlot, srcX) == 12 &&
                      offsetof(GlyphUv, srcHeight) - offsetof(GlyphUv, srcX) == 12);
        if (std::memcmp(&uv.srcX, &g.srcX, 16) != 0 || !uv.inside) return false;
        if (page->sprite3D != w.sprite_ && !w.Switch(page->sprite3D)) return true;
        if (w.written_ == w.room_.quads && !w.Refill()) return true;
        const std::uint32_t bytes = uv.colour ? white : colour;
        const float x[4] = {x0, x1, x0, x1};
        const float y[4] = {y0, y0, y1, y1};
        WriteQuad(w.room_.vertices, w.written_, w.room_.verticesPerQuad, x, y, bytes, uv);
        ++w.written_;
        return true;
    }
};

void DrawStraight(const Resolved& r, std::int32_t x, std::int32_t y, QuadWriter& writer) noexcept {
    const SpriteFont& font = *r.font;
    const FontExtras& extras = ExtrasOf(font);
    const TextWalk walk = WalkOf(r);
    Spacing spacing{r.size, r.lineKerning};
    spacing.tabStop = r.tabStop;
    const UnicodeData* table = walk.codePoints && ByCodePoint(extras) ? extras.unicode : nullptr;
    // Code-point walks through a code page find only ASCII here.
    const bool ascii = CodePageToUnicode(walk.codePage, 'A') == 'A';
    writer.SetTurn(0.0f);  // once per call, even for no glyph
    StraightLoop loop{writer, UprightFrameOf(font, x, y, r.size), writer.colour_, writer.colour_};
    const std::uint8_t rgb[3] = {255, 255, 255};
    std::memcpy(&loop.white, rgb, sizeof rgb);
    const float size = r.size;
    const bool kerning = spacing.kerning;
    const std::int16_t* pairs = extras.kerning;
    float penX = 0.0f;
    std::uint32_t previous = 0;  // the kerning key of the glyph before; 0: none kerns with it
    bool started = false;
    const unsigned char* p = walk.origin;
    const unsigned char* stop = nullptr;  // where the general way takes over
    if (!PlainWalk(walk, spacing) || (walk.codePoints && table == nullptr && !ascii)) {
        // Shaped runs, Arabic forms, a code page beyond ASCII: all of it the general way.
        stop = p;
    } else if (!walk.codePoints) {
        for (; *p != 0; ++p) {
            const unsigned char code = *p;
            const GlyphSlot& g = font.glyphs[code];
            if (g.present == 0) continue;
            if (kerning && started && pairs != nullptr && previous != 0) {
                const std::int32_t amount = pairs[previous << 8 | code];
                if (amount != 0) penX = penX + ToFloat(amount) * size;
            }
            if (code != ' ' && !loop.Put(g, extras.uv[code], &extras.atlas, penX)) {
                stop = p;
                break;
            }
            penX = penX + ToFloat(g.advance) * size;
            previous = code;
            started = kerning;
        }
    } else {
        const unsigned char* end = nullptr;
        for (; *p != 0;) {
            const Decoded d = *p < 0x80 ? Decoded{*p, 1} : DecodeUtf8(p, end);
            const GlyphSlot* g;
            const GlyphUv* uv;
            const PageRef* page;
            if (table != nullptr) {
                const UnicodeGlyph* glyph = table->Find(d.c);
                if (glyph == nullptr) {
                    stop = p;
                    break;
                }
                g = &glyph->slot, uv = &glyph->uv, page = glyph->page;
            } else {
                if (d.c >= 0x80 || font.glyphs[d.c].present == 0) {
                    stop = p;
                    break;
                }
                g = &font.glyphs[d.c], uv = &extras.uv[d.c], page = &extras.atlas;
            }
            if (kerning && started && previous != 0) {
                const std::int32_t amount = table != nullptr
                                                ? (table->kerningKeys != nullptr ? table->Kerning(previous, d.c) : 0)
                                                : (pairs != nullptr ? pairs[previous << 8 | d.c] : 0);
                if (amount != 0) penX = penX + ToFloat(amount) * size;
            }
            if (!Blank(d.c) && !loop.Put(*g, *uv, page, penX)) {
                stop = p;
                break;
            }
            penX = penX + ToFloat(g->advance) * size;
            previous = d.c;
            started = kerning;
            p += d.bytes;
        }
    }
    if (stop != nullptr) {
        // The rest goes the general way, from the glyph that stopped this
        // one, with the pen and the kerning partner where they stand.
        WalkState state;
        state.penX = penX;
        state.started = started;
        state.previous = GlyphRef{nullptr, nullptr, &extras.atlas, &font, previous, 0, 0, 1, 0, 0, 0, previous};
        // A code-point walk's partner that is not the font's own never kerns again.
        const UprightFrame frame = loop.f;
        Walk(walk, spacing, stop, nullptr, state, [&](const GlyphRef& ref, const unsigned char*, float pen) {
            writer.Glyph(PlaceUpright(frame, ref, pen));
            return true;
        });
    }
}

}  // namespace sprite_font_detail
