// Drawing hands a platform that takes quads exactly the quads its per-glyph
// calls would show, and leaves the 3D sprite as those calls would: every
// layout is drawn on a recording platform both ways and the two traces are
// played into quads and compared. Rooms of four vertices a quad hold the
// same quads as rooms of six.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

// colour: a font of colour glyphs (drawn in their own colours, never tinted).
std::vector<unsigned char> TestFont(bool metrics, bool colour = false) {
    PackedFontBuilder builder;
    for (unsigned char c = 'A'; c <= 'H'; ++c) builder.Add(CellGlyph(c, -2, 20));
    // Tight boxes of other sizes sharing the cell's bottom, a space without
    // a box, and a glyph whose rectangle leaves the texture.
    builder.Add({Record{',', 2, 52, 10, 44, 40, 0, 8, 12}, Record{'\'', 2, 4, 10, 44, 60, 0, 6, 12},
                 Record{'-', 1, 30, 12, 44, 80, 0, 10, 4}, Record{' ', 0, 0, 16, 44, 0, 0, 0, 0},
                 Record{'~', 0, 0, 20, 44, 1000, 0, 64, 64}});
    builder.Kerning({{'A', 'B', -3}, {'C', 'D', 2}});
    if (colour) builder.Metrics(44, 36, 1252, 3, 0);
    else if (metrics) builder.Metrics(44, 36, 1252);
    return builder.Build();
}

struct Row {
    const char* name;
    std::function<void(FontId)> draw;  // styles set on a fresh font, then one draw call
    bool colourFont = false;
};

const TextPath kCircle = TextPath::Circle(400.0f, 300.0f, 150.0f, -90.0f);
const TextPathPoint kZigzag[] = {{50, 400}, {250, 300}, {450, 420}, {700, 380}};

const Row kRows[] = {
    {"straight", [](FontId f) { DrawSpriteFontText(f, 10, 20, "AB, C'D-E ~FGH", -1.0f, -1.0f); }},
    {"straight scaled", [](FontId f) { DrawSpriteFontText(f, 10, 21, "AB, C'D-E ~FGH", -1.0f, 0.75f); }},
    {"cut",
     [](FontId f) {
         SetSpriteFontStyle(f, StyleMaxLength, 93.0f);
         DrawSpriteFontText(f, 10, 20, "ABCDEFGH", -1.0f, 1.5f);
     }},
    {"turned",
     [](FontId f) {
         SetSpriteFontStyle(f, StyleRotation, 30.0f);
         DrawSpriteFontText(f, 100, 200, "AB, C'D-E", 128.0f, -1.0f);
     }},
    {"arced and anchored",
     [](FontId f) {
         SetSpriteFontStyle(f, StyleArc, 15.0f);
         SetSpriteFontStyle(f, StyleAlignX, 0.5f);
         SetSpriteFontStyle(f, StyleAlignY, 0.5f);
         DrawSpriteFontText(f, 400, 300, "ABC, DEF-GH", -1.0f, 1.25f);
     }},
    {"tinted, transparency clamped",
     [](FontId f) {
         SetSpriteFontColor(f, 0x3366CC);
         DrawSpriteFontText(f, 10, 20, "ABC", 300.0f, -1.0f);
     }},
    {"styled: tinted and faded only",
     [](FontId f) {
         TextStyle style;
         style.tint = 0x2040C0;
         style.transparency = 140.0f;
         style.size = 1.25f;
         DrawSpriteFontTextStyledUtf8(f, 10, 20, "AB, C'D-E ~FGH", style);
     }},
    {"kept, styled: tinted and faded only",
     [](FontId f) {
         TextStyle style;
         style.tint = 0x2040C0;
         style.transparency = 90.0f;
         const SpriteTextHandle kept = CreateSpriteText(f, "AB, C'D-E ~FGH", SpriteTextLayout{});
         DrawSpriteText(kept, 10, 20, style);
         DestroySpriteText(kept);
     }},
    {"block wrapped, justified, kerned, with an ellipsis",
     [](FontId f) {
         TextBlock block;
         block.wrapWidth = 130;
         block.align = TextAlignJustify;
         block.maxLines = 3;
         DrawSpriteFontBlock(f, 20, 30, "AB CD EF GH AB-CD EFGH AB CD EF GH AB CD", -1.0f, 0.9f, block);
     }},
    {"block centred and turned",
     [](FontId f) {
         SetSpriteFontStyle(f, StyleRotation, -20.0f);
         TextBlock block;
         block.align = TextAlignCenter;
         DrawSpriteFontBlock(f, 300, 200, "ABC\nD, E\n\nFGH-", -1.0f, -1.0f, block);
     }},
    {"path, circle", [](FontId f) { DrawSpriteFontTextOnPath(f, "ABCD, EFGH", kCircle, 0.0f, TextAlignCenter, -1.0f, -1.0f); }},
    {"path, polyline justified",
     [](FontId f) {
         DrawSpriteFontTextOnPath(f, "AB CD-EF", TextPath::Polyline(kZigzag, 4), 0.0f, TextAlignJustify, -1.0f, 1.2f);
     }},
    {"nothing shown", [](FontId f) { DrawSpriteFontText(f, 10, 20, " ~", -1.0f, -1.0f); }},
    {"game text, coloured and faded glyph by glyph, turned",
     [](FontId f) {
         TextStyle style;
         style.markup = true;
         style.tint = 0xC0FFC0;
         style.rotation = 12.0f;
         DrawSpriteFontTextStyledUtf8(f, 60, 80, "A[color=#FF000080]B C[alpha=40]D[/alpha][/color] EF", style);
     }},
    {"colour glyphs of a tinted font, arced",
     [](FontId f) {
         SetSpriteFontColor(f, 0x3366CC);
         SetSpriteFontStyle(f, StyleArc, 10.0f);
         DrawSpriteFontText(f, 200, 200, "ABC, DEF", 200.0f, -1.0f);
     },
     true},
};

