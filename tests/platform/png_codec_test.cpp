// The PNG decoder against small images written by libpng itself, one table
// row per colour type, and against damaged and hostile inputs.
#include <png.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "png_codec.h"
#ifdef SPRITEFONT_STB_PNG
#include <fstream>
#include <iterator>

#include "web/stb_png.h"
#endif

namespace {

// Describes an image for libpng to write. The defaults are a 2 x 2, 8-bit, non-interlaced RGBA
// image with no palette or transparency chunk.
struct PngFixture {
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS for palette images
    bool greyTrns = false;               // tRNS naming one grey value
    png_uint_16 greyTrnsValue = 0;
    std::vector<png_byte> rows;  // packed rows, as libpng writes them
};

// libpng's write callback: the io pointer is the output vector given to png_set_write_fn, and each
// chunk of encoded bytes is appended to it.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes the fixture into memory with libpng. If libpng reports an error, it jumps back to the
// setjmp, the test is marked failed, and an empty vector is returned.
std::vector<unsigned char> WritePng(const PngFixture& fixture) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The jump target has to be set before any libpng call that can fail; libpng's errors return
    // here through longjmp.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(),
                     static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    if (fixture.greyTrns) {
        png_color_16 grey{};
        grey.gray = fixture.greyTrnsValue;
        // Grey transparency names one grey sample value; every pixel with exactly that value
        // becomes fully transparent.
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // The row length comes from the packed bytes divided by the height, so rows must hold exactly
    // height rows of equal length. For example, the 4-bit palette case has two bytes over two
    // rows, so each row is one byte.
    const std::size_t stride = fixture.rows.size() / fixture.height;
    std::vector<png_bytep> rows(fixture.height);
    for (std::uint32_t y = 0; y < fixture.height; ++y)
        rows[y] = const_cast<png_bytep>(fixture.rows.data() + y * stride);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct DecodeCase {
    std::string name;
    PngFixture fixture;
    bool hasAlpha;
    std::vector<std::uint32_t> expected;  // 0xAARRGGBB
};

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    {
        PngFixture s;
        // The fourth pixel (10, 20, 30, 40) becomes 0x280A141E: alpha 40 is 0x28 and moves to the
        // top byte.
        s.rows = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
        cases.push_back({"rgba", s, true, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0x280A141E}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_RGB;
        // Without an alpha channel, every pixel decodes with alpha 0xFF and the image reports no
        // alpha.
        s.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3};
        cases.push_back({"rgb", s, false, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        s.paletteAlpha = {255, 64};  // entry 2 has no tRNS value: opaque
        s.rows = {0, 1, 2, 1};
        cases.push_back({"palette with tRNS", s, true,
                         {0xFFFF0000, 0x4000FF00, 0xFF0000FF, 0x4000FF00}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.bitDepth = 4;
        s.palette = {{9, 8, 7}, {1, 2, 3}};
        s.rows = {0x01, 0x10};  // 4-bit indices, two per byte
        // The first byte 0x01 holds indices 0 then 1 for the top row, and 0x10 holds 1 then 0 for
        // the bottom row.
        cases.push_back({"palette 4-bit", s, false,
                         {0xFF090807, 0xFF010203, 0xFF010203, 0xFF090807}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        // A grey sample is copied into red, green and blue, so 100 gives 0xFF646464.
        s.rows = {0, 100, 200, 255};
        cases.push_back({"grey", s, false, {0xFF000000, 0xFF646464, 0xFFC8C8C8, 0xFFFFFFFF}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 2;
        s.rows = {0x40, 0xB0};  // values 1, 0 / 2, 3 in the top bits
        // Two-bit samples are scaled to eight bits by 85: 1 gives 0x55, 2 gives 0xAA and 3 gives
        // 0xFF.
        cases.push_back({"grey 2-bit", s, false, {0xFF555555, 0xFF000000, 0xFFAAAAAA, 0xFFFFFFFF}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.greyTrns = true;
        s.greyTrnsValue = 100;
        s.rows = {0, 100, 200, 100};
        // Pixels equal to the named grey value 100 get alpha 0 but keep their colour 0x64, so the
        // output is straight alpha, not premultiplied.
        cases.push_back({"grey with tRNS", s, true,
                         {0xFF000000, 0x00646464, 0xFFC8C8C8, 0x00646464}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.rows = {0, 255, 100, 0, 200, 50, 255, 128};
        // Each pixel is a (grey, alpha) pair: (100, 0) gives 0x00646464 and (200, 50) gives
        // 0x32C8C8C8.
        cases.push_back({"grey with alpha", s, true,
                         {0xFF000000, 0x00646464, 0x32C8C8C8, 0x80FFFFFF}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.bitDepth = 16;
        s.width = 2;
        s.height = 1;
        // 16-bit big-endian samples keep their high byte.
        s.rows = {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0xFF, 0xFF,
                  0x00, 0x01, 0xFF, 0xFE, 0x80, 0x7F, 0x7F, 0xFF};
        // Tracing the second pixel: 0x0001, 0xFFFE and 0x807F keep their high bytes 0x00, 0xFF and
        // 0x80, and alpha 0x7FFF gives 0x7F, not 0x80. The high byte is taken as it stands, with
        // no rounding.
        cases.push_back({"rgba 16-bit", s, true, {0xFF123456, 0x7F00FF80}});
    }
    {
        PngFixture s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 16;
        s.width = 2;
        s.height = 1;
        s.rows = {0xAB, 0xCD, 0x01, 0xFF};
        // 0xABCD keeps 0xAB, which is copied into all three colour channels.
        cases.push_back({"grey 16-bit", s, false, {0xFFABABAB, 0xFF010101}});
    }
    {
        // Adam7 spreads a 9 x 9 image over all seven passes.
        PngFixture s;
        s.width = 9;
        s.height = 9;
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.interlaced = true;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t y = 0; y < 9; ++y)
            for (std::uint32_t x = 0; x < 9; ++x) {
                // The largest values, 160, 200 and 64, all fit in a byte, so each pixel's expected
                // value matches its written samples exactly.
                const auto r = static_cast<png_byte>(x * 20), g = static_cast<png_byte>(y * 25),
                           b = static_cast<png_byte>(x * y);
                s.rows.insert(s.rows.end(), {r, g, b});
                expected.push_back(0xFF000000u | (std::uint32_t{r} << 16) |
                                   (std::uint32_t{g} << 8) | b);
            }
        cases.push_back({"interlaced", s, false, expected});
    }
    return cases;
}

TEST(PngDecode, DecodesEveryColourTypeToStraightBgra) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> file = WritePng(c.fixture);
        DecodedImage image;
        ASSERT_EQ(DecodePng(file.data(), file.size(), image), PngStatus::Ok);
        EXPECT_EQ(image.width, static_cast<std::int32_t>(c.fixture.width));
        EXPECT_EQ(image.height, static_cast<std::int32_t>(c.fixture.height));
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        ASSERT_EQ(image.pixels.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(image.pixels[i], c.expected[i]) << "pixel " << i << std::hex << " got 0x"
                                                      << image.pixels[i];
        // Bytes in memory are blue, green, red, alpha.
        const auto* bytes = reinterpret_cast<const unsigned char*>(image.pixels.data());
        // The first byte in memory is the expected value's low (blue) byte and the fourth is its
        // alpha.
        EXPECT_EQ(bytes[0], c.expected[0] & 0xFF);
        EXPECT_EQ(bytes[3], c.expected[0] >> 24);
    }
}

// Every byte is 0x5A, so every pixel decodes to 0x5A5A5A5A whatever the channel order.
std::vector<unsigned char> SmallRgba() {
    PngFixture s;
    s.width = 16;
    s.height = 16;
    s.rows.assign(16 * 16 * 4, 0x5A);
    return WritePng(s);
}

TEST(PngDecode, FindsTheEndFromTheStreamWhenNoSizeIsGiven) {
    std::vector<unsigned char> file = SmallRgba();
    file.insert(file.end(), {1, 2, 3, 4, 5});  // whatever follows the image is not read
    DecodedImage image;
    // An all-ones size stands for an unknown length: the decoder must stop at the end of the PNG
    // stream and never read the five trailing bytes. Pixel 255 is the last of the 16 x 16 image.
    ASSERT_EQ(DecodePng(file.data(), ~std::size_t{0}, image), PngStatus::Ok);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.pixels[255], 0x5A5A5A5Au);
}

struct BadCase {
    std::string name;
    std::vector<unsigned char> bytes;
    std::size_t size;  // bytes passed; the vector may hold more
    PngStatus expected;
};

// A one-row grey image of the given width with every sample 7, used to probe the width limit.
std::vector<unsigned char> WithSide(std::uint32_t width) {
    PngFixture s;
    s.width = width;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.rows.assign(width, 7);
    return WritePng(s);
}

std::vector<BadCase> BadCases() {
    const std::vector<unsigned char> good = SmallRgba();
    std::vector<unsigned char> badCrc = good;
    // The file ends with the 12-byte IEND chunk and IDAT's 4-byte CRC, so offset size - 20 lies in
    // IDAT's data and its CRC no longer matches.
    badCrc[good.size() - 20] ^= 0x40;  // inside IDAT
    std::vector<unsigned char> badHeader = good;
    // The 8-byte signature, then IHDR's length and type fields, place the big-endian width at
    // offsets 16 to 19 and the height at 20 to 23.
    badHeader[16] = 0;  // IHDR width 0 (CRC now wrong too)
    badHeader[17] = badHeader[18] = badHeader[19] = 0;
    std::vector<unsigned char> notPng = good;
    notPng[1] = 'Q';
    const std::vector<unsigned char> wide = WithSide(static_cast<std::uint32_t>(kMaxImageSide) + 1);
    // A few hundred bytes whose header declares 8192 x 8192: the data cannot
    // hold that image, so it is refused before 256 MB of pixels are taken.
    std::vector<unsigned char> tall = WithSide(static_cast<std::uint32_t>(kMaxImageSide));
    tall[20] = 0, tall[21] = 0, tall[22] = 0x20, tall[23] = 0;  // IHDR height 8192
    // IHDR's CRC covers its 4-byte type and 13 data bytes (17 bytes from offset 12) and is stored
    // big-endian at offset 29. With the header valid again, the refusal has to come from the short
    // image data.
    const uLong crc = crc32(0L, tall.data() + 12, 17);
    for (int i = 0; i < 4; ++i) tall[29 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(crc >> (24 - 8 * i));

    return {
        {"empty", {}, 0, PngStatus::NotPng},
        {"signature only", {good.begin(), good.begin() + 8}, 8, PngStatus::Truncated},
        {"short of a signature", good, 7, PngStatus::NotPng},
        {"not a PNG", notPng, notPng.size(), PngStatus::NotPng},
        {"cut in the header", good, 20, PngStatus::Truncated},
        {"cut in the image data", good, good.size() - 30, PngStatus::Truncated},
        {"damaged image data", badCrc, badCrc.size(), PngStatus::Corrupt},
        {"damaged header", badHeader, badHeader.size(), PngStatus::Corrupt},
        {"wider than the limit", wide, wide.size(), PngStatus::TooLarge},
        {"more pixels than its data can hold", tall, tall.size(), PngStatus::Truncated},
    };
}

TEST(PngDecode, RefusesDamagedTruncatedOversizedAndEmptyInput) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        // A non-zero width before each call shows that every refusal resets the image to width 0
        // with no pixels.
        image.width = 99;
        EXPECT_EQ(DecodePng(c.bytes.data(), c.size, image), c.expected);
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
    DecodedImage image;
    // Null data with a non-zero size is refused as not a PNG.
    EXPECT_EQ(DecodePng(nullptr, 100, image), PngStatus::NotPng);
}

// The side limit is inclusive: a row exactly kMaxImageSide wide decodes, and its last pixel is
// grey 7 made opaque.
TEST(PngDecode, AcceptsTheLargestAllowedSide) {
    const std::vector<unsigned char> file = WithSide(static_cast<std::uint32_t>(kMaxImageSide));
    DecodedImage image;
    ASSERT_EQ(DecodePng(file.data(), file.size(), image), PngStatus::Ok);
    EXPECT_EQ(image.width, kMaxImageSide);
    EXPECT_EQ(image.pixels.back(), 0xFF070707u);
}

#ifdef SPRITEFONT_STB_PNG
// The browser build decodes with stb_image: the same images must give the
// same pixels, byte order and alpha flag, and bad input the same refusal.
std::vector<unsigned char> ReadDocsPicture(const std::string& name) {
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
    // caller asserts against.
    std::ifstream in(std::string(SPRITEFONT_DOCS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every libpng fixture, the widest allowed row and two pictures read from the docs directory are
// decoded by both decoders in both pixel orders. Size, alpha flag, order and every pixel must
// agree.
TEST(PngDecode, StbImageDecodesAsLibpngDoes) {
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    for (const DecodeCase& c : DecodeCases()) files.emplace_back(c.name, WritePng(c.fixture));
    files.emplace_back("the largest side", WithSide(static_cast<std::uint32_t>(kMaxImageSide)));
    // Real pictures: a frame of the demonstration (RGB) and a field atlas page.
    for (const char* name : {"frame-0090.png", "fields.png"}) {
        files.emplace_back(name, ReadDocsPicture(name));
        ASSERT_FALSE(files.back().second.empty()) << name;
    }
    for (const auto& [name, file] : files) {
        for (const PixelOrder order : {PixelOrder::Bgra, PixelOrder::Rgba}) {
            SCOPED_TRACE(name + (order == PixelOrder::Bgra ? " bgra" : " rgba"));
            DecodedImage ours, stb;
            ASSERT_EQ(DecodePng(file.data(), file.size(), ours, order), PngStatus::Ok);
            ASSERT_EQ(DecodePngWithStb(file.data(), file.size(), stb, order), PngStatus::Ok);
            EXPECT_EQ(stb.width, ours.width);
            EXPECT_EQ(stb.height, ours.height);
            EXPECT_EQ(stb.hasAlpha, ours.hasAlpha);
            EXPECT_EQ(stb.order, ours.order);
            EXPECT_TRUE(stb.pixels == ours.pixels);
        }
    }
    // The same unknown-length case as above: stb must also stop at the end of the stream, ahead of
    // the trailing bytes.
    std::vector<unsigned char> trailing = SmallRgba();
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    DecodedImage image;
    ASSERT_EQ(DecodePngWithStb(trailing.data(), ~std::size_t{0}, image), PngStatus::Ok);
    EXPECT_EQ(image.pixels[255], 0x5A5A5A5Au);

    // Each damaged input must give stb the same status as libpng and leave the image reset in the
    // same way.
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        DecodedImage refused;
        refused.width = 99;
        EXPECT_EQ(DecodePngWithStb(c.bytes.data(), c.size, refused), c.expected);
        EXPECT_EQ(refused.width, 0);
        EXPECT_TRUE(refused.pixels.empty());
    }
    EXPECT_EQ(DecodePngWithStb(nullptr, 100, image), PngStatus::NotPng);
}
#endif

TEST(PngEncode, RoundTripsWithAndWithoutAlpha) {
    const std::vector<std::uint32_t> pixels = {0x80FF0000, 0x0000FF00, 0xFF0000FF,
                                               0xFF123456, 0x01020304, 0xFFFFFFFF};
    for (bool keepAlpha : {true, false}) {
        SCOPED_TRACE(keepAlpha ? "rgba" : "rgb");
        std::vector<std::uint8_t> file;
        // A 3 x 2 image: without alpha, the encoder drops the alpha channel and the decoder fills
        // in 0xFF, so 0x0000FF00 reads back as 0xFF00FF00.
        ASSERT_TRUE(EncodePng(pixels.data(), 3, 2, keepAlpha, file));
        DecodedImage image;
        ASSERT_EQ(DecodePng(file.data(), file.size(), image), PngStatus::Ok);
        EXPECT_EQ(image.hasAlpha, keepAlpha);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(image.pixels[i], keepAlpha ? pixels[i] : (pixels[i] | 0xFF000000u)) << i;
    }
    std::vector<std::uint8_t> file;
    // A zero width and null pixels are both refused.
    EXPECT_FALSE(EncodePng(pixels.data(), 0, 2, true, file));
    EXPECT_FALSE(EncodePng(nullptr, 3, 2, true, file));
}

// The atlas encoder: bytes in, the same bytes out of the decoder, and the
// smallest of its encodings never larger than the quick one, and repeatable.
TEST(PngEncode, BytesRoundTripInBothChannelCounts) {
    // A gradient with a hard edge: the row filters and strategies then differ in size.
    std::vector<std::uint8_t> rgba;
    // The left half is a gradient whose channels shift with the row (at most 110 + 3 * 15 = 155),
    // and the right half is flat at 255 - channel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 4; ++c) rgba.push_back(static_cast<std::uint8_t>(x < 12 ? x * 10 + c * y : 255 - c));
    for (const std::int32_t channels : {3, 4}) {
        std::vector<std::uint8_t> pixels;
        // Takes the first channels bytes of each RGBA pixel, so three channels drops alpha.
        for (std::size_t i = 0; i < rgba.size(); i += 4) pixels.insert(pixels.end(), &rgba[i], &rgba[i] + channels);
        std::vector<std::uint8_t> quick, smallest, again, fastest;
        // The bool false and PngEncoding::Quick requests and two bool true requests are encoded.
        // The two true outputs must be byte-identical and no larger than the false one.
        ASSERT_TRUE(EncodePngBytes(pixels.data(), 24, 16, channels, false, quick));
        ASSERT_TRUE(EncodePngBytes(pixels.data(), 24, 16, channels, PngEncoding::Quick, fastest));
        ASSERT_TRUE(EncodePngBytes(pixels.data(), 24, 16, channels, true, smallest));
        ASSERT_TRUE(EncodePngBytes(pixels.data(), 24, 16, channels, true, again));
        EXPECT_EQ(smallest, again);
        EXPECT_LE(smallest.size(), quick.size());
        for (const auto* file : {&quick, &smallest, &fastest}) {
            DecodedImage image;
            ASSERT_EQ(DecodePng(file->data(), file->size(), image, PixelOrder::Rgba), PngStatus::Ok);
            EXPECT_EQ(image.hasAlpha, channels == 4);
            std::vector<std::uint8_t> back(image.pixels.size() * 4);
            std::memcpy(back.data(), image.pixels.data(), back.size());
            // With three channels, each fourth byte (alpha) decodes as 255; every other byte must
            // equal the source.
            for (std::size_t i = 0; i < back.size(); ++i)
                ASSERT_EQ(back[i], channels == 4 || i % 4 != 3 ? rgba[i] : 255) << channels << " channels, byte " << i;
        }
    }
    std::vector<std::uint8_t> file;
    // Two channels, a width one past the limit and null pixels are each refused, and the output
    // vector stays empty.
    EXPECT_FALSE(EncodePngBytes(rgba.data(), 24, 16, 2, true, file));
    EXPECT_FALSE(EncodePngBytes(rgba.data(), kMaxImageSide + 1, 1, 4, false, file));
    EXPECT_FALSE(EncodePngBytes(nullptr, 24, 16, 4, false, file));
    EXPECT_TRUE(file.empty());
}

}  // namespace
