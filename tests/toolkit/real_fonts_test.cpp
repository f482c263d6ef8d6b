// Real fonts from other producers (../shared/realfonts, skipped when it is
// absent): Cyrillic and Greek fonts made from DejaVu, BMFont kerning and
// distance fields kept, and LoadBMFont drawing a real file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "bmfont.h"
#include "file_io.h"
#include "font_block.h"
#include "offscreen_screen.h"
#include "png_codec.h"
#include <spritefont/sprite_font.h>
#include "sprite_font_bmfont.h"
#if SPRITEFONT_MAKE_FREETYPE
#include "truetype.h"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kReal = fs::path(REALFONTS_DIR);
const fs::path kDejaVuBm = kReal / "bmfont/raylib/dejavu.fnt";

// The codes of an alphabet, capitals and small letters, in a code page.
struct Alphabet {
    const char* name;
    std::int32_t codePage;
    std::vector<std::int32_t> characters;
};

// Returns every code from first to last inclusive, leaving out each value found in skip. When
// first > last the result is empty. Example: Range(0x0391, 0x03A9, {0x03A2}) covers 25 codes and
// drops one, which leaves 24.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last, std::set<std::int32_t> skip = {}) {
    std::vector<std::int32_t> out;
    for (std::int32_t c = first; c <= last; ++c)
        if (skip.count(c) == 0) out.push_back(c);
    return out;
}

std::vector<Alphabet> Alphabets() {
    // Russian А..я with Ё ё; Greek Α..Ω (no capital final sigma) and α..ω.
    std::vector<std::int32_t> cyrillic = Range(0x0410, 0x044F);
    // The two letters with the diaeresis lie outside that block, so they are added one by one. The
    // Cyrillic list therefore has 66 codes.
    cyrillic.push_back(0x0401);
    cyrillic.push_back(0x0451);
    std::vector<std::int32_t> greek = Range(0x0391, 0x03A9, {0x03A2});
    // 0x03B1..0x03C9 is 25 codes. It keeps the small final sigma U+03C2, so the Greek list has 24
    // + 25 = 49 codes.
    const auto small = Range(0x03B1, 0x03C9);
    greek.insert(greek.end(), small.begin(), small.end());
    // Each alphabet is paired with the code page its letters are looked up in. Each test below
    // makes one font per entry.
    return {{"Cyrillic", CodePageWindows1251, cyrillic}, {"Greek", CodePageWindows1253, greek}};
}

// Every letter of the alphabet has a record with ink in the font.
void ExpectAlphabet(const std::vector<std::uint8_t>& block, const Alphabet& alphabet, const std::string& source) {
    // The font's records are keyed by code-page codes, not by Unicode.
    const auto font = sftools::UnpackFont(block);
    ASSERT_TRUE(font) << source;
    // Only records with a positive source width and height count as present. A record that exists
    // but has no ink, such as a space, would not satisfy the check below.
    std::set<std::int32_t> codes;
    for (const sftools::GlyphMetrics& g : font->glyphs)
        if (g.srcWidth > 0 && g.srcHeight > 0) codes.insert(g.code);
    for (std::int32_t character : alphabet.characters) {
        // A result of 0 or less means the letter has no place in the code page. The ASSERT ends
        // this helper at the first such letter.
        const std::int32_t code = ConvertUnicodeToCodePage(alphabet.codePage, character);
        ASSERT_GT(code, 0) << std::hex << character;
        EXPECT_EQ(codes.count(code), 1u) << source << " " << alphabet.name << ": U+" << std::hex << character;
    }
    // The metrics chunk must name the same code page the font was made in, not just hold letters
    // at matching codes.
    ASSERT_TRUE(font->chunks.metrics);
    EXPECT_EQ(font->chunks.metrics->codePage, static_cast<std::uint32_t>(alphabet.codePage));
}

// Reads the descriptor at path and makes a block from it. The page images are taken from beside
// the descriptor, with tight packing and quick compression. Failures are reported through EXPECT,
// so the caller gets whatever block was written. The caller's own unpack assertion is what stops
// the test.
std::vector<std::uint8_t> MakeBm(const fs::path& path, const font_maker::BmOptions& options,
                                 std::vector<std::string>* notes = nullptr) {
    std::vector<std::uint8_t> descriptor, block;
    std::string error;
    EXPECT_TRUE(sftools::ReadFile(path.string(), &descriptor, &error)) << error;
    // The maker always gets a notes vector: the caller's when given, otherwise this throwaway one.
    std::vector<std::string> ignored;
    const auto status = font_maker::MakeBmFontBlock(descriptor, font_maker::PagesBeside(path.string()), options,
                                                    font_maker::Packing::Tight, sftools::Compression::Quick(), &block,
                                                    notes != nullptr ? notes : &ignored);
    EXPECT_TRUE(status.ok()) << path << ": " << status.message;
    return block;
}