std::vector<Call> Draw(bool quads, bool metrics, const Row& row, std::size_t* malformed,
                       std::uint8_t quadVertices = Sprite3DQuadVertices) {
    RecordingPlatform platform;
    platform.takesQuads = quads;
    platform.quadVertices = quadVertices;
    ScopedPlatform installed(&platform);
    const std::vector<unsigned char> block = TestFont(metrics, row.colourFont);
    const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    platform.log.clear();
    row.draw(font);
    *malformed = platform.malformedQuads;
    return platform.log;
}

class QuadsWay : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { InitSpriteFonts(); }
};

TEST_P(QuadsWay, EveryLayoutHandsOverTheQuadsItsPerGlyphCallsShow) {
    const bool metrics = GetParam();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::size_t malformed = 0;
        const std::vector<Call> perGlyph = Draw(false, metrics, row, &malformed);
        const std::vector<Call> quads = Draw(true, metrics, row, &malformed);
        EXPECT_EQ(malformed, 0u);

        SpriteState perGlyphEnd, quadsEnd;
        const std::vector<Call> shown = PlayToQuads(perGlyph, 1024, 1024, &perGlyphEnd);
        EXPECT_EQ(PlayToQuads(quads, 1024, 1024, &quadsEnd), shown);
        // The short way tells the platform nothing but its quads: the sprite
        // keeps the state it had before the call.
        SpriteState untouched;
        PlayToQuads({}, 1024, 1024, &untouched);
        EXPECT_TRUE(quadsEnd == untouched) << "the sprite was told a state";
        for (const Call& call : quads) {
            EXPECT_NE(call.op, Op::Display);
            EXPECT_TRUE(call.op == Op::Quad || call.op == Op::Color) << "a per-glyph call on the short way";
        }
        if (std::string(row.name) != "nothing shown") {
            EXPECT_FALSE(shown.empty());
        }
    }
}

// The four-vertex form holds each quad's corners, texture coordinates and
// colour bytes exactly as the six-vertex form does, for every layout; a room
// of a form the engine does not write draws through the per-glyph calls.
TEST_P(QuadsWay, FourVertexRoomsHoldTheQuadsOfSixAndOtherFormsAreRefused) {
    const bool metrics = GetParam();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::size_t malformed = 0;
        const std::vector<Call> six = Draw(true, metrics, row, &malformed);
        EXPECT_EQ(malformed, 0u);
        const std::vector<Call> four = Draw(true, metrics, row, &malformed, Sprite3DIndexedQuadVertices);
        EXPECT_EQ(malformed, 0u);
        EXPECT_EQ(four, six);
        if (std::string(row.name) != "nothing shown") {
            EXPECT_FALSE(PlayToQuads(four, 1024, 1024).empty());
        }
        const std::vector<Call> perGlyph = Draw(false, metrics, row, &malformed);
        for (const int odd : {0, 5, 8}) {
            SCOPED_TRACE(odd);
            EXPECT_EQ(Draw(true, metrics, row, &malformed, static_cast<std::uint8_t>(odd)), perGlyph);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutMetrics, QuadsWay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "FontWithMetrics" : "FontWithout";
                         });

