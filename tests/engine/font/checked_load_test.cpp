// The checked loads: data that is no packed font (random bytes, a file cut
// short, a wrong magic, a bad atlas, damaged chunks) is refused with its
// first fault and the byte where it starts, and leaves every font and the
// platform as they were; a sound font loads exactly as LoadSpriteFont loads it.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

using Bytes = std::vector<unsigned char>;

// Offsets below follow the packed layout the tests assume: 16 bytes of magic, a 4-byte atlas
// length at bytes 16 to 19, the atlas PNG from byte 20, then the glyph records.
const std::size_t kAtlas = TinyPng().size();
// With the 20 header bytes, glyph records start right after the atlas; each byte-glyph record is
// 17 bytes, and a one-byte terminator follows the last record.
const std::size_t kRecords = 20 + kAtlas;  // where the glyph records start

// Three glyphs of bytes, a page, and every chunk kind.
PackedFontBuilder Full() {
    // Holds three byte-glyph records, then six chunks (KERN, METR, GLYF with two code-point
    // glyphs, page 1, KERU, MISS), which is why the sound-load test expects 3 records, 2
    // code-point records, 2 pages, 6 chunks and 2 kerning pairs.
    PackedFontBuilder b;
    b.Add({CellGlyph('A'), CellGlyph('V'), CellGlyph('W')})
        .Kerning({{'A', 'V', -7}})
        .Metrics(50, 38, 1252)
        .Glyphs({CellGlyphAt(U'Ж'), CellGlyphAt(U'中', 1)})
        .Page(1, TinyPng())
        .KerningUtf32({{U'A', U'Ж', -3}})
        .MissingGlyph(CellGlyphAt(0, 1));
    return b;
}

// A platform that fails to decode the nth image it is given (1: the atlas)
// and keeps the sprites that are alive.
class FailingDecoder : public RecordingPlatform {
public:
    // failing counts CreateSprite calls from 1, so 0 never matches and only the 3D flag can fail
    // the load.
    explicit FailingDecoder(int failing) : failing_(failing) {}
    std::set<SpriteHandle> live;
    SpriteHandle CreateSprite(std::int32_t request, const void* data, std::size_t size, std::int32_t flags) override {
        const SpriteHandle sprite = RecordingPlatform::CreateSprite(request, data, size, flags);
        // The refused image is still made and logged by the base class, but it is not tracked in
        // live, since the loader only ever sees 0 for it.
        if (++images_ == failing_ || sprite == 0) return 0;
        live.insert(sprite);
        return sprite;
    }
    SpriteHandle CreateSprite3D(std::int32_t request, SpriteHandle sprite) override {
        const SpriteHandle sprite3D = RecordingPlatform::CreateSprite3D(request, sprite);
        if (sprite3D != 0) live.insert(sprite3D);
        return sprite3D;
    }
    void DeleteSprite3D(SpriteHandle sprite3D) override {
        // Each delete must remove exactly one tracked sprite, so deleting a handle twice or
        // deleting one never handed out fails here.
        EXPECT_EQ(live.erase(sprite3D), 1u) << sprite3D;
        RecordingPlatform::DeleteSprite3D(sprite3D);
    }
    void DeleteSprite(SpriteHandle sprite) override {
        EXPECT_EQ(live.erase(sprite), 1u) << sprite;
        RecordingPlatform::DeleteSprite(sprite);
    }

private:
    int failing_;
    int images_ = 0;
};

class CheckedLoad : public ::testing::Test {
protected:
    void SetUp() override { InitSpriteFonts(); }
};

// One malformed block with the first fault and the byte offset the checked load must report for
// it.
struct Refusal {
    const char* name;
    Bytes block;
    SpriteFontLoadFault fault;
    std::size_t offset;
};