// The same descriptor is converted twice, once into each code page. Each conversion must cover its
// whole alphabet.
TEST(RealFonts, CyrillicAndGreekFromTheDejaVuBmFont) {
    if (!fs::exists(kDejaVuBm)) GTEST_SKIP() << kDejaVuBm << " is absent";
    for (const Alphabet& alphabet : Alphabets()) {
        // A fresh options object for each alphabet, so the code page of the first pass cannot leak
        // into the second.
        font_maker::BmOptions options;
        options.codePage = alphabet.codePage;
        ExpectAlphabet(MakeBm(kDejaVuBm, options), alphabet, "dejavu.fnt");
    }
}

TEST(RealFonts, CyrillicAndGreekFromDejaVuSans) {
#if SPRITEFONT_MAKE_FREETYPE
    // DEJAVU_SANS_FILE comes from the build. The test skips rather than fails where that face is
    // not installed.
    if (!fs::exists(DEJAVU_SANS_FILE)) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::vector<std::uint8_t> face;
    std::string error;
    ASSERT_TRUE(sftools::ReadFile(DEJAVU_SANS_FILE, &face, &error)) << error;
    for (const Alphabet& alphabet : Alphabets()) {
        font_maker::Style style;
        style.pixelSize = 20;
        std::vector<font_maker::GlyphImage> glyphs;
        std::vector<std::string> notes;
        // Renders the face's glyphs for this alphabet's code page at the 20-pixel size set above.
        // The ASSERT stops the test when rendering fails.
        ASSERT_TRUE(font_maker::RenderFace(face, style, alphabet.codePage, &glyphs, &notes).ok());
        sftools::FontChunks chunks;
        // Of these values, only the code page is checked later, by ExpectAlphabet.
        chunks.metrics = sprite_font_format::Metrics{24, 19, static_cast<std::uint32_t>(alphabet.codePage), 0, 0, 0};
        std::vector<std::uint8_t> block;
        // The rendered glyphs are moved into the builder. The vector is recreated on the next pass
        // of the loop.
        ASSERT_TRUE(font_maker::BuildPackedFont(std::move(glyphs), font_maker::Packing::Tight, &block, sftools::Compression::Quick(), chunks).ok());
        ExpectAlphabet(block, alphabet, "DejaVuSans.ttf");
    }
#else
    GTEST_SKIP() << "this build has no FreeType";
#endif
}

// Kerning pairs of real files reach the engine; the multi-channel field
// font converts marked as one.
TEST(RealFonts, KerningAndDistanceFieldsOfRealFiles) {
    const fs::path kerned = kReal / "bmfont/bmfont-rust/font.fnt";
    const fs::path msdf = kReal / "bmfont/pixijs/msdf-roboto/Roboto-Regular.fnt";
    // Both files are needed. If either is missing, the whole test is skipped.
    if (!fs::exists(kerned) || !fs::exists(msdf)) GTEST_SKIP() << kReal << " is absent";
    // Default options: no code page is asked for, so the font is made by code point.
    const auto block = MakeBm(kerned, {});
    const auto font = sftools::UnpackFont(block);
    ASSERT_TRUE(font);
    EXPECT_GT(font->chunks.kerning.size(), 50u);
    InitSpriteFonts();
    // The block is loaded into the engine so that a pair read back from a slot can be compared
    // with the chunk.
    const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
    const auto& pair = font->chunks.kerning.front();
    // The first pair of the unpacked chunk must come back from the loaded font with the same
    // amount.
    EXPECT_EQ(GetSpriteFontSlotKerning(id, pair.first, pair.second), pair.amount);

    std::vector<std::string> notes;
    // Notes are kept here because this conversion is expected to explain how the multi-channel
    // field is treated.
    const auto fieldBlock = MakeBm(msdf, {}, &notes);
    const auto field = sftools::UnpackFont(fieldBlock);
    ASSERT_TRUE(field && field->chunks.metrics);
    EXPECT_EQ(field->chunks.metrics->fieldKind, sprite_font_format::FieldMsdf);
    // The maker is expected to carry a field range of 4 from this descriptor into the metrics.
    EXPECT_EQ(field->chunks.metrics->fieldRange, 4);
    EXPECT_GT(field->chunks.kerning.size(), 100u);
    bool noted = false;
    // Set once any note mentions "blurred". After that, the || skips the search for the remaining
    // notes.
    for (const std::string& note : notes) noted = noted || note.find("blurred") != std::string::npos;
    EXPECT_TRUE(noted);
}

