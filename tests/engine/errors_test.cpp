// The one error channel: every failure a call can meet leaves its reason in
// SpriteFontLastError, the checked loads' reason is their report's message,
// a call that did only part of its work says which part, the next call that
// succeeds empties it, and each thread has its own.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"
#include "shaping_chunks.h"
#include "text/counting_new.h"

using namespace test_support;

namespace {

#define ALEF "\xD7\x90"
#define BET "\xD7\x91"
#define AR_BEH "\xD8\xA8"
#define AR_LAM "\xD9\x84"
#define AR_ALEF "\xD8\xA7"
#define KA "\xE0\xA4\x95"
#define KHA "\xE0\xA4\x96"

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kArab = 0x41726162;

// One glyph a character, but Arabic runs it refuses (0 glyphs) or, unsound,
// answers with a glyph whose cluster lies past the run.
class RefusingShaper final : public SpriteFontShaper {
public:
    bool unsound = false;
    bool Shapes(FontId) noexcept override { return true; }
    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        if (run.script == kArab) {
            if (!unsound) return 0;
            if (capacity > 0) out[0] = ShapedGlyph{IndexOf(U'\u0627'), run.end + 5, 20, 0, 0};
            return 1;
        }
        std::size_t count = 0;
        for (std::uint32_t at = run.begin; at < run.end; ++count) {
            const auto lead = static_cast<unsigned char>(run.text[at]);
            if (count < capacity) out[count] = ShapedGlyph{IndexOf(U'\u0915'), at, 20, 0, 0};
            at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        return count;
    }
};

std::string LastError() { return SpriteFontLastError(); }

class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        std::vector<CodePointRecord> glyphs;
        for (char32_t c : std::u32string(U" abc") + U"\u05D0\u05D1\u0628\u0644\u0627\u0915\u0916")
            glyphs.push_back(CellGlyphAt(c));
        Bytes layt;
        const Bytes gidx = ShapingChunks(&layt);
        block_ = PackedFontBuilder().Glyphs(glyphs).Chunk("LAYT", layt).Chunk("GIDX", gidx).Build();
        font_ = Load();
        ASSERT_NE(font_, 0u) << SpriteFontLastError();
        gone_ = Load();
        UnloadSpriteFont(gone_);
    }
    void TearDown() override {
        SetSpriteFontShaper(nullptr);  // a row that stopped half-way leaves none behind
        UnloadSpriteFont(font_);
    }

    FontId Load() { return LoadSpriteFontChecked(AutoId, block_.data(), block_.size(), nullptr); }
    TextCall Call(const char* text, FontId font = 0) const {
        TextCall call;
        call.font = font != 0 ? font : font_;
        call.text = text;
        return call;
    }
    std::size_t Quads(const char* text) const { return GetSpriteTextQuads(Call(text), nullptr, 0); }

    RecordingPlatform platform_;
    ScopedPlatform scoped_{&platform_};
    Bytes block_;
    FontId font_ = 0, gone_ = 0;
};

