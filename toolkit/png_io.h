// The tools' view of the platform's PNG codec (png_codec.h): images as RGBA
// bytes, and a refusal as a sentence that names the reason. No PNG code of
// its own, so a tool decodes an atlas exactly as the screen does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sftools {

// Straight-alpha R, G, B, A bytes, row-major, top row first. The bytes live
// in the decoder's pixel words, so an image moves but is not copied.
struct Image {
    int width = 0;
    int height = 0;
    std::span<std::uint8_t> rgba;

    Image() = default;
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    std::vector<std::uint32_t> words;  // what rgba views
};

// How hard a written atlas is compressed: one encoding, of the unfiltered
// rows, at a zlib level (0..9), or with smallest the smallest of a dozen at
// that level (every row filter under two zlib strategies). The same pixels
// and compression always give the same bytes.
struct Compression {
    std::int32_t level = 7;
    bool smallest = false;

    // spritefont_make's default: 7,696 ideographs at 24 px take under 2 s of
    // processor time (max: over 2 minutes) for files about 15 % larger.
    static constexpr Compression Default() { return {7, false}; }
    static constexpr Compression Fast() { return {1, false}; }
    // The smallest files, and the bytes fonts made before --compress had.
    static constexpr Compression Max() { return {9, true}; }
    // For images decoded again at once (a font made in memory and loaded).
    static constexpr Compression Quick() { return {1, false}; }
    friend bool operator==(const Compression&, const Compression&) = default;
};

// 8-bit RGBA (channels 4) or RGB (channels 3). A smallest search runs half
// its candidates on a second thread when threads is above 1 (the bytes do
// not depend on it). Empty on failure.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> pixels, int width, int height, int channels,
                                    const Compression& compression, int threads = 1);
// The smallest of the dozen encodings (thorough), or one quick one.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> pixels, int width, int height,
                                    int channels, bool thorough = true);
// One quick encoding (zlib level 1), for images that are decoded again at once.
std::vector<std::uint8_t> EncodePngQuick(std::span<const std::uint8_t> pixels, int width, int height, int channels);

// Images larger than this a side are refused unread: 8192 x 8192 RGBA is
// 256 MiB, the most one decoded image may take.
inline constexpr std::uint64_t kMaxDecodeSide = 8192;

// DecodePng in R, G, B, A order; nothing when it does not decode, with the
// reason in *why when why is given. A size above kMaxDecodeSide, or more
// than the data can hold, is refused before any pixel memory is taken, and
// the reason then speaks of the declared pixels.
std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string* why = nullptr);

}  // namespace sftools
