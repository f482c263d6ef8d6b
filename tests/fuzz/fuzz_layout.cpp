// Fuzzes the layout over a fixed font: random UTF-8 (bidirectional
// controls, combining marks, markup tags, tabs, line feeds) in every
// layout (lines straight, cut, turned and arced; blocks wrapped, aligned,
// cut by a line limit; circles and paths of points) under every style,
// through every verb: measure, draw both ways (quads and per-glyph calls),
// quads, bounds, caret stops, hit tests, selections, and the same text kept
// (CreateSpriteText), which must give what the immediate calls give.
//
// The first 16 bytes steer the harness (see Steer); the rest is the text,
// repeated up to 32 times and its last character 4,000 times more,
// so that a cost above linear shows as a timeout (scripts/fuzz runs with
// -timeout) and a fat layout as running out of memory (-rss_limit_mb).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "packed_font_builder.h"
#include "recording_platform.h"
#include <spritefont/sprite_font.h>

namespace {

using test_support::CellGlyphAt;
using test_support::CodePointRecord;

void Check(bool ok) {
    if (!ok) __builtin_trap();  // a broken promise is a finding like a crash
}

// The recording platform keeps every call; this one keeps nothing of the
// drawing (the texts are long) and answers for the fonts' sprites directly.
class FuzzPlatform : public test_support::RecordingPlatform {
public:
    std::vector<Sprite3DVertex> room = std::vector<Sprite3DVertex>(6 * 64);
    void SetSprite3DTexCoords(SpriteHandle, const float*) override {}
    void ZoomSprite3D(SpriteHandle, std::int32_t, std::int32_t) override {}
    void RotateSprite3D(SpriteHandle, float, std::int32_t) override {}
    void ColorSprite3D(SpriteHandle, std::uint32_t) override {}
    void DisplaySprite3D(SpriteHandle, std::int32_t, std::int32_t, std::int32_t) override {}
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle, std::size_t, std::int32_t) override {
        if (!takesQuads) return {};
        Sprite3DQuadRoom r;
        r.vertices = room.data();
        r.quads = room.size() / 6;  // small, so that long texts refill it
        return r;
    }
    void CommitSprite3DQuads(SpriteHandle, std::size_t) override {}
};

// ASCII, combining marks (no advance), Hebrew, Arabic letters with the
// presentation forms the walk joins them through, CJK for justification,
// a kerned pair; a fallback on another baseline and line height.
FontId LoadFonts(FontId* fallback) {
    std::vector<CodePointRecord> glyphs;
    for (char32_t c = 0x20; c < 0x7F; ++c) glyphs.push_back(CellGlyphAt(c));
    for (char32_t c : {0x300, 0x301, 0x308, 0x5B6, 0x64E, 0x651}) glyphs.push_back(CellGlyphAt(c, 0, 0));
    for (char32_t c : {0x5D0, 0x5D1, 0x5D2, 0x628, 0x644, 0x627, 0xFE91, 0xFEFC, 0xFE8F, 0xFEDD, 0xFE8D, 0x2026,
                       0x4E00, 0x4E8C, 0x3042, 0xFF08, 0xFF09})
        glyphs.push_back(CellGlyphAt(c, c >= 0x4E00 ? 1 : 0));
    const std::vector<unsigned char> main = test_support::PackedFontBuilder()
                                                .Glyphs(glyphs)
                                                .Page(1, test_support::TinyPng())
                                                .KerningUtf32({{'A', 'V', -4}, {0x5D0, 0x5D1, 3}})
                                                .MissingGlyph(CellGlyphAt(0xFFFD))
                                                .Metrics(44, 36, 0)
                                                .Build();
    const std::vector<unsigned char> other = test_support::PackedFontBuilder()
                                                 .Glyphs({CellGlyphAt(0x3B1, 0, 25, 30), CellGlyphAt(0x1F600, 0, 40, 60)})
                                                 .Metrics(60, 20, 0)
                                                 .Build();
    const FontId font = LoadSpriteFont(AutoId, main.data(), main.size());
    *fallback = LoadSpriteFont(AutoId, other.data(), other.size());
    SetSpriteFontFallbacks(font, fallback, 1);
    return font;
}

