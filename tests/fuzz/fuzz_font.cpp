// Fuzzes the sized load of a packed font, its glyph records and the chunk
// list after them (kerning pairs, metrics, glyphs by code point, pages,
// pairs of code points, the missing glyph, glyphs by glyph index and layout
// tables; every glyph index and table found again), then measures and draws with the
// loaded font on the recording platform, single lines and blocks, under
// styles that between them take every branch of measuring and drawing; walks
// UTF-8 through it and a fallback font, and unloads it. Then the checked
// load of the same block under the true magic: the same font, or nothing
// left behind.
//
// The 16 bytes of the magic are never read by the load, so the fuzzer's
// mutations of them steer the harness instead: texture size, a failing atlas,
// the id to load under, and the block's settings. The last bytes of the
// input double as a UTF-8 text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "font_extras.h"
#include "packed_font_builder.h"
#include "recording_platform.h"
#include <spritefont/sprite_font.h>

namespace {

using test_support::Op;

struct Setting {
    std::int32_t kind;
    float value;
};

// Applied one after another, with a measure and two draws after each.
constexpr Setting kSettings[] = {
    {StyleTransparency, 255.0f},  // the load's defaults: the straight layout
    {StyleMaxLength, 100.0f},     // cut glyphs
    {StyleSize, 2.0f},            // cut glyphs keep their scale
    {StyleAlignX, 0.5f},          // anchoring measures first
    {StyleAlignY, -1.0f},
    {StyleRotation, 30.0f},  // the rotated layout
    {StyleArc, 15.0f},       // bent, dividing by each lineHeight
    {StyleSize, -0.75f},     // quads of negative size, a pen running backwards
    {StyleArc, -3.0e38f},
    {StyleRotation, -0.0f},
};

void Check(bool ok) {
    if (!ok) __builtin_trap();  // a broken promise is a finding like a crash
}

// The recording platform knows every 3D sprite by a linear search; the
// harness draws only with the newest font (its atlas and pages) and the
// fallback, so it answers for this input's sprites directly and keeps inputs
// fast.
class FuzzPlatform : public test_support::RecordingPlatform {
public:
    std::vector<SpriteHandle> made3D;  // this input's 3D sprites, and the fallback's
    SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) override {
        const SpriteHandle made = RecordingPlatform::CreateSprite3D(request, sprite);
        if (made != 0) made3D.push_back(made);
        return made;
    }
    bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) override {
        if (sprite3D == 0 || !Made(sprite3D)) return false;
        *width = textureWidth;
        *height = textureHeight;
        return true;
    }
    bool Made(SpriteHandle sprite3D) const {
        for (SpriteHandle made : made3D)
            if (made == sprite3D) return true;
        return false;
    }
};

// A font of code points the loaded font may fall back on: a glyph on its
// atlas, one on a page, one the fuzzed font's seeds also have.
FontId LoadFallback() {
    using test_support::CellGlyphAt;
    const std::vector<unsigned char> block =
        test_support::PackedFontBuilder()
            .Glyphs({CellGlyphAt('B'), CellGlyphAt(0x3042, 1), CellGlyphAt(0x4E00, 0, 31)})
            .Page(1, test_support::TinyPng())
            .Metrics(40, 30, 0)
            .Build();
    return LoadSpriteFont(AutoId, block.data(), block.size());
}

