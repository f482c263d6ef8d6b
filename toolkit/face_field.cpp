// Distance fields of a face's glyphs: FreeType's unhinted outlines handed
// to the field builder (distance_field.cpp), which knows nothing of faces;
// and whole packed fonts from faces, plain or as fields.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>

#include "distance_field.h"
#include "face_decorations.h"
#include "face_open.h"
#include "face_shaping.h"
#include "face_variation.h"
#include "outline_walker.h"
#include <spritefont/sprite_font.h>
#include "truetype.h"

namespace font_maker {
namespace {

struct FreeTypeGuard {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeGuard() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// Texel-segment pairs one glyph may cost: some seconds. Real glyphs at
// the sizes fields are made at (up to a few hundred pixels) stay below.
constexpr double kMaxFieldWork = 5e8;
// Texels of one glyph's field (2048 x 2048): its working memory is 40 bytes
// a texel.
constexpr std::int64_t kMaxFieldTexels = std::int64_t{1} << 22;

std::int32_t Pixels(FT_Pos v) {
    return static_cast<std::int32_t>(v >= 0 ? (v + 32) / 64 : -((-v + 32) / 64));
}

// Messages name a glyph as they always did, by its code, unless it has none.
std::string GlyphName(const GlyphImage& g) {
    if (g.missing) return "the missing-character glyph";
    if (g.code == 0 && g.codePoint == 0) return "glyph " + std::to_string(g.glyphIndex);
    return "code " + std::to_string(g.code);
}

}  // namespace

MakeStatus MakeFaceFields(std::span<const std::uint8_t> faceFile, std::int32_t pixelSize, std::int32_t codePage,
                          const FieldOptions& options, std::vector<GlyphImage>* glyphs,
                          sprite_font_format::Metrics* metrics, const Progress& progress, std::int32_t faceIndex,
                          const std::string& variations) {
    FreeTypeGuard ft;
    if (FT_Init_FreeType(&ft.library) != 0) return Fail(MakeError::FaceUnusable, "FreeType does not start");
    if (MakeStatus opened = OpenFace(ft.library, faceFile, faceIndex, &ft.face); !opened.ok()) return opened;
    if (MakeStatus set = SetFaceCoordinates(ft.face, variations); !set.ok()) return set;
    if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(ft.face) ||
        FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return Fail(MakeError::FaceUnusable, "the face has no outlines for a distance field");
    const FT_Size_Metrics& size = ft.face->size->metrics;
    const std::int32_t ascender = Pixels(size.ascender);
    const std::int32_t pad = options.range / 2 + 1;
    std::size_t done = 0;
    for (GlyphImage& g : *glyphs) {
        if (progress && (done % 16 == 0)) progress("fields computed", done, glyphs->size());
        ++done;
        if (g.width == 0 || g.height == 0) continue;  // a blank stays a blank
        const std::int32_t character =
            g.codePoint != 0 ? static_cast<std::int32_t>(g.codePoint) : ConvertCodePageToUnicode(codePage, g.code);
        // The missing-character glyph is the face's .notdef, glyph 0.
        const FT_UInt index = g.missing            ? 0
                              : g.glyphIndex != 0 ? static_cast<FT_UInt>(g.glyphIndex)
                                                  : FT_Get_Char_Index(ft.face, static_cast<FT_ULong>(std::max(0, character)));
        // Unhinted: the field is drawn at every size, not only at this one.
        if ((index == 0 && !g.missing) || FT_Load_Glyph(ft.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            ft.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return Fail(MakeError::FaceUnusable, "the outline of " + GlyphName(g) + " cannot be read");
        FT_Outline& ol = ft.face->glyph->outline;
        FieldOutline outline;
        OutlineWalker walker{&outline};
        if (FT_Outline_Decompose(&ol, &font_maker::OutlineWalker::kFuncs, &walker) != 0)
            return Fail(MakeError::FaceUnusable, "the outline of " + GlyphName(g) + " is damaged");
        FT_BBox box;
        FT_Outline_Get_CBox(&ol, &box);
        const std::int64_t left = static_cast<std::int64_t>(std::floor(static_cast<double>(box.xMin) / 64.0)) - pad;
        const std::int64_t right = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.xMax) / 64.0)) + pad;
        const std::int64_t bottom = static_cast<std::int64_t>(std::floor(static_cast<double>(box.yMin) / 64.0)) - pad;
        const std::int64_t top = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.yMax) / 64.0)) + pad;
        if (right - left > kMaxAtlasSide || top - bottom > kMaxAtlasSide ||
            (right - left) * (top - bottom) > kMaxFieldTexels)
            return Fail(MakeError::AtlasTooLarge, GlyphName(g) + " is too large for a field");
        // Every texel measures against every segment: an outline of absurd
        // size or detail (a broken or hostile face) would take hours.
        const double work =
            FieldSegments(outline) * static_cast<double>(right - left) * static_cast<double>(top - bottom);
        if (work > kMaxFieldWork)
            return Fail(MakeError::AtlasTooLarge, GlyphName(g) +
                                                      ": the outline is too large or detailed for a distance field "
                                                      "at this size");
        g.width = static_cast<std::int32_t>(right - left);
        g.height = static_cast<std::int32_t>(top - bottom);
        g.offsetX = static_cast<std::int32_t>(left);
        g.offsetY = ascender - static_cast<std::int32_t>(top);
        g.rgba = RenderField(outline, options, static_cast<double>(left), static_cast<double>(top), g.width, g.height);
    }
    if (progress) progress("fields computed", glyphs->size(), glyphs->size());
    metrics->lineHeight = static_cast<std::int16_t>(std::clamp(Pixels(size.height), 0, 32767));
    metrics->baseline = static_cast<std::int16_t>(std::clamp(ascender, -32768, 32767));
    metrics->codePage = static_cast<std::uint32_t>(codePage);
    metrics->fieldKind = static_cast<std::uint8_t>(options.kind);
    metrics->fieldRange = static_cast<std::uint16_t>(options.range);
    metrics->emSize = static_cast<std::uint32_t>(pixelSize) * 64u;
    const FaceDecorations bars = DecorationsOf(ft.face);
    metrics->underlinePosition = bars.underlinePosition;
    metrics->underlineThickness = bars.underlineThickness;
    metrics->strikePosition = bars.strikePosition;
    metrics->strikeThickness = bars.strikeThickness;
    return {};
}

