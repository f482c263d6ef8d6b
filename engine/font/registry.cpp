// Font registry: the font table, the font list, the packed-font reader, the
// loads (from memory, checked, from a file) and the style setter.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "font_extras.h"
#include "load_check.h"
#include "numbers.h"
#include "route.h"
#include "packed_format.h"
#include "threads.h"
#include "unicode_load.h"
#include "sprite_font.h"

namespace {

using sprite_font_detail::GlyphUv;
using sprite_font_detail::FontExtras;
using sprite_font_detail::FontRecord;
using sprite_font_detail::RoundToInt32;
namespace format = sprite_font_format;

constexpr std::size_t kTableSlots = 65536;
constexpr FontId kSmallIdMask = ~FontId{0xFFFF};
constexpr std::size_t kHeaderSize = format::kHeaderSize;
constexpr std::size_t kKerningTableSize = 256 * 256;

// Owns a record and the kerning table hanging off it.
struct RecordDeleter {
    void operator()(FontRecord* record) const noexcept {
        if (record->extras.source != nullptr && record->extras.unicode != nullptr)
            record->extras.unicode->layoutTables = nullptr;  // a source's own
        delete record->extras.source;
        delete[] record->extras.kerning;
        sprite_font_detail::FreeUnicode(record->extras.unicode);
        delete record;
    }
};

struct Registry {
    std::unique_ptr<SpriteFont*[]> table;
    std::vector<std::unique_ptr<FontRecord, RecordDeleter>> fonts;  // owns every loaded font until it is unloaded
    std::unordered_set<FontId> handles;              // tells a real handle from any other large value
};

Registry* g_registry = nullptr;
SpritePlatform* g_platform = nullptr;

// A view of the block that knows whether its end is known; the unsized load
// trusts constant data to carry its own terminator.
struct Block {
    const unsigned char* data;
    std::size_t size;  // UnknownSize: no known end
    bool Has(std::size_t offset, std::size_t count) const noexcept {
        if (size == UnknownSize) return true;
        return offset <= size && count <= size - offset;
    }
};

// checked: an atlas that did not decode gets no 3D sprite, since the
// checked load refuses the font.
void ReadAtlas(const Block& block, SpriteFont& font, bool checked) noexcept {
    SpritePlatform* platform = g_platform;
    if (platform == nullptr) return;  // no screen yet: the font keeps handles 0
    if (block.data != nullptr && block.Has(kHeaderSize, 1)) {
        const std::size_t atlasSize = block.size == UnknownSize ? UnknownSize : block.size - kHeaderSize;
        font.sprite = platform->CreateSprite(AutoHandle, block.data + kHeaderSize, atlasSize,
                                             SpriteFlag3D | SpriteFlagAlpha);
    }
    if (checked && font.sprite == 0) return;
    font.sprite3D = platform->CreateSprite3D(AutoHandle, font.sprite);
}

// A record cut short or a missing terminator ends the list; complete records
// before that point are kept.
void ReadGlyphRecords(const Block& block, const format::Layout& layout, FontRecord& record) noexcept {
    for (std::size_t i = 0; i < layout.recordCount; ++i) {
        const format::Record r = format::ReadRecord(block.data, layout, i);
        GlyphSlot& slot = record.font.glyphs[r.code];
        slot = GlyphSlot{1, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight};
        if (r.lineHeight > record.extras.largestLineHeight) record.extras.largestLineHeight = r.lineHeight;
    }
}

// The largest glyph box, over the slots that hold a glyph after the load
// (a repeated code keeps only its later record).
void NoteReferenceBox(FontRecord& record) noexcept {
    bool first = true;
    for (const GlyphSlot& slot : record.font.glyphs) {
        if (slot.present == 0) continue;
        if (first || slot.srcWidth > record.extras.referenceWidth) record.extras.referenceWidth = slot.srcWidth;
        if (first || slot.srcHeight > record.extras.referenceHeight) record.extras.referenceHeight = slot.srcHeight;
        first = false;
    }
}

// Texture coordinates of every slot, once, for drawing's quads; a texture
// whose size the platform cannot tell leaves drawing to the per-glyph calls.
void NoteTextureCoordinates(FontRecord& record) noexcept {
    FontExtras& extras = record.extras;
    SpritePlatform* platform = g_platform;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (platform == nullptr || record.font.sprite3D == 0 ||
        !platform->Sprite3DTextureSize(record.font.sprite3D, &width, &height) || width <= 0 || height <= 0)
        return;
    extras.textureWidth = width;
    extras.textureHeight = height;
    extras.atlas.textureWidth = width;
    extras.atlas.textureHeight = height;
    for (std::size_t code = 0; code < 256; ++code) {
        const GlyphSlot& slot = record.font.glyphs[code];
        extras.uv[code] = sprite_font_detail::UvOf(slot.srcX, slot.srcY, slot.srcWidth, slot.srcHeight, width, height);
    }
}

// A font of colour glyphs: every glyph is drawn in its own colours.
void MarkColour(FontExtras& extras) noexcept {
    for (GlyphUv& uv : extras.uv) uv.colour = true;
    extras.missingGlyph.uv.colour = true;
    if (extras.unicode == nullptr || extras.unicode->glyphs == nullptr) return;
    for (std::uint32_t i = 1; i < extras.unicode->glyphCount; ++i) extras.unicode->glyphs[i].uv.colour = true;
}

// The chunks after the terminator; the first damage ends the list and keeps
// every whole chunk before it. Only the sized load gets here.
struct ExtrasReader final : format::ChunkVisitor {
    FontExtras& extras;
    sprite_font_detail::UnicodeChunks& unicode;
    bool full = false;  // out of memory while noting chunks: the rest are left out
    bool unkerned = false;  // out of memory for the kerning table
    ExtrasReader(FontExtras& into, sprite_font_detail::UnicodeChunks& chunks) noexcept : extras(into), unicode(chunks) {}
    template <typename Note>
    void Keep(Note&& note) noexcept {
        if (full) return;
        try {
            note();
        } catch (...) {
            full = true;
        }
    }
    void OnGlyphs(const format::Chunk& chunk, std::uint32_t count) noexcept override {
        Keep([&] { unicode.glyphs.emplace_back(chunk, count); });
    }
    void OnUnicodeKerning(const format::Chunk& chunk, std::uint32_t count) noexcept override {
        Keep([&] { unicode.kerning.emplace_back(chunk, count); });
    }
    void OnPage(const format::Chunk&, const format::Page& page) noexcept override {
        Keep([&] { unicode.pages.push_back(page); });
    }
    void OnMissingGlyph(const format::Chunk&, const format::UnicodeRecord& glyph) noexcept override {
        if (unicode.hasMissing) return;  // the first holds
        unicode.hasMissing = true;
        unicode.missing = glyph;
    }
    void OnGlyphIndices(const format::Chunk&, const format::GlyphIndexTable& table) noexcept override {
        unicode.hasIndices = true;
        unicode.indices = table;
    }
    void OnLayoutTables(const format::Chunk&, const format::LayoutTables& tables) noexcept override {
        unicode.hasLayout = true;
        unicode.layout = tables;
    }
    void OnKerning(const format::Chunk& chunk, std::uint32_t count) noexcept override {
        if (count == 0) return;
        if (extras.kerning == nullptr) {
            extras.kerning = new (std::nothrow) std::int16_t[kKerningTableSize]{};
            if (extras.kerning == nullptr) {
                unkerned = true;
                return;  // no memory: the font draws unkerned
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const format::KerningPair pair = format::ReadKerningPair(chunk, i);
            std::int16_t& slot = extras.kerning[pair.first << 8 | pair.second];
            if (slot == 0 && pair.amount != 0) ++extras.kerningPairs;
            if (slot != 0 && pair.amount == 0) --extras.kerningPairs;
            slot = pair.amount;  // a repeated pair: the later one holds
        }
    }
    void OnMetrics(const format::Chunk&, const format::Metrics& metrics) noexcept override {
        extras.metrics = metrics;
        extras.hasMetrics = true;
    }
};

// What the checked load needs to know of reading the chunks.
struct ChunksRead {
    bool whole = true;              // false: out of memory left part of the font out
    std::size_t undecodedPage = 0;  // the chunk of the first page without a 3D sprite on the platform; 0: none
};

ChunksRead ReadChunks(const Block& block, const format::Layout& layout, FontRecord& record) noexcept {
    ChunksRead read;
    try {
        sprite_font_detail::UnicodeChunks unicode;
        ExtrasReader reader(record.extras, unicode);
        format::WalkChunks(block.data, block.size, layout, reader);
        read.whole = sprite_font_detail::BuildUnicode(record, unicode, g_platform) && !reader.full && !reader.unkerned;
        const sprite_font_detail::UnicodeData* data = record.extras.unicode;
        if (g_platform != nullptr && data != nullptr) {
            for (const format::Page& page : unicode.pages) {
                if (page.index < data->pageCount && data->pages[page.index].sprite3D != 0) continue;
                read.undecodedPage = static_cast<std::size_t>(page.png - block.data) - format::kPageHeaderSize -
                                     format::kChunkHeaderSize;
                break;
            }
        }
    } catch (...) {
        read.whole = false;  // out of memory: the font keeps what it read before
    }
    return read;
}

// Tint and field effects are state of the font's own 3D sprite, like its
// rotation: the platform learns them at once, where there is one.
template <typename Call>
void TellSprite(const SpriteFont& font, Call&& call) noexcept {
    SpritePlatform* platform = g_platform;
    if (platform == nullptr) return;
    if (font.sprite3D != 0) call(*platform, font.sprite3D);
    // Every page of a font looks alike.
    sprite_font_detail::ForEachOtherPage(sprite_font_detail::ExtrasOf(font),
                                         [&](SpriteHandle sprite) { call(*platform, sprite); });
}

// Deletes a font's sprites on the platform: only those that were made (0
// names none, and pages may leave gaps).
void ReleaseSprites(const SpriteFont& font) noexcept {
    SpritePlatform* platform = g_platform;
    if (platform == nullptr) return;
    const auto release = [platform](const sprite_font_detail::PageRef& page) {
        if (page.sprite3D != 0) platform->DeleteSprite3D(page.sprite3D);
        if (page.sprite != 0) platform->DeleteSprite(page.sprite);
    };
    const FontExtras& extras = sprite_font_detail::ExtrasOf(font);
    if (extras.unicode != nullptr)
        for (std::uint32_t i = 1; i < extras.unicode->pageCount; ++i) release(extras.unicode->pages[i]);
    release(sprite_font_detail::PageRef{font.sprite, font.sprite3D, 0, 0});
}

// Refusals are rare: one copy serves them all.
[[gnu::noinline]] FontId Refuse(SpriteFontLoadReport* check, SpriteFontLoadFault fault, std::size_t offset = 0) noexcept {
    if (check != nullptr) sprite_font_detail::NoteLoadFault(*check, fault, offset);
    sprite_font_detail::NoteFailureText(sprite_font_detail::LoadFaultText(fault));
    return 0;
}

// check: null for LoadSpriteFont; for the checked load, a font whose atlas
// or pages the platform did not decode, or that memory cut short, is
// refused, and the report learns what the platform made of the font. The
// font is registered last, so that a refusal leaves the registry as it was.
// Room for one more font in the list, its handle noted; false when memory ran short.
bool Reserve(Registry& registry, const FontRecord* record) noexcept {
    try {
        // Geometric growth: reserving one more each time would copy the list on every load.
        if (registry.fonts.size() == registry.fonts.capacity())
            registry.fonts.reserve(registry.fonts.empty() ? 16 : 2 * registry.fonts.size());
        registry.handles.insert(reinterpret_cast<FontId>(&record->font));
    } catch (...) {
        return false;
    }
    return true;
}

// A reserved font joins the list and its slot, with a new generation: kept
// texts naming its id find it by its pointer and generation.
FontId Enter(Registry& registry, FontId id, std::unique_ptr<FontRecord, RecordDeleter>& owned) noexcept {
    SpriteFont* font = &owned->font;
    sprite_font_detail::RenewFontGeneration(owned->extras);
    registry.fonts.push_back(std::move(owned));  // cannot throw after the reserve
    if (id != AutoId) registry.table[id] = font;
    return reinterpret_cast<FontId>(font);
}

FontId Load(FontId id, const Block& block, SpriteFontLoadReport* check) noexcept {
    const sprite_font_detail::ChangeGuard change;
    sprite_font_detail::ClearFailure();
    Registry* registry = g_registry;
    if (registry == nullptr) return Refuse(check, LoadFaultNotInitialised);
    // No slot for it, and no write outside the table.
    if (id != AutoId && id >= kTableSlots) return Refuse(check, LoadFaultBadId);
    std::unique_ptr<FontRecord, RecordDeleter> owned(new (std::nothrow) FontRecord{});  // value-initialised: all zero
    if (!owned || !Reserve(*registry, owned.get())) return Refuse(check, LoadFaultOutOfMemory);  // nothing was registered
    FontRecord* record = owned.get();
    SpriteFont* font = &record->font;
    const auto handle = reinterpret_cast<FontId>(font);
    const auto refuse = [&](SpriteFontLoadFault fault, std::size_t offset) noexcept {
        ReleaseSprites(*font);
        registry->handles.erase(handle);
        return Refuse(check, fault, offset);  // the record goes with owned
    };
    const bool screen = g_platform != nullptr;

    font->StyleTransparency = 255;
    font->StyleSize = 1.0f;
    record->extras.color = 0xFFFFFF;
    ReadAtlas(block, *font, check != nullptr);
    if (check != nullptr && screen && (font->sprite == 0 || font->sprite3D == 0))
        return refuse(LoadFaultAtlasUndecodable, kHeaderSize);
    record->extras.atlas = sprite_font_detail::PageRef{font->sprite, font->sprite3D, 0, 0};
    const format::Layout layout = format::ReadLayout(block.data, block.size);
    ReadGlyphRecords(block, layout, *record);
    NoteReferenceBox(*record);
    NoteTextureCoordinates(*record);
    const ChunksRead chunks = ReadChunks(block, layout, *record);
    if (check != nullptr) {
        if (chunks.undecodedPage != 0) return refuse(LoadFaultPageUndecodable, chunks.undecodedPage);
        if (!chunks.whole) return refuse(LoadFaultOutOfMemory, 0);
        check->decoded = screen;
        check->atlasWidth = record->extras.textureWidth;
        check->atlasHeight = record->extras.textureHeight;
    } else if (!chunks.whole) {
        sprite_font_detail::NoteFailure(sprite_font_detail::Failure::OutOfMemory);  // loaded without what did not fit
    }
    if (sprite_font_detail::ColourGlyphsOf(record->extras)) MarkColour(record->extras);
    // A field atlas is drawn differently; the platform learns it once, here.
    const std::int32_t fieldKind = sprite_font_detail::FieldKindOf(record->extras);
    const auto range = static_cast<float>(record->extras.metrics.fieldRange);
    if (fieldKind != 0)
        TellSprite(*font, [&](SpritePlatform& platform, SpriteHandle sprite) { platform.FieldSprite3D(sprite, fieldKind, range); });
    return Enter(*registry, id, owned);
}

using OwnedRecord = std::unique_ptr<FontRecord, RecordDeleter>;

// Pixels as the metrics chunk's 1/64ths; past its 16 bits (or NaN): 0, not stated.
std::int16_t Sixty4ths(float pixels) noexcept {
    const float v = pixels * 64.0f;
    return v >= -32767.0f && v <= 32767.0f ? static_cast<std::int16_t>(std::lround(v)) : std::int16_t{0};
}

// A font of a glyph source: its record and a code-point side without
// glyphs of its own (every glyph comes from the source), its page table
// made once so that pages never move. The record owns source from here,
// also when it fails (false: unsound or out of memory).
bool MakeSourceRecord(OwnedRecord& owned, SpriteFontGlyphSource* source, const GlyphSourceFont& font) noexcept {
    owned.reset(new (std::nothrow) FontRecord{});
    if (!owned) {
        delete source;
        return false;
    }
    FontExtras& extras = owned->extras;
    extras.source = source;
    const SpriteFontMetrics& m = font.metrics;
    if (source == nullptr || m.lineHeight <= 0 || m.lineHeight > 32767 || font.maxPages - 1 >= 65536 ||
        !(m.emSize >= 0.0f && m.emSize < 65536.0f))
        return false;
    owned->font.StyleTransparency = 255;
    owned->font.StyleSize = 1.0f;
    extras.color = 0xFFFFFF;
    extras.hasMetrics = true;
    extras.metrics = format::Metrics{static_cast<std::int16_t>(m.lineHeight), static_cast<std::int16_t>(m.baseline),
                                     CodePageWindows1252, static_cast<std::uint8_t>(m.fieldKind),
                                     static_cast<std::uint16_t>(m.fieldRange),
                                     static_cast<std::uint32_t>(m.emSize * 64.0f + 0.5f),
                                     Sixty4ths(m.underlinePosition), Sixty4ths(m.underlineThickness),
                                     Sixty4ths(m.strikePosition), Sixty4ths(m.strikeThickness)};
    extras.largestLineHeight = m.lineHeight;
    extras.referenceWidth = font.referenceWidth > 0 ? font.referenceWidth : m.lineHeight;
    extras.referenceHeight = m.lineHeight;
    auto* data = new (std::nothrow) sprite_font_detail::UnicodeData{};
    extras.unicode = data;
    if (data == nullptr) return false;
    data->blocks = new (std::nothrow) std::uint32_t[256]{};
    data->pages = new (std::nothrow) GlyphPage[font.maxPages]{};
    // The tables are the source's, borrowed (RecordDeleter lets them be).
    data->layoutTables = font.tableCount != 0 ? const_cast<FontLayoutTable*>(font.tables) : nullptr;
    data->layoutTableCount = data->layoutTables != nullptr ? font.tableCount : 0;
    data->blockCount = 1;
    data->glyphCount = 1;  // finds by code point
    data->kerningPairs = m.kerningPairs != 0 ? 1 : 0;
    data->pageCapacity = font.maxPages;
    return data->blocks != nullptr && data->pages != nullptr;
}

}  // namespace

FontId LoadSpriteFontSource(FontId id, SpriteFontGlyphSource* source, const GlyphSourceFont& font) noexcept {
    const sprite_font_detail::ChangeGuard change;
    OwnedRecord owned;
    Registry* registry = g_registry;
    if (!MakeSourceRecord(owned, source, font) || registry == nullptr || (id != AutoId && id >= kTableSlots) ||
        !Reserve(*registry, owned.get()))
        return 0;
    return Enter(*registry, id, owned);
}

// A size is a record of its own outside the registry: no id, no slot, its
// sprite and what it lays out with taken from the loaded font (Follow).
const SpriteFont* MakeSpriteFontSize(FontId base, SpriteFontGlyphSource* source, const GlyphSourceFont& font) noexcept {
    const SpriteFont* loaded = GetSpriteFont(base);
    OwnedRecord owned;
    if (!MakeSourceRecord(owned, source, font) || loaded == nullptr ||
        sprite_font_detail::ExtrasOf(*loaded).source == nullptr)
        return nullptr;
    owned->extras.standsFor = loaded;
    return &owned.release()->font;
}

void FreeSpriteFontSize(const SpriteFont* font) noexcept {
    // Only a size: a loaded font goes with UnloadSpriteFont.
    if (font == nullptr || sprite_font_detail::ExtrasOf(*font).standsFor == nullptr) return;
    auto* record = const_cast<FontRecord*>(reinterpret_cast<const FontRecord*>(font));
    // The caches' entries of the size go before it does: none is left to be
    // read once its memory is freed.
    sprite_font_detail::RenewFontGeneration(record->extras);
    sprite_font_detail::DropStaleEntries();
    RecordDeleter{}(record);
}

const SpriteFont* sprite_font_detail::Follow(const SpriteFont& sized) noexcept {
    auto& to = *const_cast<FontRecord*>(reinterpret_cast<const FontRecord*>(&sized));
    const SpriteFont* loaded = to.extras.standsFor;
    if (loaded == nullptr) return &sized;
    // Layouts of other threads follow sizes too: the first to see a change
    // copies it, the rest find it copied and write nothing.
    static sprite_font_detail::Mutex follow;
    const std::lock_guard hold(follow);
    const auto set = [](auto& field, const auto& value) {
        if (std::memcmp(&field, &value, sizeof field) != 0) field = value;
    };
    const FontExtras& f = ExtrasOf(*loaded);
    FontExtras& t = to.extras;
    if (t.followed != f.generation) {
        t.kerningOff = f.kerningOff;
        t.fallbackCount = f.fallbackCount;
        std::copy(std::begin(f.fallbacks), std::end(f.fallbacks), std::begin(t.fallbacks));
        t.hasMissingGlyph = f.hasMissingGlyph;
        t.missingGlyph = f.missingGlyph;
        t.missingSet = f.missingSet;
        t.missing = f.missing;
        t.followed = f.generation;
        RenewFontGeneration(t);
    }
    // Drawn through the loaded font's pages, tinted and styled as it is.
    set(t.color, f.color);
    set(t.effects, f.effects);
    set(t.atlas, f.atlas);
    set(t.textureWidth, f.textureWidth);
    set(t.textureHeight, f.textureHeight);
    SpriteFont& font = to.font;
    set(font.sprite, loaded->sprite);
    set(font.sprite3D, loaded->sprite3D);
    set(font.StyleTransparency, loaded->StyleTransparency);
    set(font.StyleSize, loaded->StyleSize);
    set(font.StyleRotation, loaded->StyleRotation);
    set(font.StyleArc, loaded->StyleArc);
    set(font.StyleAlignX, loaded->StyleAlignX);
    set(font.StyleAlignY, loaded->StyleAlignY);
    set(font.StyleMaxLength, loaded->StyleMaxLength);
    return &to.font;
}

const GlyphPage* AddSpriteFontPage(FontId id, const GlyphPage& page) noexcept {
    SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr) return nullptr;
    FontExtras& extras = sprite_font_detail::ExtrasOf(*font);
    sprite_font_detail::UnicodeData* data = extras.unicode;
    if (extras.source == nullptr || data->pageCount == data->pageCapacity) return nullptr;
    if (data->pageCount == 0) {
        // The first page is the font's own sprite, as a baked font's atlas.
        font->sprite = page.sprite;
        font->sprite3D = page.sprite3D;
        extras.atlas = page;
        extras.textureWidth = page.textureWidth;
        extras.textureHeight = page.textureHeight;
    }
    data->pages[data->pageCount] = page;
    return &data->pages[data->pageCount++];
}