// LoadBMFont reads a real descriptor and its page and the font draws
// Cyrillic on the offscreen screen; the picture is kept for a look.
TEST(RealFonts, LoadBmFontDrawsARealFile) {
    if (!fs::exists(kDejaVuBm)) GTEST_SKIP() << kDejaVuBm << " is absent";
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    // Fills platform and screen. When the screen stays null, the returned string says why, and the
    // ASSERT shows it.
    const std::string why = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << why;
    InitSpriteFonts();
    screen->SetSprite3DQuality(1);
    // The PNG decoder is enabled and the screen is made the sprite platform before LoadBMFont
    // reads the descriptor and its page.
    screen->EnablePngDecoder();
    SetSpritePlatform(screen.get());
    BMFontOptions options;
    options.codePage = CodePageWindows1251;
    std::string error;
    // Returns 0 and fills error on failure, as the bad cases at the end of the test check.
    const FontId font = LoadBMFont(AutoId, kDejaVuBm.string().c_str(), options, &error);
    ASSERT_NE(font, 0u) << error;
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(font, &metrics));
    EXPECT_EQ(metrics.codePage, CodePageWindows1251);

    // The same font through the maker's block: the same glyph records.
    font_maker::BmOptions makerOptions;
    makerOptions.codePage = CodePageWindows1251;
    // The same file and code page go through the maker, so the loader's slots can be compared with
    // the maker's records.
    const auto madeBlock = MakeBm(kDejaVuBm, makerOptions);
    const auto made = sftools::UnpackFont(madeBlock);
    ASSERT_TRUE(made);
    const SpriteFont* loaded = GetSpriteFont(font);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->sprite3D, 0);
    int present = 0;
    // Counts the loaded slots marked present. The count must equal the maker's record count: the
    // loader neither drops nor adds glyphs.
    for (const GlyphSlot& slot : loaded->glyphs) present += slot.present;
    EXPECT_EQ(present, static_cast<int>(made->glyphs.size()));
    for (const sftools::GlyphMetrics& g : made->glyphs) {
        // Slots are indexed directly by code-page code, the same code the maker's record carries.
        const GlyphSlot& slot = loaded->glyphs[g.code];
        // The maker's fields are widened with int{} so both tuples hold the same types and compare
        // field by field.
        EXPECT_EQ(std::make_tuple(slot.offsetX, slot.offsetY, slot.advance, slot.lineHeight, slot.srcWidth, slot.srcHeight),
                  std::make_tuple(int{g.offsetX}, int{g.offsetY}, int{g.advance}, int{g.lineHeight}, int{g.srcWidth},
                                  int{g.srcHeight}))
            << int{g.code};
    }

    const char* text = "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91";  // Съешь же ещё
    screen->Clear(0x202020);
    screen->BeginSprite3D();
    // The text is given as UTF-8 bytes and drawn through code page 1251 at twice the font's size.
    DrawSpriteText({.font = font, .text = text, .size = 2.0f, .transparency = 255.0f,
                    .codePage = CodePageWindows1251, .x = 20, .y = 20});
    screen->EndSprite3D();
    screen->Flip();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    ASSERT_TRUE(screen->ReadPixels(pixels));
    int ink = 0;
    // Counts pixels whose colour, with the top byte masked off, differs from the clear colour.
    // This is the ink the text left.
    for (std::uint32_t p : pixels) ink += (p & 0xFFFFFF) != 0x202020;
    EXPECT_GT(ink, 1000);
    // Only what was drawn, for a look at the result.
    std::vector<std::uint32_t> crop;
    // Copies the first 400 pixels of each of the first 100 rows, giving the 400 by 100 image
    // encoded below.
    for (int y = 0; y < 100; ++y)
        crop.insert(crop.end(), pixels.begin() + y * kScreenWidth, pixels.begin() + y * kScreenWidth + 400);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(crop.data(), 400, 100, false, png));
    std::string ignored;
    // The write's result and message are ignored. The picture is only for a look and does not
    // decide the test.
    sftools::WriteFileAtomically((fs::temp_directory_path() / "load_bmfont_cyrillic.png").string(), png, &ignored);

    // What cannot be loaded says why and gives 0.
    const struct {
        std::string path;
        std::int32_t codePage;
    } bad[] = {
        {(kReal / "nothing-here.fnt").string(), CodePageWindows1252},
        {(kReal / "truetype/PixelOperator.ttf").string(), CodePageWindows1252},
        {kDejaVuBm.string(), 437},
    };
    // Each bad case must give 0 and a non-empty message. The cases are a path with no file, a file
    // that is not a descriptor, and a real descriptor asked for code page 437.
    for (const auto& b : bad) {
        std::string message;
        BMFontOptions o;
        o.codePage = b.codePage;
        EXPECT_EQ(LoadBMFont(AutoId, b.path.c_str(), o, &message), 0u) << b.path;
        EXPECT_FALSE(message.empty()) << b.path;
    }
    // A null path with no message pointer must also give 0 rather than load anything.
    EXPECT_EQ(LoadBMFont(AutoId, nullptr, {}, nullptr), 0u);
    // Withdraws the screen pointer handed over above before the screen is destroyed at the end of
    // the test.
    SetSpritePlatform(nullptr);
}

