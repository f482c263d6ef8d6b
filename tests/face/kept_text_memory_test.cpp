// What a kept text holds, per character, in real faces of three scripts:
// Latin, Arabic (shaped by HarfBuzz where the shaping library is built) and
// CJK, 10,000 characters laid out as a wrapped block. Measured as the heap
// bytes new handed out and not yet freed (malloc's usable sizes), from
// CreateSpriteText through its layout; the glyphs are found and a twin text
// laid out first, so the face's glyph records and the shaper's caches are
// not counted as the text's. The figures sprite_font_text.h states come
// from here, and each is held as a bound.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_text.h>
#if SPRITEFONT_TEST_SHAPING
#include <spritefont/sprite_font_shaping.h>
#endif

#include "counting_new.h"
#include "recording_platform.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCharacters = 10000;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// kCharacters characters of the sentence over and over.
std::string Repeated(const std::u32string& sentence) {
    std::string out;
    for (std::size_t i = 0; i < kCharacters; ++i) AppendUtf8(out, sentence[i % sentence.size()]);
    return out;
}

struct Script {
    const char* name;
    fs::path face;
    std::string text;
    bool shaped;
    double statedBytes;  // what sprite_font_text.h states a character costs, at most
};

}  // namespace

TEST(KeptTextMemory, BytesACharacterAsTheHeaderStates) {
    InitSpriteFonts();
    RecordingPlatform platform;
    ScopedPlatform scoped{&platform};
#if SPRITEFONT_TEST_SHAPING
    const bool shaping = EnableSpriteFontShaping();
#else
    const bool shaping = false;
#endif
    std::u32string ideographs;
    for (char32_t c = 0x4E00; c < 0x4E00 + 2000; ++c) ideographs += c;  // 2,000 distinct, each five times
    const Script scripts[] = {
        {"Latin", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         Repeated(U"The quick brown fox jumps over the lazy dog. "), false, 48},
        {"Arabic, shaped", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
         Repeated(U"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0648\u0631\u062D\u0645\u0629 "
                  U"\u0627\u0644\u0644\u0647 \u0648\u0628\u0631\u0643\u0627\u062A\u0647. "),
         true, 72},
        {"CJK", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", Repeated(ideographs), false, 64},
    };
    SpriteTextLayout block;
    block.kind = TextLayoutBlock;
    block.block.wrapWidth = 800;
    int measured = 0;
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        if (!fs::exists(script.face)) {
            std::printf("skipped %s: %s is absent\n", script.name, script.face.c_str());
            continue;
        }
        if (script.shaped && !shaping) {
            std::printf("skipped %s: no shaping library in this build\n", script.name);
            continue;
        }
        const FontId font = LoadSpriteFontFace(AutoId, script.face.c_str(), FaceOptions{.pixelSize = 20.0f});
        ASSERT_NE(font, 0u) << GetSpriteFontFaceError();
        // The glyphs, the shaper's caches and the engine's working memory, made once.
        const SpriteTextHandle twin = CreateSpriteText(font, script.text.c_str(), block);
        const TextStyle plain;
        EXPECT_GT(MeasureSpriteText({.style = &plain, .kept = twin}).lines, 1);
        const std::size_t before = counting_new::LiveBytes();
        const SpriteTextHandle kept = CreateSpriteText(font, script.text.c_str(), block);
        const TextExtent extent = MeasureSpriteText({.style = &plain, .kept = kept});
        const std::size_t held = counting_new::LiveBytes() - before;
        EXPECT_GT(extent.lines, 1);
        const double perCharacter = static_cast<double>(held) / static_cast<double>(kCharacters);
        std::printf("kept text, %s: %zu bytes for %zu characters in %d lines, %.1f bytes a character\n", script.name, held,
                    kCharacters, extent.lines, perCharacter);
        EXPECT_LE(perCharacter, script.statedBytes);
        ++measured;
        // Destroying gives it all back.
        DestroySpriteText(kept);
        EXPECT_EQ(counting_new::LiveBytes(), before);
        DestroySpriteText(twin);
        UnloadSpriteFont(font);
    }
#if SPRITEFONT_TEST_SHAPING
    DisableSpriteFontShaping();
#endif
    if (measured == 0) GTEST_SKIP() << "none of the faces is installed";
}