MakeStatus MakeFaceBlock(std::span<const std::uint8_t> faceFile, const Style& style, std::int32_t codePage,
                         bool kerning, const FieldOptions& field, Packing packing, std::vector<std::uint8_t>* block,
                         std::vector<std::string>* notes, std::span<const std::uint32_t> characters,
                         std::int32_t pageSize, const Progress& progress, const sftools::Compression& compression,
                         bool shaping, std::pair<std::size_t, std::size_t>* shapingSizes) {
    std::vector<GlyphImage> glyphs;
    sftools::FontChunks chunks;
    FaceShaping closure;
    std::vector<std::uint32_t> indexOnly;
    std::vector<std::uint32_t> asked(characters.begin(), characters.end());
    if (MakeStatus lists = CheckVariationLists(style.features, style.variations); !lists.ok()) return lists;
    // Shaping from the font's tables scales the face's default advances
    // (hmtx) by the baked ones: at other coordinates the two disagree.
    if (shaping && !style.variations.empty())
        return Fail(MakeError::FaceUnusable, "a font baked for shaping keeps the face's default coordinates: "
                                             "--variations goes without --shaping (a face font at run time takes both)");
    if (shaping) {
        // The closure of every character the font will have, the code page's too.
        for (int byte = 1; byte <= 255; ++byte) {
            const std::int32_t c = ConvertCodePageToUnicode(codePage, static_cast<unsigned char>(byte));
            if (c > 0) asked.push_back(static_cast<std::uint32_t>(c));
        }
        // The characters' own glyphs are baked by code point; the rest by
        // index. The face is opened here first so that a face index past the
        // collection's last is refused by name rather than by the subsetter.
        std::vector<std::uint32_t> mapped;
        {
            FreeTypeGuard ft;
            if (FT_Init_FreeType(&ft.library) != 0) return Fail(MakeError::FaceUnusable, "FreeType does not start");
            if (MakeStatus opened = OpenFace(ft.library, faceFile, style.faceIndex, &ft.face); !opened.ok())
                return opened;
            // A character the features draw as another glyph is baked as that one.
            const std::map<std::uint32_t, std::uint32_t> featured =
                FeatureGlyphs(faceFile, style.faceIndex, style.features, style.variations, asked);
            if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) == 0)
                for (std::uint32_t c : asked) {
                    const auto alternate = featured.find(c);
                    mapped.push_back(alternate != featured.end() ? alternate->second : FT_Get_Char_Index(ft.face, c));
                }
        }
        const MakeStatus closed = ShapeClosure(faceFile, asked, &closure, style.faceIndex);
        if (!closed.ok()) return closed;
        if (shapingSizes != nullptr) *shapingSizes = {closure.tableBytesBefore, closure.tableBytesAfter};
        if (!closure.cutDown)
            notes->push_back("note: HarfBuzz cannot write this face's layout tables cut down to the characters; "
                             "they are kept whole");
        std::sort(mapped.begin(), mapped.end());
        for (std::uint32_t g : closure.glyphs)
            if (!std::binary_search(mapped.begin(), mapped.end(), g)) indexOnly.push_back(g);
    }
    MakeStatus status = RenderFace(faceFile, style, codePage, &glyphs, notes, &chunks, kerning, characters, progress,
                                   indexOnly);
    if (shaping) {
        chunks.faceGlyphs = closure.faceGlyphs;
        chunks.layoutTables = std::move(closure.tables);
        // The features go with the tables, so the run-time shaper shapes
        // with them too (and every run of the font, sprite_font_shaper.h).
        if (style.features.find_first_not_of(" \t") != std::string::npos) {
            sftools::FontChunks::LayoutTableBytes own;
            own.tag = kShapingFeaturesTag;
            own.bytes.assign(style.features.begin(), style.features.end());
            const auto at = std::lower_bound(chunks.layoutTables.begin(), chunks.layoutTables.end(), own.tag,
                                             [](const auto& t, std::uint32_t tag) { return t.tag < tag; });
            chunks.layoutTables.insert(at, std::move(own));
        }
    }
    if (status.ok() && field.kind != FieldKind::None) {
        sprite_font_format::Metrics fieldMetrics{};
        status = MakeFaceFields(faceFile, style.pixelSize, codePage, field, &glyphs, &fieldMetrics, progress,
                                style.faceIndex, style.variations);
        JoinFieldMetrics(&chunks, fieldMetrics);
    }
    if (!status.ok()) return status;
    if (characters.empty() && pageSize == 0 && !shaping)
        return BuildPackedFont(std::move(glyphs), packing, block, compression, chunks);
    return BuildPagedFont(std::move(glyphs), pageSize == 0 ? kDefaultPageSize : pageSize, block, compression, chunks,
                          progress);
}

}  // namespace font_maker