SpriteFontGlyphSource* GetSpriteFontSource(FontId id) noexcept {
    const SpriteFont* font = GetSpriteFont(id);
    return font == nullptr ? nullptr : sprite_font_detail::ExtrasOf(*font).source;
}

void sprite_font_detail::RenewFontGeneration(FontExtras& extras) noexcept {
    // Also when a layout of another thread follows a font's change onto one of its sizes.
    static std::atomic<std::uint64_t> last{0};
    extras.generation = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SpriteFontFrameDone() noexcept {
    Registry* registry = g_registry;
    if (registry == nullptr) return;
    for (const auto& record : registry->fonts)
        if (record->extras.source != nullptr) record->extras.source->Frame();
}

void SetSpritePlatform(SpritePlatform* platform) noexcept { g_platform = platform; }

SpritePlatform* GetSpritePlatform() noexcept { return g_platform; }

namespace {

constexpr SpriteFontConfig kDefaultConfig{kShapingCacheBytes, kShapingWordCacheBytes, kShapingCacheBytes,
                                          std::size_t{16} << 20, 64};
SpriteFontConfig g_config = kDefaultConfig;

struct UnloadHook {
    void (*hook)(FontId, void*);
    void* user;
};
UnloadHook g_hooks[8];
std::size_t g_hookCount = 0;

}  // namespace

bool AddSpriteFontUnloadHook(void (*hook)(FontId font, void* user), void* user) noexcept {
    const sprite_font_detail::ChangeGuard change;
    if (hook == nullptr || g_hookCount == std::size(g_hooks)) return false;
    g_hooks[g_hookCount++] = UnloadHook{hook, user};
    return true;
}

const SpriteFontConfig& GetSpriteFontConfig() noexcept { return g_config; }

void InitSpriteFonts() noexcept { InitSpriteFonts(nullptr); }

void InitSpriteFonts(const SpriteFontConfig* config) noexcept {
    sprite_font_detail::ClearFailure();
    sprite_font_detail::TakeDrawingThread();
    const sprite_font_detail::ChangeGuard change;
    SpriteFontConfig c = config != nullptr ? *config : SpriteFontConfig{};
    const auto given = [](std::size_t& field, std::size_t fallback) { field = field != 0 ? field : fallback; };
    given(c.shapedTextBytes, kDefaultConfig.shapedTextBytes);
    given(c.shapedWordBytes, kDefaultConfig.shapedWordBytes);
    given(c.laidLineBytes, kDefaultConfig.laidLineBytes);
    given(c.scratchBytes, kDefaultConfig.scratchBytes);
    given(c.shaperFaces, kDefaultConfig.shaperFaces);
    // New bounds start from empty caches rather than trimming each.
    if (std::memcmp(&c, &g_config, sizeof c) != 0) {
        g_config = c;
        ReleaseSpriteFontScratch();
    }
    if (g_registry != nullptr) return;  // a second set-up must not drop loaded fonts
    auto* registry = new (std::nothrow) Registry;
    if (registry != nullptr) registry->table.reset(new (std::nothrow) SpriteFont* [kTableSlots] {});
    if (registry == nullptr || !registry->table) {
        delete registry;
        sprite_font_detail::NoteFailure(sprite_font_detail::Failure::OutOfMemory);
        return;
    }
    g_registry = registry;
}

FontId LoadSpriteFont(FontId id, const void* data) noexcept {
    return Load(id, Block{static_cast<const unsigned char*>(data), data ? UnknownSize : 0}, nullptr);
}

FontId LoadSpriteFont(FontId id, const void* data, std::size_t size) noexcept {
    if (size == UnknownSize) size = UnknownSize - 1;  // a known size, however large
    return Load(id, Block{static_cast<const unsigned char*>(data), data ? size : 0}, nullptr);
}

FontId LoadSpriteFontChecked(FontId id, const void* data, std::size_t size, SpriteFontLoadReport* report) noexcept {
    SpriteFontLoadReport local;
    SpriteFontLoadReport& found = report != nullptr ? *report : local;
    found = SpriteFontLoadReport{};
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr) size = 0;
    if (size == UnknownSize) size = UnknownSize - 1;  // as LoadSpriteFont: a known size, however large
    // The structure first, so that the platform never sees a block that is no font.
    if (!sprite_font_detail::ExamineBlock(bytes, size, found)) {
        sprite_font_detail::NoteFailureText(found.message);
        return 0;
    }
    return Load(id, Block{bytes, size}, &found);
}

