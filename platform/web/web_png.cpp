// The browser build's PNG decoder: stb_image in libpng's place.
#include "png_codec.h"
#include "stb_png.h"

PngStatus DecodePng(const void* data, std::size_t size, DecodedImage& out, PixelOrder order) noexcept {
    return DecodePngWithStb(data, size, out, order);
}