// What the engine's own reader finds in a block's chunks by code point.
struct CodePointContent {
    // emplace keeps the first record for a code point. records counts every record, so a duplicate
    // code point would make records exceed glyphs.size().
    std::map<std::uint32_t, sprite_font_format::UnicodeRecord> glyphs;
    std::set<std::uint32_t> pages;  // page indices of the page chunks
    // A later pair with the same two code points replaces the amount of an earlier one.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int16_t> pairs;
    std::size_t records = 0;
};

// Reads the block's layout, then walks its chunks with a visitor that collects glyph records, page
// indices and kerning pairs. Both steps must report no fault. Their results are EXPECT checks, so
// the content still holds whatever was visited.
CodePointContent ReadCodePoints(const std::vector<std::uint8_t>& block) {
    namespace format = sprite_font_format;
    // Only three callbacks are overridden. Every other chunk falls to the base visitor's handling.
    struct Visit final : format::ChunkVisitor {
        CodePointContent content;
        void OnGlyphs(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) {
                const format::UnicodeRecord r = format::ReadUnicodeRecord(chunk, i);
                content.glyphs.emplace(r.codePoint, r);
                ++content.records;
            }
        }
        void OnPage(const format::Chunk&, const format::Page& page) override { content.pages.insert(page.index); }
        void OnUnicodeKerning(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) {
                const format::UnicodeKerningPair pair = format::ReadUnicodeKerningPair(chunk, i);
                content.pairs[{pair.first, pair.second}] = pair.amount;
            }
        }
    } visit;
    const format::Layout layout = format::ReadLayout(block.data(), block.size());
    EXPECT_EQ(layout.fault, format::Fault::None);
    EXPECT_EQ(format::WalkChunks(block.data(), block.size(), layout, visit).fault, format::Fault::None);
    return visit.content;
}