namespace {

// The whole of a regular file; a directory, device or pipe is no font file
// (and a device may have no end).
SpriteFontLoadFault ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) noexcept {
    if (path == nullptr) return LoadFaultFileNotOpened;
    std::FILE* file = nullptr;
    SpriteFontLoadFault fault = LoadFaultNone;
    try {
        std::error_code error;
        const std::filesystem::path name(path);
        if (!std::filesystem::is_regular_file(name, error)) return LoadFaultFileNotOpened;
        const std::uintmax_t length = std::filesystem::file_size(name, error);
        if (error) return LoadFaultFileNotOpened;
        if (length > bytes.max_size()) return LoadFaultOutOfMemory;
        file = std::fopen(path, "rb");
        if (file == nullptr) return LoadFaultFileNotOpened;
        bytes.resize(static_cast<std::size_t>(length));
        // A file that shrank since is read as far as it goes; the load judges what is there.
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        if (std::ferror(file)) fault = LoadFaultFileReadFailed;
        bytes.resize(got);
    } catch (...) {
        fault = LoadFaultOutOfMemory;
    }
    if (file != nullptr) std::fclose(file);
    return fault;
}

}  // namespace

FontId LoadSpriteFontFile(FontId id, const char* path, SpriteFontLoadReport* report) noexcept {
    std::vector<unsigned char> bytes;
    const SpriteFontLoadFault fault = ReadWholeFile(path, bytes);
    if (fault != LoadFaultNone) {
        if (report != nullptr) {
            *report = SpriteFontLoadReport{};
            report->size = bytes.size();
            sprite_font_detail::NoteLoadFault(*report, fault, 0);
        }
        sprite_font_detail::NoteFailureText(sprite_font_detail::LoadFaultText(fault));
        return 0;
    }
    return LoadSpriteFontChecked(id, bytes.data(), bytes.size(), report);
}

