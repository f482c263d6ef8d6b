// Hostile values through the public API, on the recording platform and on
// the offscreen screen: nothing may crash or read out of bounds (the
// sanitizer build watches that), every platform call must go to the font's
// own 3D sprite, and the font must hold exactly what the calls set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "packed_font_builder.h"
#include "png_forge.h"
#include "platform.h"
#include "recording_platform.h"
#include <spritefont/sprite_font.h>

namespace {

using test_support::PackedFontBuilder;
using test_support::Record;

// Quiet NaN and infinity as floats, and the int32 extremes that a saturating float-to-int
// conversion of transparency must land on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// One hostile float. It goes into every style kind and also serves as a size, transparency, offset
// or spacing argument.
struct Hostile {
    const char* name;
    float value;
    // The int kind 0 must store: 0 for NaN, denormals and -0.0, and the nearer int32 extreme for
    // infinities and magnitudes past the int32 range.
    std::int32_t transparency;  // what kind 0 must store for it
};

// Values past the int range saturate. 2^31 is kIntMax + 1, so it must store kIntMax, not wrap to
// kIntMin. The largest denormal is the smallest normal float times (1 - 2^-23).
const Hostile kHostile[] = {
    {"NaN", kNaN, 0},
    {"-NaN", -kNaN, 0},
    {"+inf", kInf, kIntMax},
    {"-inf", -kInf, kIntMin},
    {"3e38", 3e38f, kIntMax},
    {"-3e38", -3e38f, kIntMin},
    {"largest denormal", std::numeric_limits<float>::min() * (1.0f - 0x1p-23f), 0},
    {"smallest denormal", std::numeric_limits<float>::denorm_min(), 0},
    {"negative denormal", -std::numeric_limits<float>::denorm_min(), 0},
    {"-0.0", -0.0f, 0},
    {"2^31", 2147483648.0f, kIntMax},
};

// Compares bit patterns so that NaN equals itself and -0.0 stays apart from +0.0. A plain float
// EXPECT_EQ would fail on NaN and accept a lost sign.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Maps style kinds 1 to 6 onto the font's float fields, in the order the memcpy in
// StylesAndArguments assumes. Slot 0 is a placeholder, because kind 0 is the int transparency and
// is checked separately.
float StyleField(const SpriteFont& font, std::int32_t kind) {
    const float fields[] = {0.0f,
                            font.StyleSize,
                            font.StyleRotation,
                            font.StyleArc,
                            font.StyleAlignX,
                            font.StyleAlignY,
                            font.StyleMaxLength};
    // Kind must lie in 0..6. Callers here only pass 1..6.
    return fields[kind];
}

// Counts instead of logging (a million-glyph text would log three million
// calls) and notes every call that misses the expected 3D sprite.
class CheckingPlatform : public test_support::RecordingPlatform {
public:
    // The 3D sprite handle that every counted call must carry. Expect sets it, and CodePoints sets
    // it directly.
    SpriteHandle expected3D = 0;
    std::vector<SpriteHandle> alsoExpected;  // further pages and fallback fonts of the font drawn
    // Calls to the four overrides since the last Reset. The overrides do not call the
    // RecordingPlatform methods, so these calls never enter its log.
    std::size_t calls = 0;
    // Calls whose handle is neither expected3D nor in alsoExpected. Frame requires zero after each
    // frame.
    std::size_t stray = 0;
    std::size_t nonFiniteTexCoords = 0;

    // Zeroes all three counters. It is called at the start of frames whose call count is checked,
    // since the counters otherwise run on across frames.
    void Reset() {
        calls = stray = nonFiniteTexCoords = 0;
    }
    // Counts each of the eight coordinates (four u,v pairs) that is NaN or infinite, so that Frame
    // can demand finite sampling coordinates whatever the glyph metrics or sizes were.
    void SetSprite3DTexCoords(SpriteHandle sprite3D, const float uv[8]) override {
        Note(sprite3D);
        for (int i = 0; i < 8; ++i)
            if (!std::isfinite(uv[i])) ++nonFiniteTexCoords;
    }
    void ZoomSprite3D(SpriteHandle sprite3D, std::int32_t, std::int32_t) override { Note(sprite3D); }
    void RotateSprite3D(SpriteHandle sprite3D, float, std::int32_t) override { Note(sprite3D); }
    void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t, std::int32_t, std::int32_t) override {
        Note(sprite3D);
    }

private:
    // Every call counts once. A handle outside expected3D and alsoExpected (at most three entries
    // here, searched linearly) is counted as stray.
    void Note(SpriteHandle sprite3D) {
        ++calls;
        if (sprite3D != expected3D && std::find(alsoExpected.begin(), alsoExpected.end(), sprite3D) == alsoExpected.end())
            ++stray;
    }
};

// A 64 x 64 atlas of scrambled RGBA texels.
std::vector<unsigned char> Atlas() { return png_forge::Image(64, 64, 8, png_forge::kRgba); }

// An ordinary font (glyphs for the printable ASCII codes only, each showing
// the whole atlas) and one of hostile glyphs.
std::vector<unsigned char> OrdinaryFont() {
    // Codes 32 to 126 make 95 glyphs, each with an advance of 20 and a line height of 44. That
    // yields the 95 * 20 width of everyByte_ and the 44 per block line checked below.
    PackedFontBuilder builder;
    builder.Atlas(Atlas());
    for (unsigned code = 32; code < 127; ++code)
        builder.Add(Record{static_cast<unsigned char>(code), -2, -2, 20, 44, 0, 0, 64, 64});
    return builder.Build();
}

// One extreme per glyph: zero line height, every field at the int16 minimum or maximum, a source
// rectangle far outside or negative, and a mirrored glyph. The atlas is only 64 x 64.
std::vector<unsigned char> HostileGlyphFont() {
    return PackedFontBuilder()
        .Atlas(Atlas())
        .Add({
            Record{'a', -2, -2, 20, 0, 0, 0, 2, 2},                                          // lineHeight 0
            Record{'b', -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768},  // all most negative
            Record{'c', 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},          // all largest
            Record{'d', 0, 0, 20, 44, 30000, -30000, 500, 500},                           // far outside the atlas
            Record{'e', 0, 0, 20, 44, 0, 0, -64, -64},                                    // negative source size
            Record{'f', 0, 0, 20, -44, 0, 0, 64, -64},                                    // mirrored, negative line
        })
        .Build();
}

// A font of code points whose records, pairs and missing glyph take the
// extreme values, on the atlas, on a page, on a page it does not have.
std::vector<unsigned char> HostileCodePointFont() {
    using test_support::CodePointRecord;
    // The second field is the page. Page 0 is the atlas, page 1 the second atlas, and page 200
    // exists nowhere. 0x110000 lies past the code point range, and 0xD800 is a surrogate.
    const std::vector<CodePointRecord> records = {
        {'A', 0, -2, -2, 20, 44, 0, 0, 64, 64},
        {0x4E00, 1, -2, -2, 20, 44, 0, 0, 64, 64},
        {0x4E01, 1, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768},
        {0x4E02, 0, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},
        {0x1F600, 200, 0, 0, 20, 44, 0, 0, 64, 64},  // no such page
        {0x10FFFF, 1, 0, 0, 20, -44, 30000, -30000, 500, -500},
        {0x110000, 0, 0, 0, 20, 44, 0, 0, 64, 64},    // no code point: skipped
        {0xD800, 0, 0, 0, 20, 44, 0, 0, 64, 64},
    };
    // Page 2 gets just three bytes, and no record refers to it. The kerning list holds pairs at
    // both int16 extremes and pairs whose side is no code point. The missing glyph record takes
    // the int16 extremes too.
    return PackedFontBuilder()
        .Atlas(Atlas())
        .Add(Record{'A', -2, -2, 20, 44, 0, 0, 64, 64})
        .Glyphs(records)
        .Page(1, Atlas())
        .Page(2, {1, 2, 3})
        .KerningUtf32({{'A', 0x4E00, -32768}, {0x4E00, 0x4E02, 32767}, {0x4E02, 0x4E02, -32768},
                       {0xFFFFFFFF, 'A', 5}, {'A', 0x110000, 5}})
        .MissingGlyph({0, 9, -32768, 32767, -32768, 32767, 0, 0, 64, 64})
        .Build();
}

