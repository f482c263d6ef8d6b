// Kept texts laid out on eight threads while the drawing thread draws,
// loads and unloads fonts and changes others: every result equals the one
// the same text gives on one thread. Run under ThreadSanitizer too (the
// README's test command), which finds what a wrong answer would not show.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_text.h>
#if SPRITEFONT_TEST_SHAPING
#include <spritefont/sprite_font_shaping.h>
#endif

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Thread t takes the indices t, t + 8, t + 16 and so on, so the eight threads share the kTexts
// indices without overlap.
constexpr int kThreads = 8;
// At eight threads each worker lays out 1250 texts (10000 / 8).
constexpr int kTexts = 10000;

const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog.",
    "AVATAR To Wa Ty office",
    "\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89 \xCF\x84\xE1\xBD\xB4\xCE\xBD",  // Greek
    "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91",                     // Cyrillic
    "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 \xD9\x84\xD8\xA7",  // Arabic
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",                                     // Hebrew
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE0\xA4\xA6\xE0\xA5\x81\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\xAF\xE0\xA4\xBE",  // Devanagari
    "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5",                               // Thai
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x80\x82\xE4\xB8\xAD\xE6\x96\x87",  // CJK
    "Mixed \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A 123 \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA and back",           // both directions
    "e\xCC\x81\xCC\x81 [tab]\there",
};
// The eleven samples give the expected table its first dimension.
constexpr int kSampleCount = static_cast<int>(std::size(kSamples));

// Everything one text answers, compared against the answer the same sample and variant gave before
// any worker started.
struct Result {
    TextExtent extent;
    std::size_t stops;
    std::uint32_t hit, next;
    // Every field must match exactly, with no tolerance, so any difference between threads counts
    // as wrong.
    bool operator==(const Result& o) const {
        return extent.width == o.extent.width && extent.height == o.extent.height && extent.lines == o.extent.lines &&
               extent.length == o.extent.length && stops == o.stops && hit == o.hit && next == o.next;
    }
};

// Bit 0 of the variant picks a block layout that wraps at 120; otherwise the default layout is
// kept.
SpriteTextLayout LayoutOf(int variant) {
    SpriteTextLayout layout;
    if (variant & 1) {
        layout.kind = TextLayoutBlock;
        layout.block.wrapWidth = 120;
    }
    return layout;
}

// Bit 1 picks the size, so variants 0 to 3 cover the four combinations of layout and size.
TextStyle StyleOf(int variant) {
    TextStyle style;
    style.size = (variant & 2) ? 1.5f : 1.0f;  // a size of its own: the face rasterises at it
    return style;
}

// Everything a layout thread asks of a text, from its current string.
Result Ask(SpriteTextHandle text, int variant) {
    // The call holds only a pointer to the style, so the style lives in this frame for all four
    // queries.
    const TextStyle style = StyleOf(variant);
    TextCall call;
    call.kept = text;
    call.style = &style;
    Result r{};
    r.extent = MeasureSpriteText(call);
    // With no buffer and no room, only the returned count is kept as the number of stops.
    r.stops = GetSpriteTextCaretStops(call, nullptr, 0);
    // One fixed point and one caret step from offset 0 keep every answer comparable across
    // threads.
    r.hit = HitTestSpriteText(call, 25.0f, 10.0f);
    r.next = GetSpriteTextNextCaret(call, 0, TextCaretRight);
    return r;
}

fs::path Noto(const char* name) { return fs::path("/usr/share/fonts/truetype/noto") / name; }

}  // namespace