// A room smaller than a text, and a platform that runs out of room: glyphs
// go on into the next room, or are dropped without harm.
class StingyPlatform : public RecordingPlatform {
public:
    std::size_t roomQuads = 1;
    std::size_t roomsLeft = 1000;
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle sprite3D, std::size_t quads, std::int32_t transparency) override {
        if (roomsLeft == 0) return {};
        --roomsLeft;
        Sprite3DQuadRoom room = RecordingPlatform::ReserveSprite3DQuads(sprite3D, quads, transparency);
        if (room.vertices != nullptr) room.quads = std::min(room.quads, roomQuads);
        return room;
    }
};

TEST(QuadsWayRooms, SmallRoomsCarryOnAndNoRoomDropsTheRest) {
    InitSpriteFonts();
    StingyPlatform platform;
    platform.takesQuads = true;
    ScopedPlatform installed(&platform);
    const std::vector<unsigned char> block = TestFont(false);
    const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
    const auto quadCount = [&] {
        std::size_t n = 0;
        for (const Call& call : platform.log) n += call.op == Op::Quad;
        return n;
    };
    platform.log.clear();
    DrawSpriteFontText(font, 0, 0, "ABCDEFGH", -1.0f, -1.0f);
    EXPECT_EQ(quadCount(), 8u) << "one quad a room";
    platform.log.clear();
    platform.roomQuads = 3;
    platform.roomsLeft = 2;  // the first room and one more
    DrawSpriteFontText(font, 0, 0, "ABCDEFGH", -1.0f, -1.0f);
    EXPECT_EQ(quadCount(), 6u);
    EXPECT_EQ(platform.malformedQuads, 0u);
}

}  // namespace

namespace {

// A space with a box of its own (as some makers bake it): the per-glyph way
// displays it, the short way writes no quad for it, and the glyphs around it
// land where they would either way.
TEST(QuadsWaySpaces, ASpaceWritesNoQuadButKeepsItsAdvance) {
    InitSpriteFonts();
    PackedFontBuilder builder;
    for (unsigned char c = 'A'; c <= 'C'; ++c) builder.Add(CellGlyph(c, -2, 20));
    builder.Add({Record{' ', 0, 0, 16, 44, 200, 0, 16, 44}});
    const std::vector<unsigned char> block = builder.Build();
    struct Case {
        const char* name;
        std::function<void(FontId)> draw;
        std::size_t glyphs;  // glyphs that are not spaces
    };
    const Case cases[] = {
        {"bytes", [](FontId f) { DrawSpriteFontText(f, 10, 20, "A B C", -1.0f, -1.0f); }, 3},
        {"UTF-8, scaled", [](FontId f) { DrawSpriteFontTextUtf8(f, 10, 20, "A B C", -1.0f, 0.5f, CodePageLatin1); }, 3},
        {"turned",
         [](FontId f) {
             SetSpriteFontStyle(f, StyleRotation, 30.0f);
             DrawSpriteFontText(f, 100, 200, "A B C", -1.0f, -1.0f);
         },
         3},
        {"kept",
         [](FontId f) {
             const SpriteTextHandle kept = CreateSpriteText(f, "A B C", SpriteTextLayout{});
             DrawSpriteText(kept, 10, 20, TextStyle{});
             DestroySpriteText(kept);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Call> traces[2];
        for (const bool quads : {false, true}) {
            RecordingPlatform platform;
            platform.takesQuads = quads;
            ScopedPlatform installed(&platform);
            const FontId font = LoadSpriteFont(AutoId, block.data(), block.size());
            platform.log.clear();
            c.draw(font);
            traces[quads] = platform.log;
            UnloadSpriteFont(font);
        }
        const std::vector<Call> shown = PlayToQuads(traces[false], 1024, 1024, nullptr);
        const std::vector<Call> written = PlayToQuads(traces[true], 1024, 1024, nullptr);
        // Both spaces show on the per-glyph way.
        ASSERT_EQ(written.size(), c.glyphs);
        ASSERT_EQ(shown.size(), c.glyphs + 2);
        // The letters are the same quads, in the same order.
        std::vector<Call> letters;
        for (const Call& q : shown)
            if (q.uv[0] * 1024.0f < 199.0f || q.uv[0] * 1024.0f > 201.0f) letters.push_back(q);
        EXPECT_EQ(letters, written);
    }
}

}  // namespace