// What a table run needs from a stage: a frame around the draws and a look
// at the stage afterwards.
struct Stage {
    // The platform every font creates its sprites on. It is also the CheckingPlatform whenever one
    // is passed.
    SpritePlatform* platform;
    // Either hook may be empty. The recording stage has no frame to begin or end, and Frame skips
    // empty hooks.
    std::function<void()> beginFrame;
    std::function<void()> endFrame;
};

// Runs the same barrage on any stage. With checking_ null (the offscreen screen), the call counts
// and handle checks are skipped, and only crashes, sanitizer reports and the font state are
// watched.
class HostileTable {
public:
    // The platform must be set before the loads so that their sprites are made on this stage.
    // bystander_ is a second load of the ordinary bytes that the barrage never names, so any write
    // leaking into another font shows as a change in it.
    HostileTable(const Stage& stage, CheckingPlatform* checking) : stage_(stage), checking_(checking) {
        InitSpriteFonts();
        SetSpritePlatform(stage.platform);
        ordinaryBytes_ = OrdinaryFont();
        hostileBytes_ = HostileGlyphFont();
        ordinary_ = LoadSpriteFont(AutoId, ordinaryBytes_.data(), ordinaryBytes_.size());
        hostile_ = LoadSpriteFont(AutoId, hostileBytes_.data(), hostileBytes_.size());
        bystander_ = LoadSpriteFont(AutoId, ordinaryBytes_.data(), ordinaryBytes_.size());
        // Bytes 1 to 255 in order, then the terminator: a C string holding every non-zero byte
        // once.
        for (int i = 0; i < 255; ++i) everyByte_[i] = static_cast<char>(i + 1);
        everyByte_[255] = 0;
    }
    // Detaches the stage when the table goes, so later font calls reach no platform of this table.
    ~HostileTable() { SetSpritePlatform(nullptr); }

    // Draws two texts with the load's styles: the screen's state after a
    // barrage must reproduce this frame exactly.
    void Reference() {
        // A size or transparency of -1 means the font's own style. The rotation is set to 30 for
        // the second text and back to 0, so that the font leaves this frame as it was loaded and a
        // second Reference can match the first.
        Expect(ordinary_);
        Frame([&] {
            DrawSpriteFontText(ordinary_, 100, 100, "ABC", -1.0f, -1.0f);
            SetSpriteFontStyle(ordinary_, StyleRotation, 30.0f);
            DrawSpriteFontText(ordinary_, 300, 300, "ABC", 128.0f, 2.0f);
            SetSpriteFontStyle(ordinary_, StyleRotation, 0.0f);
        });
    }

    // Each of the three loads must have returned a non-zero id that resolves to a font with a 3D
    // sprite. The remaining steps dereference GetSpriteFont without checking.
    bool Loaded() const {
        for (FontId id : {ordinary_, hostile_, bystander_})
            if (id == 0 || GetSpriteFont(id) == nullptr || GetSpriteFont(id)->sprite3D == 0) return false;
        return true;
    }