TEST(KeptTextThreads, EightThreadsLayOutWhileTheDrawingThreadDrawsAndLoads) {
    const fs::path faces[] = {Noto("NotoSans-Regular.ttf"), Noto("NotoSansArabic-Regular.ttf"),
                              Noto("NotoSansHebrew-Regular.ttf"), Noto("NotoSansDevanagari-Regular.ttf"),
                              Noto("NotoSansThai-Regular.ttf"), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
    // The test skips if any face is missing, before any library state is set up.
    for (const fs::path& face : faces)
        if (!fs::exists(face)) GTEST_SKIP() << face << " is not installed (Debian's fonts-noto-core, fonts-noto-cjk)";

    InitSpriteFonts();
    RecordingPlatform platform;
    ScopedPlatform scoped{&platform};
#if SPRITEFONT_TEST_SHAPING
    ASSERT_TRUE(EnableSpriteFontShaping());
#endif
    FaceOptions options;
    options.pixelSize = 20.0f;
    std::vector<FontId> chain;
    for (const fs::path& face : faces) {
        // The first face is the primary font and the other five become its fallbacks, in this
        // order.
        chain.push_back(LoadSpriteFontFace(AutoId, face.c_str(), options));
        ASSERT_NE(chain.back(), 0u) << face << ": " << SpriteFontLastError();
    }
    const FontId font = chain[0];
    // The call must report all five fallbacks set, here chain.size() - 1.
    ASSERT_EQ(SetSpriteFontFallbacks(font, chain.data() + 1, chain.size() - 1), static_cast<std::int32_t>(chain.size() - 1));

    // What each sample gives on one thread, in each layout and style.
    Result expected[kSampleCount][4];
    // The baseline is taken on this thread alone, with a fresh text for each sample and variant,
    // destroyed right after.
    for (int s = 0; s < kSampleCount; ++s) {
        for (int variant = 0; variant < 4; ++variant) {
            const SpriteTextHandle text = CreateSpriteText(font, kSamples[s], LayoutOf(variant));
            ASSERT_NE(text, 0u);
            expected[s][variant] = Ask(text, variant);
            DestroySpriteText(text);
        }
    }

    // The drawing loop keeps going while any worker still has a nonzero count here.
    std::atomic<int> running{kThreads}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<SpriteTextHandle> made;
            for (int i = t; i < kTexts; i += kThreads) {
                // Example: i = 23 gives s = 23 % 11 = 1 and variant = (23 / 11) % 4 = 2, on thread
                // 23 % 8 = 7.
                const int s = i % kSampleCount, variant = (i / kSampleCount) % 4;
                // Each text is made with the next sample and then switched to sample s, so the
                // answer must come from the current string. For s = 10 the starting string is
                // sample 0.
                const SpriteTextHandle text = CreateSpriteText(font, kSamples[(s + 1) % kSampleCount], LayoutOf(variant));
                // A failed create, a failed string change or any differing answer counts once. The
                // handle is pushed either way.
                if (text == 0 || SetSpriteTextString(text, kSamples[s]) != 1 || !(Ask(text, variant) == expected[s][variant]))
                    ++wrong;
                made.push_back(text);
                // Some go while the others stay: handles are made and let go on every thread.
                if (made.size() == 16) {
                    // The handles at even positions go, 8 of each 16.
                    for (std::size_t k = 0; k < made.size(); k += 2) DestroySpriteText(made[k]);
                    made.clear();
                }
            }
            // After 78 batches of 16, the last 2 of a worker's 1250 are destroyed here.
            for (const SpriteTextHandle text : made) DestroySpriteText(text);
            // This is decremented only after the worker's own destroys, so the drawing loop sees
            // it finish last.
            --running;
        });
    }

    // The drawing thread meanwhile: kept and immediate texts drawn, frames
    // ended, fonts loaded, changed and unloaded.
    const std::vector<unsigned char> baked = BoxedFont(20, [](int) { return true; });
    std::vector<SpriteTextHandle> own;
    // One kept text per sample, in the default layout, owned by the drawing thread.
    for (int s = 0; s < kSampleCount; ++s) own.push_back(CreateSpriteText(font, kSamples[s], SpriteTextLayout{}));
    int frames = 0, loads = 0;
    // At least three frames run even when the workers finish first.
    while (running.load() > 0 || frames < 3) {
        for (int s = 0; s < kSampleCount; ++s) {
            TextStyle style;
            // The size cycles 1.0, 1.5, 2.0 with the frame count.
            style.size = 1.0f + static_cast<float>(frames % 3) * 0.5f;
            TextCall call;
            call.kept = own[s];
            call.style = &style;
            call.x = 10;
            call.y = 10 + 30 * s;
            DrawSpriteText(call);
            // Clearing kept turns the same call into an immediate draw of the same sample.
            call.kept = 0;
            call.font = font;
            call.text = kSamples[s];
            DrawSpriteText(call);
        }
        SpriteFontFrameDone();
        // The recorded commands are dropped every frame, so the log does not grow for the whole
        // run.
        platform.log.clear();
        ++frames;
        const FontId extra = LoadSpriteFont(AutoId, baked.data(), baked.size());
        // frames is already incremented, so frame one loads faces[1], then faces[2], wrapping
        // after six.
        const FontId face = LoadSpriteFontFace(AutoId, faces[frames % std::size(faces)].c_str(), options);
        ASSERT_NE(extra, 0u);
        ASSERT_NE(face, 0u) << SpriteFontLastError();
        SetSpriteFontStyle(extra, StyleSize, 2.0f);
        SetSpriteFontColor(face, 0x336699);
        ASSERT_EQ(SetSpriteFontFallbacks(face, &extra, 1), 1);
        // The face is unloaded while it still names extra as its fallback.
        UnloadSpriteFont(face);
        UnloadSpriteFont(extra);
        loads += 2;
    }
    // The loop ends only once every worker has decremented running, so these joins do not wait on
    // layout work.
    for (std::thread& thread : threads) thread.join();
    for (const SpriteTextHandle text : own) DestroySpriteText(text);
    EXPECT_EQ(wrong.load(), 0) << "of " << kTexts << " texts laid out on " << kThreads << " threads";
    // Two loads per frame over at least three frames make 6, which confirms the loop ran.
    EXPECT_GE(loads, 6);
    // The chain goes only after every thread is joined and every text destroyed.
    for (const FontId id : chain) UnloadSpriteFont(id);
