// Icon sets on the recording platform: loads refused with a reason, and
// [icon=name] drawn, measured and stepped over as one glyph of the line.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"
#include "sprite_font_icons.h"

using namespace test_support;

namespace {

constexpr std::int16_t kAdvance = 20;
// A 64 x 32 image: a 32 x 32 button and a 16 x 16 dot moved 2 texels down.
const SpriteIcon kIcons[] = {{"button_a", 0, 0, 32, 32}, {"dot", 32, 8, 16, 16, 2}};
constexpr float kTallest = 32.0f, kMargin = 4.0f;  // an eighth of the tallest, rounded

std::vector<unsigned char> PngBytes() { return TinyPng(); }

class IconSet : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        platform.takesQuads = true;
        font = LoadSpriteFont(AutoId, fontData.data(), fontData.size());
        ASSERT_NE(font, 0);
        platform.textureWidth = 64;  // the icons' image
        platform.textureHeight = 32;
        SpriteFontMetrics metrics{};
        ASSERT_TRUE(GetSpriteFontMetrics(font, &metrics));
        lineHeight = static_cast<float>(metrics.lineHeight);
        set = LoadSpriteIconSetMemory(AutoId, png.data(), png.size(), kIcons, 2);
        ASSERT_NE(set, 0) << GetSpriteIconSetError();
        EXPECT_STREQ(GetSpriteIconSetError(), "");
        EXPECT_STREQ(SpriteFontLastError(), "");
        ASSERT_EQ(SetSpriteFontFallbacks(font, &set, 1), 1);
        style.markup = true;
        platform.log.clear();
    }
    void TearDown() override {
        UnloadSpriteFont(set);
        UnloadSpriteFont(font);
    }
    TextCall Call(const char* text) const {
        TextCall call;
        call.font = font;
        call.text = text;
        call.style = &style;
        call.x = 100;
        call.y = 50;
        return call;
    }
    std::vector<GlyphQuad> Quads(const char* text) const {
        std::vector<GlyphQuad> quads(16);
        quads.resize(GetSpriteTextQuads(Call(text), quads.data(), quads.size()));
        return quads;
    }
    float Scale() const { return lineHeight / kTallest; }

    RecordingPlatform platform;
    ScopedPlatform installed{&platform};
    std::vector<unsigned char> fontData = BoxedFont(kAdvance, [](int c) { return c < 127; });
    std::vector<unsigned char> png = PngBytes();
    FontId font = 0, set = 0;
    float lineHeight = 0.0f;
    TextStyle style;
};

TEST_F(IconSet, LoadsAreRefusedWithTheirReason) {
    platform.rejectNonPng = true;
    const std::vector<unsigned char> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    const SpriteIcon outside[] = {{"a", 40, 0, 32, 32}};
    const SpriteIcon below[] = {{"a", 0, 20, 16, 16}};
    const SpriteIcon empty[] = {{"", 0, 0, 8, 8}};
    const SpriteIcon spaced[] = {{"a b", 0, 0, 8, 8}};
    const SpriteIcon bracket[] = {{"a]", 0, 0, 8, 8}};
    const SpriteIcon flat[] = {{"a", 0, 0, 8, 0}};
    struct Row {
        const std::vector<unsigned char>* image;
        const SpriteIcon* icons;
        std::size_t count;
        FontId id;
        const char* reason;
    } rows[] = {
        {&notPng, kIcons, 2, AutoId, "did not decode"},
        {&png, outside, 1, AutoId, "icon 0 'a' reaches outside the image of 64 x 32"},
        {&png, below, 1, AutoId, "reaches outside"},
        {&png, empty, 1, AutoId, "a name is"},
        {&png, spaced, 1, AutoId, "a name is"},
        {&png, bracket, 1, AutoId, "a name is"},
        {&png, flat, 1, AutoId, "size or offset"},
        {&png, kIcons, 0, AutoId, "no icons"},
        {&png, kIcons, 2, 70000, "not a font slot"},
    };
    for (const Row& row : rows) {
        platform.log.clear();
        EXPECT_EQ(LoadSpriteIconSetMemory(row.id, row.image->data(), row.image->size(), row.icons, row.count), 0u)
            << row.reason;
        EXPECT_NE(std::strstr(GetSpriteIconSetError(), row.reason), nullptr)
            << row.reason << " / " << GetSpriteIconSetError();
        EXPECT_STREQ(SpriteFontLastError(), GetSpriteIconSetError()) << "one error channel";
        // Whatever the platform made for a refused set is deleted again.
        if (row.image == &notPng) continue;  // it made nothing
        int made = 0, deleted = 0;
        for (const auto& call : platform.log) {
            made += call.op == Op::CreateSprite || call.op == Op::CreateSprite3D;
            deleted += call.op == Op::DeleteSprite || call.op == Op::DeleteSprite3D;
        }
        EXPECT_EQ(made, deleted) << row.reason;
    }
    EXPECT_EQ(LoadSpriteIconSet(AutoId, "/nonexistent/icons.png", kIcons, 2), 0u);
    EXPECT_NE(std::string(GetSpriteIconSetError()), "");
}

