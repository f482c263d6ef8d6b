/*
 * Checks and applies comma-separated OpenType feature and axis-coordinate lists, parsed item by
 * item with HarfBuzz's own parsers after Items splits them and caps each list at 64 items.
 * CheckVariationLists only validates. SetFaceCoordinates moves a FreeType face to the listed
 * design coordinates. FeatureGlyphs shapes each character alone with HarfBuzz to find the single
 * glyph the features substitute for it. Without HarfBuzz in the build, the first two fail on any
 * non-empty list and FeatureGlyphs returns an empty map.
 */
#include "face_variation.h"

#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#if SPRITEFONT_MAKE_HARFBUZZ
#include <hb.h>
#endif

namespace font_maker {
namespace {

// The cap is a hard limit, not a truncation: a 65th item makes Items fail, and with it the whole
// list.
constexpr std::size_t kMaxItems = 64;

// The items between commas, spaces around them dropped; false for an empty
// item or too many.
bool Items(const std::string& list, std::vector<std::string_view>* items) {
    items->clear();
    // A list of nothing but spaces and tabs gives zero items and succeeds. An item that is blank
    // between commas fails, as in "a,,b" or a trailing comma.
    if (list.find_first_not_of(" \t") == std::string::npos) return true;
    std::string_view rest(list);
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        const std::size_t first = item.find_first_not_of(" \t");
        // The size is checked before the push, so exactly 64 items pass and the 65th fails.
        if (first == std::string_view::npos || items->size() == kMaxItems) return false;
        // Trims both ends: for " a , b" the first item is " a ", first is 1, the last non-blank is
        // 1, and substr(1, 1) gives "a".
        items->push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}

#if SPRITEFONT_MAKE_HARFBUZZ
bool Features(const std::string& list, std::vector<hb_feature_t>* out) {
    std::vector<std::string_view> items;
    if (!Items(list, &items)) return false;
    for (std::string_view item : items) {
        hb_feature_t f;
        // The length is passed explicitly because the view points into the middle of the list and
        // is not NUL-terminated there.
        if (!hb_feature_from_string(item.data(), static_cast<int>(item.size()), &f)) return false;
        out->push_back(f);
    }
    return true;
}

bool Variations(const std::string& list, std::vector<hb_variation_t>* out) {
    std::vector<std::string_view> items;
    if (!Items(list, &items)) return false;
    for (std::string_view item : items) {
        hb_variation_t v;
        // A value that parses but is infinite or NaN is refused, since SetFaceCoordinates later
        // scales and rounds it into 16.16 fixed point.
        if (!hb_variation_from_string(item.data(), static_cast<int>(item.size()), &v) || !std::isfinite(v.value))
            return false;
        out->push_back(v);
    }
    return true;
}
#endif

}  // namespace

MakeStatus CheckVariationLists(const std::string& features, const std::string& variations) {
    // Two empty lists succeed even in a build without HarfBuzz.
    if (features.empty() && variations.empty()) return {};
#if SPRITEFONT_MAKE_HARFBUZZ
    std::vector<hb_feature_t> f;
    std::vector<hb_variation_t> v;
    // Features are checked first, so when both lists are bad only the features error is returned.
    if (!Features(features, &f))
        return Fail(MakeError::FaceUnusable, "--features \"" + features + "\" is not a list of features");
    if (!Variations(variations, &v))
        return Fail(MakeError::FaceUnusable, "--variations \"" + variations + "\" is not a list of axis coordinates");
    return {};
#else
    return Fail(MakeError::FaceUnusable, "this build has no HarfBuzz to read --features and --variations");
#endif
}

MakeStatus SetFaceCoordinates(FT_Face face, const std::string& variations) {
    if (variations.empty()) return {};
#if SPRITEFONT_MAKE_HARFBUZZ
    std::vector<hb_variation_t> axes;
    if (!Variations(variations, &axes))
        return Fail(MakeError::FaceUnusable, "--variations \"" + variations + "\" is not a list of axis coordinates");
    // A list of only blanks parses to no axes and leaves the face's coordinates as they are.
    if (axes.empty()) return {};
    FT_MM_Var* mm = nullptr;
    // FT_Get_MM_Var allocates the axis description; every path after this point frees it with
    // FT_Done_MM_Var before returning.
    if (!FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &mm) != 0 || mm == nullptr)
        return Fail(MakeError::FaceUnusable, "the face has no variable axes for --variations");
    std::vector<FT_Fixed> coordinates(mm->num_axis);
    // Every axis starts at its default, so an axis the list does not name is set to its default
    // rather than kept at its current coordinate.
    for (FT_UInt a = 0; a < mm->num_axis; ++a) coordinates[a] = mm->axis[a].def;
    std::string unknown;
    for (const hb_variation_t& v : axes) {
        FT_UInt a = 0;
        while (a < mm->num_axis && mm->axis[a].tag != v.tag) ++a;
        if (a == mm->num_axis) {
            char tag[5] = {};
            hb_tag_to_string(v.tag, tag);
            unknown = tag;
            break;
        }
        // The HarfBuzz value is a float in design units, while FreeType's are 16.16 fixed, hence
        // the scaling by 65536. For example, wght=700 becomes 45875200; wght=1000 on a 100..900
        // axis clamps to 900 × 65536.
        const double fixed = std::clamp(static_cast<double>(v.value) * 65536.0, static_cast<double>(mm->axis[a].minimum),
                                        static_cast<double>(mm->axis[a].maximum));
        coordinates[a] = static_cast<FT_Fixed>(std::lround(fixed));
    }
    // The axis count is copied out because mm is freed on the next line.
    const FT_UInt count = mm->num_axis;
    FT_Done_MM_Var(face->glyph->library, mm);
    if (!unknown.empty()) return Fail(MakeError::FaceUnusable, "the face has no axis '" + unknown + "'");
    if (FT_Set_Var_Design_Coordinates(face, count, coordinates.data()) != 0)
        return Fail(MakeError::FaceUnusable, "FreeType does not take the coordinates of --variations");
    return {};
#else
    (void)face;
    return Fail(MakeError::FaceUnusable, "this build has no HarfBuzz to read --variations");
#endif
}