// Refuses every case, and the slot it was asked to fill keeps its font; the
// lenient load still makes a font of each, as it always has.
void ExpectRefused(const Refusal& c) {
    SCOPED_TRACE(c.name);
    const Bytes sound = Full().Build();
    // Slot 7 is filled with a sound font first, so the checks after the refusal can show the slot
    // still holds that same font.
    const FontId before = LoadSpriteFont(7, sound.data(), sound.size());
    ASSERT_NE(before, 0u);
    SpriteFontLoadReport report;
    // No case expects LoadFaultOutOfMemory, so a matching fault below proves the report was
    // written rather than left as it was.
    report.fault = LoadFaultOutOfMemory;  // overwritten, whatever it held
    EXPECT_EQ(LoadSpriteFontChecked(7, c.block.data(), c.block.size(), &report), 0u);
    EXPECT_EQ(report.fault, c.fault) << report.message;
    EXPECT_EQ(report.offset, c.offset) << report.message;
    EXPECT_NE(std::string(report.message), "loaded");
    EXPECT_EQ(report.size, c.block.size());
    EXPECT_EQ(GetSpriteFont(7), GetSpriteFont(before));
    // A null report is accepted, and the load is refused just the same.
    EXPECT_EQ(LoadSpriteFontChecked(7, c.block.data(), c.block.size(), nullptr), 0u);
    // Every refused block, the empty one included, still yields a font from the lenient load.
    EXPECT_NE(LoadSpriteFont(AutoId, c.block.data(), c.block.size()), 0u);
}

TEST_F(CheckedLoad, RefusesWhatIsNoPackedFont) {
    Bytes random(4096);
    // The fixed seed gives the same random bytes on every run, so the expected fault stays stable.
    std::mt19937 generator(20240611);
    for (unsigned char& b : random) b = static_cast<unsigned char>(generator());
    Bytes randomBehindMagic = random;
    const Bytes magic = PackedFontBuilder().Build();
    // A builder with no content still writes the 16-byte magic, which is copied over the random
    // bytes so the parse gets past it.
    std::copy(magic.begin(), magic.begin() + 16, randomBehindMagic.begin());
    // An atlas length of 2048, within the data; the atlas is no PNG.
    for (std::size_t i = 16; i < 20; ++i) randomBehindMagic[i] = i == 17 ? 0x08 : 0x00;

    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    // Signed copy of the atlas length, so a case can write a length one byte short or one 17-byte
    // record long.
    const auto L = static_cast<std::int32_t>(kAtlas);
    const Refusal cases[] = {
        {"random bytes", random, LoadFaultBadMagic, 0},
        {"random bytes behind the magic", randomBehindMagic, LoadFaultAtlasNotPng, 20},
        {"nothing", {}, LoadFaultTooShort, 0},
        {"a wrong magic", Full().Magic("*Sprite3DFonk*\r\n").Build(), LoadFaultBadMagic, 0},
        {"a negative atlas length", Full().AtlasLength(-5).Build(), LoadFaultNegativeAtlasLength, 16},
        {"an atlas length past the end", Full().AtlasLength(1 << 20).Build(), LoadFaultAtlasPastEnd, 16},
        {"an atlas that is no PNG", Full().Atlas(gif).Build(), LoadFaultAtlasNotPng, 20},
        // One byte short: the IEND chunk, 12 bytes from the PNG's end, runs past it.
        {"an atlas length one short", Full().AtlasLength(L - 1).Build(), LoadFaultAtlasLengthMismatch,
         kRecords - 12},
        // One record long: the first record is taken for atlas, the PNG ends before.
        {"an atlas length a record long", Full().AtlasLength(L + 17).Build(), LoadFaultAtlasLengthMismatch, kRecords},
        {"no glyph record", PackedFontBuilder().Metrics(50, 38, 1252).Build(), LoadFaultNoGlyphRecord, kRecords},
        {"records naming no character only", PackedFontBuilder().Glyphs({CellGlyphAt(0xD800)}).Build(),
         LoadFaultNoGlyphRecord, kRecords},
        {"a page that is no PNG", PackedFontBuilder().Add(CellGlyph('A')).Page(1, gif).Build(), LoadFaultPageNotPng,
         kRecords + 17 + 1 + 8 + 2},
    };
    for (const Refusal& c : cases) ExpectRefused(c);
}