TEST_F(IconSet, AnIconIsOneGlyphScaledToTheLineAndCentredOnIt) {
    // H and I make no kerning pair: what lies between them moves I by its own room.
    const std::vector<GlyphQuad> plain = Quads("HI");
    const std::vector<GlyphQuad> withIcons = Quads("H[icon=button_a]I[icon=dot]");
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(plain[1].x[0] - plain[0].x[0], kAdvance);
    ASSERT_EQ(withIcons.size(), 4u);
    const float s = Scale();
    const GlyphQuad &h = withIcons[0], &button = withIcons[1], &i = withIcons[2], &dot = withIcons[3];
    EXPECT_EQ(h.x[0], plain[0].x[0]);
    // The button: its rectangle, the line's height, its top on the line's top, room on each side.
    EXPECT_EQ(button.font, set);
    EXPECT_EQ(button.textIndex, 1u);
    EXPECT_EQ(button.srcX, 0);
    EXPECT_EQ(button.srcWidth, 32);
    EXPECT_NEAR(button.y[2] - button.y[0], lineHeight, 0.5f);
    EXPECT_NEAR(button.x[1] - button.x[0], 32.0f * s, 0.5f);
    EXPECT_NEAR(button.y[0], 50.0f, 0.5f);
    EXPECT_NEAR(button.x[0], 100.0f + kAdvance + kMargin * s, 0.5f);  // the pen starts at x
    // I moves on by the icon's advance at the line's scale.
    EXPECT_NEAR(i.x[0] - plain[1].x[0], (32.0f + 2 * kMargin) * s, 0.5f);
    // The dot: half as tall, centred, then 2 of the set's texels down.
    EXPECT_EQ(dot.srcX, 32);
    EXPECT_EQ(dot.srcY, 8);
    EXPECT_NEAR(dot.y[2] - dot.y[0], 16.0f * s, 0.5f);
    EXPECT_NEAR(dot.y[0], 50.0f + (8.0f + 2.0f) * s, 0.5f);

    // The measure has the icons' room; an unknown name has none and draws nothing.
    const TextExtent both = MeasureSpriteText(Call("H[icon=button_a]I[icon=dot]"));
    const TextExtent ab = MeasureSpriteText(Call("HI"));
    EXPECT_NEAR(static_cast<float>(both.width - ab.width), (32.0f + 16.0f + 4 * kMargin) * s, 1.0f);
    const std::vector<GlyphQuad> unknown = Quads("H[icon=button_b]I[icon=]");
    ASSERT_EQ(unknown.size(), 2u + 7u);  // "[icon=]" is no tag: its 7 characters are text
    EXPECT_EQ(unknown[1].x[0], plain[1].x[0]);
    EXPECT_EQ(MeasureSpriteText(Call("H[icon=button_b]I")).width, ab.width);
}

TEST_F(IconSet, DrawingPutsTheIconsRectangleOnTheSetsPageInItsOwnColours) {
    SpriteFontMetrics metrics{};
    GetSpriteFontMetrics(set, &metrics);
    const SpriteHandle page = GetSpriteFont(set)->sprite3D;
    const SpriteHandle text = GetSpriteFont(font)->sprite3D;
    ASSERT_NE(page, text);
    style.tint = 0x0000FF;  // red text; the icon stays as it is
    DrawSpriteText(Call("A[color=#00FF00][icon=button_a][/color]B"));
    std::vector<::test_support::Call> onPage, onText;
    for (const auto& call : platform.log) {
        if (call.op != Op::Quad) continue;
        (call.handle == page ? onPage : onText).push_back(call);
    }
    ASSERT_EQ(onPage.size(), 1u);
    EXPECT_EQ(onText.size(), 2u);
    EXPECT_FLOAT_EQ(onPage[0].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(onPage[0].uv[1], 0.0f);
    EXPECT_FLOAT_EQ(onPage[0].uv[2], 0.5f);
    EXPECT_FLOAT_EQ(onPage[0].uv[3], 1.0f);
    EXPECT_EQ(onPage[0].i[0], 0xFFFFFF);  // white: neither the tint nor the colour tag dyes it

    platform.log.clear();
    DrawSpriteText(Call("A[icon=button_b]B"));
    for (const auto& call : platform.log) EXPECT_NE(call.handle, page);
}

TEST_F(IconSet, CaretStopsAndHitTestsTakeAnIconAsOneGrapheme) {
    const char* text = "A[icon=button_a]B";  // the tag is bytes 1 to 15
    const TextCall call = Call(text);
    CaretStop stops[8];
    const std::size_t n = GetSpriteTextCaretStops(call, stops, 8);
    ASSERT_EQ(n, 4u);
    const std::uint32_t expected[] = {0, 1, 16, 17};
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(stops[i].textIndex, expected[i]);
    const float middle = (stops[1].x0 + stops[2].x0) / 2.0f, y = 50.0f + lineHeight / 2.0f;
    EXPECT_EQ(HitTestSpriteText(call, middle - 2.0f, y), 1u);
    EXPECT_EQ(HitTestSpriteText(call, middle + 2.0f, y), 16u);
    EXPECT_EQ(GetSpriteTextNextCaret(call, 1, TextCaretForward), 16u);
    EXPECT_EQ(GetSpriteTextNextCaret(call, 16, TextCaretBackward), 1u);

    // A kept text keeps the icon as it lays it out.
    const SpriteTextHandle kept = CreateSpriteText(font, text, SpriteTextLayout{});
    ASSERT_NE(kept, 0u);
    CaretStop keptStops[8];
    ASSERT_EQ(SpriteTextCaretStops(kept, 100, 50, style, keptStops, 8), 4u);
    for (std::size_t i = 0; i < n; ++i) EXPECT_FLOAT_EQ(keptStops[i].x0, stops[i].x0);
    DestroySpriteText(kept);
}

}  // namespace