// Each row fails (or does only part of its work) and says so; then a call
// of the same kind that succeeds empties the slot.
TEST_F(Errors, EveryFailureSaysWhyAndTheNextSuccessClearsIt) {
    RefusingShaper shaper;
    SpriteTextHandle kept = 0, refusing = 0;
    struct Row {
        const char* what;
        std::function<bool()> fail;  // true: the result shows what happened
        const char* says;
        std::function<bool()> succeed;
    };
    Bytes badMagic = block_;
    badMagic[1] = 'N';
    const Bytes notPng = PackedFontBuilder().Atlas({1, 2, 3, 4, 5}).Add(CellGlyph('A')).Build();
    Bytes cut = PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('B')}).Build();
    cut.resize(20 + TinyPng().size() + 5);
    const auto checked = [](const Bytes& bytes) { return LoadSpriteFontChecked(AutoId, bytes.data(), bytes.size(), nullptr); };
    const auto loadAndUnload = [&] { return UnloadSpriteFont(Load()) == 1; };
    const auto quadsOf = [&](const char* text) { return [this, text] { return Quads(text) != 0; }; };
    const Row rows[] = {
        {"a wrong magic", [&] { return checked(badMagic) == 0; }, "magic", loadAndUnload},
        {"an atlas that is no PNG", [&] { return checked(notPng) == 0; }, "not a PNG", loadAndUnload},
        {"a block cut inside a record", [&] { return checked(cut) == 0; }, "inside a glyph record", loadAndUnload},
        {"an unchecked load at an id past the table",
         [&] { return LoadSpriteFont(70000, block_.data(), block_.size()) == 0; }, "neither AutoId", loadAndUnload},
        {"a missing file", [&] { return LoadSpriteFontFile(AutoId, "/nonexistent/font.sf", nullptr) == 0; },
         "could not be opened", loadAndUnload},
        {"unloading an unknown id", [&] { return UnloadSpriteFont(gone_) == 0; }, "no font at this id", loadAndUnload},
        {"fallbacks of an unknown id", [&] { return SetSpriteFontFallbacks(gone_, &font_, 1) == 0; },
         "no font at this id", [&] { return SetSpriteFontFallbacks(font_, nullptr, 0) == 0; }},
        {"measuring in an unknown font", [&] { return MeasureSpriteText(Call("abc", gone_)).width == 0; },
         "no font at this id", [&] { return MeasureSpriteText(Call("abc")).width != 0; }},
        {"a null text", [&] { return MeasureSpriteText(Call(nullptr)).width == 0; }, "null text",
         [&] { return MeasureSpriteText(Call("abc")).width != 0; }},
        {"drawing without a platform",
         [&] {
             SetSpritePlatform(nullptr);
             DrawSpriteText(Call("abc"));
             SetSpritePlatform(&platform_);
             return true;
         },
         "no platform", [&] { return DrawSpriteText(Call("abc")) == 0; }},
        {"a kept text in an unloaded font", [&] { return CreateSpriteText(gone_, "abc", {}) == 0; },
         "no font at this id", [&] { return (kept = CreateSpriteText(font_, "abc", {})) != 0; }},
        {"a kept text of a null text", [&] { return CreateSpriteText(font_, nullptr, {}) == 0; }, "null text",
         [&] { return SetSpriteTextString(kept, "cab") == 1; }},
        {"an unknown kept text", [&] { return SetSpriteTextString(kept + 1000, "abc") == 0; },
         "no kept text at this handle", [&] { return SpriteTextQuads(kept, 0, 0, TextStyle{}, nullptr, 0) == 3; }},
        {"a kept text whose font is gone",
         [&] {
             const FontId font = Load();
             const SpriteTextHandle text = CreateSpriteText(font, "abc", {});
             UnloadSpriteFont(font);
             const bool none = SpriteTextQuads(text, 0, 0, TextStyle{}, nullptr, 0) == 0;
             const std::string said = LastError();
             DestroySpriteText(text);
             DestroySpriteText(text);  // now unknown: says so in its turn
             return none && said == "no font at this id" && LastError() == "no kept text at this handle";
         },
         "no kept text at this handle", [&] { return SpriteTextQuads(kept, 0, 0, TextStyle{}, nullptr, 0) == 3; }},
        // The shaper's refusals: the run shows unshaped, one quad a letter.
        {"a run the shaper refuses",
         [&] {
             SetSpriteFontShaper(&shaper);
             return Quads(AR_BEH AR_LAM AR_ALEF) == 3;
         },
         "shaper refused a run", quadsOf("abc")},
        {"the same text again (nothing of it was kept)", quadsOf(AR_BEH AR_LAM AR_ALEF), "shaper refused a run",
         quadsOf(KA KHA)},
        {"a text shaped in part, from the cache on its second call",
         [&] { return Quads(KA KHA " " AR_BEH AR_LAM) == 5 && Quads(KA KHA " " AR_BEH AR_LAM) == 5; },
         "shaper refused a run", quadsOf(KA KHA " " KA)},
        {"a run given glyphs outside it",
         [&] {
             shaper.unsound = true;
             return Quads(AR_LAM AR_BEH) == 2;
         },
         "shaper refused a run", quadsOf(KA)},
        {"a kept text with a refused run, at every use",
         [&] {
             refusing = CreateSpriteText(font_, KA " " AR_BEH, {});
             const bool first = SpriteTextQuads(refusing, 0, 0, TextStyle{}, nullptr, 0) == 3;
             const std::string said = LastError();
             const bool again = SpriteTextQuads(refusing, 0, 0, TextStyle{}, nullptr, 0) == 3;
             return first && again && said == LastError();
         },
         "shaper refused a run",
         [&] {
             SetSpriteFontShaper(nullptr);
             DestroySpriteText(refusing);
             return SpriteTextQuads(kept, 0, 0, TextStyle{}, nullptr, 0) == 3;
         }},
        // Memory running short: the right-to-left text shows in stored order.
        {"no memory for the bidirectional order",
         [&] {
             ReleaseSpriteFontScratch();
             counting_new::Refuse(true);
             const std::size_t quads = Quads("a " ALEF BET);
             counting_new::Refuse(false);
             return quads == 4;
         },
         "stored order", quadsOf("a " ALEF BET)},
        {"no memory for a kept text",
         [&] {
             counting_new::Refuse(true);
             const SpriteTextHandle text = CreateSpriteText(font_, "abc", {});
             counting_new::Refuse(false);
             return text == 0;
         },
         "out of memory", [&] { return SetSpriteTextString(kept, "abc") == 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(row.fail());
        EXPECT_NE(LastError().find(row.says), std::string::npos) << LastError();
        EXPECT_TRUE(row.succeed());
        EXPECT_EQ(LastError(), "");
    }
    DestroySpriteText(kept);
}

// The checked loads keep their report for the byte offset; its message is
// the very text SpriteFontLastError gives.
TEST_F(Errors, ACheckedLoadsReasonIsItsReportsMessage) {
    Bytes badMagic = block_;
    badMagic[1] = 'N';
    const Bytes blocks[] = {
        badMagic,
        Bytes(block_.begin(), block_.begin() + 30),
        PackedFontBuilder().Add(CellGlyph('A')).ChunkWithLength("KERN", 1000, {1, 0, 0}).Build(),
    };
    for (const Bytes& bytes : blocks) {
        SpriteFontLoadReport report;
        EXPECT_EQ(LoadSpriteFontChecked(AutoId, bytes.data(), bytes.size(), &report), 0u);
        EXPECT_NE(report.fault, LoadFaultNone);
        EXPECT_STREQ(SpriteFontLastError(), report.message);
    }
    SpriteFontLoadReport report;
    EXPECT_EQ(LoadSpriteFontFile(AutoId, "/nonexistent/font.sf", &report), 0u);
    EXPECT_EQ(report.fault, LoadFaultFileNotOpened);
    EXPECT_STREQ(SpriteFontLastError(), report.message);
}

// Noting a reason and emptying the slot allocate nothing: failing calls
// and the successes after them, drawing included.
TEST_F(Errors, NotingAndClearingAllocateNothing) {
    DrawSpriteText(Call("abc"));
    platform_.log.clear();
    platform_.log.reserve(64);  // the recording platform's own memory
    counting_new::Start();
    MeasureSpriteText(Call("abc", gone_));
    UnloadSpriteFont(gone_);
    SetSpriteTextString(0xFFFFFF00u, "abc");
    DrawSpriteText(Call(nullptr));
    DrawSpriteText(Call("abc"));
    const std::size_t allocations = counting_new::Stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_STREQ(SpriteFontLastError(), "");
}

// A thread sees only its own calls' reasons.
TEST_F(Errors, EachThreadHasItsOwn) {
    EXPECT_EQ(UnloadSpriteFont(gone_), 0);
    std::string before, after;
    std::thread other([&] {
        before = LastError();
        CreateSpriteText(font_, nullptr, {});
        after = LastError();
    });
    other.join();
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "null text");
    EXPECT_EQ(LastError(), "no font at this id");
}

}  // namespace

// A library's own calls (a face loader, an icon set) speak through the same
// slot: a reason is kept as given, cut at a character's start past 255
// bytes, and null or "" empties it.
TEST(ErrorChannel, ALibrarysReasonGoesToTheSameSlot) {
    SetSpriteFontLastError("the face file has no outlines");
    EXPECT_STREQ(SpriteFontLastError(), "the face file has no outlines");
    std::string longer(254, 'a');
    longer += "\xC3\xA9\xC3\xA9";  // é é: the cut falls inside the second
    SetSpriteFontLastError(longer.c_str());
    EXPECT_EQ(std::string(SpriteFontLastError()), std::string(254, 'a'));
    SetSpriteFontLastError(nullptr);
    EXPECT_STREQ(SpriteFontLastError(), "");
    SetSpriteFontLastError("again");
    SetSpriteFontLastError("");
    EXPECT_STREQ(SpriteFontLastError(), "");
}
