// Writes the seed corpora of the fuzz targets into their folders:
//   fuzz_seeds <font> <png> [<bmfont_text> <bmfont_xml> <bmfont_binary> <face> <face_cache> [<layout>]]
// Seeds come from the test fixtures (the tiny atlas, the broken one, built
// packed fonts, the BMFont fixture in its three forms and variants of it),
// forged PNGs of every colour type, the demonstration font, and a tiny
// TrueType face made here (and the shared folder's colour faces); for the
// face cache, that face and the small test faces of the shared font folder
// (when it is there), each behind harness bytes and before texts.
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bmfont_fixture.h"
#include "packed_font_builder.h"
#include "png_forge.h"

namespace {

using Bytes = std::vector<unsigned char>;
using test_support::CellGlyph;
using test_support::PackedFontBuilder;

// Opens dir/name in binary mode, replacing any file already there. The result is false when the
// open or the write failed. Callers fold it into one flag with &=, so every later seed is still
// attempted.
bool Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Big-endian, as every TrueType field.
void Be(Bytes* out, std::uint32_t v, int bytes) {
    // Writes the low `bytes` bytes of v, most significant first, so Be(out, 0x0102, 2) pushes 0x01
    // then 0x02; bits above that width are dropped.
    for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A TrueType face of three glyphs (an empty .notdef, a square for 'A' and
// Cyrillic A, a triangle for 'B'): the seven tables FreeType needs and no
// more, every offset and length right, so mutations start from a face that
// renders.
Bytes TinyFace() {
    // Each table is built as its own vector first, because the directory written at the end needs
    // every table's final length to compute the offsets.
    Bytes head;
    for (std::uint32_t v : {0x00010000u, 0x00010000u, 0u, 0x5F0F3CF5u}) Be(&head, v, 4);
    Be(&head, 0x000B, 2);  // flags
    Be(&head, 1000, 2);    // units per em
    for (int i = 0; i < 16; ++i) head.push_back(0);  // created, modified
    // The second-to-last zero selects the short loca form. That is why loca entries below are
    // halved byte offsets and each glyph is padded to an even length.
    for (std::uint32_t v : {0u, 0u, 1000u, 1000u, 0u, 8u, 2u, 0u, 0u}) Be(&head, v, 2);
    Bytes hhea;
    Be(&hhea, 0x00010000, 4);
    // The last value, 3, is the count of advance-and-bearing pairs, and it matches the three pairs
    // written to hmtx.
    for (std::uint32_t v : {800u, 0xFF38u /* -200 */, 0u, 1000u, 0u, 0u, 1000u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 3u})
        Be(&hhea, v, 2);
    Bytes maxp;
    Be(&maxp, 0x00010000, 4);
    // The first value is the glyph count, 3, which must agree with hmtx's three pairs and loca's
    // four entries.
    for (std::uint32_t v : {3u, 10u, 2u, 0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) Be(&maxp, v, 2);
    Bytes hmtx;
    // One advance and left side bearing pair per glyph, in glyph order: .notdef, the square, the
    // triangle.
    for (std::uint32_t v : {500u, 0u, 800u, 100u, 800u, 50u}) Be(&hmtx, v, 2);
    // Simple glyphs: contour ends, no instructions, on-curve flags, int16 deltas.
    const auto glyph = [](std::initializer_list<int> xs, std::initializer_list<int> ys, int xMax, int yMax) {
        Bytes g;
        Be(&g, 1, 2);
        for (int v : {0, 0, xMax, yMax}) Be(&g, static_cast<std::uint32_t>(v), 2);
        Be(&g, static_cast<std::uint32_t>(xs.size() - 1), 2);
        Be(&g, 0, 2);
        // Flag 0x01 alone marks an on-curve point with full 16-bit coordinates, since no
        // short-vector or repeat bits are set.
        for (std::size_t i = 0; i < xs.size(); ++i) g.push_back(0x01);
        // Masking turns negative deltas into 16-bit two's complement, so -700 is written as
        // 0xFD44.
        for (int v : xs) Be(&g, static_cast<std::uint32_t>(v) & 0xFFFF, 2);
        for (int v : ys) Be(&g, static_cast<std::uint32_t>(v) & 0xFFFF, 2);
        // The short loca form stores offsets halved, so each glyph must end on an even byte.
        if (g.size() % 2) g.push_back(0);
        return g;
    };
    // The deltas add up to the points (100,0), (100,700), (700,700), (700,0). The triangle's
    // deltas give (50,0), (400,700), (750,0).
    const Bytes square = glyph({100, 0, 600, 0}, {0, 700, 0, -700}, 700, 700);
    const Bytes triangle = glyph({50, 350, 350}, {0, 700, -700}, 750, 700);
    Bytes glyf = square;
    glyf.insert(glyf.end(), triangle.begin(), triangle.end());
    // Four entries for three glyphs. .notdef spans 0 to 0 and so has no outline, then come the
    // square and the triangle. The square is 34 bytes and the triangle is padded to 30, so the
    // entries are 0, 0, 17 and 32.
    Bytes loca;
    for (std::size_t v : {std::size_t{0}, std::size_t{0}, square.size(), glyf.size()}) Be(&loca, static_cast<std::uint32_t>(v / 2), 2);
    // cmap: one Windows Unicode subtable, format 4, three one-code segments
    // and the closing 0xFFFF one.
    Bytes cmap;
    // Version 0 and one encoding record, whose platform and encoding fields are the next two
    // values.
    for (std::uint32_t v : {0u, 1u, 3u, 1u}) Be(&cmap, v, 2);
    // The subtable starts 12 bytes in: the 4-byte table header plus the 8-byte encoding record.
    Be(&cmap, 12, 4);
    // Each code is a segment of its own, so the start and end code lists are the same; 0x410
    // shares glyph 1 with 'A'.
    const std::uint32_t codes[] = {0x41, 0x42, 0x410, 0xFFFF}, glyphs[] = {1, 2, 1, 0};
    // Format 4 header. The length, 48, is 14 header bytes plus four 2-byte end codes, the 2-byte
    // pad, and four 2-byte start codes, deltas and range offsets (14 + 8 + 2 + 8 + 8 + 8). The 8
    // is twice the segment count of four.
    for (std::uint32_t v : {4u, 48u, 0u, 8u, 8u, 2u, 0u}) Be(&cmap, v, 2);
    for (std::uint32_t c : codes) Be(&cmap, c, 2);
    // The reserved pad between the end codes and the start codes.
    Be(&cmap, 0, 2);
    for (std::uint32_t c : codes) Be(&cmap, c, 2);
    // A segment maps a code to code plus delta, modulo 65536. For 'A' the delta is (1 - 0x41) &
    // 0xFFFF = 0xFFC0, and 0x41 + 0xFFC0 wraps to 1.
    for (int i = 0; i < 4; ++i) Be(&cmap, (glyphs[i] - codes[i] + (i == 3 ? 1u : 0u)) & 0xFFFF, 2);
    // Zero range offsets leave the delta alone to decide the glyph.
    for (int i = 0; i < 4; ++i) Be(&cmap, 0, 2);
    // Listed in ascending tag order, as the directory's binary search fields assume.
    const std::pair<const char*, const Bytes*> tables[] = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head},
                                                           {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca},
                                                           {"maxp", &maxp}};
    Bytes face;
    Be(&face, 0x00010000, 4);
    // Seven tables. The 64 is 16 times the largest power of two not above seven (4), the 2 is that
    // power's base-two logarithm, and the 48 is 7 * 16 - 64.
    for (std::uint32_t v : {7u, 64u, 2u, 48u}) Be(&face, v, 2);
    // Tables start after the 12-byte header and seven 16-byte directory records, at byte 124.
    std::uint32_t offset = 12 + 16 * 7;
    for (const auto& [tag, table] : tables) {
        face.insert(face.end(), tag, tag + 4);
        Be(&face, 0, 4);  // FreeType does not check sums
        Be(&face, offset, 4);
        Be(&face, static_cast<std::uint32_t>(table->size()), 4);
        // Each offset is rounded up to a multiple of four, matching the zero padding added after
        // each table below; a 30-byte table moves the offset by 32.
        offset += static_cast<std::uint32_t>((table->size() + 3) / 4 * 4);
    }
    // Tables are written in directory order, so each one lands at the offset recorded for it.
    for (const auto& entry : tables) {
        face.insert(face.end(), entry.second->begin(), entry.second->end());
        while (face.size() % 4) face.push_back(0);
    }
    return face;
}

// Gives an empty vector when the file cannot be opened, and callers take that as the file being
// absent.
Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    // Three, eight or nine arguments: the font and PNG folders, then optionally the five
    // conversion and face folders, then optionally the layout folder.
    if (argc != 3 && argc != 8 && argc != 9) {
        std::fprintf(stderr, "usage: fuzz_seeds <font> <png> [<bmfont_text> <bmfont_xml> <bmfont_binary> <face> "
                             "<face_cache> [<layout>]]\n");
        return 2;
    }
    const std::string fonts = argv[1];
    const std::string pngs = argv[2];
    bool ok = true;

    const Bytes demo = ReadFile(DEMO_FONT_FILE);
    // Needs the 20 header bytes read below plus at least one more.
    if (demo.size() < 21) {
        std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", DEMO_FONT_FILE);
        return 1;
    }
    // Reads a little-endian 32-bit length from bytes 16 to 19. The top byte is widened to size_t
    // before its shift, so a value of 0x80 or more cannot overflow int. For example, bytes 0x10
    // 0x02 0 0 give 528, so the atlas is bytes 20 to 547.
    const std::size_t atlasLength = demo[16] | demo[17] << 8 | demo[18] << 16 | std::size_t{demo[19]} << 24;
    // Rejects a length that runs past the file before the iterators below are formed.
    if (20 + atlasLength > demo.size()) return 1;
    const Bytes demoAtlas(demo.begin() + 20, demo.begin() + 20 + static_cast<std::ptrdiff_t>(atlasLength));
    // The demonstration's records behind the tiny atlas: small, yet every real glyph.
    Bytes demoRecords = PackedFontBuilder().NoTerminator().Build();
    demoRecords.insert(demoRecords.end(), demo.begin() + 20 + static_cast<std::ptrdiff_t>(atlasLength), demo.end());

    ok &= Write(fonts, "demo_font.sf3d", demo);
    ok &= Write(fonts, "demo_records.sf3d", demoRecords);
    ok &= Write(fonts, "empty.sf3d", PackedFontBuilder().Build());
    ok &= Write(fonts, "three_glyphs.sf3d",
                PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('B', 5, 18), CellGlyph(255, -7, 9, 0)}).Build());
    ok &= Write(fonts, "broken_atlas.sf3d", PackedFontBuilder().Atlas(test_support::BrokenPng()).Add(CellGlyph('A')).Build());
    // Two glyphs whose numeric fields sit at the int16 limits, 32767 and -32768, apart from one 0
    // and one -1.
    ok &= Write(fonts, "hostile_metrics.sf3d",
                PackedFontBuilder()
                    .Add({{'x', -32768, 32767, -32768, 0, 32767, -32768, 32767, -32768},
                          {'y', 32767, -32768, 32767, -1, -32768, 32767, -32768, 32767}})
                    .Build());
    // A record cut off after four bytes, with no terminator, so the reader runs out in the middle
    // of the record.
    ok &= Write(fonts, "cut_record.sf3d", PackedFontBuilder().Add(CellGlyph('A')).RawRecordBytes({'B', 1, 2, 3}).NoTerminator().Build());
    // The chunk list: kerning and metrics, an unknown tag, and damage of each kind.
    const auto kerned = [] {
        return std::move(PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('V', -1, 18), CellGlyph(' ', 0, 8),
                                                  CellGlyph('-', 0, 9), CellGlyph(0x85, 0, 30)}));
    };
    ok &= Write(fonts, "chunks.sf3d",
                kerned().Metrics(50, 38, 1252).Kerning({{'A', 'V', -7}, {'V', 'A', -5}, {'A', 0x85, 3}}).Build());
    ok &= Write(fonts, "chunks_unknown_tag.sf3d",
                kerned().Chunk("ZZZZ", {1, 2, 3}).Metrics(0, 0, 28591, 2, 4).Kerning({{'V', 'V', 1}}).Build());
    // A KERN chunk that declares a length near 2^32 but carries four bytes.
    ok &= Write(fonts, "chunks_past_end.sf3d",
                kerned().Kerning({{'A', 'V', -7}}).ChunkWithLength("KERN", 0xFFFFFFF0, {1, 0, 0, 0}).Build());
    ok &= Write(fonts, "chunks_code_zero.sf3d", kerned().Kerning({{'A', 0, -7}}).Metrics(40, 30, 1252).Build());
    // Three bytes of a tag with nothing after them, too short for a chunk header.
    ok &= Write(fonts, "chunks_cut.sf3d", kerned().Metrics(40, 30, 1252).Trailing({'K', 'E', 'R'}).Build());
    // Fonts of code points: glyphs on pages (one missing, one that does not
    // decode), pairs of code points, the missing glyph, and damage of each kind.
    using test_support::CellGlyphAt;
    // 0x4E00 is given twice, on pages 1 and 0, so the reader meets a duplicate code point.
    const auto unicode = [] {
        return std::move(PackedFontBuilder()
                             .Add({CellGlyph('A'), CellGlyph(' ', 0, 8)})
                             .Glyphs({CellGlyphAt('A'), CellGlyphAt(' ', 0, 8), CellGlyphAt(0xE9, 0, 21),
                                      CellGlyphAt(0x4E00, 1, 30), CellGlyphAt(0x65E5, 2, 30),
                                      CellGlyphAt(0x1F600, 7, 40), CellGlyphAt(0x4E00, 0, 5)})
                             .Page(1, test_support::TinyPng())
                             .Page(2, test_support::BrokenPng()));
    };
    ok &= Write(fonts, "unicode.sf3d",
                unicode()
                    .KerningUtf32({{'A', 0x4E00, -6}, {0x4E00, 0x65E5, 4}, {0x110000, 'A', 1}})
                    .MissingGlyph(CellGlyphAt(0, 1, 25))
                    .Metrics(48, 36, 1252)
                    .Build());
    ok &= Write(fonts, "unicode_only.sf3d",
                PackedFontBuilder().Glyphs({CellGlyphAt(0x3042), CellGlyphAt(0x10FFFF), CellGlyphAt(0xD800)}).Build());
    // Each of these adds a chunk whose count or size disagrees with its bytes, such as a GLYF
    // count of 0xFFFFFFFF with two bytes behind it.
    ok &= Write(fonts, "unicode_glyf_count.sf3d", unicode().Chunk("GLYF", {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0}).Build());
    ok &= Write(fonts, "unicode_page_zero.sf3d", unicode().Chunk("PAGE", {0, 0, 1, 2}).Build());
    ok &= Write(fonts, "unicode_miss_size.sf3d", unicode().Chunk("MISS", {0, 1, 2}).Build());
    ok &= Write(fonts, "unicode_keru_count.sf3d", unicode().Chunk("KERU", {9, 0, 0, 0, 'A', 0, 0, 0}).Build());
    // Fonts to shape: glyphs by glyph index and layout tables, sound and damaged.
    const auto le32 = [](std::vector<unsigned char>* out, std::uint32_t v) {
        // Least significant byte first, unlike Be.
        for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>(v >> shift));
    };
    // The chunk holds the face's glyph count, the link count followed by each code point and glyph
    // index, then the record count followed by each index and the same 17 bytes. Its size is 12
    // bytes, plus 8 per link, plus 21 per record.
    const auto gidx = [&](std::uint32_t faceGlyphs, std::vector<std::pair<std::uint32_t, std::uint32_t>> links,
                          std::vector<std::uint32_t> records) {
        std::vector<unsigned char> out;
        le32(&out, faceGlyphs);
        le32(&out, static_cast<std::uint32_t>(links.size()));
        for (const auto& [codePoint, index] : links) {
            le32(&out, codePoint);
            le32(&out, index);
        }
        le32(&out, static_cast<std::uint32_t>(records.size()));
        for (std::uint32_t index : records) {
            le32(&out, index);
            const unsigned char glyph[17] = {1, 0, 0, 4, 0, 20, 0, 44, 0, 64, 0, 0, 0, 30, 0, 30, 0};
            out.insert(out.end(), glyph, glyph + 17);
        }
        return out;
    };
    // maxp of 40 glyphs and a GSUB header, after a directory of two.
    const std::vector<unsigned char> layt = {2, 0, 0, 0, 'G', 'S', 'U', 'B', 28, 0, 0, 0, 10, 0, 0, 0,
                                             'm', 'a', 'x', 'p', 38, 0, 0, 0, 6, 0, 0, 0,
                                             0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0x50, 0, 0, 40};
    const auto shaped = [&] { return std::move(unicode().Chunk("LAYT", layt)); };
    ok &= Write(fonts, "shaping.sf3d",
                shaped().Chunk("GIDX", gidx(40, {{' ', 3}, {'A', 36}, {0x4E00, 7}}, {1, 8, 39})).Build());
    // Index 40 equals the glyph count, one past the last valid index.
    ok &= Write(fonts, "shaping_index_past.sf3d", shaped().Chunk("GIDX", gidx(40, {{'A', 40}}, {})).Build());
    ok &= Write(fonts, "shaping_index_twice.sf3d", shaped().Chunk("GIDX", gidx(40, {{'A', 8}}, {8, 8})).Build());
    // A face count of 41 against maxp's 40.
    ok &= Write(fonts, "shaping_count_not_maxp.sf3d", shaped().Chunk("GIDX", gidx(41, {}, {2})).Build());
    // Declares nine links, but only four bytes follow the count.
    ok &= Write(fonts, "shaping_gidx_count.sf3d", unicode().Chunk("GIDX", {40, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}).Build());
    std::vector<unsigned char> overlapping = layt;
    // Byte 8 is GSUB's offset. With length 10, an offset of 34 spans bytes 34 to 43 and covers
    // maxp at 38.
    overlapping[8] = 34;  // GSUB runs into maxp
    ok &= Write(fonts, "shaping_tables_overlap.sf3d", unicode().Chunk("LAYT", overlapping).Build());
    std::vector<unsigned char> pastEnd = layt;
    // Byte 24 is maxp's length. A length of 7 from 38 reaches byte 44, one past the chunk.
    pastEnd[24] = 7;  // maxp one byte past the chunk
    ok &= Write(fonts, "shaping_table_past.sf3d", unicode().Chunk("LAYT", pastEnd).Build());
    // An atlas length near 2^31, far beyond the bytes that follow.
    ok &= Write(fonts, "overlong_length.sf3d", PackedFontBuilder().AtlasLength(0x7FFFFFF0).Add(CellGlyph('A')).Build());

    using namespace png_forge;
    ok &= Write(pngs, "demo_atlas.png", demoAtlas);
    ok &= Write(pngs, "tiny.png", test_support::TinyPng());
    ok &= Write(pngs, "broken.png", test_support::BrokenPng());
    struct Kind {
        const char* name;
        unsigned char depth, colourType;
    };
    const Kind kinds[] = {{"grey1", 1, kGrey},       {"grey4", 4, kGrey},      {"grey16", 16, kGrey},
                          {"rgb8", 8, kRgb},         {"rgb16", 16, kRgb},      {"palette2", 2, kPalette},
                          {"palette8", 8, kPalette}, {"grey_alpha8", 8, kGreyAlpha}, {"rgba16", 16, kRgba}};
    // Each depth and colour type is written twice: a 5 by 7 image, and a 9 by 3 image with the
    // last argument true under the _adam7 suffix.
    for (const Kind& kind : kinds) {
        ok &= Write(pngs, std::string(kind.name) + ".png", Image(5, 7, kind.depth, kind.colourType));
        ok &= Write(pngs, std::string(kind.name) + "_adam7.png", Image(9, 3, kind.depth, kind.colourType, true));
    }
    // A palette image with transparency: tRNS becomes alpha.
    ok &= Write(pngs, "palette_trns.png",
                Png({Ihdr(3, 3, 8, kPalette), Chunk("PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0}), Chunk("tRNS", {0, 128}),
                     Idat(Scanlines(3, 3, 8, false)), Iend()}));
    if (argc == 9) {
        // The layout's harness bytes (see fuzz_layout.cpp), then the text.
        struct LayoutSeed {
            const char* name;
            std::vector<unsigned char> steer;
            std::string text;
        };
        // Traced through SteerOf in fuzz_layout.cpp, block_rtl's bytes 0x90 and 0x01 give a wrap
        // width of (0x90 | 1 << 8) - 64 = 336, and d[4] >> 4 = 0 picks line spacing 1.0. The split
        // literal "\xE2\x80\xAB" "abc" keeps the hex escape from swallowing the letters. No text
        // holds a 0 byte, since the harness cuts the text there.
        const LayoutSeed seeds[] = {
            {"line_marks", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x20, 0x80, 0, 0}, "e\xCC\x81\xCC\x81x \xD7\x90\xD6\xB6 AV\tb"},
            {"cut_arc", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0x09, 0x09, 0x21, 0x03, 7, 0}, "[color=#FF0000]Red[/color] e\xCC\x81 [wave]up[/wave]"},
            {"block_rtl", {1, 4, 3, 0x90, 0x01, 0x23, 0, 0, 0, 1, 0, 0, 0x01, 0x80, 0, 2},
             "\xD7\x90\xD7\x91 abc (x)\n\xD8\xA8\xD9\x84\xD8\xA7 \xE2\x80\xAB" "abc\xE2\x80\xAC\r\n\xE4\xB8\x80\xE4\xBA\x8C\xE3\x81\x82"},
            {"block_justify", {1, 3, 0, 0xC8, 0x00, 0x01, 0, 0, 0, 0x15, 0x01, 0, 0x10, 0x80, 0, 0},
             "A quick fox jumps over the lazy dog\tand \xCE\xB1 \xF0\x9F\x98\x80 again and again"},
            {"path_circle", {2, 0, 0, 0, 0, 0, 0x04, 0x20, 0x04, 0x01, 0, 0, 0, 0x80, 0, 0}, "Round \xD7\x90\xD7\x91 e\xCC\x81"},
            {"path_bezier", {2, 0, 0, 0, 0, 0, 0x02, 0x14, 0x0D, 0x00, 0, 0, 0, 0x80, 0, 0}, "Along a curve, AV"},
            {"bytes_turned", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x08, 0x01, 0, 0, 0, 0}, "Bytes \xE9\xE8 turned"},
        };
        // cut_arc's byte 9, 0x0D, turns on the style and quad taking and sets a repeat of 1 << 1 =
        // 2. bytes_turned's 0x02 picks the byte encoding, which holds only while unstyled, so 0xE9
        // and 0xE8 arrive as single bytes.
        for (const LayoutSeed& seed : seeds) {
            // The 16 steering bytes come first, then the text.
            Bytes bytes = seed.steer;
            bytes.insert(bytes.end(), seed.text.begin(), seed.text.end());
            ok &= Write(argv[8], seed.name, bytes);
        }
    }
    if (argc >= 8) {
        // The fixture and variants that reach the conversion's other paths.
        using tools_test::Fixture;
        // The standard fixture plus three variants, each changing one aspect: a distance field, an
        // ANSI charset cut to three characters, and packing.
        std::vector<std::pair<std::string, Fixture>> fixtures = {{"standard", Fixture::Standard()}};
        Fixture field = Fixture::Standard();
        field.fieldType = "msdf";
        field.distanceRange = 4;
        fixtures.emplace_back("msdf", field);
        Fixture ansi = Fixture::Standard();
        ansi.unicode = false;
        ansi.charset = "ANSI";
        ansi.chars.resize(3);
        fixtures.emplace_back("ansi", ansi);
        Fixture packed = Fixture::Standard();
        packed.packed = true;
        fixtures.emplace_back("packed", packed);
        // Each fixture goes to three folders, in its text, XML and binary forms, under the same
        // name.
        for (const auto& [name, f] : fixtures) {
            const std::string text = f.Text(), xml = f.Xml();
            ok &= Write(argv[3], name + ".fnt", Bytes(text.begin(), text.end()));
            ok &= Write(argv[4], name + ".fnt", Bytes(xml.begin(), xml.end()));
            ok &= Write(argv[5], name + ".fnt", f.Binary());
        }
        const Bytes face = TinyFace();
        // The first byte picks the size: 12, 31 and 40 with an outline.
        for (const int size : {11, 30, 0x80 | 39, 0x40 | 20}) {
            Bytes seed = {static_cast<unsigned char>(size)};
            seed.insert(seed.end(), face.begin(), face.end());
            ok &= Write(argv[6], "tiny_face_" + std::to_string(size) + ".ttf", seed);
        }
        // The cache's harness bytes (see fuzz_face_cache.cpp): size and kind,
        // page and budget, frames and verbs, then the length of the texts.
        const std::string texts = "The quick brown fox\nAAB BA\njumps over 0123456789\nHello \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
        const auto cacheSeed = [&](const std::string& name, const Bytes& faceBytes,
                                   std::initializer_list<unsigned char> harness) {
            Bytes seed(harness);
            // The texts are 65 bytes. Their length is stored in one byte, so they must stay under
            // 256 bytes to be recorded whole.
            seed.push_back(static_cast<unsigned char>(texts.size()));
            // The seed is the harness bytes, the length byte, the face, then the texts.
            seed.insert(seed.end(), faceBytes.begin(), faceBytes.end());
            seed.insert(seed.end(), texts.begin(), texts.end());
            return Write(argv[7], name, seed);
        };
        ok &= cacheSeed("tiny_face", face, {20, 0x00, 0x05});
        ok &= cacheSeed("tiny_face_sdf", face, {0x40 | 9, 0x10, 0x0B});
        for (const char* name : {"4x6.ttf", "PixelOperator.ttf", "AND-Regular.otf", "vertical-and-4x6.ttc"}) {
            const Bytes real = ReadFile((std::string(REALFONTS_DIR) + "/truetype/" + name).c_str());
            if (real.empty()) continue;  // the shared folder is not everywhere
            // Each face found gets four cache seeds that differ only in their harness bytes.
            ok &= cacheSeed(std::string("coverage_") + name, real, {13, 0x00, 0x07});
            ok &= cacheSeed(std::string("tight_") + name, real, {30, 0x30, 0x46});
            ok &= cacheSeed(std::string("msdf_") + name, real, {0x80 | 12, 0x01, 0x9A});
            ok &= cacheSeed(std::string("fallback_") + name, real, {16, 0x40, 0x0C});
        }
        // Colour and bitmap-strike faces: strikes scaled, layers in colour.
        for (const char* name : {"CBDTTestFont.ttf", "EBDTTestFont.ttf", "BungeeColor-Regular_colr_Windows.ttf"}) {
            const Bytes real = ReadFile((std::string(REALFONTS_DIR) + "/truetype/" + name).c_str());
            if (real.empty()) continue;
            ok &= cacheSeed(std::string("colour_") + name, real, {20, 0x00, 0x07});
            ok &= cacheSeed(std::string("colour_tight_") + name, real, {40, 0x30, 0x46});
            // Besides the two cache seeds, each colour face also becomes a face seed, with 23 as
            // its first byte.
            Bytes seed = {static_cast<unsigned char>(23)};
            seed.insert(seed.end(), real.begin(), real.end());
            ok &= Write(argv[6], std::string("colour_") + name, seed);
        }
    }
    // Because ok is combined with &=, every seed is attempted before a single failure is reported.
    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: could not write the seeds\n");
        return 1;
    }
    return 0;
}