// Writes the UTF-8 form of c as 1 to 4 bytes with no terminator. The caller supplies a zeroed
// buffer of at least 5 bytes. Example: 0x0416 is below 0x800, so the two bytes are 0xC0|0x10 =
// 0xD0 and 0x80|0x16 = 0x96.
void EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        // The comma operator sequences the two stores within one branch.
        out[0] = static_cast<char>(0xC0 | c >> 6), out[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12), out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out[0] = static_cast<char>(0xF0 | c >> 18), out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F)), out[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Every glyph, page and kerning pair of real BMFont files from other
// producers comes through the maker by code point, exactly as the
// descriptor gives it, and LoadBMFont (the same conversion) loads them.
TEST(RealFonts, EveryGlyphPageAndPairIsKept) {
    // Each case pairs a descriptor with the number of page images it names.
    const struct {
        const char* file;
        std::size_t pages;
    } cases[] = {
        {"bmfont/raylib/noto_cjk.fnt", 1},
        {"bmfont/raylib/dejavu.fnt", 1},
        {"bmfont/pixijs/msdf-roboto/Roboto-Regular.fnt", 5},
        {"bmfont/monobit/6x13-8bit.fnt", 3},
    };
    if (!fs::exists(kReal)) GTEST_SKIP() << kReal << " is absent";
    InitSpriteFonts();
    for (const auto& c : cases) {
        const fs::path path = kReal / c.file;
        std::vector<std::uint8_t> descriptor;
        std::string error;
        ASSERT_TRUE(sftools::ReadFile(path.string(), &descriptor, &error)) << error;
        font_maker::BmFont font;
        // The descriptor is parsed on its own to give the reference values each made record is
        // compared with.
        ASSERT_TRUE(font_maker::ParseBmFont(descriptor, &font).ok()) << c.file;
        const CodePointContent content = ReadCodePoints(MakeBm(path, {}));

        // Every character of the descriptor becomes exactly one record. Records are counted with
        // duplicates, so a repeated id would also fail here.
        EXPECT_EQ(content.records, font.chars.size()) << c.file;
        // The page chunks hold the pages after the first; the first page travels in the block
        // itself, hence the + 1.
        EXPECT_EQ(content.pages.size() + 1, c.pages) << c.file;
        for (const font_maker::BmChar& ch : font.chars) {
            const auto found = content.glyphs.find(static_cast<std::uint32_t>(ch.id));
            ASSERT_NE(found, content.glyphs.end()) << c.file << " id " << ch.id;
            const sprite_font_format::UnicodeRecord& r = found->second;
            const bool inked = ch.width > 0 && ch.height > 0;
            // Offsets, advance and line height are checked for every character, inked or not. The
            // line height is the descriptor's font-wide value.
            EXPECT_EQ(std::make_tuple(int{r.offsetX}, int{r.offsetY}, int{r.advance}, int{r.lineHeight}),
                      std::make_tuple(ch.xoffset, ch.yoffset, ch.xadvance, font.lineHeight))
                << c.file << " id " << ch.id;
            // Page and source rectangle are compared only for inked characters, since the others
            // have no source area to place.
            if (inked) {
                EXPECT_EQ(std::make_tuple(int{r.page}, int{r.srcX}, int{r.srcY}, int{r.srcWidth}, int{r.srcHeight}),
                          std::make_tuple(ch.page, ch.x, ch.y, ch.width, ch.height))
                    << c.file << " id " << ch.id;
            }
        }
        // The expected pairs are built the way ReadCodePoints stores them. A later duplicate
        // overwrites an earlier one, and the amount is narrowed to 16 bits.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::int16_t> pairs;
        for (const font_maker::BmKerning& k : font.kerning)
            pairs[{static_cast<std::uint32_t>(k.first), static_cast<std::uint32_t>(k.second)}] = static_cast<std::int16_t>(k.amount);
        // Zero-amount pairs are dropped from the expectation, since they must not appear among the
        // stored pairs.
        std::erase_if(pairs, [](const auto& pair) { return pair.second == 0; });
        EXPECT_EQ(content.pairs, pairs) << c.file;

        std::vector<std::string> notes;
        BMFontOptions options;
        options.notes = &notes;
        const FontId id = LoadBMFont(AutoId, path.string().c_str(), options, &error);
        ASSERT_NE(id, 0u) << c.file << ": " << error;
        // Every character draws from its page where the descriptor puts it:
        // at size 1 the quad's corner is the pen plus the offsets.
        for (const font_maker::BmChar& ch : font.chars) {
            const auto cp = static_cast<char32_t>(ch.id);
            // Every character must be in the loaded font, including those with no ink.
            EXPECT_TRUE(HasSpriteFontGlyph(id, cp)) << c.file << " id " << ch.id;
            if (ch.width <= 0 || ch.height <= 0) continue;
            // Room for the longest UTF-8 sequence, 4 bytes, plus the terminating zero.
            char utf8[5] = {};
            EncodeUtf8(cp, utf8);
            GlyphQuad quad{};
            // Asks for at most one quad and expects exactly one. Example: with the pen at (100,
            // 200) and offsets 2 and 5, the corner must be at (102, 205).
            ASSERT_EQ(GetSpriteTextQuads({.font = id, .text = utf8, .size = 1.0f, .x = 100, .y = 200}, &quad, 1),
                                          1u) << c.file << " id " << ch.id;
            EXPECT_EQ(std::make_tuple(quad.x[0], quad.y[0], quad.page, quad.srcX, quad.srcY, quad.srcWidth, quad.srcHeight,
                                      quad.codePoint),
                      std::make_tuple(static_cast<float>(100 + ch.xoffset), static_cast<float>(200 + ch.yoffset), ch.page,
                                      ch.x, ch.y, ch.width, ch.height, cp))
                << c.file << " id " << ch.id;
        }
        // Unloading a loaded font returns 1, so each case leaves no font behind.
        EXPECT_EQ(UnloadSpriteFont(id), 1);
    }
}

// One font exported twice by its producer: its glyphs packed into the red,
// green and blue channels of one page (packed=1), and on three grey pages.
// Unpacked, every glyph has the coverage the grey export gives it, and
// LoadBMFont loads the packed file.
TEST(RealFonts, AChannelPackedFontUnpacksToTheCoverageOfItsGreyExport) {
    if (!fs::exists(kReal)) GTEST_SKIP() << kReal << " is absent";
    const fs::path packedPath = kReal / "bmfont/monobit/6x13-32bit-packed.fnt";
    const fs::path greyPath = kReal / "bmfont/monobit/6x13-8bit.fnt";
    std::vector<std::string> notes;
    // Only the packed file's notes are kept. Its first note must report the three coverage pages
    // it unpacked to.
    const auto packed = MakeBm(packedPath, {}, &notes);
    const auto grey = MakeBm(greyPath, {});
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes.front().find("3 coverage pages"), std::string::npos) << notes.front();
    const auto packedFont = sftools::UnpackFont(packed), greyFont = sftools::UnpackFont(grey);
    ASSERT_TRUE(packedFont && greyFont);
    // Lists a font's pages in page-index order: the block's own image first, then the page chunks.
    // A record's page number indexes this list directly.
    const auto pagesOf = [](const sftools::UnpackedFont& font) {
        std::vector<sftools::Image> pages;
        pages.push_back(*sftools::DecodePng(font.png));
        for (const auto& page : font.chunks.pages) pages.push_back(*sftools::DecodePng(page.png));
        return pages;
    };
    const auto packedPages = pagesOf(*packedFont), greyPages = pagesOf(*greyFont);
    // Copies the RGBA bytes of a record's source rectangle, row by row. Example: x = 3, y = 2 on a
    // page 256 wide starts at byte (2 * 256 + 3) * 4 = 2060. at() throws for a page index past the
    // list.
    const auto ink = [](const std::vector<sftools::Image>& pages, const sprite_font_format::UnicodeRecord& r) {
        std::vector<std::uint8_t> out;
        const sftools::Image& page = pages.at(r.page);
        for (int y = r.srcY; y < r.srcY + r.srcHeight; ++y)
            for (int x = r.srcX; x < r.srcX + r.srcWidth; ++x) {
                const std::uint8_t* p = &page.rgba[static_cast<std::size_t>((y * page.width + x) * 4)];
                out.insert(out.end(), p, p + 4);
            }
        return out;
    };
    // Records are compared by position, so the codePoint check below also proves both fonts list
    // them in the same order.
    ASSERT_EQ(packedFont->chunks.glyphs.size(), greyFont->chunks.glyphs.size());
    std::size_t inked = 0;
    for (std::size_t i = 0; i < packedFont->chunks.glyphs.size(); ++i) {
        const auto& a = packedFont->chunks.glyphs[i];
        const auto& b = greyFont->chunks.glyphs[i];
        ASSERT_EQ(a.codePoint, b.codePoint);
        // Source positions are left out because each export places glyphs differently on its
        // pages. The ink compared next stands in for them.
        EXPECT_EQ(std::make_tuple(a.offsetX, a.offsetY, a.advance, a.srcWidth, a.srcHeight),
                  std::make_tuple(b.offsetX, b.offsetY, b.advance, b.srcWidth, b.srcHeight))
            << a.codePoint;
        EXPECT_EQ(ink(packedPages, a), ink(greyPages, b)) << a.codePoint;
        // The bool adds 0 or 1. This counts glyphs with ink so the comparison cannot pass on empty
        // records alone.
        inked += a.srcWidth > 0 && a.srcHeight > 0;
    }
    EXPECT_GT(inked, 150u);
    InitSpriteFonts();
    std::string error;
    const FontId id = LoadBMFont(AutoId, packedPath.string().c_str(), {}, &error);
    ASSERT_NE(id, 0u) << error;
    // With no output array and a capacity of 0, only the quad count comes back: one per letter of
    // "Hello".
    EXPECT_EQ(GetSpriteTextQuads({.font = id, .text = "Hello", .size = 1.0f, .x = 0, .y = 0}, nullptr, 0), 5u);
    EXPECT_EQ(UnloadSpriteFont(id), 1);
}

