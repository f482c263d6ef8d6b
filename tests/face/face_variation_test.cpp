// Features and axes: a variable face drawn at its coordinates measures as
// hb-shape shapes it, features reach the shaper for Latin too, a derived
// font shares its base's file, lists that cannot be read are refused with a
// reason (never a crash), and fonts baked with spritefont_make --features
// and --variations keep what they were made with.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_shaping.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const fs::path kVariable = VARIABLE_FONT;
const fs::path kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct HbGlyph {
    std::uint32_t glyph = 0;
    std::int32_t advance = 0;
};

bool HaveHbShape() { return std::system("command -v hb-shape >/dev/null 2>&1") == 0; }

// hb-shape's glyph indices and advances (face units) for ASCII text.
std::vector<HbGlyph> HbShape(const fs::path& face, const std::string& text, const std::string& features,
                             const std::string& variations) {
    const std::string command = "hb-shape --no-glyph-names --no-clusters --features='" + features + "' --variations='" +
                                variations + "' '" + face.string() + "' '" + text + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    std::vector<HbGlyph> glyphs;
    const std::size_t open = out.find('['), close = out.rfind(']');
    if (open == std::string::npos || close == std::string::npos) return {};
    std::stringstream items(out.substr(open + 1, close - open - 1));
    std::string item;
    while (std::getline(items, item, '|')) {
        HbGlyph g;
        const std::size_t plus = item.find('+');
        if (plus == std::string::npos) return {};
        g.glyph = static_cast<std::uint32_t>(std::stoul(item));
        g.advance = std::stoi(item.substr(plus + 1));
        glyphs.push_back(g);
    }
    return glyphs;
}

// The face's tables written as a plain sfnt, which hb-shape reads (HarfBuzz
// 6 reads no WOFF2; FreeType does). Empty when FreeType cannot open it.
fs::path PlainSfnt(const fs::path& face) {
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    FT_Init_FreeType(&library);
    fs::path out;
    if (FT_New_Face(library, face.c_str(), 0, &ft) == 0) {
        std::vector<std::pair<FT_ULong, std::vector<unsigned char>>> tables;
        FT_ULong tag = 0, length = 0;
        for (FT_UInt i = 0; FT_Sfnt_Table_Info(ft, i, &tag, &length) == 0; ++i) {
            std::vector<unsigned char> bytes(length);
            if (FT_Load_Sfnt_Table(ft, tag, 0, bytes.data(), &length) == 0) tables.emplace_back(tag, std::move(bytes));
        }
        std::vector<unsigned char> file;
        const auto put = [&](std::uint32_t v, int bytes) {
            for (int k = bytes - 1; k >= 0; --k) file.push_back(static_cast<unsigned char>(v >> (8 * k)));
        };
        const auto count = static_cast<std::uint32_t>(tables.size());
        std::uint32_t power = 1, log = 0;
        while (power * 2 <= count) power *= 2, ++log;
        put(0x00010000, 4), put(count, 2), put(power * 16, 2), put(log, 2), put(count * 16 - power * 16, 2);
        std::uint32_t offset = 12 + 16 * count;
        for (const auto& [t, bytes] : tables) {
            put(static_cast<std::uint32_t>(t), 4), put(0, 4), put(offset, 4), put(static_cast<std::uint32_t>(bytes.size()), 4);
            offset += (static_cast<std::uint32_t>(bytes.size()) + 3) & ~3u;
        }
        for (const auto& [t, bytes] : tables) {
            file.insert(file.end(), bytes.begin(), bytes.end());
            file.resize((file.size() + 3) & ~std::size_t{3});
        }
        out = fs::path(testing::TempDir()) / (face.stem().string() + ".ttf");
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    return out;
}

class FaceVariation : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        platform_.takesQuads = true;
    }
    void TearDown() override {
        for (FontId id : loaded_) UnloadSpriteFont(id);
        DisableSpriteFontShaping();
    }
    FontId Keep(FontId id) {
        EXPECT_NE(id, 0u) << GetSpriteFontFaceError();
        if (id != 0) loaded_.push_back(id);
        return id;
    }
    // Where the pen stands before each character and after the last.
    std::vector<float> Pens(FontId font, const std::string& text) {
        TextCall call;
        call.font = font;
        call.text = text.c_str();
        call.style = &style_;
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        stops.resize(GetSpriteTextCaretStops(call, stops.data(), stops.size()));
        std::vector<float> pens;
        for (const CaretStop& s : stops) pens.push_back(s.x0);
        return pens;
    }
    std::vector<std::uint32_t> Glyphs(FontId font, const std::string& text) {
        std::vector<GlyphQuad> quads(SpriteFontTextQuadsUtf8(font, 0, 0, text.c_str(), -1.0f, nullptr, 0));
        quads.resize(SpriteFontTextQuadsUtf8(font, 0, 0, text.c_str(), -1.0f, quads.data(), quads.size()));
        std::vector<std::uint32_t> glyphs;
        for (const GlyphQuad& q : quads) glyphs.push_back(q.glyph);
        return glyphs;
    }

    RecordingPlatform platform_;
    ScopedPlatform scoped_{&platform_};
    TextStyle style_{};
    std::vector<FontId> loaded_;
};

