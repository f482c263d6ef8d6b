#include "truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <map>

#include "code_page_names.h"
#include "colour_bitmap.h"
#include "face_decorations.h"
#include "face_kerning.h"
#include "face_open.h"
#include "face_variation.h"
#include <spritefont/sprite_font.h>

namespace font_maker {
namespace {

// Closes the face and the library on every way out.
struct FreeTypeGuard {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    ~FreeTypeGuard() {
        if (stroker != nullptr) FT_Stroker_Done(stroker);
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// FreeType's 26.6 fixed point to whole pixels, halves away from zero.
std::int32_t Pixels(FT_Pos v) {
    return static_cast<std::int32_t>(v >= 0 ? (v + 32) / 64 : -((-v + 32) / 64));
}

struct Layer {
    double r, g, b, a;
};

// Straight-alpha "over": top covers bottom by its alpha.
Layer Over(const Layer& top, const Layer& bottom) {
    const double a = top.a + bottom.a * (1.0 - top.a);
    if (a <= 0.0) return {0, 0, 0, 0};
    const double wb = bottom.a * (1.0 - top.a);
    return {(top.r * top.a + bottom.r * wb) / a, (top.g * top.a + bottom.g * wb) / a,
            (top.b * top.a + bottom.b * wb) / a, a};
}

// A grey bitmap placed in glyph space: left edge and top edge (y up) of its
// texels, in pixels from the pen on the baseline.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0, pitch = 0;
    std::vector<std::uint8_t> texels;

