// The two commands end to end: exit statuses, messages on standard error,
// and no output file unless the whole font was made.
#include <gtest/gtest.h>

#include <map>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bmfont_fixture.h"
#include "file_io.h"
#include "font_block.h"
#include "font_check.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>
#include "packed_font_builder.h"

namespace {

namespace fs = std::filesystem;

// What a command did: its exit status and both of its streams.
struct Outcome {
    int status = -1;
    std::string out, err;
    int ErrLines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spill(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tools_cmd_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Through the shell, with both streams to files: the test reads them whole.
    Outcome Exec(const std::string& exe, const std::string& args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string command = "'" + exe + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        Outcome run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        fs::remove(out);
        fs::remove(err);
        return run;
    }
    Outcome Make(const std::string& args) { return Exec(MAKE_EXE, args); }
    Outcome Inspect(const std::string& args) { return Exec(INSPECT_EXE, args); }
    std::string At(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }

    // The fixture and its pages on disk, the font under the given name.
    void WriteFixture(const tools_test::Fixture& f, const std::string& name, const std::string& bytes) {
        Spill(dir_ / name, bytes);
        for (const auto& [file, png] : f.PageFiles()) Spill(dir_ / file, std::string(png.begin(), png.end()));
    }
    // The folder's listing, to see that nothing extra was left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(Commands, HelpIsOnStandardOutput) {
    for (const char* exe : {MAKE_EXE, INSPECT_EXE}) {
        const Outcome run = Exec(exe, "--help");
        EXPECT_EQ(run.status, 0) << exe;
        EXPECT_EQ(run.out.rfind("usage: ", 0), 0u) << exe;
        EXPECT_TRUE(run.err.empty());
    }
}

TEST_F(Commands, ABmFontIsMadeWithItsNotesOnStandardError) {
    const auto f = tools_test::Fixture::Standard();
    WriteFixture(f, "text.fnt", f.Text());
    const auto binary = f.Binary();
    Spill(dir_ / "binary.fnt", std::string(binary.begin(), binary.end()));
    const Outcome text = Make(At("text.fnt") + " " + At("text.sf3d"));
    // The defaults spelt out must give the same font as none.
    const Outcome bin = Make("--codepage windows-1252 --packing tight " + At("binary.fnt") + " " + At("bin.sf3d"));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(text.ErrLines(), 1) << text.err;  // the left-out character
    const std::string made = Slurp(dir_ / "text.sf3d");
    EXPECT_EQ(made, Slurp(dir_ / "bin.sf3d"));
    EXPECT_TRUE(inspect::CheckFont(std::vector<std::uint8_t>(made.begin(), made.end())).problems.empty());
}

// --fill recolours a BMFont font's ink and --code-page picks its code page;
// a page file the descriptor names by an absolute Windows path is found
// beside it.
TEST_F(Commands, ABmFontTakesFillCodePageAndAWindowsPagePath) {
    const auto f = tools_test::Fixture::Standard();
    std::string text = f.Text();
    text.replace(text.find("file=\"fixture_0.png\""), 20, "file=\"E:\\Art\\fixture_0.png\"");
    WriteFixture(f, "font.fnt", text);
    const Outcome run = Make("--fill FF0000 --code-page latin-9 " + At("font.fnt") + " " + At("out.sf3d"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string made = Slurp(dir_ / "out.sf3d");
    const std::vector<std::uint8_t> block(made.begin(), made.end());
    const auto font = sftools::UnpackFont(block);
    ASSERT_TRUE(font && font->chunks.metrics);
    EXPECT_EQ(font->chunks.metrics->codePage, std::uint32_t{CodePageLatin9});
    const auto atlas = sftools::DecodePng(font->png);
    ASSERT_TRUE(atlas);
    for (std::size_t i = 0; i < atlas->rgba.size(); i += 4)
        if (atlas->rgba[i + 3] != 0) {
            ASSERT_EQ(atlas->rgba[i], 255);
            ASSERT_EQ(atlas->rgba[i + 1], 0);
        }
}

TEST_F(Commands, AFailureLeavesTheOutputAsItWas) {
    auto f = tools_test::Fixture::Standard();
    f.chars[1].chnl = 3;  // two channels: no glyph can be cut from that
    WriteFixture(f, "packed.fnt", f.Text());
    // An earlier output must survive a failed run untouched.
    Spill(dir_ / "out.sf3d", "old contents");
    const auto before = Files();
    const Outcome run = Make(At("packed.fnt") + " " + At("out.sf3d"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("spritefont_make: ", 0), 0u) << run.err;
    EXPECT_EQ(Slurp(dir_ / "out.sf3d"), "old contents");
    EXPECT_EQ(Files(), before) << "no temporary left behind";

    // A folder that does not exist: nothing written anywhere.
    WriteFixture(tools_test::Fixture::Standard(), "good.fnt", tools_test::Fixture::Standard().Text());
    const auto files = Files();
    EXPECT_EQ(Make(At("good.fnt") + " " + At("missing/out.sf3d")).status, 1);
    EXPECT_EQ(Files(), files);
}

TEST_F(Commands, WrongCommandLinesExitWithTwo) {
    const auto f = tools_test::Fixture::Standard();
    WriteFixture(f, "font.fnt", f.Text());
    Spill(dir_ / "latin1.txt", "caf\xE9");  // no UTF-8
    const struct {
        const char* exe;
        std::string args;
    } cases[] = {
        {MAKE_EXE, ""},
        {MAKE_EXE, At("font.fnt")},
        {MAKE_EXE, "--size 20 " + At("font.fnt") + " " + At("out.sf3d")},  // a face-only option
        {MAKE_EXE, "--codepage klingon " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--packing round " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--fill red " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--frobnicate 1 " + At("font.fnt") + " " + At("out.sf3d")},
        {INSPECT_EXE, ""},
        {INSPECT_EXE, At("a.sf3d") + " --specimen " + At("s.png")},  // no text
        {INSPECT_EXE, At("a.sf3d") + " --text hello"},                 // no picture
        {INSPECT_EXE, At("a.sf3d") + " --size big --specimen x.png --text x"},
        {INSPECT_EXE, At("a.sf3d") + " --specimen x.png --text x --align middle"},
        {INSPECT_EXE, At("a.sf3d") + " --specimen x.png --text x --wrap -5"},
        {INSPECT_EXE, At("a.sf3d") + " --specimen x.png --text x --color blue"},
        {INSPECT_EXE, At("a.sf3d") + " --specimen x.png --text x --wrap 100 --arc 5"},  // arcs are for single lines
        {INSPECT_EXE, At("a.sf3d") + " --size 2"},  // a picture's option without a picture
        {INSPECT_EXE, At("a.sf3d") + " --bogus"},
        {MAKE_EXE, At("font.fnt") + " " + At("out.sf3d") + " --bogus"},
        {MAKE_EXE, "--demo-font --size 20 " + At("font.fnt") + " " + At("out.sf3d")},  // the demo font has its own
        {MAKE_EXE, "--demo-font " + At("font.fnt") + " " + At("out.sf3d")},  // drawn from a face, not a BMFont font
        {INSPECT_EXE, At("a.sf3d") + " --specimen x.png --text x --line-spacing 0"},
        {INSPECT_EXE, At("a.sf3d") + " --text-file x.txt"},  // no picture
        {MAKE_EXE, "--chars U+0041-U+003F " + At("font.fnt") + " " + At("out.sf3d")},  // a range backwards
        {MAKE_EXE, "--chars U+110000 " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--chars-file " + At("latin1.txt") + " " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--page-size 10 " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--chars U+0041 " + At("font.fnt") + " " + At("out.sf3d")},  // faces only
        {MAKE_EXE, "--compress 10 " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--compress smallest " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--face-index 1 " + At("font.fnt") + " " + At("out.sf3d")},  // faces only
        {MAKE_EXE, "--face-index -1 " + At("font.fnt") + " " + At("out.sf3d")},
        {MAKE_EXE, "--no-missing-glyph " + At("font.fnt") + " " + At("out.sf3d")},  // faces only
        {MAKE_EXE, "--demo-font --compress fast " + At("font.fnt") + " " + At("out.sf3d")},
        {INSPECT_EXE, At("a.sf3d") + " --json --table"},
        {INSPECT_EXE, At("a.sf3d") + " --extract-page x " + At("p.png")},
    };
    for (const auto& c : cases) {
        const Outcome run = Exec(c.exe, c.args);
        EXPECT_EQ(run.status, 2) << c.exe << " " << c.args;
        EXPECT_EQ(run.ErrLines(), 1) << run.err;
        // An option nobody knows is named as such, wherever it stands.
        if (c.args.find("--bogus") != std::string::npos) {
            EXPECT_NE(run.err.find("unknown option --bogus"), std::string::npos) << run.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.sf3d"));
    // The demonstration's capture keeps the same rules: tests/demo/capture_test.cpp.
    for (const char* exe : {MAKE_EXE, INSPECT_EXE}) {
        EXPECT_NE(Exec(exe, "--help").out.find("Exit status"), std::string::npos) << exe;
    }
}

TEST_F(Commands, TheInspectorListsEachProblemAndTheTable) {
    test_support::Record a{65, 0, 0, 3, 0, 0, 0, 2, 2};  // line height 0
    const auto broken = test_support::PackedFontBuilder().Add({a, a}).Build();
    Spill(dir_ / "broken.sf3d", std::string(broken.begin(), broken.end()));
    const Outcome run = Inspect(At("broken.sf3d") + " --table");
    EXPECT_EQ(run.status, 1);
    // A duplicate code and two zero line heights, one line each.
    EXPECT_EQ(run.ErrLines(), 3) << run.err;
    EXPECT_NE(run.out.find("3 problems"), std::string::npos) << run.out;
    // The summary, the table's header and its two rows.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;

    const Outcome missing = Inspect(At("nothing.sf3d"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.ErrLines(), 1);
}

// A BMFont descriptor or a face given to the inspector is named for what
// it is, with the command that makes a packed font of it.
TEST_F(Commands, TheInspectorNamesWhatIsNoPackedFont) {
    const auto f = tools_test::Fixture::Standard();
    WriteFixture(f, "font.fnt", f.Text());
    Spill(dir_ / "face.ttf", std::string("\0\x01\0\0\0\x0F", 6) + std::string(100, '\0'));
    for (const char* name : {"font.fnt", "face.ttf"}) {
        const Outcome run = Inspect(At(name));
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("not a packed font"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("spritefont_make"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("atlas length"), std::string::npos) << run.err;
    }
}

TEST_F(Commands, TheInspectorWritesASpecimen) {
    const Outcome run = Inspect(std::string("'") + DEMO_FONT_FILE + "' --specimen " + At("s.png") +
                            " --text 'Gr\xC3\xB6\xC3\x9F" "e' --utf8 --arc 10 --size 0.8 --transparency 200");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = Slurp(dir_ / "s.png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Commands, AFaceIsMade) {
    if (!fs::exists(DEJAVU_SANS_FILE)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const Outcome run = Make(std::string("--size 14 --outline 1 --shadow 1,1 --gradient FFFFFF,#808080 '") +
                         DEJAVU_SANS_FILE + "' " + At("dv.sf3d"));
#if SPRITEFONT_MAKE_FREETYPE
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Inspect(At("dv.sf3d")).status, 0);
#else
    EXPECT_EQ(run.status, 1) << "a face cannot be read without FreeType";
    EXPECT_FALSE(fs::exists(dir_ / "dv.sf3d"));
#endif
}

// Every way of compressing gives a font of the same glyphs (max the
// smallest file, and the same bytes twice); a face index the file does not
// have is refused with how many it has.
TEST_F(Commands, CompressionWaysAndFaceIndicesOfAFace) {
#if SPRITEFONT_MAKE_FREETYPE
    if (!fs::exists(DEJAVU_SANS_FILE)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string face = std::string("'") + DEJAVU_SANS_FILE + "' ";
    std::map<std::string, std::string> made;
    // The glyph records and the atlas's pixels: all that is not PNG bytes.
    const auto content = [](const std::string& bytes) {
        const std::vector<std::uint8_t> block(bytes.begin(), bytes.end());
        const auto font = sftools::UnpackFont(block);
        std::vector<std::uint8_t> out;
        if (!font) return out;
        for (const sftools::GlyphMetrics& g : font->glyphs)
            for (std::int16_t v : {g.offsetX, g.offsetY, g.advance, g.srcX, g.srcY, g.srcWidth, g.srcHeight})
                out.push_back(static_cast<std::uint8_t>(v));
        const auto atlas = sftools::DecodePng(font->png);
        if (atlas) out.insert(out.end(), atlas->rgba.begin(), atlas->rgba.end());
        return out;
    };
    for (const char* way : {"fast", "default", "max", "0", "9"}) {
        const Outcome run = Make(std::string("--size 18 --compress ") + way + " " + face + At(way));
        ASSERT_EQ(run.status, 0) << way << ": " << run.err;
        made[way] = Slurp(dir_ / way);
        EXPECT_EQ(Inspect(At(way)).status, 0) << way;
        EXPECT_EQ(content(made[way]), content(made["fast"])) << way;
    }
    EXPECT_GT(content(made["fast"]).size(), 1000u);
    for (const auto& [way, bytes] : made) EXPECT_LE(made["max"].size(), bytes.size()) << way;
    ASSERT_EQ(Make("--size 18 --compress max " + face + At("again")).status, 0);
    EXPECT_EQ(Slurp(dir_ / "again"), made["max"]);

    const Outcome past = Make("--face-index 1 " + face + At("out.sf3d"));
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("the file has 1 face"), std::string::npos) << past.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.sf3d"));
#else
    GTEST_SKIP() << "built without FreeType";
#endif
}

// Kerning and metrics end to end: the maker writes them unless told not to,
// the inspector lists them, and a damaged chunk list is one problem line.
TEST_F(Commands, KerningIsMadeListedAndLeftOutOnRequest) {
    if (!fs::exists(DEJAVU_SANS_FILE)) GTEST_SKIP() << "DejaVu Sans is not installed";
#if SPRITEFONT_MAKE_FREETYPE && SPRITEFONT_MAKE_HARFBUZZ
    const std::string face = std::string("'") + DEJAVU_SANS_FILE + "' ";
    ASSERT_EQ(Make("--size 20 " + face + At("k.sf3d")).status, 0);
    ASSERT_EQ(Make("--size 20 --no-kerning " + face + At("n.sf3d")).status, 0);
    const Outcome kerned = Inspect(At("k.sf3d") + " --kerning");
    EXPECT_EQ(kerned.status, 0) << kerned.err;
    EXPECT_NE(kerned.out.find(" kerning pairs, no problems\n"), std::string::npos) << kerned.out;
    EXPECT_NE(kerned.out.find("metrics: line height "), std::string::npos) << kerned.out;
    EXPECT_NE(kerned.out.find(", em 20 px"), std::string::npos) << "the face's pixel size, for fallbacks' scale";
    // DejaVu kerns A before V closer; the row gives the codes, the characters and the amount.
    const std::size_t row = kerned.out.find("\n   65     86  AV ");
    ASSERT_NE(row, std::string::npos) << kerned.out;
    EXPECT_LT(std::stoi(kerned.out.substr(row + 18)), 0) << kerned.out.substr(row, 40);
    const Outcome plain = Inspect(At("n.sf3d") + " --kerning");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.find("kerning pairs"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("\n   65     86"), std::string::npos) << plain.out;
#endif
    test_support::Record a{65, 0, 0, 3, 10, 0, 0, 2, 2};
    const auto damaged = test_support::PackedFontBuilder().Add(a).Kerning({{65, 65, -1}}).Trailing({'K', 'E'}).Build();
    Spill(dir_ / "damaged.sf3d", std::string(damaged.begin(), damaged.end()));
    const Outcome run = Inspect(At("damaged.sf3d") + " --kerning");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.ErrLines(), 1) << run.err;
    EXPECT_NE(run.err.find("chunk list is damaged"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("   65     65  AA "), std::string::npos) << "the whole chunk before the damage is kept";
}

// A face made by character onto pages of one size, quietly when its output
// is no terminal; the inspector prints it as JSON and extracts its pages.
TEST_F(Commands, AFontOfCharactersIsMadeOnPagesAndInspected) {
    if (!fs::exists(DEJAVU_SANS_FILE)) GTEST_SKIP() << "DejaVu Sans is not installed";
#if SPRITEFONT_MAKE_FREETYPE
    // Japanese DejaVu Sans lacks, Russian it has.
    Spill(dir_ / "strings.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    const Outcome made = Make(std::string("--size 12 --chars U+0100-U+024F,U+0391-U+03C9,U+0400-U+04FF --chars-file ") +
                              At("strings.txt") + " --page-size 256 '" + DEJAVU_SANS_FILE + "' " + At("cp.sf3d"));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("of the characters asked for, left out:"), std::string::npos) << made.err;
    EXPECT_NE(made.err.find("U+65E5"), std::string::npos) << made.err;
    EXPECT_EQ(made.err.find('\r'), std::string::npos) << "no progress without a terminal";
    const Outcome json = Inspect(At("cp.sf3d") + " --json");
    EXPECT_EQ(json.status, 0) << json.err;
    for (const char* wanted : {"\"codePoint\": 913, \"page\": ", "\"codePoint\": 1055, \"page\": ", "\"glyphsBy\": \"codePoint\""})
        EXPECT_NE(json.out.find(wanted), std::string::npos) << wanted;
    const std::size_t pages = std::stoul(json.out.substr(json.out.find("\"pageCount\": ") + 13));
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(Inspect(At("cp.sf3d") + " --extract-page 1 " + At("page1.png")).status, 0);
    const std::string png = Slurp(dir_ / "page1.png");
    const auto page = sftools::DecodePng(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(page);
    EXPECT_EQ(std::make_pair(page->width, page->height), std::make_pair(256, 256));
    EXPECT_EQ(Inspect(At("cp.sf3d") + " --extract-page " + std::to_string(pages) + " " + At("none.png")).status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
#endif
    // A BMFont font: its two pages and U+0100, which no code page holds.
    const auto f = tools_test::Fixture::Standard();
    WriteFixture(f, "font.fnt", f.Xml());
    ASSERT_EQ(Make(At("font.fnt") + " " + At("bm.sf3d")).status, 0);
    const Outcome bm = Inspect(At("bm.sf3d") + " --json");
    EXPECT_EQ(bm.status, 0) << bm.err;
    EXPECT_NE(bm.out.find("\"pageCount\": 2"), std::string::npos) << bm.out;
    EXPECT_NE(bm.out.find("{\"codePoint\": 256, \"page\": 0, \"offsetX\": 0, \"offsetY\": 0, \"advance\": 8"),
              std::string::npos) << bm.out;
}

}  // namespace