// Real fonts made by the maker, pages and all, pass the checked load on the
// offscreen screen's decoder and load as LoadSpriteFont loads them; the
// same blocks cut in half are refused and leave the slot as it was.
TEST(RealFonts, MadeFontsPassTheCheckedLoad) {
    if (!fs::exists(kReal / "bmfont")) GTEST_SKIP() << kReal << " is absent";
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string why = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << why;
    InitSpriteFonts();
    screen->EnablePngDecoder();
    SetSpritePlatform(screen.get());
    int made = 0;
    // Walks every descriptor under the tree. Files the maker cannot convert are skipped, and made
    // counts those converted.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kReal / "bmfont")) {
        if (entry.path().extension() != ".fnt") continue;
        SCOPED_TRACE(entry.path().string());
        std::vector<std::uint8_t> descriptor, block;
        std::string error;
        ASSERT_TRUE(sftools::ReadFile(entry.path().string(), &descriptor, &error)) << error;
        std::vector<std::string> notes;
        // Whether each converts is the conversion tests' business.
        if (!font_maker::MakeBmFontBlock(descriptor, font_maker::PagesBeside(entry.path().string()), {},
                                         font_maker::Packing::Tight, sftools::Compression::Quick(), &block, &notes)
                 .ok())
            continue;
        ++made;
        SpriteFontLoadReport report;
        // The checked load fills the report. On failure, its message and byte offset are printed
        // by the ASSERT.
        const FontId checked = LoadSpriteFontChecked(AutoId, block.data(), block.size(), &report);
        ASSERT_NE(checked, 0u) << report.message << " at byte " << report.offset;
        EXPECT_TRUE(report.decoded && report.magic);
        // The report's page count must include the block's own image as well as the page chunks.
        EXPECT_EQ(report.pages, ReadCodePoints(block).pages.size() + 1);
        EXPECT_GT(report.atlasWidth, 0);
        const FontId lenient = LoadSpriteFont(AutoId, block.data(), block.size());
        // Loading the same bytes without checks must give a byte-identical glyph table. sizeof of
        // the member spans the whole table.
        EXPECT_EQ(std::memcmp(GetSpriteFont(checked)->glyphs, GetSpriteFont(lenient)->glyphs,
                              sizeof GetSpriteFont(lenient)->glyphs),
                  0);
        const char* text = "Hello, W\xC3\xB6rld \xE4\xB8\xAD";
        EXPECT_EQ(MeasureSpriteText({.font = checked, .text = text, .size = 1.0f}).width,
                                     MeasureSpriteText({.font = lenient, .text = text, .size = 1.0f}).width);
        EXPECT_EQ(UnloadSpriteFont(lenient), 1);

        // Slot 3 is loaded with the whole block first. A checked load of only the first half into
        // the same slot must then fail with a fault and leave the slot holding the same font.
        const FontId before = LoadSpriteFont(3, block.data(), block.size());
        EXPECT_EQ(LoadSpriteFontChecked(3, block.data(), block.size() / 2, &report), 0u);
        EXPECT_NE(report.fault, LoadFaultNone);
        EXPECT_EQ(GetSpriteFont(3), GetSpriteFont(before));
        EXPECT_EQ(UnloadSpriteFont(before), 1);
        EXPECT_EQ(UnloadSpriteFont(checked), 1);
    }
    // At least five real descriptors must have converted, so the loop cannot pass by skipping them
    // all.
    EXPECT_GE(made, 5);
    SetSpritePlatform(nullptr);
}