bool IsCharacter(char32_t c) { return c >= 1 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::int16_t Read16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// How many of the logged displays show something: the quads query must
// report exactly those.
std::size_t ShownDisplays(const std::vector<test_support::Call>& log) {
    std::size_t shown = 0;
    std::int32_t width = 0, height = 0;
    for (const test_support::Call& call : log) {
        if (call.op == Op::Zoom) width = call.i[0], height = call.i[1];
        const bool visible = width != 0 && height != 0 && ((width < 0) == (height < 0));
        if (call.op == Op::Display && visible) ++shown;
    }
    return shown;
}

std::size_t CountOf(const std::vector<test_support::Call>& log, Op op) {
    std::size_t n = 0;
    for (const test_support::Call& call : log) n += call.op == op ? 1 : 0;
    return n;
}

// Bytes 7..15 of the magic: alignment (any value, also outside TextAlign),
// line limit, wrap width, line spacing (any float bits), kerning.
TextBlock SteeredBlock(const std::uint8_t* data, std::size_t size) {
    TextBlock block;
    if (size < 16) return block;
    block.align = static_cast<TextAlign>(static_cast<std::int8_t>(data[7]) % 6);
    block.maxLines = static_cast<std::int8_t>(data[8]);
    block.wrapWidth = Read16(data + 9);
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + 11, sizeof bits);
    std::memcpy(&block.lineSpacing, &bits, sizeof bits);
    block.kerning = (data[15] & 1) != 0;
    return block;
}

