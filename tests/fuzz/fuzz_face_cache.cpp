// Fuzzes the run-time face fonts: the input is loaded as a face with
// LoadSpriteFontFaceMemory on a recording platform and its texts are
// drawn, measured, prewarmed and asked for quads over several frames, with
// budgets small enough that glyphs are evicted and placed again, a kept
// text held across the evictions, and the font unloaded under it.
//
// Input: 4 bytes steering the harness, the face, then text (its length in
// the fourth byte), split into pieces at '\n'.
//   byte 0: pixel size (bits 0-5) and kind (bits 6-7: coverage, SDF, MSDF)
//   byte 1: page side (bits 0-1: 64 << n), pages of budget (bits 2-3),
//           a budget below one page (bit 4), the short way (bit 5), drawing
//           through a baked font that falls back on the face (bit 6)
//   byte 2: frames (bits 0-2) and the order of the verbs (bits 3-7)
//   byte 3: bytes of text at the end of the input
// The input's length modulo 4 picks how far the budget may grow (1 to 4).
// With three pieces or more, the last two are a derived font's features
// and axes. Checked: every upload lands inside a page that exists; the bytes uploaded
// are those the platform took; the font never holds more pages than its
// budget and the pages it grew by, nor those more than budgetGrowth times
// the budget, and its resident glyphs are those rasterised less those evicted;
// a kept text's quads are those of the same immediate call; nothing is left
// on the platform after the unload, and the kept text draws nothing then.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "packed_font_builder.h"
#include "recording_platform.h"
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>

namespace {

using test_support::Op;

// A broken promise is a finding like a crash; the line tells which.
void Fail(int line) {
    std::fprintf(stderr, "fuzz_face_cache: check on line %d failed\n", line);
    __builtin_trap();
}
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

// Knows every page by the PNG it was made from (its side is in the image
// header), checks each upload against it and counts what it took.
class FacePlatform : public test_support::RecordingPlatform {
public:
    std::map<SpriteHandle, std::pair<std::int32_t, std::int32_t>> sizeOfSprite;  // 2D sprites made from PNGs
    std::map<SpriteHandle, std::pair<std::int32_t, std::int32_t>> pages;         // live 3D sprites and their sizes
    SpriteHandle baked = 0;  // the baked font's atlas, no page of the face
    std::uint64_t bytesTaken = 0;
    std::size_t updates = 0;

    void Reset() {
        log.clear();
        log.shrink_to_fit();
        sizeOfSprite.clear();
        pages.clear();
        baked = 0;
        bytesTaken = 0;
        updates = 0;
    }

    SpriteHandle CreateSprite(std::int32_t request, const void* data, std::size_t size, std::int32_t flags) override {
        const SpriteHandle made = RecordingPlatform::CreateSprite(request, data, size, flags);
        const auto* png = static_cast<const std::uint8_t*>(data);
        if (made != 0 && png != nullptr && size >= 24) {
            const auto be32 = [&](std::size_t at) {
                return static_cast<std::int32_t>(std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                                                 std::uint32_t{png[at + 2]} << 8 | png[at + 3]);
            };
            sizeOfSprite[made] = {be32(16), be32(20)};
        }
        return made;
    }
    SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) override {
        const SpriteHandle made = RecordingPlatform::CreateSprite3D(request, sprite);
        const auto size = sizeOfSprite.find(sprite);
        if (made != 0 && size != sizeOfSprite.end()) pages[made] = size->second;
        return made;
    }
    bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) override {
        const auto page = pages.find(sprite3D);
        if (page == pages.end()) return false;
        *width = page->second.first;
        *height = page->second.second;
        return true;
    }
    void DeleteSprite3D(SpriteHandle sprite3D) override {
        RecordingPlatform::DeleteSprite3D(sprite3D);
        pages.erase(sprite3D);
    }
    void DeleteSprite(SpriteHandle sprite) override {
        RecordingPlatform::DeleteSprite(sprite);
        sizeOfSprite.erase(sprite);
    }
    // Texels are not kept (the pages can be large): the rectangle is checked.
    bool UpdateSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const void* rgba, std::int32_t rowTexels) override {
        const auto page = pages.find(sprite3D);
        Check(page != pages.end() && sprite3D != baked);  // never a texture that was not made, or is gone
        const auto [side, sideHeight] = page->second;
        Check(side == sideHeight);  // pages are square
        Check(rgba != nullptr && width > 0 && height > 0 && rowTexels >= width);
        Check(x >= 0 && y >= 0 && x <= side - width && y <= side - height);
        // Every texel sent is read, so a short buffer shows under the sanitizer.
        const auto* bytes = static_cast<const std::uint8_t*>(rgba);
        volatile std::uint8_t sink = bytes[(static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(rowTexels) +
                                            static_cast<std::size_t>(width - 1)) * 4 + 3];
        (void)sink;
        ++updates;
        bytesTaken += std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        return true;
    }
};