// Each glyph's pen at the coordinates stands where hb-shape's does within
// half a pixel: loaded with them, derived with them, and shaped with a
// feature too. The face kerns Latin in its GPOS, so every run goes through
// the shaper, kerning included. The heavier instance is wider, so the
// coordinates did reach the glyphs.
TEST_F(FaceVariation, AdvancesAtTheCoordinatesMatchHbShape) {
    if (!fs::exists(kVariable)) GTEST_SKIP() << kVariable << " is absent (scripts/test-fonts fetches it with npm)";
    if (!HaveHbShape()) GTEST_SKIP() << "hb-shape is not installed (Debian: libharfbuzz-bin)";
    const fs::path plain = PlainSfnt(kVariable);
    if (plain.empty()) GTEST_SKIP() << "this FreeType does not read WOFF2";
    FT_Library library;
    FT_Face ft;
    FT_Init_FreeType(&library);
    ASSERT_EQ(FT_New_Face(library, plain.c_str(), 0, &ft), 0);
    const double upem = ft->units_per_EM;
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
    ASSERT_TRUE(EnableSpriteFontShaping());

    constexpr float kSize = 40.0f;
    const FontId base = Keep(LoadSpriteFontFace(AutoId, kVariable.c_str(), FaceOptions{.pixelSize = kSize}));
    ASSERT_NE(base, 0u);
    const std::string texts[] = {"Wonderful", "AVATAR To Wa", "minimum 0123"};
    struct Case {
        const char* variations;
        const char* features;
        bool derived;
    };
    const Case cases[] = {
        {"wght=400", "", false}, {"wght=700", "", false},        {"wght=700,wdth=75", "", true},
        {"wght=700", "", true},  {"wght=700", "tnum", true},     {"wght=300,wdth=90", "kern", true},
    };
    float widest400 = 0, widest700 = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variations) + " " + c.features + (c.derived ? " derived" : " loaded"));
        FaceOptions options{.pixelSize = kSize};
        options.variations = c.variations;
        options.features = c.features;
        const FontId font = c.derived ? Keep(DeriveSpriteFont(AutoId, base, FontVariation{c.features, c.variations}))
                                      : Keep(LoadSpriteFontFace(AutoId, kVariable.c_str(), options));
        ASSERT_NE(font, 0u);
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            const auto expected = HbShape(plain, text, c.features, c.variations);
            const auto pens = Pens(font, text);
            ASSERT_EQ(expected.size(), text.size());
            ASSERT_EQ(pens.size(), text.size() + 1);
            // A face's shaped pens carry HarfBuzz's fractions along the run.
            double exact = 0.0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                exact += static_cast<double>(expected[i].advance) * kSize / upem;
                EXPECT_NEAR(static_cast<double>(pens[i + 1] - pens[0]), exact, 0.5) << "after " << i;
            }
            if (text == texts[0] && std::string(c.variations) == "wght=400") widest400 = pens.back() - pens.front();
            if (text == texts[0] && std::string(c.variations) == "wght=700" && !c.derived)
                widest700 = pens.back() - pens.front();
        }
    }
    EXPECT_GT(widest700, widest400 + 8.0f);
}