constexpr TextPathPoint kPoints[] = {{0, 0}, {300, 40}, {500, 500}, {100, 600}, {-200, 100}};

float Pick(std::uint8_t b, std::initializer_list<float> values) {
    return values.begin()[b % values.size()];
}

// The harness's bytes: layout and its settings, the style, the repeat.
struct Steer {
    SpriteTextLayout layout;
    TextStyle style;
    bool styled = false;
    bool bytes = false;
    std::size_t repeat = 1;
    std::size_t stretch = 0;  // copies of the text's last character added at its end
    bool takesQuads = false;
    float px = 0.0f, py = 0.0f;
};

Steer SteerOf(const std::uint8_t* d) {
    Steer s;
    s.layout.kind = static_cast<TextLayoutKind>(d[0] % 3);
    s.layout.block.align = static_cast<TextAlign>(d[1] % 7);
    s.layout.block.maxLines = static_cast<std::int8_t>(d[2]) % 8;
    s.stretch = (d[2] & 0xF0) == 0xF0 ? 4000 : 0;  // one input in sixteen: the rest stay quick
    s.layout.block.wrapWidth = static_cast<std::int16_t>(d[3] | (d[4] & 0x0F) << 8) - 64;
    s.layout.block.lineSpacing = Pick(d[4] >> 4, {1.0f, 1.5f, 0.0f, -1.0f, NAN, 1e30f});
    s.layout.block.kerning = (d[5] & 1) != 0;
    s.layout.block.tabWidth = (d[5] >> 1) % 9;
    s.layout.direction = static_cast<TextDirection>((d[5] >> 4) % 4);
    switch (d[6] % 4) {
        case 0: s.layout.path = TextPath::Circle(400, 300, Pick(d[6] >> 2, {120, 0, 5, 1e6f}), Pick(d[7], {-90, 0, 45}),
                                                 (d[7] & 0x10) != 0, (d[7] & 0x20) != 0); break;
        case 1: s.layout.path = TextPath::Polyline(kPoints, 1 + d[7] % 5, (d[7] & 0x10) != 0); break;
        case 2: s.layout.path = TextPath::Bezier(kPoints, 1 + d[7] % 5, (d[7] & 0x10) != 0); break;
        default: s.layout.path = TextPath::Polyline(kPoints, 0); break;
    }
    s.layout.pathOffset = Pick(d[8], {0, 35.5f, -120, 1e9f});
    s.layout.pathAlign = static_cast<TextAlign>((d[8] >> 2) % 7);
    s.styled = (d[9] & 1) != 0;
    s.bytes = (d[9] & 2) != 0 && !s.styled;
    s.takesQuads = (d[9] & 4) != 0;
    s.repeat = std::size_t{1} << ((d[9] >> 3) % 6);
    TextStyle& t = s.style;
    t.size = Pick(d[10], {1.0f, 2.5f, 0.5f, -1.0f, -0.75f});
    t.rotation = Pick(d[10] >> 3, {0.0f, 30.0f, -0.0f, 180.0f, 1e20f});
    t.arc = Pick(d[11], {0.0f, 15.0f, -5.0f, 360.0f, -3e38f});
    t.maxLength = Pick(d[11] >> 3, {0.0f, 100.0f, 1.0f, -5.0f});
    t.alignX = Pick(d[12], {0.0f, 0.5f, 1.0f, -1.0f});
    t.alignY = Pick(d[12] >> 2, {0.0f, 0.5f, 1.0f});
    t.kerning = (d[12] & 0x10) != 0;
    t.markup = (d[12] & 0x20) != 0;
    t.underline = (d[12] & 0x40) != 0;
    t.strikethrough = (d[12] & 0x80) != 0;
    t.reveal = (d[13] & 0x80) != 0 ? RevealAll : d[13];
    t.time = static_cast<float>(d[14]) * 0.1f;
    t.tint = 0x102030u * d[14];
    t.transparency = Pick(d[14] >> 4, {255.0f, 128.0f, 0.0f});
    t.direction = static_cast<TextDirection>(d[15] % 4);
    s.px = Pick(d[15] >> 2, {10.0f, 400.0f, -50.0f, 1e9f});
    s.py = Pick(d[15] >> 4, {5.0f, 300.0f, -1e12f, NAN});
    return s;
}