void CheckStats(FontId id, const FacePlatform& platform, const FaceOptions& options) {
    const FaceStats stats = GetSpriteFontFaceStats(id);
    Check(stats.rasterisedAgainTotal <= stats.rasterised);
    Check(stats.rasterisedAgainThisFrame <= stats.rasterisedAgainTotal);
    Check(stats.budgetBytes >= options.budgetBytes);
    Check(stats.budgetBytes <= std::uint64_t{options.budgetBytes} * options.budgetGrowth);
    Check(stats.pageGrowths == 0 || stats.pages > stats.pageGrowths);
    Check(stats.bytesUploaded == platform.bytesTaken);
    Check(stats.rasterised >= stats.evicted && stats.resident == stats.rasterised - stats.evicted);
    Check(stats.pages == platform.pages.size() - platform.pages.count(platform.baked));
    std::uint64_t held = 0;
    std::uint64_t cells = 0;
    for (const auto& [sprite, size] : platform.pages) {
        if (sprite == platform.baked) continue;
        const std::int32_t side = size.first;
        held += std::uint64_t{4} * static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(side);
        // A glyph's cell is at least 2 x 2 texels with its gap.
        cells += static_cast<std::uint64_t>(side / 2) * static_cast<std::uint64_t>(side / 2);
    }
    Check(held <= stats.budgetBytes);
    Check(stats.resident <= cells);
}

