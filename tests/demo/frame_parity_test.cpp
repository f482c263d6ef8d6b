// The demonstration's frames on every backend and target are the pictures
// in docs/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend_parity.h"
#include "frame.h"
#include "png_codec.h"

namespace {

using parity::Backend;
using parity::BackendParity;
using parity::kPixels;

// Frames 1, 90, 180 and 270 are each checked against a PNG in the docs directory, named with four
// digits: frame 90 reads /frame-0090.png.
TEST_F(BackendParity, ShowcaseFramesAreThePicturesInDocs) {
    for (int t : {1, 90, 180, 270}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", t);
        std::ifstream file(std::string(SPRITEFONT_DOCS_DIR) + name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        DecodedImage expected;
        ASSERT_EQ(DecodePng(bytes.data(), bytes.size(), expected), PngStatus::Ok);
        // The decoded picture must hold exactly the screen's pixel count, or no backend is
        // compared.
        ASSERT_EQ(expected.pixels.size(), kPixels);
        for (Backend& b : backends_) {
            SCOPED_TRACE(testing::Message() << b.name << ", frame " << t);
            // Every backend renders the same frame t and must match the picture with zero
            // differing pixels; on failure the message names the first mismatch.
            Screen& screen = Use(b);
            RenderFrame(screen, static_cast<float>(t));
            std::string first;
            EXPECT_EQ(Mismatches(Read(screen), expected.pixels, &first), 0u) << "first at " << first;
        }
    }
}

}  // namespace