// Features act on Latin through the shaper: the glyphs are hb-shape's with
// the same features ("office" keeps or joins its f_f_i, small caps), and a
// derived font's features come after its base's.
TEST_F(FaceVariation, FeaturesShapeLatinAsHbShapeDoes) {
    if (!fs::exists(kNoto)) GTEST_SKIP() << kNoto << " is absent (Debian: fonts-noto-core)";
    if (!HaveHbShape()) GTEST_SKIP() << "hb-shape is not installed (Debian: libharfbuzz-bin)";
    ASSERT_TRUE(EnableSpriteFontShaping());
    const FontId base = Keep(LoadSpriteFontFace(AutoId, kNoto.c_str(), FaceOptions{.pixelSize = 24.0f}));
    ASSERT_NE(base, 0u);
    const std::string text = "office fit";
    const auto glyphsOf = [](const std::vector<HbGlyph>& shaped) {
        std::vector<std::uint32_t> glyphs;
        for (const HbGlyph& g : shaped)
            if (g.glyph != 3) glyphs.push_back(g.glyph);  // the space shows no quad
        return glyphs;
    };
    const auto plain = glyphsOf(HbShape(kNoto, text, "liga=0", ""));
    ASSERT_EQ(plain.size(), 9u);
    struct Case {
        const char* features;  // derived from base
        const char* expected;  // hb-shape's features
    };
    for (const Case& c : {Case{"liga=0", "liga=0"}, Case{"liga", "liga"}, Case{"smcp", "smcp"},
                          Case{"liga=0, +liga", "liga"}, Case{"smcp,c2sc", "smcp,c2sc"}}) {
        SCOPED_TRACE(c.features);
        const FontId font = Keep(DeriveSpriteFont(AutoId, base, FontVariation{c.features, nullptr}));
        ASSERT_NE(font, 0u);
        const auto expected = glyphsOf(HbShape(kNoto, text, c.expected, ""));
        EXPECT_EQ(Glyphs(font, text), expected);
        EXPECT_EQ(Glyphs(font, text) == plain, std::string(c.expected) == "liga=0");
    }
    // A font derived from a derived one: its features, then the new ones.
    const FontId noLigatures = Keep(DeriveSpriteFont(AutoId, base, FontVariation{"liga=0", nullptr}));
    const FontId smallCaps = Keep(DeriveSpriteFont(AutoId, noLigatures, FontVariation{"smcp", nullptr}));
    EXPECT_EQ(Glyphs(smallCaps, text), glyphsOf(HbShape(kNoto, text, "liga=0,smcp", "")));
    // Without a shaper features change nothing: each character's own glyph.
    DisableSpriteFontShaping();
    EXPECT_EQ(Glyphs(noLigatures, text), Glyphs(base, text));
    EXPECT_EQ(Glyphs(base, text), plain);
}

// What a derived font costs is its own record, glyphs and pages, not the
// file again; the file stays while a font made from it does.
TEST_F(FaceVariation, DerivedFontsShareTheBasesFile) {
    if (!fs::exists(kNoto)) GTEST_SKIP() << kNoto << " is absent (Debian: fonts-noto-core)";
    const std::size_t fileBytes = fs::file_size(kNoto);
    const auto inUse = [] { return static_cast<std::size_t>(mallinfo2().uordblks); };
    const std::size_t before = inUse();
    const FontId base = LoadSpriteFontFace(AutoId, kNoto.c_str(), FaceOptions{.pixelSize = 24.0f, .features = "kern"});
    ASSERT_NE(base, 0u) << GetSpriteFontFaceError();
    const std::size_t loaded = inUse();
    if (loaded - before < fileBytes) GTEST_SKIP() << "this allocator does not report bytes in use (a sanitizer's?)";
    const FontId derived = Keep(DeriveSpriteFont(AutoId, base, FontVariation{"liga=0,smcp", nullptr}));
    ASSERT_NE(derived, 0u);
    EXPECT_LT(inUse() - loaded, fileBytes / 4);
    const std::int32_t width = SpriteFontTextWidthUtf8(derived, "Wonderful office", -1.0f);
    EXPECT_GT(width, 0);
    UnloadSpriteFont(base);
    EXPECT_EQ(SpriteFontTextWidthUtf8(derived, "Wonderful office", -1.0f), width);
    EXPECT_FALSE(Glyphs(derived, "Wonderful").empty());
}

