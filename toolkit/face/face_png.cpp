// A blank page compresses to a few kilobytes, so it is made with zlib
// rather than sent as raw rows.
#include "face_png.h"

#include <cstring>
#include <map>
#include <mutex>

#include <zlib.h>

namespace face_detail {

namespace {

// Appends v big-endian, most significant byte first, as PNG stores its lengths and sizes; 1024
// gives 00 00 04 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// PNG chunk layout: the length counts the data alone, and the CRC covers the type and the data but
// not the length, so start is taken after the length is written.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Make(std::int32_t side, std::uint32_t clear) {
    const auto w = static_cast<std::size_t>(side);
    // Each row is one filter byte plus four bytes a texel, so side 64 gives 64 x 257 = 16,448
    // bytes.
    std::vector<std::uint8_t> rows(w * (1 + 4 * w));
    for (std::size_t y = 0; y < w; ++y) {
        std::uint8_t* row = &rows[y * (1 + 4 * w)];
        row[0] = 0;  // no filter
        // memcpy copies the texel in host byte order, so on a little-endian host the low byte,
        // red, comes first.
        for (std::size_t x = 0; x < w; ++x) std::memcpy(&row[1 + 4 * x], &clear, 4);
    }
    // compressBound gives compress2 a worst-case buffer so it cannot run out of room; level 9 asks
    // for the smallest output.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // On failure the empty result is what the cache stores for this key.
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) return {};
    packed.resize(packedSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(side));
    Put32(header, static_cast<std::uint32_t>(side));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, not interlaced
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace

// References stay valid after the lock is released because std::map never moves its elements and
// no entry is erased.
const std::vector<std::uint8_t>& ClearPagePng(std::int32_t side, std::uint32_t clear) noexcept {
    static std::mutex lock;
    static std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<std::uint8_t>> made;
    static const std::vector<std::uint8_t> none;
    try {
        const std::lock_guard<std::mutex> hold(lock);
        const auto key = std::make_pair(side, clear);
        auto found = made.find(key);
        if (found == made.end()) found = made.emplace(key, Make(side, clear)).first;
        return found->second;
    } catch (...) {
        return none;
    }
}

}  // namespace face_detail
