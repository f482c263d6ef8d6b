// PNG decoding with stb_image, held to the libpng decoder's results: every
// colour type expanded to 8-bit RGBA (16-bit samples keep their high byte,
// as libpng's strip does), alpha from an alpha channel or tRNS, the same
// size limit and the same refusal of a stream too short for the image its
// header declares, checked before any pixel memory is taken.
#include "stb_png.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// As in the libpng decoder: deflate cannot expand one byte into more than about 1032.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::uint32_t BigEndian32(const std::uint8_t* p) noexcept {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The chunk CRC of PNG (and zlib): reflected polynomial 0xEDB88320.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) noexcept {
    static const auto table = [] {
        struct Table {
            std::uint32_t entry[256];
        } t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entry[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

struct ChunkWalk {
    std::size_t end = 0;     // just past IEND, or where the data stops
    bool sawEnd = false;     // IEND reached inside the data
    bool sawTrns = false;    // a tRNS chunk before the image data
    bool sawHeader = false;  // the first chunk is a whole IHDR
    bool damaged = false;    // a critical chunk fails its CRC, which stb_image does not check
    std::uint32_t width = 0, height = 0;
    std::uint8_t bitDepth = 0, colourType = 0;
};

// Walks the chunks from the signature on, within size bytes (unbounded:
// trusted data that ends at its IEND).
ChunkWalk WalkChunks(const std::uint8_t* bytes, std::size_t size) noexcept {
    ChunkWalk walk;
    std::size_t at = 8;
    bool sawData = false;
    while (at < size && size - at >= 12) {
        const std::uint32_t length = BigEndian32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        if (length > 0x7FFFFFFFu || size - at - 12 < length) break;
        // As libpng: a critical chunk (upper-case first letter) must pass its CRC.
        if ((type[0] & 0x20) == 0 && Crc32(type, 4 + std::size_t{length}) != BigEndian32(type + 4 + length)) {
            walk.damaged = true;
            break;
        }
        if (at == 8 && std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            walk.sawHeader = true;
            walk.width = BigEndian32(type + 4);
            walk.height = BigEndian32(type + 8);
            walk.bitDepth = type[12];
            walk.colourType = type[13];
        }
        if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
        if (!sawData && std::memcmp(type, "tRNS", 4) == 0) walk.sawTrns = true;
        at += 12 + std::size_t{length};
        if (std::memcmp(type, "IEND", 4) == 0) {
            walk.sawEnd = true;
            break;
        }
    }
    walk.end = at;
    return walk;
}

int ChannelsOf(std::uint8_t colourType) noexcept {
    switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
    }
}

}  // namespace

PngStatus DecodePngWithStb(const void* data, std::size_t size, DecodedImage& out, PixelOrder order) noexcept {
    out = DecodedImage{};
    if (!data || size < 8) return PngStatus::NotPng;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(bytes, kSignature, 8) != 0) return PngStatus::NotPng;

    const bool unbounded = size == ~std::size_t{0};
    const ChunkWalk walk = WalkChunks(bytes, size);
    if (walk.damaged) return PngStatus::Corrupt;
    if (!walk.sawHeader) return size < 8 + 12 + 13 ? PngStatus::Truncated : PngStatus::Corrupt;
    if (walk.width > static_cast<std::uint32_t>(kMaxImageSide) ||
        walk.height > static_cast<std::uint32_t>(kMaxImageSide))
        return PngStatus::TooLarge;
    const int channels = ChannelsOf(walk.colourType);
    if (channels == 0 || walk.width == 0 || walk.height == 0) return PngStatus::Corrupt;
    const std::uint64_t bitsPerPixel = std::uint64_t{walk.bitDepth} * static_cast<std::uint64_t>(channels);
    const std::uint64_t filteredBytes = std::uint64_t{walk.height} * (1 + (std::uint64_t{walk.width} * bitsPerPixel + 7) / 8);
    const std::size_t length = unbounded ? walk.end : size;
    if (filteredBytes > std::uint64_t{length} * kMaxInflateRatio + 4096) return PngStatus::Truncated;
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return PngStatus::TooLarge;

    int width = 0, height = 0, fileChannels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &fileChannels, 4);
    if (rgba == nullptr) return walk.sawEnd ? PngStatus::Corrupt : PngStatus::Truncated;
    PngStatus status = PngStatus::Ok;
    try {
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        out.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const stbi_uc* p = rgba + 4 * i;
            const std::uint32_t a = std::uint32_t{p[3]} << 24;
            out.pixels[i] = order == PixelOrder::Bgra
                                ? a | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]
                                : a | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
        out.width = width;
        out.height = height;
        out.hasAlpha = walk.colourType == 4 || walk.colourType == 6 || walk.sawTrns;
        out.order = order;
    } catch (const std::bad_alloc&) {
        out = DecodedImage{};
        status = PngStatus::OutOfMemory;
    }
    stbi_image_free(rgba);
    return status;
}