// Lists that cannot be read, axes the face lacks and bases that are no
// face fonts are refused with a reason, change nothing, and never crash;
// null and blank lists are none.
TEST_F(FaceVariation, RefusesWhatItCannotReadAndSaysWhy) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is absent (Debian: fonts-dejavu-core)";
    const FontId base = Keep(LoadSpriteFontFace(AutoId, kDejaVu.c_str(), FaceOptions{.pixelSize = 20.0f}));
    ASSERT_NE(base, 0u);
    const std::string many = [] {
        std::string s = "kern";
        for (std::size_t i = 0; i < kMaxFontVariationItems; ++i) s += ",liga";
        return s;
    }();
    const std::string longList(kMaxFontVariationBytes + 1, 'k');
    struct Bad {
        const char* features;
        const char* variations;
        const char* why;  // a word of the reason
    };
    const Bad bad[] = {
        {"liga=", nullptr, "liga="},       {"=1", nullptr, "malformed"},        {"liga,,kern", nullptr, "empty"},
        {"kern=1.5", nullptr, "malformed"}, {many.c_str(), nullptr, "more than"}, {longList.c_str(), nullptr, "longer"},
        {"liga[", nullptr, "malformed"},    {nullptr, "wght=abc", "malformed"},    {nullptr, "wght=1e999", "finite"},
        {nullptr, "wght=700", "no variable axes"}, {nullptr, ",", "empty"},    {"\x01\xff", nullptr, "malformed"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.features ? b.features : "-").substr(0, 20) + " / " + (b.variations ? b.variations : "-"));
        EXPECT_EQ(DeriveSpriteFont(AutoId, base, FontVariation{b.features, b.variations}), 0u);
        EXPECT_NE(std::string(GetSpriteFontFaceError()).find(b.why), std::string::npos) << GetSpriteFontFaceError();
        FaceOptions options{.pixelSize = 20.0f};
        options.features = b.features;
        options.variations = b.variations;
        EXPECT_EQ(LoadSpriteFontFace(AutoId, kDejaVu.c_str(), options), 0u);
        EXPECT_NE(std::string(GetSpriteFontFaceError()).find(b.why), std::string::npos) << GetSpriteFontFaceError();
    }
    if (fs::exists(kVariable)) {
        FaceOptions options{.pixelSize = 20.0f};
        options.variations = "wght=700,wdth=80,XHGT=5";
        EXPECT_EQ(LoadSpriteFontFace(AutoId, kVariable.c_str(), options), 0u);
        EXPECT_NE(std::string(GetSpriteFontFaceError()).find("'XHGT'"), std::string::npos) << GetSpriteFontFaceError();
    }
    // No base, a base unloaded, a baked base.
    EXPECT_EQ(DeriveSpriteFont(AutoId, 0, FontVariation{"smcp", nullptr}), 0u);
    EXPECT_NE(std::string(GetSpriteFontFaceError()), "");
    const auto block = PackedFontBuilder().Glyphs({CellGlyphAt('A', 0, 16, 28)}).Build();
    const FontId baked = Keep(LoadSpriteFont(AutoId, block.data(), block.size()));
    EXPECT_EQ(DeriveSpriteFont(AutoId, baked, FontVariation{"smcp", nullptr}), 0u);
    EXPECT_NE(std::string(GetSpriteFontFaceError()).find("baked"), std::string::npos) << GetSpriteFontFaceError();
    // Null and blank lists are none: the derived font measures as its base.
    for (const FontVariation& none : {FontVariation{}, FontVariation{"", " "}}) {
        const FontId same = Keep(DeriveSpriteFont(AutoId, base, none));
        ASSERT_NE(same, 0u);
        EXPECT_STREQ(GetSpriteFontFaceError(), "");
        EXPECT_EQ(SpriteFontTextWidthUtf8(same, "Wonderful", -1.0f), SpriteFontTextWidthUtf8(base, "Wonderful", -1.0f));
    }
    // Random bytes in both lists: refused or taken, never a crash.
    std::mt19937 random(33);
    for (int round = 0; round < 400; ++round) {
        std::string features(random() % 24, '\0'), variations(random() % 24, '\0');
        const char pool[] = "wghtligakern=,[]:-+ 0123456789.e\t\x80\xff";
        for (char& ch : features) ch = pool[random() % (sizeof pool - 1)];
        for (char& ch : variations) ch = pool[random() % (sizeof pool - 1)];
        const FontId font = DeriveSpriteFont(AutoId, base, FontVariation{features.c_str(), variations.c_str()});
        if (font != 0) UnloadSpriteFont(font);
        else EXPECT_NE(std::string(GetSpriteFontFaceError()), "");
    }
}