// A file cut short anywhere is refused, where LoadSpriteFont keeps what it can.
TEST_F(CheckedLoad, RefusesABlockCutShortAnywhere) {
    // The cut points are worked from Full's layout: three 17-byte records, the terminator, then a
    // KERN chunk of 8 header bytes, a 4-byte count and one 4-byte pair.
    const Bytes whole = Full().Build();
    const std::size_t terminator = kRecords + 3 * 17;
    const std::size_t kern = terminator + 1;  // the first chunk, 8 + 4 + 4 bytes
    // METR follows the 16-byte KERN chunk.
    const std::size_t metrics = kern + 16;
    // Cuts inside fixed fields report where the cut falls; cuts inside a record or chunk report
    // where that record or chunk starts. A cut inside the atlas instead blames the length field at
    // 16.
    const Refusal cases[] = {
        {"in the magic", Bytes(whole.begin(), whole.begin() + 10), LoadFaultTooShort, 10},
        {"in the atlas length", Bytes(whole.begin(), whole.begin() + 19), LoadFaultTooShort, 19},
        {"in the atlas", Bytes(whole.begin(), whole.begin() + 20 + 30), LoadFaultAtlasPastEnd, 16},
        {"after the atlas", Bytes(whole.begin(), whole.begin() + kRecords), LoadFaultNoTerminator, kRecords},
        {"in the second record", Bytes(whole.begin(), whole.begin() + kRecords + 17 + 5), LoadFaultRecordCutShort,
         kRecords + 17},
        {"before the terminator", Bytes(whole.begin(), whole.begin() + terminator), LoadFaultNoTerminator, terminator},
        {"in a chunk header", Bytes(whole.begin(), whole.begin() + kern + 5), LoadFaultChunkCutShort, kern},
        {"in a chunk", Bytes(whole.begin(), whole.begin() + metrics + 10), LoadFaultChunkPastEnd, metrics},
        {"one byte short", Bytes(whole.begin(), whole.end() - 1), LoadFaultChunkPastEnd, whole.size() - 8 - 17},
    };
    for (const Refusal& c : cases) ExpectRefused(c);
}

// Every kind of chunk damage the reader knows, at the damaged chunk.
TEST_F(CheckedLoad, RefusesADamagedChunk) {
    // Two records and one sound KERN chunk. Each case appends a damaged chunk after these, so
    // every fault lands at the same offset.
    const auto base = [] { return std::move(PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('V')}).Kerning({{'A', 'V', -7}})); };
    // Offset worked as two 17-byte records, the terminator byte and the 16-byte KERN chunk. Faults
    // name the damaged chunk's start, not the bad byte inside it.
    const std::size_t second = kRecords + 2 * 17 + 1 + 8 + 4 + 4;  // after the terminator and a sound KERN chunk
    const Refusal cases[] = {
        {"a length past the end", base().ChunkWithLength("METR", 1000, {1, 2}).Build(), LoadFaultChunkPastEnd, second},
        {"a header cut short", base().Trailing({'M', 'E', 'T'}).Build(), LoadFaultChunkCutShort, second},
        {"an absurd kerning count", base().Chunk("KERN", {0xFF, 0xFF, 0xFF, 0x7F, 'A', 'V', 1, 0}).Build(),
         LoadFaultKerningCountAbsurd, second},
        {"a kerning pair of code 0", base().Kerning({{'V', 'A', 5}, {0, 'A', 1}}).Build(), LoadFaultKerningCodeZero,
         second},
        {"metrics too short", base().Chunk("METR", {1, 2, 3}).Build(), LoadFaultMetricsTooShort, second},
        {"a glyph count absurd", base().Chunk("GLYF", {2, 0, 0, 0}).Build(), LoadFaultGlyphCountAbsurd, second},
        {"a code-point kerning count absurd", base().Chunk("KERU", {1, 0, 0, 0}).Build(),
         LoadFaultUnicodeKerningCountAbsurd, second},
        {"page 0", base().Page(0, TinyPng()).Build(), LoadFaultPageIndexBad, second},
        {"a missing glyph of 16 bytes", base().Chunk("MISS", Bytes(16, 1)).Build(), LoadFaultMissingGlyphSize, second},
    };
    for (const Refusal& c : cases) ExpectRefused(c);
}

