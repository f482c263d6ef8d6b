// A font's code-point side, made once at load in time linear in its glyphs.
#include "unicode_load.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "route.h"

namespace sprite_font_detail {

namespace format = sprite_font_format;

namespace {

// Pages of one size that all decoded are handed to the platform as a group.
void GroupPages(const UnicodeData& data, SpritePlatform* platform) noexcept {
    if (platform == nullptr || data.pageCount < 2) return;
    SpriteHandle sprites[format::kMaxPages];
    for (std::uint32_t i = 0; i < data.pageCount; ++i) {
        const PageRef& page = data.pages[i];
        if (page.sprite3D == 0 || page.textureWidth != data.pages[0].textureWidth ||
            page.textureHeight != data.pages[0].textureHeight || page.textureWidth <= 0)
            return;
        sprites[i] = page.sprite3D;
    }
    platform->GroupSprite3DPages(sprites, data.pageCount);
}

void MakePages(UnicodeData& data, const UnicodeChunks& chunks, const FontExtras& extras,
               SpritePlatform* platform) noexcept {
    data.pages[0] = extras.atlas;
    for (const format::Page& page : chunks.pages) {
        PageRef& ref = data.pages[page.index];
        if (ref.sprite != 0 || ref.sprite3D != 0 || platform == nullptr) continue;  // the first chunk of an index holds
        ref.sprite = platform->CreateSprite(AutoHandle, page.png, page.length, SpriteFlag3D | SpriteFlagAlpha);
        ref.sprite3D = ref.sprite == 0 ? 0 : platform->CreateSprite3D(AutoHandle, ref.sprite);
        if (ref.sprite3D != 0 && !platform->Sprite3DTextureSize(ref.sprite3D, &ref.textureWidth, &ref.textureHeight))
            ref.textureWidth = ref.textureHeight = 0;
    }
}

// screen: a platform was installed at load, so a page without a 3D sprite
// failed to decode; without one no page has a sprite, and the glyph's quad
// is still reported.
UnicodeGlyph MakeGlyph(const format::UnicodeRecord& r, const UnicodeData& data, bool screen) noexcept {
    UnicodeGlyph g{};
    g.slot = GlyphSlot{1, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight};
    g.codePoint = r.codePoint;
    g.pageIndex = r.page;
    // A page the font does not have, or one that did not decode, draws nothing.
    const PageRef* page = r.page < data.pageCount ? &data.pages[r.page] : nullptr;
    g.page = page != nullptr && (page->sprite3D != 0 || !screen) ? page : nullptr;
    const std::int32_t w = g.page != nullptr ? g.page->textureWidth : 0;
    const std::int32_t h = g.page != nullptr ? g.page->textureHeight : 0;
    g.uv = w > 0 && h > 0 ? UvOf(r.srcX, r.srcY, r.srcWidth, r.srcHeight, w, h)
                          : GlyphUv{0, 0, 0, 0, false, false, r.srcX, r.srcY, r.srcWidth, r.srcHeight};
    return g;
}

// The pages' sprites, when the font cannot keep them (the atlas is the font's own).
void ReleasePages(const UnicodeData& data, SpritePlatform* platform) noexcept {
    if (platform == nullptr) return;
    for (std::uint32_t i = 1; i < data.pageCount; ++i) {
        if (data.pages[i].sprite3D != 0) platform->DeleteSprite3D(data.pages[i].sprite3D);
        if (data.pages[i].sprite != 0) platform->DeleteSprite(data.pages[i].sprite);
    }
}

bool MakeKerning(UnicodeData& data, const UnicodeChunks& chunks) noexcept {
    std::uint64_t pairs = 0;
    for (const auto& [chunk, count] : chunks.kerning) pairs += count;
    if (pairs == 0) return true;
    std::uint32_t size = 16;
    while (size < 2 * pairs) size *= 2;
    data.kerningKeys = new (std::nothrow) std::uint64_t[size]{};
    data.kerningAmounts = new (std::nothrow) std::int16_t[size]{};
    if (data.kerningKeys == nullptr || data.kerningAmounts == nullptr) return false;
    data.kerningMask = size - 1;
    for (const auto& [chunk, count] : chunks.kerning) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const format::UnicodeKerningPair pair = format::ReadUnicodeKerningPair(chunk, i);
            if (!format::IsGlyphCodePoint(pair.first) || !format::IsGlyphCodePoint(pair.second) || pair.amount == 0)
                continue;
            const std::uint64_t key = (std::uint64_t{pair.first} << 21 | pair.second) + 1;
            std::uint32_t slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & data.kerningMask;
            while (data.kerningKeys[slot] != 0 && data.kerningKeys[slot] != key) slot = (slot + 1) & data.kerningMask;
            if (data.kerningKeys[slot] == key) continue;  // the first amount of a pair holds
            data.kerningKeys[slot] = key;
            data.kerningAmounts[slot] = pair.amount;
            ++data.kerningPairs;
        }
    }
    return true;
}