    void Take(const FT_Bitmap& bitmap, int bitmapLeft, int bitmapTop) {
        left = bitmapLeft, top = bitmapTop;
        width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
        texels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                texels[static_cast<std::size_t>(y * width + x)] = bitmap.buffer[static_cast<std::ptrdiff_t>(y) * bitmap.pitch + x];
    }
    bool empty() const { return width == 0 || rows == 0; }
    // Coverage 0..1 at glyph-space column x and row (y up) y.
    double At(int x, int y) const {
        const int col = x - left, row = top - 1 - y;
        if (col < 0 || row < 0 || col >= width || row >= rows) return 0.0;
        return texels[static_cast<std::size_t>(row * width + col)] / 255.0;
    }
};

// The outline: the glyph's outer border stroked radius pixels out with round
// joins, rendered filled, so it covers the ink and a ring around it.
bool StrokedCoverage(FT_GlyphSlot slot, FT_Stroker stroker, Coverage* out) {
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return false;
    bool ok = FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
              FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    if (ok) {
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        ok = bitmap->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        if (ok) out->Take(bitmap->bitmap, bitmap->left, bitmap->top);
    }
    FT_Done_Glyph(glyph);
    return ok;
}

// Colours as 0..1 for the compositing; bytes again only at the end.
Layer Colour(const Rgb& c, double alpha) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha}; }

std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

MakeStatus RenderFace(std::span<const std::uint8_t> faceFile, const Style& style, std::int32_t codePage,
                      std::vector<GlyphImage>* glyphs, std::vector<std::string>* notes,
                      sftools::FontChunks* chunks, bool kerning, std::span<const std::uint32_t> characters,
                      const Progress& progress, std::span<const std::uint32_t> glyphIndices) {
    glyphs->clear();
    FreeTypeGuard ft;
    if (FT_Init_FreeType(&ft.library) != 0) return Fail(MakeError::FaceUnusable, "FreeType does not start");
    if (MakeStatus opened = OpenFace(ft.library, faceFile, style.faceIndex, &ft.face); !opened.ok()) return opened;
    // Code page bytes are looked up through Unicode.
    if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0)
        return Fail(MakeError::FaceUnusable, "the face has no Unicode character map");
    // Before the size: the coordinates change the face's metrics too.
    if (MakeStatus set = SetFaceCoordinates(ft.face, style.variations); !set.ok()) return set;
    // A face of bitmap strikes only (colour emoji, EBDT) is drawn from the
    // strike chosen for the size, scaled; colour strikes and colour layers
    // (COLR) keep their colours, and the font says so.
    const bool strikes = !FT_IS_SCALABLE(ft.face);
    double strikeScale = 1.0;
    if (strikes) {
        FT_Int strike = -1;
        if (!font_maker::ChooseStrike(ft.face, FT_Long{style.pixelSize} * 64, &strike, &strikeScale) ||
            FT_Select_Size(ft.face, strike) != 0)
            return Fail(MakeError::FaceUnusable, "the face has neither outlines nor bitmap strikes to draw " +
                                                     std::to_string(style.pixelSize) + " pixels from");
    } else if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(style.pixelSize)) != 0) {
        return Fail(MakeError::FaceUnusable, "the face cannot be scaled to " + std::to_string(style.pixelSize) + " pixels");
    }
    const bool colour = FT_HAS_COLOR(ft.face);
    if (colour && (style.outline > 0 || style.shadow || style.gradient))
        notes->push_back("note: the face is in colour: its glyphs keep their own colours, without outline, shadow or "
                         "gradient");
    const auto scaled = [strikeScale](FT_Pos v) {
        return Pixels(static_cast<FT_Pos>(std::lround(static_cast<double>(v) * strikeScale)));
    };
    // The line's own numbers: records place glyphs against its top, the ascender.
    const FT_Size_Metrics& size = ft.face->size->metrics;
    const std::int32_t ascender = scaled(size.ascender);
    const std::int32_t descender = scaled(size.descender);
    const std::int32_t lineHeight = scaled(size.height);
    const int dx = style.shadow ? style.shadowDx : 0, dy = style.shadow ? style.shadowDy : 0;
    if (style.outline > 0) {
        if (FT_Stroker_New(ft.library, &ft.stroker) != 0) return Fail(MakeError::FaceUnusable, "FreeType has no stroker");
        FT_Stroker_Set(ft.stroker, static_cast<FT_Fixed>(style.outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }

    // The code page's characters with their bytes, then the ones asked for
    // besides (by code point only, unless the code page has them).
    std::vector<std::pair<std::int32_t, std::uint8_t>> wanted;
    std::vector<bool> fromCodePage;
    for (int byte = 1; byte <= 255; ++byte)
        wanted.emplace_back(ConvertCodePageToUnicode(codePage, static_cast<unsigned char>(byte)), static_cast<std::uint8_t>(byte));
    fromCodePage.assign(wanted.size(), true);
    for (std::uint32_t c : characters) {
        if (!sprite_font_format::IsGlyphCodePoint(c)) continue;
        const std::int32_t code = ConvertUnicodeToCodePage(codePage, static_cast<std::int32_t>(c));
        if (code > 0) continue;  // already there, with its byte
        wanted.emplace_back(static_cast<std::int32_t>(c), std::uint8_t{0});
        fromCodePage.push_back(false);
    }
    // One glyph of the face drawn with the style; Absent when it cannot be
    // drawn, TooLarge for one a damaged face scales past all reason.
    enum class Drawn { Done, Absent, TooLarge };
    // A glyph of a strike, or rendered in colour, as it is: straight RGBA.
    const auto drawAsIs = [&](FT_UInt index, GlyphImage* g) {
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_COLOR | (strikes ? 0 : FT_LOAD_NO_BITMAP)) != 0) return Drawn::Absent;
        FT_GlyphSlot slot = ft.face->glyph;
        if (!strikes) {
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return Drawn::Absent;
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            const std::int64_t limit = std::min<std::int64_t>(16 * std::int64_t{style.pixelSize} + 64, kMaxAtlasSide);
            if ((std::int64_t{box.xMax} - box.xMin) / 64 > limit || (std::int64_t{box.yMax} - box.yMin) / 64 > limit)
                return Drawn::TooLarge;
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return Drawn::Absent;
        } else if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
            return Drawn::Absent;
        }
        const double scale = strikes ? strikeScale : 1.0;
        const font_maker::ScaledBox box = font_maker::ScaledBoxOf(slot, scale);
        if (box.width > kMaxAtlasSide || box.height > kMaxAtlasSide) return Drawn::TooLarge;
        g->advance = scaled(slot->advance.x);
        g->lineHeight = lineHeight;
        if (box.width == 0) return Drawn::Done;  // a blank: it only moves the pen
        g->width = box.width;
        g->height = box.height;
        g->offsetX = box.left;
        g->offsetY = ascender - box.top;
        g->rgba.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height) * 4, 0);
        return font_maker::ScaleBitmapInto(slot, scale, box, g->rgba.data(), static_cast<std::size_t>(box.width))
                   ? Drawn::Done
                   : Drawn::Absent;
    };
    const auto draw = [&](FT_UInt index, GlyphImage* g) {
        if (strikes || colour) return drawAsIs(index, g);
        Coverage ink, outline;
        // The outline is stroked from the outline before rendering consumes it.
        const bool loaded = FT_Load_Glyph(ft.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
                            ft.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
        // A damaged face can scale a glyph to tens of thousands of pixels,
        // which FreeType would render (seconds and gigabytes) only for the
        // packer to refuse; such a glyph is left out before it is drawn.
        if (loaded) {
            FT_BBox box;
            FT_Outline_Get_CBox(&ft.face->glyph->outline, &box);
            const std::int64_t limit = std::min<std::int64_t>(16 * std::int64_t{style.pixelSize} + 64, kMaxAtlasSide);
            if ((std::int64_t{box.xMax} - box.xMin) / 64 > limit || (std::int64_t{box.yMax} - box.yMin) / 64 > limit)
                return Drawn::TooLarge;
        }
        if (!loaded || (ft.stroker != nullptr && !StrokedCoverage(ft.face->glyph, ft.stroker, &outline)) ||
            FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
            ft.face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return Drawn::Absent;
        const FT_GlyphSlot slot = ft.face->glyph;
        ink.Take(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
        g->advance = Pixels(slot->advance.x);
        g->lineHeight = lineHeight;
        if (ink.empty() && outline.empty()) return Drawn::Done;  // a blank: it only moves the pen
        // The shape is ink and outline together; the shadow widens it on one side.
        const Coverage& p = ink.empty() ? outline : ink;
        const Coverage& q = outline.empty() ? p : outline;
        const int shapeLeft = std::min(p.left, q.left), shapeRight = std::max(p.left + p.width, q.left + q.width);
        const int shapeTop = std::max(p.top, q.top), shapeBottom = std::min(p.top - p.rows, q.top - q.rows);
        const int left = shapeLeft + std::min(0, dx), top = shapeTop + std::max(0, -dy);
        const int w = shapeRight - shapeLeft + std::abs(dx), h = shapeTop - shapeBottom + std::abs(dy);
        g->width = w;
        g->height = h;
        g->offsetX = left;
        g->offsetY = ascender - top;
        // Coverage of the image's texel (x, y), row 0 at the top.
        const auto inkAt = [&](int x, int y) { return ink.At(left + x, top - 1 - y); };
        const auto shapeAt = [&](int x, int y) {
            return outline.empty() ? inkAt(x, y) : std::max(inkAt(x, y), outline.At(left + x, top - 1 - y));
        };
        g->rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // The gradient spans the whole line, so every glyph of a text shares it.
        const double lineSpan = std::max(1, ascender - descender);
        for (int y = 0; y < h; ++y) {
            Rgb fill = style.fill;
            if (style.gradient) {
                // Row centre measured from the top of the line.
                const double t = std::clamp((g->offsetY + y + 0.5) / lineSpan, 0.0, 1.0);
                const Rgb& a = style.gradient->first;
                const Rgb& b = style.gradient->second;
                const auto mix = [t](std::uint8_t from, std::uint8_t to) {
                    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
                };
                fill = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
            }
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * w + x);
                Layer out{0, 0, 0, 0};
                // Bottom to top: shadow, outline, fill.
                if (style.shadow) out = Colour(style.shadowColour, shapeAt(x - dx, y - dy) * style.shadowOpacity);
                if (!outline.empty()) out = Over(Colour(style.outlineColour, shapeAt(x, y)), out);
                out = Over(Colour(fill, inkAt(x, y)), out);
                std::uint8_t* px = &g->rgba[i * 4];
                px[3] = ToByte(out.a);
                if (px[3] == 0) continue;
                px[0] = ToByte(out.r), px[1] = ToByte(out.g), px[2] = ToByte(out.b);
            }
        }
        return Drawn::Done;
    };

    // A character the features give another glyph (small capitals) is drawn as that glyph.
    std::vector<std::uint32_t> wantedCharacters;
    for (const auto& w : wanted)
        if (w.first > 0) wantedCharacters.push_back(static_cast<std::uint32_t>(w.first));
    const std::map<std::uint32_t, std::uint32_t> featured =
        FeatureGlyphs(faceFile, style.faceIndex, style.features, style.variations, wantedCharacters);
    // Then the glyphs shaping reaches that no character maps to, by index.
    const std::size_t characterCount = wanted.size();
    for (std::size_t i = 0; i < glyphIndices.size(); ++i) {
        wanted.emplace_back(std::int32_t{0}, std::uint8_t{0});
        fromCodePage.push_back(false);
    }
    std::vector<std::int32_t> missing, missingAsked, oversized;
    std::size_t indicesLeftOut = 0;
    for (std::size_t n = 0; n < wanted.size(); ++n) {
        if (progress && n % 64 == 0) progress("glyphs rasterised", n, wanted.size());
        const auto [character, byte] = wanted[n];
        const bool byIndex = n >= characterCount;
        // Control characters draw nothing in any face.
        if (!byIndex && (character < 0x20 || (character >= 0x7F && character <= 0x9F))) continue;
        const auto alternate = byIndex ? featured.end() : featured.find(static_cast<std::uint32_t>(character));
        const FT_UInt index = byIndex                      ? static_cast<FT_UInt>(glyphIndices[n - characterCount])
                              : alternate != featured.end() ? static_cast<FT_UInt>(alternate->second)
                                                            : FT_Get_Char_Index(ft.face, static_cast<FT_ULong>(character));
        GlyphImage g;
        g.code = byte;
        g.codePoint = static_cast<std::uint32_t>(character);
        g.glyphIndex = index;
        // Index 0 is the .notdef: by character it means the face lacks it, and
        // by index it is only ever the missing glyph below.
        const Drawn drawn = index == 0 ? Drawn::Absent : draw(index, &g);
        if (drawn == Drawn::Done) glyphs->push_back(std::move(g));
        else if (byIndex) ++indicesLeftOut;
        else if (drawn == Drawn::TooLarge) oversized.push_back(character);
        else (fromCodePage[n] ? missing : missingAsked).push_back(character);
    }
    if (!missing.empty()) {
        std::string line = "note: the face has no glyph for " + std::to_string(missing.size()) + " character" +
                           (missing.size() == 1 ? "" : "s") + " of " + sftools::CodePageName(codePage) +
                           ", left out:";
        for (std::size_t i = 0; i < missing.size() && i < 12; ++i) line.append(" ").append(sftools::CharacterName(missing[i]));
        if (missing.size() > 12) line += " ...";
        notes->push_back(line);
    }
    if (!missingAsked.empty()) {
        std::string line = "note: the face has no glyph for " + std::to_string(missingAsked.size()) + " of the " +
                           "characters asked for, left out:";
        for (std::size_t i = 0; i < missingAsked.size() && i < 12; ++i) line.append(" ").append(sftools::CharacterName(missingAsked[i]));
        if (missingAsked.size() > 12) line += " ...";
        notes->push_back(line);
    }
    if (!oversized.empty())
        notes->push_back("note: " + std::to_string(oversized.size()) + " glyph" + (oversized.size() == 1 ? " is" : "s are") +
                         " more than 16 times the pixel size and left out (a damaged face?), the first " +
                         sftools::CharacterName(oversized.front()));
    if (indicesLeftOut != 0)
        notes->push_back("note: " + std::to_string(indicesLeftOut) + " of the " + std::to_string(glyphIndices.size()) +
                         " glyphs that shaping reaches by index cannot be drawn and are left out");
    if (progress) progress("glyphs rasterised", wanted.size(), wanted.size());
    if (glyphs->empty()) return Fail(MakeError::NoGlyphs, "the face has no character of the code page");
    if (chunks != nullptr) {
        *chunks = {};
        // Clamped for the cast only: the packer refuses records whose line height does not fit.
        chunks->metrics = sprite_font_format::Metrics{static_cast<std::int16_t>(std::clamp(lineHeight, -32768, 32767)),
                                                      static_cast<std::int16_t>(std::clamp(ascender, -32768, 32767)),
                                                      static_cast<std::uint32_t>(codePage),
                                                      static_cast<std::uint8_t>(colour ? sprite_font_format::FieldColour : 0),
                                                      0, static_cast<std::uint32_t>(style.pixelSize) * 64u};
        const FaceDecorations bars = DecorationsOf(ft.face);
        chunks->metrics->underlinePosition = bars.underlinePosition;
        chunks->metrics->underlineThickness = bars.underlineThickness;
        chunks->metrics->strikePosition = bars.strikePosition;
        chunks->metrics->strikeThickness = bars.strikeThickness;
        if (kerning) {
            std::vector<std::uint8_t> codes;
            for (const GlyphImage& g : *glyphs)
                if (g.code != 0) codes.push_back(g.code);
            chunks->kerning =
                FaceKerning(faceFile, style.pixelSize, codePage, codes, style.faceIndex, style.features, style.variations);
            // Fonts by code point kern by code point too; every pair of a few
            // thousand characters would take minutes of shaping.
            if (!characters.empty()) {
                std::vector<std::uint32_t> all;
                const auto characterGlyphs = static_cast<std::size_t>(
                    std::count_if(glyphs->begin(), glyphs->end(), [](const GlyphImage& g) { return g.codePoint != 0; }));
                for (const GlyphImage& g : *glyphs)
                    if (g.codePoint != 0 && (characterGlyphs <= kMaxKernedCharacters || g.code != 0))
                        all.push_back(g.codePoint);
                if (characterGlyphs > kMaxKernedCharacters)
                    notes->push_back("note: kerning is kept between the " + std::to_string(all.size()) +
                                     " characters of " + sftools::CodePageName(codePage) + " only: pairs of all " +
                                     std::to_string(characterGlyphs) + " characters (more than " +
                                     std::to_string(kMaxKernedCharacters) + ") would take too long to find");
                chunks->unicodeKerning = FaceKerningOfCharacters(faceFile, style.pixelSize, codePage, all, style.faceIndex,
                                                                 style.features, style.variations);
            }
            if (!FaceKerningAvailable())
                notes->push_back("note: this build has no HarfBuzz, so the face's kerning is left out");
        }
    }
    // Last, so that nothing above counts it: the face's own .notdef (glyph
    // 0) for the characters the font lacks. A face without a drawable one
    // simply has none, and one whose metrics the format cannot hold must
    // not cost the font its other glyphs.
    if (style.missingGlyph) {
        GlyphImage g;
        g.missing = true;
        const auto fits = [](std::int32_t v) { return v >= -32768 && v <= 32767; };
        if (draw(0, &g) == Drawn::Done && fits(g.advance) && fits(g.offsetX) && fits(g.offsetY) && fits(g.width) &&
            fits(g.height))
            glyphs->push_back(std::move(g));
    }
    return {};
}

}  // namespace font_maker
