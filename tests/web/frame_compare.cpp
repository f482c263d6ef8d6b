// frame_compare: a browser's screenshot against the native frame.
//
//   frame_compare SHOT.png NATIVE.png TOLERANCE
//
// Prints how many pixels differ and by how much (the largest difference of
// one colour channel), and exits 0 when no channel differs by more than
// TOLERANCE, 1 when one does or the pictures differ in size, 2 when a
// picture cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_io.h"
#include "png_codec.h"

namespace {

bool Load(const char* path, DecodedImage& image) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!sftools::ReadFile(path, &bytes, &error)) {
        std::fprintf(stderr, "frame_compare: %s\n", error.c_str());
        return false;
    }
    const PngStatus status = DecodePng(bytes.data(), bytes.size(), image);
    if (status != PngStatus::Ok) std::fprintf(stderr, "frame_compare: %s: %s\n", path, PngStatusMessage(status));
    return status == PngStatus::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t tolerance = 0;
    if (argc != 4 || !ParseInt(argv[3], 0, 255, &tolerance))
        return CommandLineError("frame_compare", "usage: frame_compare SHOT.png NATIVE.png TOLERANCE");
    DecodedImage shot, native;
    if (!Load(argv[1], shot) || !Load(argv[2], native)) return 2;
    if (shot.width != native.width || shot.height != native.height) {
        std::printf("%s: %d x %d, the native frame is %d x %d\n", argv[1], shot.width, shot.height, native.width,
                    native.height);
        return 1;
    }
    std::size_t differing = 0, beyond = 0;
    int largest = 0;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((shot.pixels[i] >> shift) & 0xFF);
            const int b = static_cast<int>((native.pixels[i] >> shift) & 0xFF);
            most = std::max(most, std::abs(a - b));
        }
        differing += most != 0;
        beyond += most > tolerance;
        largest = std::max(largest, most);
    }
    std::printf("%s: %zu of %zu pixels differ, by at most %d (tolerance %d, %zu beyond it)\n", argv[1], differing,
                shot.pixels.size(), largest, static_cast<int>(tolerance), beyond);
    return beyond == 0 ? 0 : 1;
}
