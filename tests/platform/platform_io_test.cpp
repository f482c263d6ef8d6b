// The platform's SDL-free file and command-line reading, which every tool and
// the capture share: values are refused whole or taken whole, and a write
// that fails leaves the old file as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_io.h"

namespace fs = std::filesystem;

namespace {

// ParseInt takes the bounds -3 and 100 inclusive. It refuses values just outside them, trailing
// text, the empty string, a hex prefix, a decimal point, and a number too large for any integer.
TEST(CommandLine, ValuesAreTakenWholeOrRefused) {
    const struct {
        const char* text;
        bool ok;
        std::int32_t value;
    } ints[] = {{"12", true, 12},     {"-3", true, -3},   {"100", true, 100}, {"101", false, 0}, {"-4", false, 0},
                {"12px", false, 0},   {"", false, 0},     {"0x10", false, 0}, {"1.5", false, 0},
                {"99999999999999999999", false, 0}};
    for (const auto& c : ints) {
        // -77 lies outside the accepted range, so no successful parse could leave it there by
        // chance.
        std::int32_t v = -77;
        EXPECT_EQ(ParseInt(c.text, -3, 100, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -77) << c.text;  // a refused value leaves the old one
    }
    // ParseFloat refuses non-finite words, 1e39 (beyond the largest float), empty input and
    // trailing text, and leaves the old value on each refusal.
    for (const char* bad : {"nan", "inf", "-infinity", "1e39", "", "2.5x"}) {
        float v = 7.0f;
        EXPECT_FALSE(ParseFloat(bad, &v)) << bad;
        EXPECT_EQ(v, 7.0f) << bad;
    }
    float f = 0.0f;
    EXPECT_TRUE(ParseFloat("-2.25", &f));
    EXPECT_EQ(f, -2.25f);
    const struct {
        const char* text;
        bool ok;
        std::uint32_t value;
    } colours[] = {{"FF8000", true, 0xFF8000}, {"#0a0B0c", true, 0x0A0B0C}, {"#FFF", false, 0},
                   {"0xFF8000", false, 0},     {"+FF800", false, 0},        {" FF800", false, 0},
                   {"FF80000", false, 0},      {"GG0000", false, 0},        {"#", false, 0}};
    for (const auto& c : colours) {
        std::uint32_t v = 1;
        EXPECT_EQ(ParseHexColour(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 1u) << c.text;
    }
}

// Each test gets a directory under the system temp path named with the process id, so concurrent
// test processes do not share files; it is removed after the test.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("spritefont_file_io_" + std::to_string(::getpid()));
        // Clears anything an earlier run with the same process id left behind before recreating
        // the directory.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileIo, AWriteReplacesTheFileWholeAndReadsBack) {
    const std::string path = (dir_ / "out.bin").string();
    std::string error;
    // More than one read chunk, so the reading loop goes round.
    std::vector<std::uint8_t> bytes(200000);
    // Multiplying by 7 and truncating to a byte gives a pattern with no long constant stretch, so
    // a chunk read into the wrong place would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // The first write makes the file exist, so the second write must replace it rather than create
    // it.
    ASSERT_TRUE(sftools::WriteFileAtomically(path, std::vector<std::uint8_t>{1, 2, 3}, &error)) << error;
    ASSERT_TRUE(sftools::WriteFileAtomically(path, bytes, &error)) << error;
    // The vector starts non-empty, so the equality below shows ReadFile replaces its contents
    // instead of appending.
    std::vector<std::uint8_t> back{9};
    ASSERT_TRUE(sftools::ReadFile(path, &back, &error)) << error;
    EXPECT_EQ(back, bytes);
    // Nothing but the file itself is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNoPart) {
    const fs::path path = dir_ / "font.sf3d";
    std::ofstream(path) << "old";
    // The rename cannot put a file over a non-empty directory.
    const fs::path blocked = dir_ / "blocked";
    fs::create_directories(blocked / "inside");
    std::string error;
    // The target path is itself a directory holding a file, so the final step cannot succeed and
    // the message must say "cannot write".
    EXPECT_FALSE(sftools::WriteFileAtomically(blocked.string(), std::vector<std::uint8_t>{1, 2}, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // A parent directory that does not exist also makes the write fail.
    EXPECT_FALSE(sftools::WriteFileAtomically((dir_ / "missing" / "x").string(), std::vector<std::uint8_t>{1}, &error));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(sftools::ReadFile(path.string(), &back, &error)) << error;
    EXPECT_EQ(std::string(back.begin(), back.end()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // the file, blocked/
}

TEST_F(FileIo, ReadingRefusesMissingAndOversizedFiles) {
    std::string error;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(sftools::ReadFile((dir_ / "none").string(), &out, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    const std::string path = (dir_ / "ten").string();
    ASSERT_TRUE(sftools::WriteFileAtomically(path, std::vector<std::uint8_t>(10, 5), &error)) << error;
    // The size limit is inclusive: ten bytes pass a limit of ten, and a limit of nine refuses
    // them.
    EXPECT_TRUE(sftools::ReadFile(path, &out, &error, 10)) << error;
    EXPECT_EQ(out.size(), 10u);
    // Cleared so the search below sees only the message from the refused read.
    error.clear();
    EXPECT_FALSE(sftools::ReadFile(path, &out, &error, 9));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