// Mixed scripts through one call: a Latin font with a CJK font as its
// fallback draws, pixel for pixel, what the two fonts draw apart, the CJK
// glyphs at the Latin font's size, on its baseline, in its tint.
TEST(RealFonts, MixedScriptsWithAFallbackDrawAsTheFontsApart) {
    const fs::path latinPath = kReal / "bmfont/raylib/dejavu.fnt";
    const fs::path cjkPath = kReal / "bmfont/raylib/noto_cjk.fnt";
    if (!fs::exists(latinPath) || !fs::exists(cjkPath)) GTEST_SKIP() << kReal << " is absent";
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Screen> screen;
    const std::string why = OpenOffscreen(platform, screen);
    ASSERT_TRUE(screen) << why;
    InitSpriteFonts();
    screen->EnablePngDecoder();
    SetSpritePlatform(screen.get());
    std::string error;
    const FontId latin = LoadBMFont(AutoId, latinPath.string().c_str(), {}, &error);
    const FontId cjk = LoadBMFont(AutoId, cjkPath.string().c_str(), {}, &error);
    // error is shared by both loads and holds the message of whichever one failed.
    ASSERT_TRUE(latin != 0 && cjk != 0) << error;
    // The Latin font must lack the ideograph, otherwise the fallback would never be used.
    ASSERT_FALSE(HasSpriteFontGlyph(latin, U'日'));
    // One fallback font is given as an array of length 1. The call returns 1 once it is set.
    ASSERT_EQ(SetSpriteFontFallbacks(latin, &cjk, 1), 1);
    // Both fonts get the same tint, so the apart drawing can match the fallback drawing pixel for
    // pixel.
    SetSpriteFontColor(latin, 0x40C0FF);
    SetSpriteFontColor(cjk, 0x40C0FF);
    SpriteFontMetrics a{}, b{};
    GetSpriteFontMetrics(latin, &a);
    GetSpriteFontMetrics(cjk, &b);

    // Every frame is cleared, drawn in one sprite pass, flipped and read back whole, so the two
    // pictures are made the same way.
    const auto frame = [&](auto&& draw) {
        screen->Clear(0x202020);
        screen->BeginSprite3D();
        draw();
        screen->EndSprite3D();
        screen->Flip();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
        EXPECT_TRUE(screen->ReadPixels(pixels));
        return pixels;
    };
    const char* latinPart = "Tokyo ";
    const char* cjkPart = "\xE4\xBD\xA0\xE4\xBA\xBA";  // 你人
    const std::string mixed = std::string(latinPart) + cjkPart;
    SetSpriteFontKerning(latin, false);  // no pair spans the two fonts; keep the Latin part's own pen
    const auto together = frame([&] { DrawSpriteText({.font = latin, .text = mixed.c_str(), .size = 1.0f,
                                                      .transparency = 255.0f, .x = 20, .y = 40}); });
    // Width of the Latin part alone. The CJK part starts this far to the right in the frame drawn
    // apart.
    const std::int32_t width = MeasureSpriteText({.font = latin, .text = latinPart, .size = 1.0f}).width;
    // Both files say size -16: one em, so the CJK glyphs keep their own
    // pixels (though its line is taller), their baseline on the Latin one.
    EXPECT_EQ(a.emSize, 16.0f);
    EXPECT_EQ(b.emSize, 16.0f);
    const auto apart = frame([&] {
        DrawSpriteText({.font = latin, .text = latinPart, .size = 1.0f, .transparency = 255.0f, .x = 20, .y = 40});
        // Shifts the CJK text so its baseline lands on the Latin one. Example: with baselines 13
        // and 15, it is drawn at y = 38, and both baselines fall at 53.
        DrawSpriteText({.font = cjk, .text = cjkPart, .size = 1.0f, .transparency = 255.0f, .x = 20 + width,
                        .y = 40 + a.baseline - b.baseline});
    });
    int ink = 0;
    for (std::uint32_t p : together) ink += (p & 0xFFFFFF) != 0x202020;
    // The ink check keeps the equality below from passing on two empty frames.
    EXPECT_GT(ink, 300);
    EXPECT_TRUE(together == apart);
    // Counted through the fallback, the mixed text has no missing character, while a character
    // neither font has still counts as one.
    EXPECT_EQ(GetSpriteFontMissingCharacters(latin, mixed.c_str(), nullptr, 0), 0u);
    EXPECT_EQ(GetSpriteFontMissingCharacters(latin, "\xF0\x9F\x98\x80", nullptr, 0), 1u);  // an emoji neither has
    UnloadSpriteFont(latin);
    UnloadSpriteFont(cjk);
    SetSpritePlatform(nullptr);
}