// The decoding is the platform's: an atlas or page it does not decode is
// refused, and every sprite made on the way is deleted again.
TEST_F(CheckedLoad, RefusesImagesThePlatformDoesNotDecode) {
    const Bytes block = Full().Build();
    // After the three records and the terminator come KERN (16 bytes) and METR (20 bytes), so the
    // GLYF chunk starts here.
    const std::size_t glyphChunk = kRecords + 3 * 17 + 1 + 16 + 20;  // after the terminator, KERN and METR
    // GLYF is an 8-byte header, a 4-byte count and two 21-byte code-point records, which puts the
    // page chunk right after it.
    const std::size_t pageChunk = glyphChunk + 8 + 4 + 2 * 21;
    struct Case {
        const char* name;
        int failing;
        bool fail3D;
        SpriteFontLoadFault fault;
        std::size_t offset;
    } cases[] = {
        {"the atlas", 1, false, LoadFaultAtlasUndecodable, 20},
        {"the atlas's 3D sprite", 0, true, LoadFaultAtlasUndecodable, 20},
        {"the page", 2, false, LoadFaultPageUndecodable, pageChunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh decoder, so the image counter and the live set start empty.
        FailingDecoder platform(c.failing);
        platform.failSprite3D = c.fail3D;
        ScopedPlatform scope(&platform);
        // Slot 9 is filled from an empty block first; the lenient load still makes a font of it,
        // which gives the refused load something to leave in place.
        const FontId before = LoadSpriteFont(9, nullptr, 0);
        // Clearing the log and live set means the checks below see only the checked load's own
        // calls and sprites.
        platform.log.clear();
        platform.live.clear();
        SpriteFontLoadReport report;
        EXPECT_EQ(LoadSpriteFontChecked(9, block.data(), block.size(), &report), 0u);
        EXPECT_EQ(report.fault, c.fault) << report.message;
        EXPECT_EQ(report.offset, c.offset);
        EXPECT_FALSE(report.decoded);
        EXPECT_EQ(GetSpriteFont(9), GetSpriteFont(before));
        // Every sprite made before the failure must have been deleted again by the time the load
        // returns.
        EXPECT_TRUE(platform.live.empty()) << "sprites made and not deleted";
        // The platform was reached, so these are decoding failures, not structural ones.
        EXPECT_FALSE(platform.log.empty());
        // A failed atlas gets no 3D sprite made for it.
        if (c.failing == 1) {
            for (const Call& call : platform.log) EXPECT_NE(call.op, Op::CreateSprite3D);
        }
    }
    // Nothing of a block that fails its structure reaches the platform.
    RecordingPlatform platform;
    ScopedPlatform scope(&platform);
    // A block one byte short fails its structure, and id 70000 is refused as a slot. Neither is
    // allowed to make a platform call.
    const Bytes cut(block.begin(), block.end() - 1);
    EXPECT_EQ(LoadSpriteFontChecked(AutoId, cut.data(), cut.size(), nullptr), 0u);
    EXPECT_EQ(LoadSpriteFontChecked(70000, block.data(), block.size(), nullptr), 0u);
    EXPECT_TRUE(platform.log.empty());
}

// What a font looks like from outside: its 256 byte-glyph slots, its metrics, and numbers read
// back through the public queries.
struct Snapshot {
    GlyphSlot glyphs[256];
    SpriteFontMetrics metrics;
    std::vector<std::int32_t> numbers;  // code-point glyphs, kerning, widths
};

Snapshot Take(FontId id) {
    Snapshot s{};
    const SpriteFont* font = GetSpriteFont(id);
    EXPECT_NE(font, nullptr);
    if (font == nullptr) return s;
    std::memcpy(s.glyphs, font->glyphs, sizeof s.glyphs);
    EXPECT_TRUE(GetSpriteFontMetrics(id, &s.metrics));
    // 'x' is in none of the blocks, so the last entry checks that an absent glyph reads as absent
    // too.
    for (char32_t c : {U'A', U'Ж', U'中', U'x'}) s.numbers.push_back(HasSpriteFontGlyph(id, c) ? 1 : 0);
    s.numbers.push_back(GetSpriteFontSlotKerning(id, 'A', 'V'));
    s.numbers.push_back(GetSpriteFontKerning(id, U'A', U'Ж'));
    s.numbers.push_back(SpriteFontTextWidthUtf8(id, "AVЖ中\xE2\x82\xAC", -1.0f));
    s.numbers.push_back(SpriteFontTextWidth(id, "AVW", -1.0f));
    return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(std::memcmp(a.glyphs, b.glyphs, sizeof a.glyphs), 0);
    // The metrics bytes before hasMetrics are compared raw, and hasMetrics is compared as a field,
    // so any bytes after it do not affect the result.
    EXPECT_EQ(std::memcmp(&a.metrics, &b.metrics, offsetof(SpriteFontMetrics, hasMetrics)), 0);
    EXPECT_EQ(a.metrics.hasMetrics, b.metrics.hasMetrics);
    EXPECT_EQ(a.numbers, b.numbers);
}

// A sound font: the same glyphs, chunks, platform calls and slot semantics
// as LoadSpriteFont, with or without a platform.
TEST_F(CheckedLoad, ASoundFontLoadsAsLoadSpriteFontLoadsIt) {
    // The counts each sound block must produce in the report. For "code points only", the unknown
    // ZZZZ chunk counts among the two chunks, and the atlas alone is one page.
    struct Case {
        const char* name;
        Bytes block;
        std::uint32_t glyphRecords, codePointRecords, pages, chunks, kerningPairs;
    } cases[] = {
        {"every chunk", Full().Build(), 3, 2, 2, 6, 2},
        {"bytes only, as the first version", PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('V')}).Build(), 2, 0,
         1, 0, 0},
        {"code points only", PackedFontBuilder().Glyphs({CellGlyphAt(U'中')}).Chunk("ZZZZ", {1}).Build(), 0, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        for (bool screen : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (screen ? ", on a platform" : ", without a platform"));
            RecordingPlatform platform;
            ScopedPlatform scope(screen ? &platform : nullptr);
            // Slot 11 is filled first, so the checked load must replace it while the earlier
            // handle stays valid.
            const FontId earlier = LoadSpriteFont(11, c.block.data(), c.block.size());
            const FontId lenient = LoadSpriteFont(AutoId, c.block.data(), c.block.size());
            SpriteFontLoadReport report;
            const FontId checked = LoadSpriteFontChecked(11, c.block.data(), c.block.size(), &report);
            ASSERT_NE(checked, 0u) << report.message;
            // The checked load returns a handle of at least 65536, and it resolves to the same
            // font as slot 11.
            EXPECT_GE(checked, 65536u);
            EXPECT_EQ(GetSpriteFont(11), GetSpriteFont(checked));
            EXPECT_NE(GetSpriteFont(earlier), nullptr);  // still alive under its handle
            ExpectSame(Take(checked), Take(lenient));
            EXPECT_EQ(report.fault, LoadFaultNone);
            EXPECT_STREQ(report.message, "loaded");
            EXPECT_EQ(report.offset, 0u);
            EXPECT_EQ(report.size, c.block.size());
            EXPECT_TRUE(report.magic);
            EXPECT_EQ(report.atlasLength, static_cast<std::int32_t>(kAtlas));
            EXPECT_EQ((std::array{report.glyphRecords, report.codePointRecords, report.pages, report.chunks,
                                  report.kerningPairs}),
                      (std::array{c.glyphRecords, c.codePointRecords, c.pages, c.chunks, c.kerningPairs}));
            // Images are decoded only when a platform is present. Without one, the report shows no
            // decoding and an atlas width of 0.
            EXPECT_EQ(report.decoded, screen);
            EXPECT_EQ(report.atlasWidth, screen ? 1024 : 0);
        }
    }
}

