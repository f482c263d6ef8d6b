// The HarfBuzz shaper: a face per font over the layout tables baked into
// it, shaping in face units (the engine turns them into pixels).
#include <spritefont/sprite_font_shaping.h>

#include <hb.h>
#include <hb-ot.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Runs longer than this (in glyphs) are refused rather than shaped: no text
// the engine lays out comes near it, and a count past it is a fault.
constexpr unsigned kMaxGlyphs = 1u << 20;
// Bytes either side of a run that can change how it shapes: HarfBuzz reads
// five characters of context each way, four bytes at most each.
constexpr std::size_t kContext = 5 * 4;

constexpr std::uint32_t Tag(char a, char b, char c, char d) noexcept {
    return std::uint32_t{static_cast<unsigned char>(a)} << 24 | std::uint32_t{static_cast<unsigned char>(b)} << 16 |
           std::uint32_t{static_cast<unsigned char>(c)} << 8 | std::uint32_t{static_cast<unsigned char>(d)};
}

// The tables a face is made of (what a font baked for shaping keeps).
constexpr std::uint32_t kTags[] = {Tag('c', 'm', 'a', 'p'), Tag('h', 'e', 'a', 'd'), Tag('m', 'a', 'x', 'p'),
                                   Tag('h', 'h', 'e', 'a'), Tag('h', 'm', 't', 'x'), Tag('G', 'S', 'U', 'B'),
                                   Tag('G', 'P', 'O', 'S'), Tag('G', 'D', 'E', 'F'), Tag('O', 'S', '/', '2')};
constexpr std::size_t kCmap = 0, kHead = 1, kMaxp = 2;

// HarfBuzz asks for tables one at a time; they are the font's own bytes,
// kept while it stays loaded, so the blobs borrow them.
hb_blob_t* TableOfFont(hb_face_t*, hb_tag_t tag, void* user) {
    const FontId font = reinterpret_cast<FontId>(user);
    std::size_t size = 0;
    const void* data = GetSpriteFontLayoutTable(font, tag, &size);
    if (data == nullptr || size == 0 || size > std::numeric_limits<unsigned>::max()) return nullptr;
    return hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(size), HB_MEMORY_MODE_READONLY,
                          nullptr, nullptr);
}

class HarfBuzzShaper final : public SpriteFontShaper {
public:
    ~HarfBuzzShaper() { Clear(); }

    bool Shapes(FontId font) noexcept override { return FaceOf(font) != nullptr; }

    bool ShapesByWord(FontId font) noexcept override {
        Face* face = FaceOf(font);
        if (face == nullptr) return false;
        if (face->byWord < 0) face->byWord = SpaceFree(*face) ? 1 : 0;
        return face->byWord == 1;
    }

    bool ShapesScript(FontId font, std::uint32_t script) noexcept override {
        Face* face = FaceOf(font);
        if (face == nullptr) return false;
        for (const auto& [tag, changes] : face->scripts)
            if (tag == script) return changes;
        const bool changes = ChangesScript(*face, script);
        try {
            if (face->scripts.size() < 16) face->scripts.emplace_back(script, changes);
        } catch (const std::bad_alloc&) {
        }
        return changes;
    }

    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        if (run.text == nullptr || run.begin >= run.end || run.end > run.length ||
            run.length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return 0;
        Face* face = FaceOf(run.font);
        if (face == nullptr) return 0;
        // A caller that asks for the count first and then the glyphs gets
        // the second from the first's shaping: the same run of the same font
        // over the same bytes, its context included (HarfBuzz reads a few
        // characters either side). Only the run and its context are kept and
        // compared, so this costs no more than the run, however long the text.
        const std::size_t from = run.begin > kContext ? run.begin - kContext : 0;
        const std::size_t to = run.length - run.end > kContext ? run.end + kContext : run.length;
        const bool same = lastValid_ && last_.font == run.font && lastGeneration_ == face->generation &&
                          last_.begin == run.begin && last_.end == run.end && last_.length == run.length &&
                          last_.script == run.script && last_.rightToLeft == run.rightToLeft &&
                          lastFrom_ == from && lastWindow_.size() == to - from &&
                          std::memcmp(lastWindow_.data(), run.text + from, to - from) == 0;
        if (!same) {
            lastValid_ = false;
            if (!ShapeRun(*face, run)) return 0;
            try {
                lastWindow_.assign(run.text + from, to - from);
                last_ = run;
                last_.text = nullptr;  // the caller's bytes are not kept
                lastFrom_ = from;
                lastGeneration_ = face->generation;
                lastValid_ = true;
            } catch (const std::bad_alloc&) {
            }
        }
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
        if (count == 0 || count > kMaxGlyphs || info == nullptr || pos == nullptr) return 0;
        if (capacity == 0 || out == nullptr) return count;
        const std::size_t n = std::min<std::size_t>(count, capacity);
        // HarfBuzz gives a right-to-left run in the order it shows in; the
        // engine wants text order.
        const bool reverse = run.rightToLeft;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = reverse ? count - 1 - i : i;
            out[i] = ShapedGlyph{info[k].codepoint, info[k].cluster, pos[k].x_advance,
                                 pos[k].x_offset, pos[k].y_offset};
        }
        return count;  // all of them, as the engine's own queries count
    }

    // The engine tells of an unload while the font's tables are still
    // there (its unload hook), installed or not: its face goes now, not
    // when the id is next asked about.
    void Unloaded(FontId font) noexcept {
        const auto found = faces_.find(font);
        if (found != faces_.end()) Drop(found);
    }

    std::size_t KeptFaces() noexcept override { return faces_.size(); }

    void Clear() noexcept {
        for (auto& [id, face] : faces_) Release(face);
        faces_.clear();
        lastValid_ = false;
        if (buffer_ != nullptr) hb_buffer_destroy(buffer_);
        buffer_ = nullptr;
    }

