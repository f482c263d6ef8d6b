#include "face_shaping.h"

#include <algorithm>
#include <limits>

#if SPRITEFONT_MAKE_HARFBUZZ_SUBSET
#include <hb-subset.h>
#include <hb.h>
#endif

namespace font_maker {

#if SPRITEFONT_MAKE_HARFBUZZ_SUBSET

namespace {

hb_tag_t TagOf(const char (&name)[5]) { return HB_TAG(name[0], name[1], name[2], name[3]); }

bool Kept(hb_tag_t tag) {
    return std::any_of(std::begin(kLayoutTableTags), std::end(kLayoutTableTags),
                       [tag](const char(&name)[5]) { return TagOf(name) == tag; });
}

// HarfBuzz objects released on every way out.
struct HbGuard {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_subset_input_t* input = nullptr;
    hb_subset_plan_t* plan = nullptr;
    hb_face_t* subset = nullptr;
    ~HbGuard() {
        hb_face_destroy(subset);
        hb_subset_plan_destroy(plan);
        hb_subset_input_destroy(input);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

std::size_t TableLength(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const std::size_t length = hb_blob_get_length(blob);
    hb_blob_destroy(blob);
    return length;
}

// A character and what a shaper may break it into before it looks the
// pieces up in the cmap: the canonical decompositions, and Thai and Lao
// sara am, which the shaper always splits into nikhahit and sara aa. Without
// the pieces in the cut-down cmap they would shape to the missing glyph.
void AddWithParts(hb_set_t* unicodes, std::uint32_t c, int depth = 0) {
    hb_set_add(unicodes, c);
    if (depth > 4) return;  // canonical decompositions are a few levels deep at most
    if (c == 0x0E33) {
        hb_set_add(unicodes, 0x0E4D);
        hb_set_add(unicodes, 0x0E32);
    } else if (c == 0x0EB3) {
        hb_set_add(unicodes, 0x0ECD);
        hb_set_add(unicodes, 0x0EB2);
    }
    hb_codepoint_t a = 0, b = 0;
    if (hb_unicode_decompose(hb_unicode_funcs_get_default(), c, &a, &b)) {
        AddWithParts(unicodes, a, depth + 1);
        if (b != 0) AddWithParts(unicodes, b, depth + 1);
    }
}

}  // namespace

bool ShapingAvailable() { return true; }

MakeStatus ShapeClosure(std::span<const std::uint8_t> faceFile, std::span<const std::uint32_t> characters,
                        FaceShaping* shaping, std::int32_t faceIndex) {
    *shaping = {};
    if (faceFile.size() > std::numeric_limits<unsigned>::max() || faceIndex < 0)
        return Fail(MakeError::FaceUnusable, "HarfBuzz cannot open the face");
    HbGuard hb;
    hb.blob = hb_blob_create(reinterpret_cast<const char*>(faceFile.data()), static_cast<unsigned>(faceFile.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb.face = hb_face_create(hb.blob, static_cast<unsigned>(faceIndex));
    const unsigned glyphCount = hb_face_get_glyph_count(hb.face);
    if (glyphCount == 0) return Fail(MakeError::FaceUnusable, "HarfBuzz finds no glyph in the face");
    hb.input = hb_subset_input_create_or_fail();
    if (hb.input == nullptr) return Fail(MakeError::FaceUnusable, "HarfBuzz's subsetter does not start");
    hb_set_t* unicodes = hb_subset_input_unicode_set(hb.input);
    for (std::uint32_t c : characters) AddWithParts(unicodes, c);
    // Every feature and script: a shaper may turn on any of them.
    for (hb_subset_sets_t which : {HB_SUBSET_SETS_LAYOUT_FEATURE_TAG, HB_SUBSET_SETS_LAYOUT_SCRIPT_TAG}) {
        hb_set_t* set = hb_subset_input_set(hb.input, which);
        hb_set_clear(set);
        hb_set_invert(set);
    }
    // The tables a shaper does not read are dropped before any work on them.
    hb_set_t* drop = hb_subset_input_set(hb.input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    hb_tag_t tags[64];
    for (unsigned start = 0;;) {
        unsigned count = 64;
        const unsigned total = hb_face_get_table_tags(hb.face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            if (!Kept(tags[i])) hb_set_add(drop, tags[i]);
        start += count;
        if (count == 0 || start >= total) break;
    }
    hb_subset_input_set_flags(hb.input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING |
                                            HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
    hb.plan = hb_subset_plan_create_or_fail(hb.face, hb.input);
    if (hb.plan == nullptr) return Fail(MakeError::FaceUnusable, "HarfBuzz cannot plan a subset of the face");
    const hb_map_t* kept = hb_subset_plan_old_to_new_glyph_mapping(hb.plan);
    for (unsigned gid = 1; gid < glyphCount; ++gid)
        if (hb_map_has(kept, gid)) shaping->glyphs.push_back(gid);
    // Some faces' cut-down GSUB cannot be written back with their indices
    // kept (its offsets would need more than 16 bits); the plan's glyphs are
    // still the closure, and the face's own tables shape to no other glyph.
    hb.subset = hb_subset_plan_execute_or_fail(hb.plan);
    shaping->cutDown = hb.subset != nullptr;
    hb_face_t* from = shaping->cutDown ? hb.subset : hb.face;
    shaping->faceGlyphs = hb_face_get_glyph_count(from);
    for (const char(&name)[5] : kLayoutTableTags) {
        const hb_tag_t tag = TagOf(name);
        const std::size_t before = TableLength(hb.face, tag);
        if (before == 0) continue;
        hb_blob_t* blob = hb_face_reference_table(from, tag);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        if (length != 0) {
            shaping->tableBytesBefore += before;
            shaping->tableBytesAfter += length;
            shaping->tables.push_back({tag, std::vector<std::uint8_t>(data, data + length)});
        }
        hb_blob_destroy(blob);
    }
    std::sort(shaping->tables.begin(), shaping->tables.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // Retained indices can only shrink the count to the highest kept glyph.
    shaping->glyphs.erase(std::remove_if(shaping->glyphs.begin(), shaping->glyphs.end(),
                                         [&](std::uint32_t g) { return g >= shaping->faceGlyphs; }),
                          shaping->glyphs.end());
    return {};
}

#else

bool ShapingAvailable() { return false; }

MakeStatus ShapeClosure(std::span<const std::uint8_t>, std::span<const std::uint32_t>, FaceShaping* shaping,
                        std::int32_t) {
    *shaping = {};
    return Fail(MakeError::FaceUnusable, "this build has no HarfBuzz subsetter, so nothing is baked for shaping");
}

#endif

}  // namespace font_maker