std::int32_t UnloadSpriteFont(FontId id) noexcept {
    const sprite_font_detail::ChangeGuard change;
    Registry* registry = g_registry;
    SpriteFont* font = sprite_font_detail::FontFor(id);
    if (registry == nullptr || font == nullptr) return 0;
    // The hooks hear of every id the font goes by while its tables are there.
    const auto tell = [](FontId unloaded) {
        for (std::size_t i = 0; i < g_hookCount; ++i) g_hooks[i].hook(unloaded, g_hooks[i].user);
    };
    for (std::size_t slot = 0; slot < kTableSlots; ++slot) {
        if (registry->table[slot] != font) continue;
        tell(slot);
        registry->table[slot] = nullptr;
    }
    tell(reinterpret_cast<FontId>(font));
    for (const auto& other : registry->fonts) {
        FontExtras& extras = other->extras;
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < extras.fallbackCount; ++i)
            if (extras.fallbacks[i] != font) extras.fallbacks[kept++] = extras.fallbacks[i];
        // Only the fonts that fell back on it lay out again.
        if (kept != extras.fallbackCount) sprite_font_detail::RenewFontGeneration(extras);
        extras.fallbackCount = kept;
    }
    sprite_font_detail::RenewFontGeneration(sprite_font_detail::ExtrasOf(*font));
    sprite_font_detail::DropStaleEntries();
    ReleaseSprites(*font);
    registry->handles.erase(reinterpret_cast<FontId>(font));
    auto& fonts = registry->fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (&fonts[i]->font != font) continue;
        fonts[i] = std::move(fonts.back());
        fonts.pop_back();  // frees the record
        break;
    }
    return 1;
}