// The lookup by glyph index: links give code-point glyphs their indices
// (the first code point of an index holds), then the index-only records
// follow the code-point glyphs from glyph number `next` on.
bool MakeIndices(UnicodeData& data, const UnicodeChunks& chunks, std::uint32_t next, bool screen) noexcept {
    if (!chunks.hasIndices) return true;
    const format::GlyphIndexTable& table = chunks.indices;
    data.faceGlyphCount = table.faceGlyphs;
    const std::size_t most = std::size_t{table.linkCount} + table.recordCount;
    if (most == 0) return true;
    // Each key is a glyph index above the order it came in, so one plain
    // sort puts a shared glyph's first link first; numbers[order] is its glyph.
    if (most > 0xFFFFFFFFu) return false;
    auto* keys = new (std::nothrow) std::uint64_t[most];
    auto* numbers = new (std::nothrow) std::uint32_t[most];
    const auto drop = [&] {
        delete[] keys;
        delete[] numbers;
    };
    if (keys == nullptr || numbers == nullptr) {
        drop();
        return false;
    }
    std::size_t count = 0;
    const auto add = [&](std::uint32_t glyphIndex, std::uint32_t number) {
        keys[count] = std::uint64_t{glyphIndex} << 32 | count;
        numbers[count++] = number;
    };
    for (std::uint32_t i = 0; i < table.linkCount; ++i) {
        const format::GlyphLink link = format::ReadGlyphLink(table, i);
        // A link to a character the font has no record of, or to glyph 0, leads nowhere.
        if (link.glyphIndex == 0 || data.blocks == nullptr) continue;
        const std::uint32_t number = data.blocks[std::size_t{data.top[link.codePoint >> 8]} << 8 | (link.codePoint & 0xFF)];
        if (number == 0 || data.glyphs[number].glyphIndex != 0) continue;
        data.glyphs[number].glyphIndex = link.glyphIndex;
        add(link.glyphIndex, number);
    }
    for (std::uint32_t i = 0; i < table.recordCount; ++i) {
        const format::GlyphIndexRecord r = format::ReadGlyphIndexRecord(table, i);
        data.glyphs[next] = MakeGlyph(r.glyph, data, screen);
        data.glyphs[next].glyphIndex = r.glyphIndex;
        add(r.glyphIndex, next++);
    }
    // Two characters may share a glyph: its first link holds.
    std::sort(keys, keys + count);
    data.indexKeys = new (std::nothrow) std::uint32_t[count + 1];
    data.indexGlyphs = new (std::nothrow) std::uint32_t[count + 1];
    if (data.indexKeys == nullptr || data.indexGlyphs == nullptr) {
        drop();
        return false;
    }
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto glyphIndex = static_cast<std::uint32_t>(keys[i] >> 32);
        if (kept != 0 && data.indexKeys[kept - 1] == glyphIndex) continue;
        data.indexKeys[kept] = glyphIndex;
        data.indexGlyphs[kept++] = numbers[keys[i] & 0xFFFFFFFFu];
    }
    data.indexCount = kept;
    drop();
    return true;
}

// A copy of the layout tables: the block is gone after the load.
bool CopyLayout(UnicodeData& data, const UnicodeChunks& chunks) noexcept {
    if (!chunks.hasLayout) return true;
    const format::LayoutTables& tables = chunks.layout;
    data.layoutBytes = new (std::nothrow) std::uint8_t[tables.length];
    data.layoutTables = new (std::nothrow) format::LayoutTable[tables.count];
    if (data.layoutBytes == nullptr || data.layoutTables == nullptr) return false;
    std::memcpy(data.layoutBytes, tables.payload, tables.length);
    for (std::uint32_t i = 0; i < tables.count; ++i) {
        format::LayoutTable table = format::ReadLayoutTable(tables, i);
        table.data = data.layoutBytes + (table.data - tables.payload);
        data.layoutTables[i] = table;
    }
    data.layoutTableCount = tables.count;
    if (data.faceGlyphCount == 0) data.faceGlyphCount = tables.maxpGlyphs;
    return true;
}

}  // namespace

const UnicodeGlyph* UnicodeData::FindIndex(std::uint32_t glyphIndex) const noexcept {
    const std::uint32_t* begin = indexKeys;
    const std::uint32_t* end = begin + indexCount;
    const std::uint32_t* at = std::lower_bound(begin, end, glyphIndex);
    if (at == end || *at != glyphIndex) return nullptr;
    return &glyphs[indexGlyphs[at - begin]];
}

const format::LayoutTable* UnicodeData::FindLayoutTable(std::uint32_t tag) const noexcept {
    const format::LayoutTable* begin = layoutTables;
    const format::LayoutTable* end = begin + layoutTableCount;
    const format::LayoutTable* at =
        std::lower_bound(begin, end, tag, [](const format::LayoutTable& t, std::uint32_t k) { return t.tag < k; });
    return at == end || at->tag != tag ? nullptr : at;
}

