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

// Whether a value is within the rounding's reach (NaN is not). The checks
// of a glyph are and-ed, not chained: one branch a glyph.
inline bool Near(float value) noexcept { return std::fabs(value) < kNear; }

// A space shows nothing: it writes no quad (its texels are the atlas's
// empty ones, and a blended transparent quad leaves every pixel as it was).
inline bool Blank(char32_t c) noexcept { return c == U' '; }

}  // namespace

// What the loop did with a glyph.
enum class Put : std::uint8_t {
    Done,     // written, or nothing to show
    Room,     // its quad needs another room (full, or another page's): make it and try again
    General,  // the general way must take it
};

// The quads of one glyph at the pen, as PlaceUpright and QuadWriter::Glyph
// make them, into a room held in locals: the loop makes no call while it
// writes, so its pen stays in a register.
struct StraightLoop {
    UprightFrame f;
    std::uint32_t colour;  // the room's bytes
    std::uint32_t white;   // the same, red, green and blue 255
    Sprite3DVertex* vertices;
    std::size_t written, quads;
    std::uint8_t perQuad;
    SpriteHandle sprite;

    void From(const QuadWriter& w) noexcept {
        vertices = w.room_.vertices;
        written = w.written_;
        quads = w.room_.vertices != nullptr ? w.room_.quads : 0;
        perQuad = w.room_.verticesPerQuad;
        sprite = w.sprite_;
    }
    void To(QuadWriter& w) const noexcept { w.written_ = written; }

    [[gnu::always_inline]] inline Put Glyph(const GlyphSlot& g, const GlyphUv& uv, const PageRef* page,
                                            float pen) noexcept {
        pen = f.x + pen;
        float x0, x1, y0, y1;
        if (f.unit) {
            const float a = pen + ToFloat(g.offsetX);
            const float b = pen + ToFloat(g.offsetX + g.srcWidth);
            x0 = Nearest(a);
            x1 = f.steady ? Nearest(b) : x0 + ToFloat(g.srcWidth);
            y0 = ToFloat(g.offsetY + f.top);
            y1 = y0 + ToFloat(g.srcHeight);
            if (!(Near(a) & Near(b) & Near(x1) & Near(y0) & Near(y1))) return Put::General;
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
            if (!(Near(a) & Near(b) & Near(top) & Near(c))) return Put::General;
            x0 = Nearest(a);
            y0 = Nearest(top);
            x1 = f.steady ? Nearest(b) : x0 + Nearest(b);
            y1 = f.steady ? Nearest(c) : y0 + Nearest(c);
            // Beyond 2^22 the sums of a box far out are no longer exact.
            if (!(Near(x1) & Near(y1))) return Put::General;
        }
        // Empty, or mirrored one way only (its winding turned): nothing shows.
        if (!((x1 - x0) * (y1 - y0) > 0.0f) || page == nullptr) return Put::Done;
        // The table's coordinates stand for the slot's rectangle unless the
        // slot changed since the load; a rectangle outside the texture shows nothing.
        static_assert(offsetof(GlyphSlot, srcHeight) - offsetof(GlyphSlot, srcX) == 12 &&
                      offsetof(GlyphUv, srcHeight) - offsetof(GlyphUv, srcX) == 12);
        if (std::memcmp(&uv.srcX, &g.srcX, 16) != 0 || !uv.inside) return Put::General;
        if (page->sprite3D != sprite || written == quads) return Put::Room;
        const float x[4] = {x0, x1, x0, x1};
        const float y[4] = {y0, y0, y1, y1};
        WriteQuad(vertices, written, perQuad, x, y, uv.colour ? white : colour, uv);
        ++written;
        return Put::Done;
    }