// The quads of the same call, kept and immediate: where glyphs are and what
// they show. Texture rectangles are held against each other only when no
// glyph moved between the two asks.
void CheckKeptQuads(SpriteTextHandle kept, FontId drawn, FontId id, const std::string& text, const SpriteTextLayout& layout,
                    const TextStyle& style) {
    constexpr std::size_t kMax = 512;
    static GlyphQuad keptQuads[kMax], callQuads[kMax];
    const std::uint64_t evictedBefore = GetSpriteFontFaceStats(id).evicted;
    const std::size_t n = GetSpriteTextQuads({.style = &style, .x = 3, .y = 40, .kept = kept}, keptQuads, kMax);
    TextCall call;
    call.font = drawn;
    call.text = text.c_str();
    call.layout = layout;
    call.style = &style;
    call.x = 3;
    call.y = 40;
    const std::size_t m = GetSpriteTextQuads(call, callQuads, kMax);
    Check(n == m);
    const bool steady = GetSpriteFontFaceStats(id).evicted == evictedBefore;
    for (std::size_t i = 0; i < std::min(n, kMax); ++i) {
        const GlyphQuad& a = keptQuads[i];
        const GlyphQuad& b = callQuads[i];
        Check(a.codePoint == b.codePoint && a.textIndex == b.textIndex && a.font == b.font);
        Check(a.srcWidth == b.srcWidth && a.srcHeight == b.srcHeight);
        Check(std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0);
        if (steady) Check(a.srcX == b.srcX && a.srcY == b.srcY && a.page == b.page);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FacePlatform platform;
    static bool started = false;
    if (!started) {
        InitSpriteFonts();
        SetSpritePlatform(&platform);
        started = true;
    }
    if (size < 5) return 0;
    platform.Reset();
    platform.takesQuads = (data[1] & 0x20) != 0;

    FaceOptions options;
    options.kind = static_cast<FaceKind>((data[0] >> 6) % 3);
    // Fields cost a segment walk per texel: they stay small.
    options.pixelSize = static_cast<float>(options.kind == FaceCoverage ? 3 + (data[0] & 0x3F) : 3 + (data[0] & 0x0F));
    if (data[0] & 0x20) options.pixelSize += 0.5f;  // a fraction of a pixel, kept in 26.6
    options.pageSize = 64 << (data[1] & 3);
    const std::size_t pageBytes = std::size_t{4} * static_cast<std::size_t>(options.pageSize) *
                                  static_cast<std::size_t>(options.pageSize);
    options.budgetBytes = pageBytes * (1 + ((data[1] >> 2) & 3));
    if (data[1] & 0x10) options.budgetBytes = 4 * 64 * 64 + 4 * 97 * (data[1] >> 6);  // below a page of 64 + a bit
    options.budgetGrowth = 1 + static_cast<std::uint32_t>(size % kMaxFaceBudgetGrowth);
    // Synthetic styles over damaged outlines: emboldened, sheared, stroked.
    switch (size / 4 % 4) {
        case 1: options.bold = options.pixelSize / 8.0f; break;
        case 2: options.oblique = -0.3f; break;
        case 3:
            options.oblique = 0.2f;
            if (options.kind == FaceCoverage) options.outline = 1.0f;
            else options.bold = 1.0f;
            break;
        default: break;
    }

    const std::size_t textBytes = std::min<std::size_t>(data[3], size - 4);
    const std::uint8_t* face = data + 4;
    const std::size_t faceBytes = size - 4 - textBytes;
    std::vector<std::string> pieces(1);
    for (std::size_t i = size - textBytes; i < size; ++i) {
        if (data[i] == '\n' && pieces.size() < 8) pieces.emplace_back();
        else pieces.back().push_back(static_cast<char>(data[i]));
    }
    for (std::string& piece : pieces) piece.erase(std::find(piece.begin(), piece.end(), '\0'), piece.end());

    const FontId id = LoadSpriteFontFaceMemory(AutoId, face, faceBytes, options);
    if (id == 0) {
        Check(GetSpriteFontFaceError()[0] != '\0');
        Check(platform.pages.empty());  // a refused load leaves nothing made
        return 0;
    }
    CheckStats(id, platform, options);
    // Face glyphs as a baked font's fallback: the walk takes them from another font.
    FontId drawn = id, baked = 0;
    if (data[1] & 0x40) {
        using test_support::CellGlyphAt;
        const std::vector<unsigned char> block =
            test_support::PackedFontBuilder().Glyphs({CellGlyphAt('B'), CellGlyphAt('o')}).Metrics(40, 30, 0).Build();
        baked = LoadSpriteFont(AutoId, block.data(), block.size());
        Check(baked != 0);
        Check(SetSpriteFontFallbacks(baked, &id, 1) == 1);
        platform.baked = GetSpriteFont(baked)->sprite3D;
        drawn = baked;
    }

    SpriteTextLayout layout;
    if (data[2] & 0x08) {
        layout.kind = TextLayoutBlock;
        layout.block.wrapWidth = 60;
    }
    const SpriteTextHandle kept = CreateSpriteText(drawn, pieces[0].c_str(), layout);
    Check(kept != 0);
    TextStyle style;
    style.size = (data[2] & 0x10) ? 1.5f : 1.0f;
    style.rotation = (data[2] & 0x20) ? 30.0f : 0.0f;

    const int frames = 2 + (data[2] & 7);
    for (int f = 0; f < frames; ++f) {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const char* text = pieces[k].c_str();
            switch ((static_cast<std::size_t>(data[2] >> 6) + static_cast<std::size_t>(f) + k) % 5) {
                case 0: DrawSpriteText({.font = drawn, .text = text, .size = style.size, .transparency = 255.0f,
                                        .x = 5, .y = 5 + 20 * static_cast<std::int32_t>(k)}); break;
                case 1: {
                    const std::int32_t ready = PrewarmSpriteFont(id, text);
                    Check(ready >= 0 && static_cast<std::size_t>(ready) <= pieces[k].size());
                    break;
                }
                case 2: {
                    TextCall call;
                    call.font = drawn;
                    call.text = text;
                    call.layout = layout;
                    call.style = &style;
                    DrawSpriteText(call);
                    (void)MeasureSpriteText(call);
                    break;
                }
                case 3: (void)MeasureSpriteText({.font = drawn, .text = text, .size = style.size}).width; break;
                default: {
                    // Byte forms find no glyphs in a face font and must stay harmless.
                    GlyphQuad quads[8];
                    Check(GetSpriteTextQuads({.font = id, .text = text, .encoding = TextEncodingBytes, .size = 1.0f,
                                              .x = 0, .y = 0}, quads, 8) == 0);
                    DrawSpriteFontText(id, 0, 0, text, 255.0f, 1.0f);
                    break;
                }
            }
            CheckStats(id, platform, options);
        }
        DrawSpriteText({.style = &style, .x = 7, .y = 9, .kept = kept});
        CheckKeptQuads(kept, drawn, id, pieces[0], layout, style);
        CheckStats(id, platform, options);
        SpriteFontFrameDone();
        // The log is only the recording platform's; the checks above keep their own counts.
        platform.log.clear();
    }

    // Features and axes from the text's last two pieces: refused with a
    // reason, or a derived font that draws and goes like any other.
    if (pieces.size() >= 3) {
        const FontVariation variation{pieces[pieces.size() - 2].c_str(), pieces.back().c_str()};
        const FontId derived = DeriveSpriteFont(AutoId, id, variation);
        if (derived == 0) {
            Check(GetSpriteFontFaceError()[0] != '\0');
        } else {
            DrawSpriteText({.font = derived, .text = pieces[0].c_str(), .size = 1.0f, .x = 3,
                            .y = 30});
            Check(UnloadSpriteFont(derived) == 1);
        }
        platform.log.clear();
    }

    Check(UnloadSpriteFont(id) == 1);
    Check(platform.pages.size() == platform.pages.count(platform.baked));  // every page went with the font
    const std::size_t updates = platform.updates;
    platform.log.clear();
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = kept});
    Check(platform.updates == updates);
    if (baked == 0)
        for (const test_support::Call& call : platform.log) Check(call.op != Op::Display && call.op != Op::Quad);
    Check(GetSpriteFontFaceStats(id).rasterised == 0);
    DestroySpriteText(kept);
    if (baked != 0) Check(UnloadSpriteFont(baked) == 1);
    return 0;
}