// What the header promises of every extent.
void CheckExtent(const TextExtent& extent, const TextBlock& block) {
    Check(extent.lines >= 1 && extent.width >= 0);
    if (block.maxLines > 0) Check(extent.lines <= block.maxLines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzPlatform platform;
    static const FontId fallback = [] {
        InitSpriteFonts();
        SetSpritePlatform(&platform);
        return LoadFallback();
    }();
    const SpriteHandle fallback3D = GetSpriteFont(fallback)->sprite3D;
    platform.made3D.assign(1, fallback3D);

    platform.log.clear();
    platform.failSprite = false;
    platform.textureWidth = 1024;
    platform.textureHeight = 1024;
    FontId id = AutoId;
    if (size >= 16) {
        platform.textureWidth = Read16(data);
        platform.textureHeight = Read16(data + 2);
        platform.failSprite = (data[4] & 1) != 0;
        if (data[4] & 2) id = static_cast<FontId>(data[5] | data[6] << 8);
    }

    const FontId handle = LoadSpriteFont(id, data, size);
    Check(handle > 0xFFFF);
    SpriteFont* font = GetSpriteFont(handle);
    Check(font != nullptr && reinterpret_cast<FontId>(font) == handle);
    if (id != AutoId) Check(GetSpriteFont(id) == font);
    Check(font->glyphs[0].present == 0);
    Check(font->StyleTransparency == 255 && font->StyleSize == 1.0f && font->StyleRotation == 0.0f);

    // The atlas is offered exactly the bytes behind the header, never more.
    if (size > 20) {
        Check(!platform.log.empty() && platform.log[0].op == Op::CreateSprite);
        Check(platform.log[0].data == data + 20 && platform.log[0].size == size - 20);
    }
    const SpriteHandle sprite3D = font->sprite3D;

    // The input's tail as a text: it ends at the first 0 byte, or after 64.
    char tail[65] = {};
    const std::size_t tailLength = size < 64 ? size : 64;
    std::memcpy(tail, data + size - tailLength, tailLength);
    char everyByte[256];
    for (int i = 0; i < 255; ++i) everyByte[i] = static_cast<char>(i + 1);
    everyByte[255] = 0;
    // The same without the space, which writes no quad on the short way
    // (the per-glyph calls still show it): the two ways are compared on it.
    char noSpace[255];
    for (int i = 0, n = 0; i < 255; ++i)
        if (everyByte[i] != ' ') noSpace[n++] = everyByte[i];
    noSpace[254] = 0;

    // Glyphs by index: ascending, below the face's count, each found again
    // as itself; every layout table inside the font's own copy and found by its tag.
    if (const sprite_font_detail::UnicodeData* unicode = sprite_font_detail::ExtrasOf(*font).unicode) {
        for (std::uint32_t i = 0; i < unicode->indexCount; ++i) {
            const std::uint32_t key = unicode->indexKeys[i];
            Check(i == 0 || unicode->indexKeys[i - 1] < key);
            Check(unicode->faceGlyphCount == 0 || key < unicode->faceGlyphCount);
            const sprite_font_detail::UnicodeGlyph* glyph = unicode->FindIndex(key);
            Check(glyph != nullptr && glyph->glyphIndex == key);
            Check(glyph->codePoint == 0 || unicode->Find(glyph->codePoint) == glyph);
        }
        Check(unicode->FindIndex(unicode->faceGlyphCount + 1) == nullptr || unicode->faceGlyphCount == 0);
        std::size_t tableBytes = 0;
        for (std::uint32_t i = 0; i < unicode->layoutTableCount; ++i) {
            const sprite_font_format::LayoutTable& table = unicode->layoutTables[i];
            Check(table.data >= unicode->layoutBytes && table.data + table.length <= unicode->layoutBytes + size);
            Check(unicode->FindLayoutTable(table.tag) == &table);
            // Touch every byte, so the sanitizer sees any read past the copy.
            for (std::uint32_t b = 0; b < table.length; ++b) tableBytes += table.data[b];
        }
        Check(tableBytes < ~std::size_t{0});
    }

    // Kerning: no pair ever names code 0, and the count is of real pairs.
    SpriteFontMetrics metrics{};
    Check(GetSpriteFontMetrics(handle, &metrics));
    Check(metrics.kerningPairs >= 0 && metrics.kerningPairs <= 255 * 255 && metrics.color == 0xFFFFFF);
    std::int32_t pairs = 0;
    for (int first = 0; first < 256; ++first) {
        Check(GetSpriteFontSlotKerning(handle, 0, static_cast<unsigned char>(first)) == 0);
        Check(GetSpriteFontSlotKerning(handle, static_cast<unsigned char>(first), 0) == 0);
        // Counting every pair is slow; a steering bit asks for it.
        if (first == 0 || metrics.kerningPairs == 0 || size < 16 || (data[15] & 2) == 0) continue;
        for (int second = 1; second < 256; ++second)
            pairs += GetSpriteFontSlotKerning(handle, static_cast<unsigned char>(first), static_cast<unsigned char>(second)) != 0;
    }
    if (size >= 16 && (data[15] & 2) != 0) Check(pairs == metrics.kerningPairs);

    const TextBlock steered = SteeredBlock(data, size);
    TextBlock wrapped;
    wrapped.wrapWidth = 100;
    wrapped.align = TextAlignJustify;
    wrapped.maxLines = 3;
    char lines[] = "A V\nAVAV-VA  VA\r\n\n  WAV AV AVA";

    for (const Setting& setting : kSettings) {
        Check(SetSpriteFontStyle(handle, setting.kind, setting.value) == 0);
        platform.log.clear();
        (void)SpriteFontTextWidth(handle, everyByte, -1.0f);
        (void)SpriteFontTextHeight(handle, tail, -1.0f);
        Check(DrawSpriteFontText(handle, 400, 300, everyByte, -1.0f, -1.0f) == 0);
        // The quads are the glyphs that drawing shows, wherever they land.
        if (sprite3D != 0) {
            const std::size_t shown = ShownDisplays(platform.log);
            GlyphQuad quads[4];
            Check(GetSpriteTextQuads({.font = handle, .text = everyByte, .encoding = TextEncodingBytes,
                                      .size = -1.0f, .x = 400, .y = 300}, quads, 4) == shown);
            const TextBounds box = GetSpriteTextBounds({.font = handle, .text = everyByte,
                                                        .encoding = TextEncodingBytes, .x = 400,
                                                        .y = 300});
            Check(shown == 0 ? (box.left == 0 && box.right == 0) : !(box.right < box.left));
            // A platform that takes quads is handed exactly what those calls
            // show, and nothing else: its sprite keeps the state it had.
            platform.log.clear();
            Check(DrawSpriteFontText(handle, 400, 300, noSpace, -1.0f, -1.0f) == 0);
            const std::vector<test_support::Call> perGlyph = platform.log;
            platform.log.clear();
            platform.takesQuads = true;
            Check(DrawSpriteFontText(handle, 400, 300, noSpace, -1.0f, -1.0f) == 0);
            platform.takesQuads = false;
            test_support::SpriteState perGlyphEnd, quadsEnd, untouched;
            Check(test_support::PlayToQuads(perGlyph, 1, 1, &perGlyphEnd) ==
                  test_support::PlayToQuads(platform.log, 1, 1, &quadsEnd));
            test_support::PlayToQuads({}, 1, 1, &untouched);
            Check(platform.malformedQuads == 0);
            // A font whose texture size is unknown goes the per-glyph way even so.
            if (CountOf(platform.log, Op::Display) == 0) {
                Check(quadsEnd == untouched);
                for (const test_support::Call& call : platform.log)
                    Check(call.op == Op::Quad || call.op == Op::Color || call.op == Op::Rotate);
            } else {
                Check(quadsEnd == perGlyphEnd);
            }
        }
        // Every code page's table in turn, chosen by the input's length.
        constexpr std::int32_t kCodePages[] = {CodePageWindows1252, CodePageWindows1250, CodePageWindows1251,
                                               CodePageWindows1253, CodePageLatin1, CodePageLatin9};
        Check(DrawSpriteText({.font = handle, .text = tail, .transparency = 128.0f,
                              .codePage = kCodePages[size % 6], .x = -5, .y = 7}) == 0);
        for (const TextBlock& block : {steered, wrapped}) {
            CheckExtent(MeasureSpriteText({.font = handle, .text = everyByte, .encoding = TextEncodingBytes,
                                           .layout = {.kind = TextLayoutBlock, .block = block}}), block);
            CheckExtent(MeasureSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock,
                                           .block = block}, .size = 2.0f}), block);
            Check(DrawSpriteText({.font = handle, .text = lines, .encoding = TextEncodingBytes,
                                  .layout = {.kind = TextLayoutBlock, .block = block},
                                  .transparency = -1.0f, .x = 400, .y = 300}) == 0);
            Check(DrawSpriteText({.font = handle, .text = everyByte, .encoding = TextEncodingBytes,
                                  .layout = {.kind = TextLayoutBlock, .block = block},
                                  .transparency = -1.0f, .x = 10, .y = 10}) == 0);
            Check(DrawSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock, .block = block},
                                  .size = -1.0f, .transparency = 128.0f, .x = -5, .y = 7}) == 0);
        }
        // The tail as markup, revealed in part, at a time from the input;
        // then its caret stops, a hit test and a selection.
        TextStyle game;
        game.markup = true;
        game.reveal = static_cast<std::int32_t>(size % 40) - 4;
        if (size >= 8) std::memcpy(&game.time, data + 4, sizeof game.time);
        // The font's own styles, so the styled stops compare with the stored-style ones.
        game.size = font->StyleSize;
        game.rotation = font->StyleRotation;
        game.arc = font->StyleArc;
        game.alignX = font->StyleAlignX;
        game.alignY = font->StyleAlignY;
        game.maxLength = font->StyleMaxLength;
        Check(DrawSpriteText({.font = handle, .text = tail, .style = &game, .x = 30, .y = 40}) == 0);
        Check(DrawSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock, .block = wrapped},
                              .style = &game, .x = 30, .y = 40}) == 0);
        const std::size_t stops = GetSpriteTextCaretStops({.font = handle, .text = tail, .x = 30,
                                                           .y = 40}, nullptr, 0);
        CaretStop some[8];
        Check(GetSpriteTextCaretStops({.font = handle, .text = tail, .x = 30, .y = 40}, some,
                                       8) == stops);
        // Tags take no room, so under a length limit more characters fit;
        // without one, tags only ever take characters away.
        const std::size_t styledStops = SpriteFontCaretStopsStyledUtf8(handle, 30, 40, tail, game, some, 8);
        if (font->StyleMaxLength == 0.0f) Check(styledStops <= stops);
        Check(HitTestSpriteText({.font = handle, .text = tail, .x = 30, .y = 40}, 33.0f,
                                 41.0f) <= tailLength);
        Check(SpriteFontBlockHitTestUtf8(handle, 30, 40, tail, -1.0f, wrapped, 1e30f, -1e30f) <= tailLength);
        SelectionQuad selected[8];
        Check(GetSpriteTextSelection({.font = handle, .text = tail, .x = 30, .y = 40}, 1, 50,
                                      selected, 8) <= stops);
        // Every call goes to the font's own 3D sprites (atlas and pages), and none without one.
        for (const test_support::Call& call : platform.log) Check(platform.Made(call.handle) && sprite3D != 0);
    }
    Check(std::signbit(font->StyleRotation) && font->StyleMaxLength == 100.0f);

    // The input's first bytes as path points and circle values: a polyline,
    // a Bézier chain and a circle, each with every alignment.
    TextPathPoint points[16] = {};
    const std::size_t pointBytes = size < sizeof points ? size : sizeof points;
    std::memcpy(points, data, pointBytes);
    const std::size_t count = pointBytes / sizeof(TextPathPoint);
    const TextPath paths[] = {
        TextPath::Polyline(points, count, (size & 1) != 0),
        TextPath::Bezier(points, count, (size & 2) != 0),
        TextPath::Circle(points[0].x, points[0].y, points[1].x, points[1].y, (size & 4) != 0, (size & 8) != 0),
    };
    for (const TextPath& path : paths) {
        const float length = GetTextPathLength(path);
        Check(std::isfinite(length) && length >= 0.0f);
        for (TextAlign align : {TextAlignLeft, TextAlignCenter, TextAlignRight, TextAlignJustify}) {
            platform.log.clear();
            Check(DrawSpriteText({.font = handle, .text = tail, .encoding = TextEncodingBytes,
                                  .layout = {.kind = TextLayoutPath, .path = path, .pathOffset = points[2].x,
                                  .pathAlign = align}}) == 0);
            Check(DrawSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutPath, .path = path,
                                  .pathOffset = 0.0f, .pathAlign = align}, .size = points[2].y,
                                  .transparency = 255.0f}) == 0);
            TextStyle game;
            game.markup = true;
            game.time = points[3].x;
            Check(DrawSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutPath, .path = path,
                                  .pathOffset = points[3].y, .pathAlign = align}, .style = &game}) == 0);
            Check(SpriteFontPathHitTestUtf8(handle, tail, path, 0.0f, align, -1.0f, points[4].x, points[4].y) <=
                  tailLength);
            for (const test_support::Call& call : platform.log) Check(platform.Made(call.handle) && sprite3D != 0);
            // Every glyph on a path is zoomed, turned and displayed.
            const std::size_t displays = CountOf(platform.log, Op::Display);
            Check(CountOf(platform.log, Op::Zoom) == displays && CountOf(platform.log, Op::Rotate) == displays);
            if (!(length > 0.0f)) Check(platform.log.empty());
        }
    }

    // UTF-8 through the font's code points, a fallback font (which may fall
    // back on it in turn) and the missing glyph the input asks for.
    const std::uint8_t steer = size >= 16 ? data[4] : 0;
    if (steer & 4) Check(SetSpriteFontFallbacks(handle, &fallback, 1) == 1);
    if (steer & 8) Check(SetSpriteFontFallbacks(fallback, &handle, 1) == 1);
    Check(SetSpriteFontKerning(handle, (steer & 16) == 0) == 1);
    if (steer & 32) Check(SetSpriteFontMissingGlyph(handle, size >= 16 ? static_cast<char32_t>(Read16(data + 5)) : 0) == 1);
    Check(SetSpriteFontStyle(handle, StyleArc, 0.0f) == 0);
    GlyphQuad quads[8];
    const std::size_t quadCount = GetSpriteTextQuads({.font = handle, .text = tail, .x = 3, .y = 4},
                                                      quads, 8);
    Check(GetSpriteTextQuads({.font = handle, .text = tail, .x = 3, .y = 4}, nullptr, 0) == quadCount);
    for (std::size_t i = 0; i < quadCount && i < 8; ++i) {
        const GlyphQuad& q = quads[i];
        Check(q.textIndex < tailLength && IsCharacter(q.codePoint));
        Check(q.page >= 0 && q.page <= 255 && (q.font == handle || q.font == fallback));
        (void)GetSpriteFontKerning(handle, q.codePoint, quads[(i + 1) % 8].codePoint);
    }
    // The same text kept, as a line, a block and a path: what it draws and
    // reports equals the immediate call's, and a changed string lays it out again.
    for (const TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock, TextLayoutPath}) {
        SpriteTextLayout layout;
        layout.kind = kind;
        layout.block = steered;
        layout.path = TextPath::Circle(300, 200, 90, 0);
        TextStyle style;
        style.markup = (steer & 64) != 0;
        style.rotation = kind == TextLayoutBlock ? 12.0f : 0.0f;
        style.direction = static_cast<TextDirection>((steer >> 1) % 3);
        layout.block.align = (steer & 8) != 0 ? TextAlignStart : layout.block.align;
        const SpriteTextHandle text = CreateSpriteText(handle, tail, layout);
        Check(text != 0);
        TextCall call;
        call.font = handle;
        call.text = tail;
        call.layout = layout;
        call.style = &style;
        call.x = 3, call.y = 4;
        GlyphQuad kept[8], immediate[8];
        const std::size_t n = GetSpriteTextQuads({.style = &style, .x = 3, .y = 4, .kept = text}, kept, 8);
        Check(GetSpriteTextQuads(call, immediate, 8) == n);
        for (std::size_t i = 0; i < n && i < 8; ++i)
            Check(std::memcmp(kept[i].x, immediate[i].x, sizeof kept[i].x) == 0 && kept[i].textIndex == immediate[i].textIndex);
        Check(HitTestSpriteText({.style = &style, .x = 3, .y = 4, .kept = text}, 20.0f,
                                 9.0f) == HitTestSpriteText(call, 20.0f, 9.0f));
        CaretStop keptStops[8], immediateStops[8];
        const std::size_t stops = GetSpriteTextCaretStops({.style = &style, .x = 3, .y = 4, .kept = text}, keptStops,
                                                           8);
        Check(GetSpriteTextCaretStops(call, immediateStops, 8) == stops);
        for (std::size_t i = 0; i < stops && i < 8; ++i)
            Check(keptStops[i].textIndex == immediateStops[i].textIndex && keptStops[i].x0 == immediateStops[i].x0);
        platform.log.clear();
        Check(DrawSpriteText({.style = &style, .x = 3, .y = 4, .kept = text}) == 0);
        const std::vector<test_support::Call> keptLog = platform.log;
        platform.log.clear();
        Check(DrawSpriteText(call) == 0);
        Check(platform.log == keptLog);
        Check(SetSpriteTextString(text, everyByte) == 1);
        (void)MeasureSpriteText({.style = &style, .kept = text});
        Check(GetSpriteTextLayoutCount(text) == 2);
        DestroySpriteText(text);
    }
    (void)GetSpriteTextBounds({.font = handle, .text = tail, .size = 1.5f, .x = 3, .y = 4});
    (void)GetSpriteTextQuads({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock, .block = steered},
                              .size = -1.0f, .x = 3, .y = 4}, quads, 8);
    (void)GetSpriteTextBounds({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock, .block = wrapped},
                               .size = -1.0f, .x = 3, .y = 4});
    platform.log.clear();
    Check(DrawSpriteText({.font = handle, .text = tail, .x = 3, .y = 4}) == 0);
    Check(DrawSpriteText({.font = handle, .text = tail, .layout = {.kind = TextLayoutBlock, .block = steered},
                          .size = -1.0f, .x = 3, .y = 4}) == 0);
    for (const test_support::Call& call : platform.log) Check(platform.Made(call.handle) && sprite3D != 0);
    // The missing characters: distinct characters the font lacks.
    char32_t missing[8];
    const std::size_t missingCount = GetSpriteFontMissingCharacters(handle, tail, missing, 8);
    Check(GetSpriteFontMissingCharacters(handle, tail, nullptr, 0) == missingCount && missingCount <= tailLength);
    for (std::size_t i = 0; i < missingCount && i < 8; ++i) {
        Check(IsCharacter(missing[i]) && missing[i] >= 0x20 && !(missing[i] >= 0x7F && missing[i] < 0xA0));
        Check(!HasSpriteFontGlyph(handle, missing[i]));
        for (std::size_t k = 0; k < i; ++k) Check(missing[k] != missing[i]);
    }
    for (const char32_t c : {char32_t{0}, char32_t{0xD800}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        Check(!HasSpriteFontGlyph(handle, c));
        Check(GetSpriteFontKerning(handle, c, 'A') == 0 && GetSpriteFontKerning(handle, 'A', c) == 0);
    }

    // Unloading frees its sprites, empties its slot and leaves the fallback's
    // chain (the fallback then draws without it: a dangling link would be a
    // use after free).
    platform.log.clear();
    Check(UnloadSpriteFont(handle) == 1);
    Check(GetSpriteFont(handle) == nullptr && UnloadSpriteFont(handle) == 0);
    if (id != AutoId) Check(GetSpriteFont(id) == nullptr);
    Check(CountOf(platform.log, Op::DeleteSprite3D) == platform.made3D.size() - 1);
    (void)GetSpriteFontMissingCharacters(fallback, tail, missing, 8);
    (void)MeasureSpriteText({.font = fallback, .text = tail, .size = 1.0f}).width;

    // The checked load reads the magic, so it gets the true one; the
    // harness's steering (failing atlas, texture size, id) stays in force.
    std::vector<std::uint8_t> block(data, data + size);
    if (size >= 16) std::memcpy(block.data(), "*Sprite3DFont*\r\n", 16);
    const FontId lenient = LoadSpriteFont(AutoId, block.data(), block.size());
    platform.log.clear();
    const std::size_t made3DBefore = platform.made3D.size();
    SpriteFontLoadReport report;
    const FontId checked = LoadSpriteFontChecked(id, block.data(), block.size(), &report);
    Check(report.message != nullptr && report.size == size && (checked == 0) == (report.fault != LoadFaultNone));
    Check(report.glyphRecords <= size / 17 && report.offset <= size);
    if (checked != 0) {
        Check(std::memcmp(GetSpriteFont(checked)->glyphs, GetSpriteFont(lenient)->glyphs, sizeof font->glyphs) == 0);
        SpriteFontMetrics a{}, b{};
        Check(GetSpriteFontMetrics(checked, &a) && GetSpriteFontMetrics(lenient, &b));
        Check(a.lineHeight == b.lineHeight && a.baseline == b.baseline && a.codePage == b.codePage &&
              a.fieldKind == b.fieldKind && a.kerningPairs == b.kerningPairs && a.hasMetrics == b.hasMetrics);
        Check(report.decoded && report.glyphRecords + report.codePointRecords > 0);
        if (id != AutoId) Check(GetSpriteFont(id) == GetSpriteFont(checked));
        Check(UnloadSpriteFont(checked) == 1);
    } else {
        // Every 3D sprite made on the way is deleted again, and the slot stays empty.
        Check(CountOf(platform.log, Op::DeleteSprite3D) == platform.made3D.size() - made3DBefore);
        if (id != AutoId) Check(GetSpriteFont(id) == nullptr);
    }
    Check(UnloadSpriteFont(lenient) == 1);
    return 0;
}