// A face without ink (a variable font whose default instance is empty) and
// a 30-byte file that is no font are refused: either would make a font
// that draws nothing.
TEST(RealFonts, FacesWithoutInkAreRefused) {
#if SPRITEFONT_MAKE_FREETYPE
    const fs::path empty = kReal / "truetype/TINY5x3GX.ttf";
    const fs::path broken = kReal / "truetype/malformed/oom-4da0210eb7081b0bf15bf16cc4c52ce02c1e1bbc.ttf";
    if (!fs::exists(empty) || !fs::exists(broken)) GTEST_SKIP() << kReal << " is absent";
    // Each file must fail with the NoInk kind, whether rendering or building refuses it.
    for (const fs::path& path : {empty, broken}) {
        std::vector<std::uint8_t> face;
        std::string error;
        ASSERT_TRUE(sftools::ReadFile(path.string(), &face, &error)) << error;
        std::vector<font_maker::GlyphImage> glyphs;
        std::vector<std::string> notes;
        // Default style, code page 1252.
        auto status = font_maker::RenderFace(face, {}, CodePageWindows1252, &glyphs, &notes);
        std::vector<std::uint8_t> block;
        // The builder runs only when rendering succeeded, so status holds whichever step refused
        // first.
        if (status.ok()) status = font_maker::BuildPackedFont(std::move(glyphs), font_maker::Packing::Tight, &block, sftools::Compression::Quick());
        EXPECT_EQ(status.kind, font_maker::MakeError::NoInk) << path << ": " << status.message;
        // A refused face leaves no block behind.
        EXPECT_TRUE(block.empty());
    }
#else
    GTEST_SKIP() << "this build has no FreeType";
#endif
}

}  // namespace