#if SPRITEFONT_TEST_SHAPING
    DisableSpriteFontShaping();
#endif
}

// Unloading a face drawn at other sizes leaves none of its sizes' entries
// in the caches of shaped texts and words (each size is freed with the face).
TEST(KeptTextThreads, UnloadingAFaceDrawnAtOtherSizesEmptiesTheCaches) {
    const fs::path face = Noto("NotoSans-Regular.ttf");
    if (!fs::exists(face)) GTEST_SKIP() << face << " is not installed (Debian's fonts-noto-core)";
#if !SPRITEFONT_TEST_SHAPING
    // Without shaping nothing is kept in the shaped caches, so there is nothing to check.
    GTEST_SKIP() << "the shaping library is not built";
#else
    InitSpriteFonts();
    RecordingPlatform platform;
    ScopedPlatform scoped{&platform};
    ASSERT_TRUE(EnableSpriteFontShaping());
    // This runs before anything is drawn here, so the used bytes checked below follow the draws in
    // this test.
    ReleaseSpriteFontScratch();
    FaceOptions options;
    options.pixelSize = 20.0f;
    const FontId font = LoadSpriteFontFace(AutoId, face.c_str(), options);
    ASSERT_NE(font, 0u) << SpriteFontLastError();
    // Each size is a separate rasterisation, so the face is cached at three sizes.
    for (const float size : {1.0f, 1.5f, 2.0f}) {
        TextStyle style;
        style.size = size;
        TextCall call;
        call.font = font;
        call.text = "AVATAR To Wa Ty office";  // kerned and joined: shaped, and kept in the cache
        call.style = &style;
        DrawSpriteText(call);
    }
    // Something must be cached first, or the zero checks after unload would prove nothing.
    ASSERT_GT(GetSpriteFontMemoryStats().shapedTextBytes.used, 0u);
    UnloadSpriteFont(font);
    // The snapshot is taken right after the unload, with no frame ended in between.
    const SpriteFontMemoryStats after = GetSpriteFontMemoryStats();
    EXPECT_EQ(after.shapedTextBytes.used, 0u);
    EXPECT_EQ(after.shapedWordBytes.used, 0u);
    EXPECT_EQ(after.laidLineBytes.used, 0u);
    DisableSpriteFontShaping();
#endif
}