// The platform sees the same calls, in the same order, from either load.
TEST_F(CheckedLoad, ThePlatformSeesTheCallsOfLoadSpriteFont) {
    // Both loads get a fresh recording platform, so the two logs can be compared entry by entry.
    const Bytes block = Full().Metrics(40, 30, 1252, 2, 4).Build();  // a field font: the platform is told
    RecordingPlatform lenient, checked;
    {
        ScopedPlatform scope(&lenient);
        ASSERT_NE(LoadSpriteFont(AutoId, block.data(), block.size()), 0u);
    }
    {
        ScopedPlatform scope(&checked);
        ASSERT_NE(LoadSpriteFontChecked(AutoId, block.data(), block.size(), nullptr), 0u);
    }
    // Equal length first, so the indexed loop cannot run past the checked log.
    ASSERT_EQ(checked.log.size(), lenient.log.size());
    for (std::size_t i = 0; i < lenient.log.size(); ++i) {
        EXPECT_EQ(checked.log[i].op, lenient.log[i].op) << i;
        EXPECT_EQ(checked.log[i].handle, lenient.log[i].handle) << i;
        EXPECT_EQ(checked.log[i].i, lenient.log[i].i) << i;
        EXPECT_EQ(checked.log[i].size, lenient.log[i].size) << i;
    }
}

