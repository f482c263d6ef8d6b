// stb_png.h - PNG decoding with stb_image (Debian's libstb-dev), for the
// browser build, where libpng is not at hand. Same contract as DecodePng in
// png_codec.h: the same pixels, byte order, alpha flag and size limit, so a
// font atlas looks alike in the browser and natively (a native test holds
// the two decoders to each other).
#pragma once

#include <cstddef>

#include "png_codec.h"

PngStatus DecodePngWithStb(const void* data, std::size_t size, DecodedImage& out,
                           PixelOrder order = PixelOrder::Bgra) noexcept;