void FreeUnicode(UnicodeData* data) noexcept {
    if (data == nullptr) return;
    delete[] data->indexKeys;
    delete[] data->indexGlyphs;
    delete[] data->layoutBytes;
    delete[] data->layoutTables;
    delete[] data->blocks;
    delete[] data->glyphs;
    delete[] data->pages;
    delete[] data->kerningKeys;
    delete[] data->kerningAmounts;
    delete data;
}

bool BuildUnicode(FontRecord& record, const UnicodeChunks& chunks, SpritePlatform* platform) noexcept {
    FontExtras& extras = record.extras;
    std::uint32_t pageCount = 1;
    for (const format::Page& page : chunks.pages)
        if (page.index + 1 > pageCount) pageCount = page.index + 1;
    std::uint64_t records = 0;
    for (const auto& [chunk, count] : chunks.glyphs) records += count;
    const std::uint32_t indexRecords = chunks.hasIndices ? chunks.indices.recordCount : 0;
    if (records == 0 && pageCount == 1 && !chunks.hasMissing && !chunks.hasIndices && !chunks.hasLayout)
        return true;  // a font of bytes only

    auto* data = new (std::nothrow) UnicodeData;
    if (data == nullptr) return false;
    data->pages = new (std::nothrow) PageRef[pageCount]{};
    if (data->pages == nullptr) {
        FreeUnicode(data);
        return false;
    }
    data->pageCount = pageCount;
    MakePages(*data, chunks, extras, platform);
    GroupPages(*data, platform);

    // Which blocks of 256 code points hold a glyph; block 0 holds none.
    static_assert(UnicodeData::kTopEntries < 0xFFFF);
    for (std::uint16_t& entry : data->top) entry = 0;
    std::uint32_t blocks = 1;
    for (const auto& [chunk, count] : chunks.glyphs) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const format::UnicodeRecord r = format::ReadUnicodeRecord(chunk, i);
            if (!format::IsGlyphCodePoint(r.codePoint) || data->top[r.codePoint >> 8] != 0) continue;
            data->top[r.codePoint >> 8] = static_cast<std::uint16_t>(blocks++);
        }
    }
    data->blockCount = blocks;
    data->blocks = new (std::nothrow) std::uint32_t[std::size_t{blocks} << 8]{};
    // Each record took 21 bytes of the block, so the count fits a size_t (wasm's too).
    data->glyphs = new (std::nothrow) UnicodeGlyph[static_cast<std::size_t>(records + indexRecords + 1)]{};
    if (data->blocks == nullptr || data->glyphs == nullptr || !MakeKerning(*data, chunks)) {
        ReleasePages(*data, platform);
        FreeUnicode(data);
        return false;
    }
    // A font with no byte glyph takes its line height and reference box from
    // these records: else its lines would stand 0 apart and its fallbacks'
    // baselines sit at its top.
    bool bytesHaveGlyph = false;
    for (const GlyphSlot& slot : record.font.glyphs) bytesHaveGlyph |= slot.present != 0;
    std::uint32_t glyphs = 1;
    for (const auto& [chunk, count] : chunks.glyphs) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const format::UnicodeRecord r = format::ReadUnicodeRecord(chunk, i);
            if (!format::IsGlyphCodePoint(r.codePoint)) continue;
            std::uint32_t& number = data->blocks[std::size_t{data->top[r.codePoint >> 8]} << 8 | (r.codePoint & 0xFF)];
            if (number != 0) continue;  // the first record of a code point holds
            data->glyphs[glyphs] = MakeGlyph(r, *data, platform != nullptr);
            number = glyphs++;
            if (r.lineHeight > extras.largestLineHeight) extras.largestLineHeight = r.lineHeight;
            if (bytesHaveGlyph) continue;
            if (glyphs == 2 || r.srcWidth > extras.referenceWidth) extras.referenceWidth = r.srcWidth;
            if (glyphs == 2 || r.srcHeight > extras.referenceHeight) extras.referenceHeight = r.srcHeight;
        }
    }
    data->glyphCount = glyphs + indexRecords;
    if (!MakeIndices(*data, chunks, glyphs, platform != nullptr) || !CopyLayout(*data, chunks)) {
        ReleasePages(*data, platform);
        FreeUnicode(data);
        return false;
    }
    if (chunks.hasMissing) {
        extras.hasMissingGlyph = true;
        extras.missingGlyph = MakeGlyph(chunks.missing, *data, platform != nullptr);
    }
    // A font with pages or a missing glyph but no records by code point
    // still reads UTF-8 through its code page.
    if (records == 0) {
        data->glyphCount = 0;
    }
    extras.unicode = data;
    return true;
}

}  // namespace sprite_font_detail