template <typename T>
std::vector<T> Filled(std::size_t count, auto&& fill) {
    std::vector<T> out(count);
    Check(fill(out.data(), out.size()) == count);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzPlatform platform;
    static FontId fallback = 0;
    static const FontId font = [] {
        InitSpriteFonts();
        SetSpritePlatform(&platform);
        return LoadFonts(&fallback);
    }();
    if (size < 16) return 0;
    const Steer s = SteerOf(data);
    // The text: the rest up to its first 0 byte, repeated.
    std::string once(reinterpret_cast<const char*>(data + 16), size - 16);
    once.resize(std::strlen(once.c_str()));
    std::string text;
    text.reserve(once.size() * s.repeat);
    for (std::size_t i = 0; i < s.repeat; ++i) text += once;
    // A long run of one character: a letter's marks, joiners, controls.
    std::size_t last = once.size();
    while (last > 0 && (static_cast<unsigned char>(once[last - 1]) & 0xC0) == 0x80) --last;
    if (last > 0) --last;
    const std::string character = once.substr(last);
    for (std::size_t i = 0; i < s.stretch; ++i) text += character;

    platform.takesQuads = s.takesQuads;
    TextCall call;
    call.font = font;
    call.text = text.c_str();
    call.encoding = s.bytes ? TextEncodingBytes : TextEncodingUtf8;
    call.layout = s.layout;
    call.style = s.styled ? &s.style : nullptr;
    call.x = 40;
    call.y = 60;

    const TextExtent extent = MeasureSpriteText(call);
    Check(extent.lines >= (s.layout.kind == TextLayoutBlock ? 1 : 0));
    if (s.layout.kind == TextLayoutBlock && s.layout.block.maxLines > 0) Check(extent.lines <= s.layout.block.maxLines);
    DrawSpriteText(call);
    const std::vector<GlyphQuad> quads =
        Filled<GlyphQuad>(GetSpriteTextQuads(call, nullptr, 0), [&](GlyphQuad* out, std::size_t n) { return GetSpriteTextQuads(call, out, n); });
    GetSpriteTextBounds(call);
    const std::vector<CaretStop> stops = Filled<CaretStop>(
        GetSpriteTextCaretStops(call, nullptr, 0), [&](CaretStop* out, std::size_t n) { return GetSpriteTextCaretStops(call, out, n); });
    for (const CaretStop& stop : stops) Check(stop.textIndex <= text.size());
    const std::uint32_t hit = HitTestSpriteText(call, s.px, s.py);
    Check(hit <= text.size());
    GetSpriteTextSelection(call, 1, static_cast<std::uint32_t>(text.size() / 2), nullptr, 0);

    // Kept texts are UTF-8 with a style: they make what the styled immediate call makes.
    if (!s.bytes) {
        const SpriteTextHandle kept = CreateSpriteText(font, text.c_str(), s.layout);
        Check(kept != 0);
        TextCall styled = call;
        styled.style = &s.style;
        DrawSpriteText({.style = &s.style, .x = call.x, .y = call.y, .kept = kept});
        const std::size_t keptQuads = GetSpriteTextQuads({.style = &s.style, .x = call.x, .y = call.y, .kept = kept},
                                                          nullptr, 0);
        Check(keptQuads == GetSpriteTextQuads(styled, nullptr, 0));
        const std::size_t keptStops = GetSpriteTextCaretStops({.style = &s.style, .x = call.x, .y = call.y,
                                                               .kept = kept}, nullptr, 0);
        Check(keptStops == GetSpriteTextCaretStops(styled, nullptr, 0));
        Check(HitTestSpriteText({.style = &s.style, .x = call.x, .y = call.y, .kept = kept}, s.px,
                                 s.py) == HitTestSpriteText(styled, s.px, s.py));
        MeasureSpriteText({.style = &s.style, .kept = kept});
        GetSpriteTextBounds({.style = &s.style, .x = call.x, .y = call.y, .kept = kept});
        SpriteTextSelection(kept, call.x, call.y, s.style, 0, static_cast<std::uint32_t>(text.size()), nullptr, 0);
        DestroySpriteText(kept);
    }
    platform.log.clear();
    return 0;
}