    // Room for a glyph of this page: the writer switches or refills. False
    // when the platform gave none (the glyph is dropped, as the writer drops it).
    bool Make(QuadWriter& w, const PageRef* page) noexcept {
        To(w);
        const bool made = page->sprite3D != w.sprite_ ? w.Switch(page->sprite3D) : w.Refill();
        From(w);
        return made;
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
    const bool ascii = ConvertCodePageToUnicode(walk.codePage, 'A') == 'A';
    writer.SetTurn(0.0f);  // once per call, even for no glyph
    StraightLoop loop{UprightFrameOf(font, x, y, r.size), writer.colour_, writer.colour_, nullptr, 0, 0, 0, 0};
    const std::uint8_t rgb[3] = {255, 255, 255};
    std::memcpy(&loop.white, rgb, sizeof rgb);
    loop.From(writer);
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
        for (;;) {
            // The inner loop runs while the room lasts; the room is made out here.
            Put put = Put::Done;
            float pen = 0.0f;
            for (; *p != 0; ++p) {
                const unsigned char code = *p;
                const GlyphSlot& g = font.glyphs[code];
                if (g.present == 0) continue;
                pen = penX;
                if (kerning && started && pairs != nullptr) {
                    const std::int32_t amount = pairs[previous << 8 | code];
                    if (amount != 0) pen = pen + ToFloat(amount) * size;
                }
                if (code != ' ') {
                    put = loop.Glyph(g, extras.uv[code], &extras.atlas, pen);
                    if (put != Put::Done) break;
                }
                penX = pen + ToFloat(g.advance) * size;
                previous = code;
                started = kerning;
            }
            if (*p == 0) break;
            if (put == Put::General) {
                stop = p;
                break;
            }
            if (!loop.Make(writer, &extras.atlas)) {
                // No room: the glyph is dropped and the pen moves on.
                penX = pen + ToFloat(font.glyphs[*p].advance) * size;
                previous = *p++;
                started = kerning;
            }
        }
    } else {
        const unsigned char* end = nullptr;
        for (;;) {
            Put put = Put::Done;
            float pen = 0.0f;
            const GlyphSlot* g = nullptr;
            const PageRef* page = nullptr;
            Decoded d{0, 0};
            while (*p != 0) {
                d = *p < 0x80 ? Decoded{*p, 1} : DecodeUtf8(p, end);
                const GlyphUv* uv;
                if (table != nullptr) {
                    const UnicodeGlyph* glyph = table->Find(d.c);
                    if (glyph == nullptr) {
                        put = Put::General;
                        break;
                    }
                    g = &glyph->slot, uv = &glyph->uv, page = glyph->page;
                } else {
                    if (d.c >= 0x80 || font.glyphs[d.c].present == 0) {
                        put = Put::General;
                        break;
                    }
                    g = &font.glyphs[d.c], uv = &extras.uv[d.c], page = &extras.atlas;
                }
                pen = penX;
                if (kerning && started && previous != 0) {
                    const std::int32_t amount =
                        table != nullptr ? (table->kerningKeys != nullptr ? table->Kerning(previous, d.c) : 0)
                                         : (pairs != nullptr ? pairs[previous << 8 | d.c] : 0);
                    if (amount != 0) pen = pen + ToFloat(amount) * size;
                }
                if (!Blank(d.c)) {
                    put = loop.Glyph(*g, *uv, page, pen);
                    if (put != Put::Done) break;
                }
                penX = pen + ToFloat(g->advance) * size;
                previous = d.c;
                started = kerning;
                p += d.bytes;
            }
            if (*p == 0) break;
            if (put == Put::General) {
                stop = p;
                break;
            }
            if (!loop.Make(writer, page)) {
                penX = pen + ToFloat(g->advance) * size;
                previous = d.c;
                started = kerning;
                p += d.bytes;
            }
        }
    }
    loop.To(writer);
    if (stop != nullptr) {
        // The rest goes the general way, from the glyph that stopped this
        // one, with the pen and the kerning partner where they stand.
        WalkState state;
        state.penX = penX;
        state.started = started;
        state.previous = GlyphRef{nullptr, nullptr, &extras.atlas, &font, previous, 0, 0, 1, 0, 0, 0, previous};
        // A code-point walk's partner that is not the font's own never kerns again.
        const UprightFrame frame = loop.f;
        WalkShared(walk, spacing, stop, nullptr, state, [&](const GlyphRef& ref, const unsigned char*, float pen) {
            EmitGlyph(writer, PlaceUpright(frame, ref, pen));
            return true;
        });
    }
}

}  // namespace sprite_font_detail