std::map<std::uint32_t, std::uint32_t> FeatureGlyphs(std::span<const std::uint8_t> faceFile, std::int32_t faceIndex,
                                                     const std::string& features, const std::string& variations,
                                                     std::span<const std::uint32_t> characters) {
    std::map<std::uint32_t, std::uint32_t> out;
#if SPRITEFONT_MAKE_HARFBUZZ
    std::vector<hb_feature_t> f;
    std::vector<hb_variation_t> v;
    // Returns the empty map when there are no features to substitute, when either list does not
    // parse, when faceIndex is negative, or when the file is too long for HarfBuzz's unsigned
    // length.
    if (!Features(features, &f) || f.empty() || !Variations(variations, &v) || faceIndex < 0 ||
        faceFile.size() > std::numeric_limits<unsigned>::max())
        return out;
    // Read-only with no destroy callback: the blob borrows faceFile's bytes without copying them,
    // so faceFile must outlive it, and it is destroyed before return.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(faceFile.data()), static_cast<unsigned>(faceFile.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(faceIndex));
    hb_font_t* font = hb_font_create(face);
    // The variations are set so that shaping happens at the same axis coordinates the glyphs are
    // drawn at.
    if (!v.empty()) hb_font_set_variations(font, v.data(), static_cast<unsigned>(v.size()));
    hb_buffer_t* buffer = hb_buffer_create();
    for (std::uint32_t c : characters) {
        hb_codepoint_t own = 0;
        // Characters without a nominal glyph in the face are skipped; own is the glyph the face
        // maps the character to with no features.
        if (!hb_font_get_nominal_glyph(font, c, &own)) continue;
        hb_buffer_clear_contents(buffer);
        // One code point with cluster 0, taken as the whole text, so nothing on either side
        // influences the shaping.
        hb_buffer_add_codepoints(buffer, &c, 1, 0, 1);
        // Script, direction and language are guessed from the single character.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, f.data(), static_cast<unsigned>(f.size()));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        // Only a one-to-one substitution is recorded, for example 'a' under smcp turning into a
        // different glyph. A ligature or decomposition (count other than 1), an unchanged glyph,
        // and glyph 0 are all left out.
        if (count == 1 && info[0].codepoint != own && info[0].codepoint != 0) out[c] = info[0].codepoint;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
#else
    (void)faceFile, (void)faceIndex, (void)features, (void)variations, (void)characters;
#endif
    return out;
}

}  // namespace font_maker