SpriteFont* GetSpriteFont(FontId id) noexcept {
    const Registry* registry = g_registry;
    if (registry == nullptr) return nullptr;
    if ((id & kSmallIdMask) == 0) return registry->table[id];
    // Only values a load returned are fonts; anything else is never dereferenced.
    if (registry->handles.find(id) == registry->handles.end()) return nullptr;
    return reinterpret_cast<SpriteFont*>(id);
}

std::int32_t SetSpriteFontStyle(FontId id, std::int32_t kind, float value) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr) return 0;
    switch (kind) {
        case StyleTransparency: font->StyleTransparency = RoundToInt32(value); break;
        case StyleSize: font->StyleSize = value; break;
        case StyleRotation: font->StyleRotation = value; break;
        case StyleArc: font->StyleArc = value; break;
        case StyleAlignX: font->StyleAlignX = value; break;
        case StyleAlignY: font->StyleAlignY = value; break;
        case StyleMaxLength: font->StyleMaxLength = value; break;
        default: break;
    }
    return 0;
}

std::int32_t GetSpriteFontSlotKerning(FontId id, unsigned char first, unsigned char second) noexcept {
    const SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr) return 0;
    return sprite_font_detail::KerningOf(sprite_font_detail::ExtrasOf(*font), first, second);
}