    // Every style kind set to every hostile value, measured and drawn with
    // several texts, then the same values as call arguments.
    void StylesAndArguments() {
        // Snapshot of the untouched font, compared after the whole barrage.
        const SpriteFont before = *GetSpriteFont(bystander_);
        for (FontId id : {ordinary_, hostile_}) {
            SpriteFont& font = *GetSpriteFont(id);
            // The load state. After each value, everything except the one field just set must
            // still equal this.
            const SpriteFont loaded = font;
            for (std::int32_t kind = StyleTransparency; kind <= StyleMaxLength; ++kind) {
                for (const Hostile& h : kHostile) {
                    SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + " = " + h.name);
                    // The setter returns 0 for every hostile value.
                    ASSERT_EQ(SetSpriteFontStyle(id, kind, h.value), 0);
                    // Transparency is stored as a clamped int. Every other kind stores the float
                    // exactly, NaN payload and the sign of zero included.
                    if (kind == StyleTransparency)
                        EXPECT_EQ(font.StyleTransparency, h.transparency);
                    else
                        EXPECT_EQ(Bits(StyleField(font, kind)), Bits(h.value));
                    Exercise(id, h.value);
                    // Only the field that was set differs from the loaded font.
                    SpriteFont expected = loaded;
                    if (kind == StyleTransparency)
                        expected.StyleTransparency = h.transparency;
                    else
                        std::memcpy(reinterpret_cast<char*>(&expected) + offsetof(SpriteFont, StyleSize) +
                                        sizeof(float) * static_cast<std::size_t>(kind - 1),
                                    &h.value, sizeof h.value);
                    // Also shows that drawing and measuring under the hostile style wrote nothing
                    // back into the font.
                    EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);
                }
                // Restores the kind before the next one, so that each kind is tested alone against
                // the load state.
                SetDefault(id, kind);
            }
            // Every kind hostile at once.
            for (const Hostile& h : kHostile) {
                SCOPED_TRACE(std::string("every kind = ") + h.name);
                // Return values are not checked here. The point is the combination of all seven
                // hostile styles at once.
                for (std::int32_t kind = StyleTransparency; kind <= StyleMaxLength; ++kind)
                    SetSpriteFontStyle(id, kind, h.value);
                Exercise(id, h.value);
                // With every style hostile, the glyph table and the 3D sprite must be untouched.
                // The styles themselves differ until the loop below resets them.
                EXPECT_EQ(std::memcmp(font.glyphs, loaded.glyphs, sizeof font.glyphs), 0);
                EXPECT_EQ(font.sprite3D, loaded.sprite3D);
                for (std::int32_t kind = StyleTransparency; kind <= StyleMaxLength; ++kind) SetDefault(id, kind);
            }
            // After SetDefault on every kind, the font is byte-identical to the load. This also
            // shows that the defaults 255, 1 and 0 equal what a load sets.
            EXPECT_EQ(std::memcmp(&font, &loaded, sizeof font), 0);
        }
        // The barrage on two fonts left the third untouched.
        EXPECT_EQ(std::memcmp(GetSpriteFont(bystander_), &before, sizeof before), 0);
    }

    // A million characters, in each layout; texts of every byte, empty, null.
    void Texts() {
        Expect(ordinary_);
        const std::string million(1'000'000, 'A');
        // Byte 1 has no glyph, since the ordinary font covers codes 32 to 126 only.
        const std::string millionBlanks(1'000'000, '\x01');  // no glyph
        struct Layout {
            const char* name;
            float rotation, arc, maxLength;
        };
        // "cut" limits the length to 600. "rotated" and "arc" move the text off the straight path,
        // which costs one more call per glyph.
        const Layout layouts[] = {{"straight", 0, 0, 0}, {"cut", 0, 0, 600}, {"rotated", 30, 0, 0}, {"arc", 0, 15, 0}};
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(layout.name);
            SetSpriteFontStyle(ordinary_, StyleRotation, layout.rotation);
            SetSpriteFontStyle(ordinary_, StyleArc, layout.arc);
            SetSpriteFontStyle(ordinary_, StyleMaxLength, layout.maxLength);
            // Centring makes a million-glyph text extend far to the left of x = 400 as well as to
            // the right.
            SetSpriteFontStyle(ordinary_, StyleAlignX, 0.5f);
            Frame([&] {
                if (checking_) checking_->Reset();
                DrawSpriteFontText(ordinary_, 400, 300, million.c_str(), -1.0f, -1.0f);
                // Only uncut layouts are counted, because the cut text stops drawing at the length
                // limit.
                if (checking_ && layout.maxLength == 0) {
                    // A straight text sets its rotation once and then makes three calls per glyph.
                    // A rotated or arced text makes four per glyph. So the counts are 3,000,001
                    // and 4,000,000 calls.
                    const std::size_t perGlyph = layout.rotation == 0 && layout.arc == 0 ? 3 : 4;
                    EXPECT_EQ(checking_->calls, million.size() * perGlyph + (perGlyph == 3 ? 1 : 0));
                }
            });
            // A million advances of 20, exact in float at this magnitude.
            if (layout.arc == 0 && layout.rotation == 0) {
                // The cut layout is measured too: the width does not depend on maxLength. Every
                // partial sum is a multiple of 20, hence even, and even integers below 2^25 are
                // exact in float, so 20,000,000 comes out exactly.
                EXPECT_EQ(SpriteFontTextWidth(ordinary_, million.c_str(), 1.0f), 20'000'000);
            }
            // Characters without glyphs: no extent at all, and nothing displayed.
            Frame([&] {
                if (checking_) checking_->Reset();
                DrawSpriteFontText(ordinary_, 0, 0, millionBlanks.c_str(), -1.0f, -1.0f);
                // At most the single per-text rotation call. No glyph reaches the platform.
                if (checking_) { EXPECT_LE(checking_->calls, 1u); }
            });
            // A text of only glyphless characters has zero height as well as zero width.
            EXPECT_EQ(SpriteFontTextWidth(ordinary_, millionBlanks.c_str(), 1.0f), 0);
            EXPECT_EQ(SpriteFontTextHeight(ordinary_, millionBlanks.c_str(), 1.0f), 0);
        }
        // Rotation, arc, length and alignment return to their defaults before the null and empty
        // texts.
        for (std::int32_t kind = StyleTransparency; kind <= StyleMaxLength; ++kind) SetDefault(ordinary_, kind);

        Frame([&] {
            if (checking_) checking_->Reset();
            // A null text returns 0 before any platform call, in both encodings.
            EXPECT_EQ(DrawSpriteFontText(ordinary_, 0, 0, nullptr, -1.0f, -1.0f), 0);
            EXPECT_EQ(DrawSpriteFontTextUtf8(ordinary_, 0, 0, nullptr, -1.0f, -1.0f), 0);
            if (checking_) { EXPECT_EQ(checking_->calls, 0u) << "a null text touched the 3D sprite"; }
            DrawSpriteFontText(ordinary_, 0, 0, "", -1.0f, -1.0f);
            // calls has not been reset since the null texts, so this 1 is the empty text's own
            // single call.
            if (checking_) { EXPECT_EQ(checking_->calls, 1u) << "an empty straight text sets the rotation once"; }
            // In UTF-8, most of bytes 128 to 255 are malformed or truncated sequences.
            DrawSpriteFontText(ordinary_, 10, 10, everyByte_, -1.0f, -1.0f);
            DrawSpriteFontTextUtf8(ordinary_, 10, 10, everyByte_, -1.0f, -1.0f);
        });
        EXPECT_EQ(SpriteFontTextWidth(ordinary_, nullptr, 1.0f), 0);
        EXPECT_EQ(SpriteFontTextHeight(ordinary_, nullptr, 1.0f), 0);
        EXPECT_EQ(SpriteFontTextWidth(ordinary_, "", 1.0f), 0);
        // Only the 95 bytes from 32 to 126 have glyphs, so the width is 95 * 20 = 1900.
        EXPECT_EQ(SpriteFontTextWidth(ordinary_, everyByte_, 1.0f), 95 * 20);
        EXPECT_EQ(SpriteFontTextWidthUtf8(ordinary_, nullptr, 1.0f), 0);
    }

    // Paths that cannot carry text, paths at the edges of the float range
    // and paths of a million points: nothing drawn, or what the header
    // states, and never a crash.
    void Paths() {
        Expect(ordinary_);
        // One point cannot make a segment, and four equal points give length 0.
        const TextPathPoint one[] = {{5, 5}};
        const TextPathPoint same[] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
        const TextPathPoint nan[] = {{0, 0}, {kNaN, 3}, {100, 0}, {200, 0}};
        const TextPathPoint inf[] = {{0, 0}, {100, 0}, {200, -kInf}, {300, 0}};
        // Adjacent points 6e38 apart overflow float, so the length must not be infinite. This path
        // carries nothing.
        const TextPathPoint beyond[] = {{-3e38f, 0}, {3e38f, 0}, {3e38f, 3e38f}, {-3e38f, -3e38f}};
        // Sides of 4e37 to about 6.3e37 sum to a finite length well below the float maximum.
        const TextPathPoint far[] = {{-2e37f, 2e37f}, {2e37f, 2e37f}, {2e37f, -2e37f}, {4e37f, 0}};
        // Denormal coordinates still give a positive length.
        const TextPathPoint tiny[] = {{0, 0}, {1e-40f, 0}, {1e-40f, 1e-40f}, {2e-40f, 0}};
        std::vector<TextPathPoint> million(1'000'000);
        for (std::size_t i = 0; i < million.size(); ++i)
            million[i] = {static_cast<float>(i % 1000), static_cast<float>(i / 1000 * 3 + i % 7)};
        struct Case {
            const char* name;
            TextPath path;
            // Whether the path has positive length and can carry glyphs.
            bool carries;  // GetTextPathLength > 0
        };
        // The circumference of radius 3e38 overflows float, so it does not carry. A start angle of
        // 3e38 only turns the start, so that circle carries. A Bézier of three points is too few
        // for one cubic, which takes four points.
        const Case cases[] = {
            {"radius 0", TextPath::Circle(400, 300, 0, 0), false},
            {"radius -5", TextPath::Circle(400, 300, -5, 0), false},
            {"radius NaN", TextPath::Circle(400, 300, kNaN, 0), false},
            {"radius inf", TextPath::Circle(400, 300, kInf, 0), false},
            {"radius 3e38", TextPath::Circle(400, 300, 3e38f, 0), false},  // longer than a float
            {"centre NaN", TextPath::Circle(kNaN, 300, 100, 0), false},
            {"centre -inf", TextPath::Circle(400, -kInf, 100, 0), false},
            {"start angle NaN", TextPath::Circle(400, 300, 100, kNaN, true, true), false},
            {"start angle 3e38", TextPath::Circle(400, 300, 100, 3e38f, false, true), true},
            {"radius denormal", TextPath::Circle(400, 300, std::numeric_limits<float>::denorm_min(), 90), true},
            {"centre far out", TextPath::Circle(3e38f, -3e38f, 1e30f, 45), true},
            {"no points", TextPath::Polyline(nullptr, 5), false},
            {"one point", TextPath::Polyline(one, 1), false},
            {"one point closed", TextPath::Polyline(one, 1, true), false},
            {"all one point", TextPath::Polyline(same, 4, true), false},
            {"NaN point", TextPath::Polyline(nan, 4), false},
            {"infinite point", TextPath::Polyline(inf, 4), false},
            {"beyond a float", TextPath::Polyline(beyond, 4), false},
            {"far points", TextPath::Polyline(far, 4, true), true},
            {"tiny polyline", TextPath::Polyline(tiny, 4), true},
            {"Bézier of three points", TextPath::Bezier(same, 3), false},
            {"Bézier of no length", TextPath::Bezier(same, 4), false},
            {"Bézier NaN", TextPath::Bezier(nan, 4), false},
            {"Bézier infinite", TextPath::Bezier(inf, 4), false},
            {"Bézier beyond a float", TextPath::Bezier(beyond, 4), false},
            {"Bézier far", TextPath::Bezier(far, 4), true},
            {"Bézier tiny", TextPath::Bezier(tiny, 4, true), true},
            {"Bézier null", TextPath::Bezier(nullptr, 7), false},
            {"unknown kind", [] { TextPath p; p.kind = static_cast<TextPathKind>(77); return p; }(), false},
        };
        // -3 is no TextAlign.
        const TextAlign aligns[] = {TextAlignLeft, TextAlignCenter, TextAlignRight, TextAlignJustify,
                                    static_cast<TextAlign>(-3)};
        const float offsets[] = {0.0f, -50.0f, kNaN, kInf, -3e38f};
        // Sizes -1 and -2 also test negatives other than the "use the style" -1.
        const float sizes[] = {-1.0f, 0.0f, -2.0f, kNaN, 3e38f, kInf};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Every path, hostile or not, must report a finite length, positive only for carriers.
            const float length = GetTextPathLength(c.path);
            EXPECT_EQ(length > 0.0f, c.carries) << length;
            EXPECT_TRUE(std::isfinite(length));
            Frame([&] {
                if (checking_) checking_->Reset();
                for (TextAlign align : aligns)
                    for (float offset : offsets)
                        for (float size : sizes) {
                            DrawSpriteFontTextOnPath(ordinary_, "ABC", c.path, offset, align, -1.0f, size);
                            DrawSpriteFontTextOnPathUtf8(ordinary_, everyByte_, c.path, offset, align, 77.0f, size);
                        }
                if (checking_) {
                    // Each glyph on a path makes four calls, and a path text makes no single
                    // per-text call. So any whole count is a multiple of four, and a path that
                    // carries nothing draws nothing.
                    EXPECT_EQ(checking_->calls % 4, 0u);
                    if (!c.carries) { EXPECT_EQ(checking_->calls, 0u); }
                }
            });
        }
        // A million points, open and closed, and a chain of 333333 curves.
        const TextPath big[] = {TextPath::Polyline(million.data(), million.size()),
                                TextPath::Polyline(million.data(), million.size(), true),
                                TextPath::Bezier(million.data(), million.size())};
        for (const TextPath& path : big) {
            EXPECT_GT(GetTextPathLength(path), 1e6f);
            Frame([&] {
                if (checking_) checking_->Reset();
                DrawSpriteFontTextOnPath(ordinary_, everyByte_, path, 0.0f, TextAlignCenter, -1.0f, -1.0f);
                DrawSpriteFontTextOnPath(ordinary_, everyByte_, path, 0.0f, TextAlignJustify, -1.0f, -1.0f);
                // Each path is long enough for all 95 glyphs of everyByte_ in both alignments: 2 *
                // 95 * 4 = 760 calls.
                if (checking_) { EXPECT_EQ(checking_->calls, 2u * 95 * 4); }
            });
        }
        // A million glyphs round a circle (off the screen, so that a real
        // screen need not blend them all); their quads counted on a line.
        const std::string glyphs(1'000'000, 'A');
        Frame([&] {
            if (checking_) checking_->Reset();
            // The circle is about 1,571 long against a text 20,000,000 long. Justified, every one
            // of the million glyphs is still placed: 4,000,000 calls.
            DrawSpriteFontTextOnPath(ordinary_, glyphs.c_str(), TextPath::Circle(-5000, -5000, 250, -90), 0.0f,
                                     TextAlignJustify, -1.0f, -1.0f);
            if (checking_) { EXPECT_EQ(checking_->calls, glyphs.size() * 4); }
        });
        // A null output with capacity 0 still returns the full quad count.
        EXPECT_EQ(SpriteFontTextQuads(ordinary_, 0, 0, glyphs.c_str(), -1.0f, nullptr, 0), glyphs.size());
        // 1,000,000 glyphs times an advance of 20 at size 1.
        EXPECT_FLOAT_EQ(SpriteFontTextPathLength(ordinary_, glyphs.c_str(), 1.0f), 20e6f);
        // Ids that name no font draw and measure nothing.
        for (FontId id : {FontId{65536}, AutoId, ordinary_ + 8}) {
            // Each of these ids names no font, so each call returns zero before any platform call.
            EXPECT_EQ(DrawSpriteFontTextOnPath(id, "AB", TextPath::Circle(0, 0, 9, 0), 0, TextAlignLeft, -1, -1), 0);
            EXPECT_EQ(SpriteFontTextPathLength(id, "AB", 1.0f), 0.0f);
            EXPECT_EQ(SpriteFontTextQuads(id, 0, 0, "AB", 1.0f, nullptr, 0), 0u);
        }
    }

    // Glyph metrics at the edges of their range, in every layout and at
    // hostile sizes.
    void HostileGlyphs() {
        // Without a checker, only the absence of crashes and sanitizer reports is tested here. The
        // measurements are discarded.
        Expect(hostile_);
        const char* texts[] = {"abcdef", "a", "b", "c", "d", "e", "f", "fedcba"};
        struct Layout {
            float rotation, arc, maxLength;
        };
        // The layouts are a negative length limit, -0.0 rotation and an arc of -400, besides
        // ordinary ones.
        const Layout layouts[] = {{0, 0, 0}, {0, 0, 100}, {0, 0, -5}, {90, 0, 0}, {10, 15, 0}, {-0.0f, -400, 0}};
        const float sizes[] = {1.0f, 2.0f, -1.5f, 0.0f, 3e38f, kNaN};
        for (const Layout& layout : layouts)
            for (float size : sizes) {
                SetSpriteFontStyle(hostile_, StyleRotation, layout.rotation);
                SetSpriteFontStyle(hostile_, StyleArc, layout.arc);
                SetSpriteFontStyle(hostile_, StyleMaxLength, layout.maxLength);
                Frame([&] {
                    for (const char* text : texts) {
                        DrawSpriteFontText(hostile_, 400, 300, text, -1.0f, size);
                        (void)SpriteFontTextWidth(hostile_, text, size);
                        (void)SpriteFontTextHeight(hostile_, text, size);
                    }
                });
            }
        // Restores the hostile font so that later tests start from its load state.
        for (std::int32_t kind = StyleTransparency; kind <= StyleMaxLength; ++kind) SetDefault(hostile_, kind);
    }

    // Ids that name no font: every operation does nothing; loads under them
    // follow the id rules.
    void Ids() {
        // A fixed seed keeps the stranger ids the same from run to run.
        std::mt19937_64 random(20261211);
        std::vector<FontId> strangers = {65536, AutoId, AutoId - 1, FontId{1} << 63};
        // Setting bit 16 makes each random id at least 65536, outside the explicit slots 0 to
        // 65535.
        for (int i = 0; i < 16; ++i) strangers.push_back(random() | 0x10000);
        // 0 and 65535, unless an earlier test in this process filled them.
        std::vector<FontId> emptySlots;
        // The first two free slots among 0, 65535, 2 and 65533 are taken. The last two are spares
        // for when earlier loads in this process filled the ends.
        for (FontId id : {0, 65535, 2, 65533})
            if (GetSpriteFont(id) == nullptr && emptySlots.size() < 2) emptySlots.push_back(id);

        std::vector<SpriteFont> before;
        for (FontId id : {ordinary_, hostile_, bystander_}) before.push_back(*GetSpriteFont(id));

        std::vector<FontId> nobody = strangers;
        nobody.insert(nobody.end(), emptySlots.begin(), emptySlots.end());
        Frame([&] {
            if (checking_) checking_->Reset();
            for (FontId id : nobody) {
                SCOPED_TRACE(id);
                EXPECT_EQ(GetSpriteFont(id), nullptr);
                // Kinds -1 and 7 fall outside 0..6. On no font, each kind returns 0.
                for (std::int32_t kind = -1; kind <= 7; ++kind) EXPECT_EQ(SetSpriteFontStyle(id, kind, 5.0f), 0);
                EXPECT_EQ(SpriteFontTextWidth(id, "AB", 1.0f), 0);
                EXPECT_EQ(SpriteFontTextHeight(id, "AB", 1.0f), 0);
                EXPECT_EQ(DrawSpriteFontText(id, 0, 0, "AB", -1.0f, -1.0f), 0);
                EXPECT_EQ(DrawSpriteFontTextUtf8(id, 0, 0, "AB", -1.0f, -1.0f), 0);
                EXPECT_EQ(DrawSpriteFontBlock(id, 0, 0, "A B\nC", -1.0f, -1.0f, TextBlock{}), 0);
                EXPECT_EQ(DrawSpriteFontBlockUtf8(id, 0, 0, "A B\nC", -1.0f, -1.0f, TextBlock{}), 0);
                EXPECT_EQ(SpriteFontMeasureBlock(id, "A B\nC", 1.0f, TextBlock{}).lines, 0);
                EXPECT_EQ(SpriteFontMeasureBlockUtf8(id, "A B\nC", 1.0f, TextBlock{}).height, 0);
                EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'B'), 0);
                EXPECT_EQ(SetSpriteFontColor(id, 0x123456), 0);
                EXPECT_EQ(UnloadSpriteFont(id), 0);
                EXPECT_FALSE(HasSpriteFontGlyph(id, 'A'));
                EXPECT_EQ(GetSpriteFontKerning(id, 'A', 'B'), 0);
                EXPECT_EQ(SetSpriteFontFallbacks(id, &ordinary_, 1), 0);
                EXPECT_EQ(SetSpriteFontMissingGlyph(id, '?'), 0);
                EXPECT_EQ(SetSpriteFontKerning(id, false), 0);
                EXPECT_EQ(GetSpriteFontMissingCharacters(id, "AB", nullptr, 0), 0u);
                EXPECT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, "AB", 1.0f, nullptr, 0), 0u);
            }
            // Not one call for an absent font reached the platform.
            if (checking_) { EXPECT_EQ(checking_->calls, 0u); }
        });
        const FontId mine[] = {ordinary_, hostile_, bystander_};
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(std::memcmp(GetSpriteFont(mine[i]), &before[i], sizeof before[i]), 0);

        // Style kinds outside 0..6 change nothing on a real font either.
        for (std::int32_t kind : {-1, 7, kIntMin, kIntMax}) SetSpriteFontStyle(ordinary_, kind, 77.0f);
        EXPECT_EQ(std::memcmp(GetSpriteFont(ordinary_), &before[0], sizeof before[0]), 0);

        // AutoId is skipped because it asks for a new handle rather than naming one.
        for (FontId id : strangers) {
            if (id == AutoId) continue;
            SCOPED_TRACE(id);
            std::size_t logged = checking_ ? checking_->log.size() : 0;
            // An explicit id outside the slots is refused with 0. Nothing is added to the
            // RecordingPlatform's log, so the load made no sprite.
            EXPECT_EQ(LoadSpriteFont(id, ordinaryBytes_.data(), ordinaryBytes_.size()), 0u);
            if (checking_) { EXPECT_EQ(checking_->log.size(), logged) << "a refused load reached the platform"; }
            EXPECT_EQ(GetSpriteFont(id), nullptr);
        }
        for (FontId id : emptySlots) {
            // A load into a named empty slot returns a handle above 0xFFFF that resolves to the
            // same font as the slot number.
            const FontId handle = LoadSpriteFont(id, ordinaryBytes_.data(), ordinaryBytes_.size());
            EXPECT_GT(handle, 0xFFFFu);
            EXPECT_EQ(GetSpriteFont(id), GetSpriteFont(handle));
        }
        // An automatic load gets its own font, distinct from whatever slots 0 and 65535 hold.
        const FontId unnamed = LoadSpriteFont(AutoId, ordinaryBytes_.data(), ordinaryBytes_.size());
        EXPECT_NE(GetSpriteFont(unnamed), nullptr);
        EXPECT_NE(GetSpriteFont(0), GetSpriteFont(unnamed));
        EXPECT_NE(GetSpriteFont(65535), GetSpriteFont(unnamed));
    }

    // A font of code points with hostile records, fallback chains with
    // loops, code points that are none, malformed UTF-8, absurd counts and
    // sizes; then the font is unloaded and the others draw on.
    void CodePoints() {
        const std::vector<unsigned char> bytes = HostileCodePointFont();
        // Dereferenced below without a further check, hence the ASSERT.
        const FontId font = LoadSpriteFont(AutoId, bytes.data(), bytes.size());
        ASSERT_NE(GetSpriteFont(font), nullptr);
        const FontId chain[] = {hostile_, font, ordinary_, 0x7777777, hostile_};
        // Five entries yield two fallbacks: hostile_ and ordinary_. The font itself, the id that
        // names no font and the repeated hostile_ are dropped.
        EXPECT_EQ(SetSpriteFontFallbacks(font, chain, 5), 2);
        // ordinary_ falling back to font, while font falls back to ordinary_, makes a loop. The
        // setter accepts it.
        EXPECT_EQ(SetSpriteFontFallbacks(ordinary_, &font, 1), 1);  // a loop
        EXPECT_EQ(SetSpriteFontFallbacks(font, nullptr, 3), 0);
        EXPECT_EQ(SetSpriteFontFallbacks(font, chain, 0), 0);
        std::vector<FontId> many(1'000'000, 0x7777777);
        many[999'999] = hostile_;
        many[500'000] = ordinary_;
        // Of a million entries, only ordinary_ and hostile_ resolve, once each. So font's
        // fallbacks are ordinary_ then hostile_.
        EXPECT_EQ(SetSpriteFontFallbacks(font, many.data(), many.size()), 2);

        // 0, the surrogates 0xD800 and 0xDFFF, 0x110000 and the larger values are no glyphs, and
        // have no kerning on either side.
        for (const char32_t c : {char32_t{0}, char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000},
                                 char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}}) {
            SCOPED_TRACE(static_cast<std::uint32_t>(c));
            EXPECT_FALSE(HasSpriteFontGlyph(font, c));
            EXPECT_EQ(GetSpriteFontKerning(font, c, 'A'), 0);
            EXPECT_EQ(GetSpriteFontKerning(font, 'A', c), 0);
            // The missing-glyph setter returns 1 even for these values.
            EXPECT_EQ(SetSpriteFontMissingGlyph(font, c), 1);
            // U+1F601 is in no font of the chain. With the missing glyph set to a value that has
            // no glyph, it adds no width.
            EXPECT_EQ(SpriteFontTextWidthUtf8(font, "\xF0\x9F\x98\x81", 1.0f), 0);  // skipped, as 0 asks
        }
        // The stored int16 minimum comes back unchanged.
        EXPECT_EQ(GetSpriteFontKerning(font, 'A', 0x4E00), -32768);
        EXPECT_EQ(GetSpriteFontKerning(font, 0x4E02, 0x4E02), -32768);
        // From here on, unknown characters are drawn with the record whose fields are all 32767.
        SetSpriteFontMissingGlyph(font, 0x4E02);

        std::string text;
        // The first piece holds the font's own code points: A, U+4E00 to U+4E02, U+1F600 on the
        // absent page, and U+10FFFF. The second piece holds overlong, surrogate, past-range,
        // five-byte, 0xFF and truncated sequences. The third holds U+65E5, a control byte, U+0085,
        // a space and a line feed.
        for (const char* piece : {"A\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                                  "\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80\xFF\xE4\xB8",
                                  "\xE6\x97\xA5\x01\xC2\x85 \n"})
            text += piece;
        std::string million;
        while (million.size() < 1'000'000) million += text;
        std::string cut = text;
        // The last four-byte sequence lacks its final byte, so the decoder meets the terminator
        // mid-sequence.
        cut += "\xF0\x9F\x98";  // a sequence the end cuts
        // Right-to-left text with embeddings past their depth, unpaired
        // isolates and brackets, marks without a base and joiner storms.
        std::string bidi = "\xCC\x81\xCC\x81\xD7\x90(\xD8\xA8\xD9\x84\xD8\xA7]\xE2\x81\xA9\xE2\x80\xAC";
        // 130 pairs of embedding and isolate pushes go well past the bidi algorithm's depth limit
        // of 125.
        for (int i = 0; i < 130; ++i) bidi += "\xE2\x80\xAB\xE2\x81\xA7";
        // 50 zero-width joiners, each followed by a combining mark.
        for (int i = 0; i < 50; ++i) bidi += "\xE2\x80\x8D\xCC\x81";
        bidi += text;

        if (checking_) {
            // Font's glyphs, its page 1 glyphs and both fallbacks' glyphs may be drawn. Any other
            // handle is stray.
            checking_->expected3D = GetSpriteFont(font)->sprite3D;
            checking_->alsoExpected.clear();
            // The page's sprite is made after the font's own, the fallbacks' before.
            checking_->alsoExpected = {GetSpriteFont(font)->sprite3D + 2, GetSpriteFont(hostile_)->sprite3D,
                                       GetSpriteFont(ordinary_)->sprite3D};
        }
        // Each hostile value serves as transparency, size, path offset and line spacing, and as
        // the rotation for a redraw.
        for (const Hostile& h : kHostile) {
            SCOPED_TRACE(h.name);
            Frame([&] {
                for (const std::string* t : {&text, &cut, &bidi}) {
                    const char* s = t->c_str();
                    DrawSpriteFontTextUtf8(font, 50, 50, s, h.value, h.value);
                    // int32 extremes as the start point, with the font's own styles.
                    DrawSpriteFontTextUtf8(font, kIntMax, kIntMin, s, -1.0f, -1.0f);
                    (void)SpriteFontTextWidthUtf8(font, s, h.value);
                    (void)SpriteFontTextHeightUtf8(font, s, h.value);
                    // Eight slots. Longer texts must stop at the capacity.
                    GlyphQuad quads[8];
                    (void)SpriteFontTextQuadsUtf8(font, kIntMin, kIntMax, s, h.value, quads, 8);
                    (void)SpriteFontTextBoundsUtf8(font, 50, 50, s, h.value);
                    TextBlock block;
                    block.wrapWidth = 40;
                    block.align = TextAlignJustify;
                    block.lineSpacing = h.value;
                    DrawSpriteFontBlockUtf8(font, 50, 50, s, -1.0f, h.value, block);
                    (void)SpriteFontBlockQuadsUtf8(font, 0, 0, s, h.value, block, quads, 8);
                    (void)SpriteFontBlockBoundsUtf8(font, 0, 0, s, h.value, block);
                    (void)SpriteFontMeasureBlockUtf8(font, s, h.value, block);
                    DrawSpriteFontTextOnPathUtf8(font, s, TextPath::Circle(400, 300, 100, 0), h.value, TextAlignJustify,
                                                 -1.0f, h.value);
                    // A hostile rotation under an arc of 15. Both styles return to 0, so that the
                    // next text and value start from the load state.
                    SetSpriteFontStyle(font, StyleRotation, h.value);
                    SetSpriteFontStyle(font, StyleArc, 15.0f);
                    DrawSpriteFontTextUtf8(font, 50, 50, s, -1.0f, -1.0f);
                    SetSpriteFontStyle(font, StyleRotation, 0.0f);
                    SetSpriteFontStyle(font, StyleArc, 0.0f);
                    (void)SpriteFontTextWidthUtf8(ordinary_, s, h.value);  // through the loop back to font
                }
            });
        }
        // Null texts, a null out with a capacity, and a million characters.
        GlyphQuad quads[4];
        char32_t missing[4];
        EXPECT_EQ(SpriteFontTextQuadsUtf8(font, 0, 0, nullptr, 1.0f, quads, 4), 0u);
        EXPECT_EQ(SpriteFontBlockQuadsUtf8(font, 0, 0, nullptr, 1.0f, TextBlock{}, quads, 4), 0u);
        const TextBounds none = SpriteFontTextBoundsUtf8(font, 5, 5, nullptr, 1.0f);
        // A null text yields all-zero bounds.
        EXPECT_EQ((std::array{none.left, none.top, none.right, none.bottom}), (std::array{0.0f, 0.0f, 0.0f, 0.0f}));
        const TextBounds noBlock = SpriteFontBlockBoundsUtf8(font, 5, 5, nullptr, 1.0f, TextBlock{});
        // A null block yields empty bounds, with right not past left.
        EXPECT_LE(noBlock.right, noBlock.left);
        EXPECT_EQ(GetSpriteFontMissingCharacters(font, nullptr, missing, 4), 0u);
        // A null output with capacity SIZE_MAX must write nothing and count as with capacity 0.
        const std::size_t count = SpriteFontTextQuadsUtf8(font, 0, 0, million.c_str(), 1.0f, nullptr, SIZE_MAX);
        EXPECT_EQ(SpriteFontTextQuadsUtf8(font, 0, 0, million.c_str(), 1.0f, nullptr, 0), count);
        EXPECT_GT(count, 0u);
        Frame([&] { DrawSpriteFontBlockUtf8(font, 0, 0, million.c_str(), -1.0f, -1.0f, TextBlock{}); });
        std::string millionBidi;
        while (millionBidi.size() < 1'000'000) millionBidi += bidi;
        Frame([&] { DrawSpriteFontBlockUtf8(font, 0, 0, millionBidi.c_str(), -1.0f, -1.0f, TextBlock{}); });
        EXPECT_GT(SpriteFontTextQuadsUtf8(font, 0, 0, millionBidi.c_str(), 1.0f, nullptr, 0), 0u);
        // U+1F600 (its page missing) still has a glyph; U+65E5 none in the chain.
        EXPECT_EQ(GetSpriteFontMissingCharacters(font, text.c_str(), missing, SIZE_MAX >> 4), 1u);
        EXPECT_EQ(missing[0], char32_t{0x65E5});

        // The second unload finds nothing and returns 0.
        EXPECT_EQ(UnloadSpriteFont(font), 1);
        EXPECT_EQ(UnloadSpriteFont(font), 0);
        // Unloading removed font from ordinary_'s fallbacks, so U+4E00 no longer has a width
        // through ordinary_.
        EXPECT_EQ(SpriteFontTextWidthUtf8(ordinary_, "\xE4\xB8\x80", 1.0f), 0);  // it left ordinary's chain
        // Font's handles are gone, and later checks expect only the single font they name.
        if (checking_) checking_->alsoExpected.clear();
    }

    // Blocks: every hostile setting of TextBlock, with texts of only line
    // feeds, a million characters, every byte, empty and null.
    void Blocks() {
        // 100,000 line feeds.
        const std::string lineFeeds(100'000, '\n');
        std::string million(1'000'000, 'A');
        // Each eighth character (index 7, 15, ...) becomes a hyphen when its index is divisible by
        // 3 and a space otherwise. That makes 125,000 seven-letter words: 875,000 letters, 41,667
        // hyphens and 83,333 spaces.
        for (std::size_t i = 7; i < million.size(); i += 8) million[i] = i % 3 == 0 ? '-' : ' ';
        const std::int32_t widths[] = {0, -5, 1, 30, kIntMax, kIntMin};
        // NaN and the infinities as line spacing, next to negative, zero and huge values.
        const float spacings[] = {1.0f, kNaN, kInf, -kInf, -2.0f, 0.0f, 3e38f};
        const std::int32_t limits[] = {0, -1, 1, 3, kIntMax, kIntMin};
        // 7 and -1 are no TextAlign.
        const std::int32_t aligns[] = {TextAlignLeft, TextAlignCenter, TextAlignRight, TextAlignJustify, 7, -1};
        for (FontId id : {ordinary_, hostile_}) {
            Expect(id);
            const SpriteFont before = *GetSpriteFont(id);
            for (const std::int32_t width : widths)
                Frame([&] {
                    for (const float spacing : spacings)
                        for (const std::int32_t limit : limits)
                            for (const std::int32_t align : aligns) {
                                TextBlock block;
                                block.wrapWidth = width;
                                block.lineSpacing = spacing;
                                block.maxLines = limit;
                                block.align = static_cast<TextAlign>(align);
                                // Kerning alternates with the parity of the width, so both
                                // settings meet every width.
                                block.kerning = (width & 1) == 0;
                                for (const char* text : {static_cast<const char*>(everyByte_), "", "ab cd-ef\r\ngh",
                                                         "  \n  ", "abcdef", "a b c d e f"}) {
                                    const TextBlockExtent e = SpriteFontMeasureBlock(id, text, -1.0f, block);
                                    // Any non-null text, even an empty one, measures at least one
                                    // line, never a negative width, and no more than a positive
                                    // maxLines.
                                    EXPECT_GE(e.lines, 1);
                                    EXPECT_GE(e.width, 0);
                                    if (limit > 0) { EXPECT_LE(e.lines, limit); }
                                    DrawSpriteFontBlock(id, 400, 300, text, -1.0f, -1.0f, block);
                                    DrawSpriteFontBlockUtf8(id, kIntMax, kIntMin, text, -1.0f, 2.0f, block);
                                }
                                // A null text draws nothing and measures zero lines, whatever the
                                // block settings.
                                EXPECT_EQ(DrawSpriteFontBlock(id, 0, 0, nullptr, -1.0f, -1.0f, block), 0);
                                EXPECT_EQ(SpriteFontMeasureBlock(id, nullptr, 1.0f, block).lines, 0);
                            }
                });
            // No block setting wrote into the font.
            EXPECT_EQ(std::memcmp(GetSpriteFont(id), &before, sizeof before), 0);
        }

        Expect(ordinary_);
        TextBlock block;
        // Only line feeds: that many lines plus one, and only the rotation is drawn.
        Frame([&] {
            if (checking_) checking_->Reset();
            DrawSpriteFontBlock(ordinary_, 0, 0, lineFeeds.c_str(), -1.0f, -1.0f, block);
            // 100,000 feeds draw no glyph, only the one rotation call.
            if (checking_) { EXPECT_EQ(checking_->calls, 1u); }
        });
        const TextBlockExtent feeds = SpriteFontMeasureBlock(ordinary_, lineFeeds.c_str(), 1.0f, block);
        // 100,000 feeds make 100,001 lines. The height is 100,001 * 44 = 4,400,044, with no width.
        EXPECT_EQ(feeds.lines, 100'001);
        EXPECT_EQ(feeds.width, 0);
        EXPECT_EQ(feeds.height, 100'001 * 44);

        // A million characters, words of seven letters parted by a space or a
        // hyphen: unwrapped, two words to a line, and one glyph per line.
        struct Case {
            std::int32_t width;
            TextAlign align;
            std::int32_t lines;
        };
        // At width 400 two words fit on a line: 15 glyphs * 20 = 300. Three words would take 23 *
        // 20 = 460. So 125,000 words make 62,500 lines. At width 1, every letter and hyphen takes
        // a line of its own: 916,667.
        const Case cases[] = {{0, TextAlignCenter, 1}, {400, TextAlignJustify, 62'500}, {1, TextAlignLeft, 916'667}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.width);
            block.wrapWidth = c.width;
            block.align = c.align;
            EXPECT_EQ(SpriteFontMeasureBlock(ordinary_, million.c_str(), 1.0f, block).lines, c.lines);
            Frame([&] {
                if (checking_) checking_->Reset();
                DrawSpriteFontBlock(ordinary_, 0, 0, million.c_str(), -1.0f, -1.0f, block);
                // 875,000 letters and 41,667 hyphens, one to a line; the
                // spaces at the breaks are not drawn.
                if (checking_ && c.width == 1) { EXPECT_EQ(checking_->calls, 1 + 3 * 916'667u); }
            });
        }
        // A rotated block of them.
        SetSpriteFontStyle(ordinary_, StyleRotation, 30.0f);
        SetSpriteFontStyle(ordinary_, StyleAlignX, 0.5f);
        // A thousand lines of the rotated block, centred on (400, 300).
        block.maxLines = 1000;
        Frame([&] { DrawSpriteFontBlock(ordinary_, 400, 300, million.c_str(), -1.0f, -1.0f, block); });
        // Back to the load's rotation and alignment.
        SetSpriteFontStyle(ordinary_, StyleRotation, 0.0f);
        SetSpriteFontStyle(ordinary_, StyleAlignX, 0.0f);
    }

private:
    // Points the checker at the font about to be drawn. Without a checker it does nothing.
    void Expect(FontId id) {
        if (checking_) checking_->expected3D = GetSpriteFont(id)->sprite3D;
    }

    void SetDefault(FontId id, std::int32_t kind) {
        SetSpriteFontStyle(id, kind, kind == StyleTransparency ? 255.0f : kind == StyleSize ? 1.0f : 0.0f);
    }

    // After every frame, any stray handle or non-finite texture coordinate counted so far fails
    // the test.
    void Frame(const std::function<void()>& draw) {
        if (stage_.beginFrame) stage_.beginFrame();
        draw();
        if (stage_.endFrame) stage_.endFrame();
        if (checking_) {
            EXPECT_EQ(checking_->stray, 0u) << "a call went to another 3D sprite";
            EXPECT_EQ(checking_->nonFiniteTexCoords, 0u);
        }
    }

    // Measures and draws with the font's styles, then with value as the
    // call's transparency and size, at ordinary and extreme start points.
    void Exercise(FontId id, float value) {
        Expect(id);
        Frame([&] {
            for (const char* text : {static_cast<const char*>(everyByte_), "ABA", "", "a\nb"}) {
                (void)SpriteFontTextWidth(id, text, -1.0f);
                (void)SpriteFontTextHeight(id, text, value);
                // The int32 extremes as start points, both ways round, so that any offset added to
                // them would overflow.
                DrawSpriteFontText(id, kIntMax, kIntMin, text, -1.0f, -1.0f);
                DrawSpriteFontText(id, kIntMin, kIntMax, text, -1.0f, -1.0f);
                DrawSpriteFontText(id, 50, 50, text, value, -1.0f);
                DrawSpriteFontText(id, 50, 50, text, -1.0f, value);
                DrawSpriteFontTextUtf8(id, 50, 50, text, value, value);
                GlyphQuad quads[8];
                (void)SpriteFontTextQuads(id, kIntMax, kIntMin, text, value, quads, 8);
                (void)SpriteFontTextBounds(id, 50, 50, text, value);
                (void)SpriteFontTextPathLength(id, text, value);
                const TextPath circle = TextPath::Circle(400, 300, 100, 0);
                DrawSpriteFontTextOnPath(id, text, circle, value, TextAlignCenter, value, -1.0f);
                DrawSpriteFontTextOnPath(id, text, circle, 0.0f, TextAlignJustify, -1.0f, value);
                // value is used as the circle's centre x, radius and start angle at once.
                DrawSpriteFontTextOnPath(id, text, TextPath::Circle(value, 300, value, value, true, true), 0.0f,
                                         TextAlignRight, -1.0f, -1.0f);
                // Blocks under the same styles, and the value as their spacing and size.
                TextBlock block;
                // A wrap width of 30 is barely more than one advance of 20, so nearly every glyph
                // starts a new line. At most two lines are kept.
                block.wrapWidth = 30;
                block.align = TextAlignJustify;
                block.lineSpacing = value;
                block.maxLines = 2;
                (void)SpriteFontMeasureBlock(id, text, value, block);
                DrawSpriteFontBlock(id, kIntMax, kIntMin, text, -1.0f, value, block);
                (void)SpriteFontBlockQuads(id, kIntMax, kIntMin, text, value, block, quads, 8);
                (void)SpriteFontBlockBounds(id, 50, 50, text, value, TextBlock{});
                DrawSpriteFontBlock(id, 50, 50, text, value, -1.0f, TextBlock{});
            }
        });
    }

    Stage stage_;
    CheckingPlatform* checking_;
    std::vector<unsigned char> ordinaryBytes_, hostileBytes_;
    FontId ordinary_ = 0, hostile_ = 0, bystander_ = 0;
    // 255 non-zero bytes and the terminator.
    char everyByte_[256];
};

TEST(HostileValues, OnTheRecordingPlatform) {
    CheckingPlatform platform;
    // The same size as the 64 x 64 atlas that every test font uses.
    platform.textureWidth = 64;
    platform.textureHeight = 64;
    // No frame hooks. The checking platform is both the stage and the checker.
    HostileTable table({&platform, nullptr, nullptr}, &platform);
    // Every later step dereferences the three fonts, so a failed load must stop the test here.
    ASSERT_TRUE(table.Loaded());
    table.StylesAndArguments();
    table.Texts();
    table.HostileGlyphs();
    table.Paths();
    table.Blocks();
    // CodePoints runs before Ids, so Ids may find slots already filled and falls back to spare
    // slots.
    table.CodePoints();
    table.Ids();
}

TEST(HostileValues, OnTheOffscreenScreen) {
    PlatformStatus status;
    auto platform = Platform::Start(VideoMode::Offscreen, &status);
    std::unique_ptr<Screen> screen = platform ? platform->OpenOffscreenScreen(&status) : nullptr;
    ASSERT_TRUE(screen) << PlatformErrorMessage(status.error) << ": " << status.detail;
    // Bilinear sampling, as in the window parity scene.
    screen->SetSprite3DQuality(1);
    screen->EnablePngDecoder();
    Screen& s = *screen;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    bool readBack = true;
    // Each frame clears to white and begins a 3D batch. At its end, the frame is flipped and read
    // back into pixels. readBack stays false once any read fails.
    const Stage stage{&s,
                      [&s] {
                          s.Clear(0xFFFFFF);
                          s.BeginSprite3D();
                      },
                      [&] {
                          s.EndSprite3D();
                          s.Flip();
                          readBack = readBack && s.ReadPixels(std::span<std::uint32_t>(pixels));
                      }};
    {
        // No checker: on the screen, call counts are not watched, only crashes, sanitizer reports
        // and the pixels.
        HostileTable table(stage, nullptr);
        ASSERT_TRUE(table.Loaded());

        // After the barrage the screen still draws exactly as before it.
        table.Reference();
        // The reference frame before the barrage. More than 1000 non-white pixels show that glyphs
        // were drawn.
        const std::vector<std::uint32_t> first = pixels;
        ASSERT_GT(std::count_if(first.begin(), first.end(), [](std::uint32_t p) { return p != 0xFFFFFFFFu; }), 1000)
            << "the reference frame shows no glyphs";
        table.StylesAndArguments();
        table.Texts();
        table.HostileGlyphs();
        table.Paths();
        table.Blocks();
        table.CodePoints();
        table.Ids();
        EXPECT_TRUE(readBack) << "a frame could not be read back";
        // The same two texts after every test. An exact pixel match shows that no hostile value
        // left a trace in the fonts or the screen's state.
        table.Reference();
        EXPECT_TRUE(pixels == first) << "the screen draws differently after the hostile values";
    }
    // Kept until the process ends: closing would unload the GL driver, and
    // the leak checker could then no longer tell its own leaks from ours.
    static Screen* const keptScreen = screen.release();
    static Platform* const keptPlatform = platform.release();
    (void)keptScreen;
    (void)keptPlatform;
}

}  // namespace
