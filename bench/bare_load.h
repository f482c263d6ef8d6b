#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What any program does to get a PNG onto the GPU, the yardstick of our
// loads: libpng's simplified API from memory into a new BGRA buffer (false
// when libpng refuses it), and one glTexImage2D into a new texture, kept, on
// the current GL context (null pixels unbind the texture).
struct BarePixels {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};
bool BareLibpngDecode(const unsigned char* png, std::size_t size, BarePixels* out = nullptr);
void BareTexImage(std::int32_t width, std::int32_t height, const void* pixels);