private:
    // Where each of the font's tables is, when its face is made: the face
    // borrows them until the font unloads (Unloaded), and is made again
    // with the font's next generation (its fallbacks or kerning changed).
    struct Where {
        const void* data[std::size(kTags)] = {};
        std::size_t size[std::size(kTags)] = {};
    };
    static Where WhereOf(FontId id) noexcept {
        Where w;
        for (std::size_t i = 0; i < std::size(kTags); ++i) w.data[i] = GetSpriteFontLayoutTable(id, kTags[i], &w.size[i]);
        return w;
    }

    struct Face {
        std::uint64_t generation = 0;  // the font's when the face was made (GetSpriteFontGeneration)
        hb_face_t* face = nullptr;
        hb_font_t* font = nullptr;     // null: the font cannot be shaped
        int byWord = -1;               // ShapesByWord, once known
        std::vector<hb_feature_t> features;  // the font's own, on every run
        std::vector<std::pair<std::uint32_t, bool>> scripts;  // ShapesScript, once known
    };

    // Whether shaping a run of the script would apply a lookup that has
    // glyphs to match: one of the features HarfBuzz turns on by default
    // for every script (or the table's required one), under the script's
    // own tags or what HarfBuzz falls back to (DFLT, dflt, latn), in the
    // default language, as runs are shaped with none. The fraction
    // features are left out: they act only around U+2044. AAT tables shape
    // in place of these, so a face with them is always shaped.
    static bool ChangesScript(const Face& f, std::uint32_t script) noexcept {
        for (const std::uint32_t tag : {Tag('m', 'o', 'r', 'x'), Tag('m', 'o', 'r', 't'), Tag('k', 'e', 'r', 'x')}) {
            hb_blob_t* blob = hb_face_reference_table(f.face, tag);
            const unsigned length = hb_blob_get_length(blob);
            hb_blob_destroy(blob);
            if (length != 0) return true;
        }
        static constexpr hb_tag_t kDefaults[] = {
            HB_TAG('r', 'v', 'r', 'n'), HB_TAG('c', 'c', 'm', 'p'), HB_TAG('l', 'o', 'c', 'l'), HB_TAG('r', 'l', 'i', 'g'),
            HB_TAG('c', 'a', 'l', 't'), HB_TAG('c', 'l', 'i', 'g'), HB_TAG('l', 'i', 'g', 'a'), HB_TAG('r', 'c', 'l', 't'),
            HB_TAG('c', 'u', 'r', 's'), HB_TAG('d', 'i', 's', 't'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('a', 'b', 'v', 'm'),
            HB_TAG('b', 'l', 'w', 'm'), HB_TAG('m', 'a', 'r', 'k'), HB_TAG('m', 'k', 'm', 'k'), HB_TAG('l', 't', 'r', 'a'),
            HB_TAG('l', 't', 'r', 'm'), HB_TAG('r', 'a', 'n', 'd')};
        hb_tag_t tags[HB_OT_MAX_TAGS_PER_SCRIPT];
        unsigned count = HB_OT_MAX_TAGS_PER_SCRIPT;
        hb_ot_tags_from_script_and_language(hb_script_from_iso15924_tag(script), HB_LANGUAGE_INVALID, &count, tags,
                                            nullptr, nullptr);
        hb_set_t* glyphs = hb_set_create();
        bool changes = !hb_set_allocation_successful(glyphs);  // out of memory: shaped, as a font that asks
        for (const hb_tag_t table : {Tag('G', 'S', 'U', 'B'), Tag('G', 'P', 'O', 'S')}) {
            unsigned at = HB_OT_LAYOUT_NO_SCRIPT_INDEX;
            hb_tag_t chosen = 0;
            hb_ot_layout_table_select_script(f.face, table, count, tags, &at, &chosen);
            if (changes || at == HB_OT_LAYOUT_NO_SCRIPT_INDEX) continue;
            const unsigned language = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
            const auto apply = [&](unsigned feature) {
                unsigned lookups[32];
                for (unsigned start = 0, n = 32; !changes && n == 32; start += n) {
                    n = 32;
                    hb_ot_layout_feature_get_lookups(f.face, table, feature, start, &n, lookups);
                    for (unsigned i = 0; i < n && !changes; ++i) {
                        hb_set_clear(glyphs);
                        hb_ot_layout_lookup_collect_glyphs(f.face, table, lookups[i], nullptr, glyphs, nullptr, nullptr);
                        changes = !hb_set_is_empty(glyphs) || !hb_set_allocation_successful(glyphs);
                    }
                }
            };
            unsigned feature = 0;
            if (hb_ot_layout_language_get_required_feature(f.face, table, at, language, &feature, nullptr)) apply(feature);
            for (const hb_tag_t tag : kDefaults)
                if (!changes && hb_ot_layout_language_find_feature(f.face, table, at, language, tag, &feature))
                    apply(feature);
        }
        hb_set_destroy(glyphs);
        return changes;
    }

    // Whether no lookup of the face's GSUB or GPOS has the space's glyph
    // before, in, after or out of what it matches (a face without one
    // shapes the space as glyph 0, which is checked instead), and no table
    // HarfBuzz would use beside them (AAT's, the old kern table) is there.
    static bool SpaceFree(const Face& f) noexcept {
        for (const std::uint32_t tag : {Tag('m', 'o', 'r', 'x'), Tag('m', 'o', 'r', 't'), Tag('k', 'e', 'r', 'x'),
                                        Tag('k', 'e', 'r', 'n')}) {
            hb_blob_t* blob = hb_face_reference_table(f.face, tag);
            const unsigned length = hb_blob_get_length(blob);
            hb_blob_destroy(blob);
            if (length != 0) return false;
        }
        hb_codepoint_t space = 0;
        if (!hb_font_get_nominal_glyph(f.font, 0x20, &space)) space = 0;
        hb_set_t* sets[4];
        bool free = true;
        for (hb_set_t*& set : sets) {
            set = hb_set_create();
            free = free && hb_set_allocation_successful(set);
        }
        for (const hb_tag_t table : {Tag('G', 'S', 'U', 'B'), Tag('G', 'P', 'O', 'S')}) {
            const unsigned lookups = hb_ot_layout_table_get_lookup_count(f.face, table);
            for (unsigned l = 0; l < lookups && free; ++l) {
                for (hb_set_t* set : sets) hb_set_clear(set);
                hb_ot_layout_lookup_collect_glyphs(f.face, table, l, sets[0], sets[1], sets[2], sets[3]);
                for (hb_set_t* set : sets) free = free && hb_set_allocation_successful(set) && !hb_set_has(set, space);
            }
        }
        for (hb_set_t* set : sets) hb_set_destroy(set);
        return free;
    }

    static void Release(Face& f) noexcept {
        if (f.font != nullptr) hb_font_destroy(f.font);
        if (f.face != nullptr) hb_face_destroy(f.face);
        f = Face{};
    }

    void Drop(std::unordered_map<FontId, Face>::iterator at) noexcept {
        if (last_.font == at->first) lastValid_ = false;
        Release(at->second);
        faces_.erase(at);
    }

    // The font's face, made once; made again when the font's generation
    // changed (the id was unloaded and loaded again, or the font changed).
    // Null for a font without the tables. One look-up of the font while it
    // stays the same.
    Face* FaceOf(FontId id) noexcept {
        const std::uint64_t generation = GetSpriteFontGeneration(id);
        if (generation == 0) return nullptr;
        try {
            auto found = faces_.find(id);
            if (found != faces_.end()) {
                Face& f = found->second;
                if (f.generation == generation) return f.font != nullptr ? &f : nullptr;
                Release(f);
                if (last_.font == id) lastValid_ = false;
            } else {
                // Within the bound: some other font's face goes (made again if it is asked for).
                if (!faces_.empty() && faces_.size() >= GetSpriteFontConfig().shaperFaces) Drop(faces_.begin());
                found = faces_.emplace(id, Face{}).first;
            }
            Face& f = found->second;
            const Where where = WhereOf(id);
            f.generation = generation;
            // cmap, head and maxp at least: characters to glyphs, the units, the glyph count.
            if (where.data[kCmap] == nullptr || where.data[kHead] == nullptr || where.data[kMaxp] == nullptr)
                return nullptr;
            f.face = hb_face_create_for_tables(TableOfFont, reinterpret_cast<void*>(id), nullptr);
            const unsigned upem = hb_face_get_upem(f.face);
            if (hb_face_get_glyph_count(f.face) == 0 || upem == 0) {
                Release(f);
                f.generation = generation;
                return nullptr;
            }
            f.font = hb_font_create(f.face);
            // Face units: the engine scales them by the font's own advances.
            hb_font_set_scale(f.font, static_cast<int>(upem), static_cast<int>(upem));
            SetVariation(id, f);
            if (hb_font_get_face(f.font) != f.face) {  // the empty font: out of memory
                Release(f);
                f.generation = generation;
                return nullptr;
            }
            return &f;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // The items of one of the font's own text tables (features or
    // coordinates, sprite_font_shaper.h), each given to parse; an item
    // parse refuses is skipped, and at most kMaxItems are read.
    template <typename Parse>
    static void ForEachItem(FontId id, std::uint32_t tag, Parse&& parse) {
        constexpr std::size_t kMaxItems = 64;
        std::size_t size = 0;
        const char* text = static_cast<const char*>(GetSpriteFontLayoutTable(id, tag, &size));
        for (std::size_t at = 0, items = 0; text != nullptr && at < size && items < kMaxItems; ++items) {
            const void* comma = std::memchr(text + at, ',', size - at);
            const std::size_t end = comma != nullptr ? static_cast<std::size_t>(static_cast<const char*>(comma) - text) : size;
            if (end - at <= 256) parse(text + at, static_cast<int>(end - at));
            at = end + 1;
        }
    }

    // The features and coordinates the font is shaped with, when it has any.
    static void SetVariation(FontId id, Face& f) {
        ForEachItem(id, kShapingFeaturesTag, [&](const char* item, int length) {
            hb_feature_t feature;
            if (hb_feature_from_string(item, length, &feature)) f.features.push_back(feature);
        });
        std::vector<hb_variation_t> axes;
        ForEachItem(id, kShapingVariationsTag, [&](const char* item, int length) {
            hb_variation_t axis;
            if (hb_variation_from_string(item, length, &axis)) axes.push_back(axis);
        });
        if (!axes.empty()) hb_font_set_variations(f.font, axes.data(), static_cast<unsigned>(axes.size()));
    }

    bool ShapeRun(Face& face, const ShapingRun& run) noexcept {
        if (buffer_ == nullptr) {
            buffer_ = hb_buffer_create();
            if (!hb_buffer_allocation_successful(buffer_)) {
                hb_buffer_destroy(buffer_);
                buffer_ = nullptr;
                return false;
            }
        }
        hb_buffer_clear_contents(buffer_);
        // The whole text goes in, the run marked as the item, so that the
        // characters either side join and reorder as they would.
        hb_buffer_add_utf8(buffer_, run.text, static_cast<int>(run.length), run.begin,
                           static_cast<int>(run.end - run.begin));
        hb_buffer_set_direction(buffer_, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer_, hb_script_from_iso15924_tag(run.script));
        // No language: the same glyphs whatever the program's locale.
        hb_buffer_set_language(buffer_, hb_language_from_string("und", 3));
        hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
        hb_shape(face.font, buffer_, face.features.data(), static_cast<unsigned>(face.features.size()));
        return hb_buffer_allocation_successful(buffer_) && hb_buffer_get_length(buffer_) != 0;
    }

    std::unordered_map<FontId, Face> faces_;
    hb_buffer_t* buffer_ = nullptr;
    ShapingRun last_{};
    std::uint64_t lastGeneration_ = 0;
    std::size_t lastFrom_ = 0;
    std::string lastWindow_;  // the last run's bytes and their context
    bool lastValid_ = false;
};

HarfBuzzShaper& TheShaper() noexcept {
    static HarfBuzzShaper shaper;
    static const bool hooked = AddSpriteFontUnloadHook(
        [](FontId font, void* user) { static_cast<HarfBuzzShaper*>(user)->Unloaded(font); }, &shaper);
    (void)hooked;
    return shaper;
}

}  // namespace

SpriteFontShaper& GetHarfBuzzSpriteFontShaper() noexcept { return TheShaper(); }

bool EnableSpriteFontShaping() noexcept {
    if (GetSpriteFontShaper() != &TheShaper()) SetSpriteFontShaper(&TheShaper());
    return true;
}

void DisableSpriteFontShaping() noexcept {
    if (GetSpriteFontShaper() != &TheShaper()) return;
    SetSpriteFontShaper(nullptr);
    TheShaper().Clear();
}

bool IsSpriteFontShapingEnabled() noexcept { return GetSpriteFontShaper() == &TheShaper(); }