std::int32_t SetSpriteFontColor(FontId id, std::uint32_t rgb) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr) return 0;
    rgb &= 0xFFFFFF;
    sprite_font_detail::ExtrasOf(*font).color = rgb;
    TellSprite(*font, [&](SpritePlatform& platform, SpriteHandle sprite) { platform.ColorSprite3D(sprite, rgb); });
    return 0;
}

bool GetSpriteFontMetrics(FontId id, SpriteFontMetrics* out) noexcept {
    const SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr || out == nullptr) return false;
    const FontExtras& extras = sprite_font_detail::ExtrasOf(*font);
    out->lineHeight = sprite_font_detail::LineHeightOf(extras);
    out->baseline = extras.hasMetrics ? extras.metrics.baseline : 0;
    out->codePage = extras.hasMetrics ? static_cast<std::int32_t>(extras.metrics.codePage) : 0;
    out->fieldKind = sprite_font_detail::FieldKindOf(extras);
    out->fieldRange = out->fieldKind != 0 ? extras.metrics.fieldRange : 0;
    out->kerningPairs = static_cast<std::int32_t>(extras.kerningPairs);
    out->color = extras.color;
    out->hasMetrics = extras.hasMetrics;
    out->emSize = static_cast<float>(EmSizeOf(extras)) / 64.0f;
    out->ownColors = sprite_font_detail::ColourGlyphsOf(extras);
    const sprite_font_detail::Decoration d = sprite_font_detail::DecorationOf(extras);
    out->underlinePosition = d.underlinePosition;
    out->underlineThickness = d.underlineThickness;
    out->strikePosition = d.strikePosition;
    out->strikeThickness = d.strikeThickness;
    return true;
}