// The maker draws at the coordinates (a baked font measures as the face
// font at the same coordinates), draws the glyphs the features give (small
// capitals) and, baked for shaping, keeps the features for the run-time
// shaper; what it cannot do it refuses by name.
TEST_F(FaceVariation, BakedFontsKeepTheirFeaturesAndCoordinates) {
    if (!fs::exists(kNoto)) GTEST_SKIP() << kNoto << " is absent (Debian: fonts-noto-core)";
    if (!HaveHbShape()) GTEST_SKIP() << "hb-shape is not installed (Debian: libharfbuzz-bin)";
    const fs::path dir = fs::path(testing::TempDir()) / ("variation_make_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto make = [&](const std::string& args, const fs::path& face, const std::string& out) {
        const std::string command = std::string("'") + MAKE_EXE + "' " + args + " '" + face.string() + "' '" +
                                    (dir / out).string() + "' 2>/dev/null";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const auto load = [&](const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Keep(LoadSpriteFont(AutoId, bytes.data(), bytes.size()));
    };
    ASSERT_TRUE(EnableSpriteFontShaping());
    const std::string text = "office fit";
    const auto glyphsOf = [](const std::vector<HbGlyph>& shaped) {
        std::vector<std::uint32_t> glyphs;
        for (const HbGlyph& g : shaped)
            if (g.glyph != 3) glyphs.push_back(g.glyph);
        return glyphs;
    };
    // Small capitals drawn for each character, shaper or not; baked for
    // shaping, the features go on shaping every run ("liga=0" keeps f, f
    // and i apart).
    ASSERT_EQ(make("--size 24 --shaping --features smcp", kNoto, "smcp.sf3d"), 0);
    ASSERT_EQ(make("--size 24 --features smcp", kNoto, "smcp-plain.sf3d"), 0);
    ASSERT_EQ(make("--size 24", kNoto, "plain.sf3d"), 0);
    ASSERT_EQ(make("--size 24 --shaping --features liga=0", kNoto, "apart.sf3d"), 0);
    ASSERT_EQ(make("--size 24 --shaping --features liga", kNoto, "joined.sf3d"), 0);
    ASSERT_EQ(make("--size 24 --shaping", kNoto, "shaping.sf3d"), 0);
    const FontId smallCaps = load("smcp.sf3d"), apart = load("apart.sf3d");
    const auto expectedSmallCaps = glyphsOf(HbShape(kNoto, text, "smcp", ""));
    EXPECT_EQ(Glyphs(smallCaps, text), expectedSmallCaps);
    EXPECT_EQ(Glyphs(apart, text), glyphsOf(HbShape(kNoto, text, "liga=0", "")));
    EXPECT_EQ(Glyphs(load("joined.sf3d"), text), glyphsOf(HbShape(kNoto, text, "liga", "")));
    std::size_t size = 0;
    const void* table = GetSpriteFontLayoutTable(apart, kShapingFeaturesTag, &size);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(table), size), "liga=0");
    EXPECT_EQ(GetSpriteFontLayoutTable(load("shaping.sf3d"), kShapingFeaturesTag, &size), nullptr);
    DisableSpriteFontShaping();
    EXPECT_EQ(Glyphs(smallCaps, text), expectedSmallCaps);
    EXPECT_EQ(Pens(load("smcp-plain.sf3d"), text), Pens(smallCaps, text));
    EXPECT_NE(Pens(load("plain.sf3d"), text), Pens(smallCaps, text));

    if (fs::exists(kVariable)) {
        ASSERT_EQ(make("--size 40 --no-kerning --variations wght=700,wdth=75", kVariable, "bold.sf3d"), 0);
        ASSERT_EQ(make("--size 40 --no-kerning", kVariable, "regular.sf3d"), 0);
        FaceOptions options{.pixelSize = 40.0f};
        options.variations = "wght=700,wdth=75";
        const FontId face = Keep(LoadSpriteFontFace(AutoId, kVariable.c_str(), options));
        const FontId bold = load("bold.sf3d"), regular = load("regular.sf3d");
        for (const char* word : {"Wonderful", "AVATAR", "minimum"}) {
            SCOPED_TRACE(word);
            EXPECT_EQ(Pens(bold, word), Pens(face, word));
            EXPECT_NE(Pens(bold, word), Pens(regular, word));
        }
        EXPECT_EQ(make("--size 40 --shaping --variations wght=700", kVariable, "no.sf3d"), 1);
        EXPECT_EQ(make("--size 40 --variations XHGT=3", kVariable, "no.sf3d"), 1);
    }
    EXPECT_EQ(make("--size 24 --features liga=", kNoto, "no.sf3d"), 1);
    EXPECT_EQ(make("--size 24 --variations wght=700", kNoto, "no.sf3d"), 1);
    EXPECT_FALSE(fs::exists(dir / "no.sf3d"));
    fs::remove_all(dir);
}

}  // namespace