TEST_F(CheckedLoad, AFileIsReadWholeOrSaysWhyNot) {
    // Files go in a per-test folder under gtest's temp directory, which is removed again at the
    // end.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "checked_load_test";
    std::filesystem::create_directories(dir);
    const Bytes block = Full().Build();
    const auto write = [&](const char* name, const Bytes& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    };
    const std::string whole = write("whole.sf3d", block);
    // 100 bytes end inside the glyph records, hence RecordCutShort. The report's size is the 100
    // bytes actually read.
    const std::string cut = write("cut.sf3d", Bytes(block.begin(), block.begin() + 100));
    const std::string empty = write("empty.sf3d", {});

    SpriteFontLoadReport report;
    const FontId font = LoadSpriteFontFile(AutoId, whole.c_str(), &report);
    ASSERT_NE(font, 0u) << report.message;
    EXPECT_EQ(report.size, block.size());
    ExpectSame(Take(font), Take(LoadSpriteFont(AutoId, block.data(), block.size())));
    EXPECT_NE(LoadSpriteFontFile(AutoId, whole.c_str(), nullptr), 0u);

    const struct {
        std::string path;
        SpriteFontLoadFault fault;
        std::size_t size;
    } refused[] = {
        {(dir / "absent.sf3d").string(), LoadFaultFileNotOpened, 0},
        {dir.string(), LoadFaultFileNotOpened, 0},  // a folder
        {cut, LoadFaultRecordCutShort, 100},
        {empty, LoadFaultTooShort, 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        // Slot 5 is filled from an empty block, so each refused file must leave that font in
        // place.
        const FontId before = LoadSpriteFont(5, nullptr, 0);
        EXPECT_EQ(LoadSpriteFontFile(5, c.path.c_str(), &report), 0u);
        EXPECT_EQ(report.fault, c.fault) << report.message;
        EXPECT_EQ(report.size, c.size);
        EXPECT_EQ(GetSpriteFont(5), GetSpriteFont(before));
    }
    // A null path is reported as a file that could not be opened.
    EXPECT_EQ(LoadSpriteFontFile(AutoId, nullptr, &report), 0u);
    EXPECT_EQ(report.fault, LoadFaultFileNotOpened);
    std::filesystem::remove_all(dir);
}

}  // namespace