sprite_font_detail::Decoration sprite_font_detail::DecorationOf(const FontExtras& extras) noexcept {
    const format::Metrics& m = extras.metrics;
    const float line = static_cast<float>(LineHeightOf(extras)), thick = std::max(line / 20.0f, 1.0f);
    const bool under = m.underlineThickness > 0, strike = m.strikeThickness > 0;
    return Decoration{under ? m.underlinePosition / 64.0f : line / 16.0f, under ? m.underlineThickness / 64.0f : thick,
                      strike ? m.strikePosition / 64.0f : line / -4.0f, strike ? m.strikeThickness / 64.0f : thick};
}

namespace {

float Distance(float v) noexcept { return v > 0.0f ? v : 0.0f; }  // NaN fails the test: 0

}  // namespace

std::int32_t SetSpriteFontFieldEffects(FontId id, const SpriteFontFieldEffects& effects) noexcept {
    const sprite_font_detail::ChangeGuard change;
    SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr) return 0;
    FontExtras& extras = sprite_font_detail::ExtrasOf(*font);
    if (sprite_font_detail::FieldKindOf(extras) == 0) return 0;
    SpriteFontFieldEffects e = effects;
    e.outlineWidth = Distance(e.outlineWidth);
    e.shadowSoftness = Distance(e.shadowSoftness);
    // Offsets keep their sign; only NaN is meaningless.
    if (e.shadowOffsetX != e.shadowOffsetX) e.shadowOffsetX = 0.0f;
    if (e.shadowOffsetY != e.shadowOffsetY) e.shadowOffsetY = 0.0f;
    e.outlineColor &= 0xFFFFFF;
    e.shadowColor &= 0xFFFFFF;
    e.shadowOpacity = e.shadowOpacity < 0 ? 0 : e.shadowOpacity > 255 ? 255 : e.shadowOpacity;
    extras.effects = e;
    TellSprite(*font, [&](SpritePlatform& platform, SpriteHandle sprite) { platform.FieldEffectsSprite3D(sprite, e); });
    return 0;
}

bool GetSpriteFontFieldEffects(FontId id, SpriteFontFieldEffects* out) noexcept {
    const SpriteFont* font = sprite_font_detail::FontFor(id);
    if (font == nullptr || out == nullptr) return false;
    *out = sprite_font_detail::ExtrasOf(*font).effects;
    return true;
}
