// The bidirectional algorithm: every line of Unicode's BidiCharacterTest.txt
// and BidiTest.txt (skipped when Debian's unicode-data is not installed),
// readable cases of what the layout will meet, bad input, and the committed
// table against the data it comes from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "committed_table.h"
#include "bidi.h"

namespace {

namespace fs = std::filesystem;
using sprite_font_detail::BidiClass;
using sprite_font_detail::BidiClassOf;
using sprite_font_detail::BidiDirection;
using sprite_font_detail::BidiParagraph;
using sprite_font_detail::BidiScratch;
using sprite_font_detail::IsRemovedByX9;
using sprite_font_detail::MirroredOf;

// The same -1 stands for 'x' both in an Outcome's levels and in the numbers ReadNumbers reads, so
// removed characters compare equal without special handling; no real level is negative.
constexpr int kRemoved = -1;  // the data's 'x'

// What a paragraph resolved as one line gives: its level, each character's
// level (kRemoved for X9's) and the visual order without X9's characters.
struct Outcome {
    // Left at -1 where the expected data gives no paragraph level, so both sides of a comparison
    // can blank it the same way.
    int paragraphLevel = -1;
    // Levels after OrderLine, one per input character, rather than the paragraph's resolved
    // levels, because the data files give levels after L1.
    std::vector<int> levels;
    // Shorter than levels whenever X9 removes characters, since removed indices are dropped from
    // the order but still occupy a level slot.
    std::vector<int> order;
    // The defaulted comparison checks all three fields, so a difference in any one of them counts
    // as a failed case.
    bool operator==(const Outcome&) const = default;
};

// Writes removed levels as 'x', the data files' notation, so an expected and an actual line can be
// read side by side.
std::string Show(const Outcome& o) {
    std::ostringstream out;
    out << "paragraph " << o.paragraphLevel << ", levels";
    for (const int l : o.levels) out << ' ' << (l == kRemoved ? std::string("x") : std::to_string(l));
    out << ", order";
    for (const int i : o.order) out << ' ' << i;
    return out.str();
}

// Resolves and orders text (code points) or classes as one line.
template <typename Unit>
Outcome ResolveAsOneLine(const std::vector<Unit>& input, BidiDirection direction, BidiScratch& scratch) {
    const std::size_t n = input.size();
    // Each buffer has one extra slot holding a sentinel (0xEE or 0xEEEEEEEE); the checks after
    // resolving fail if any call wrote an element past n.
    std::vector<std::uint8_t> levels(n + 1, 0xEE), lineLevels(n + 1, 0xEE);
    std::vector<std::uint32_t> visual(n + 1, 0xEEEEEEEE);
    BidiParagraph p;
    std::vector<BidiClass> classes(n);
    // Text input is resolved from code points and its classes are looked up afterwards. Class
    // input is resolved directly, and its own classes decide which characters X9 removes.
    if constexpr (std::is_same_v<Unit, char32_t>) {
        p = sprite_font_detail::ResolveLevels(input.data(), n, direction, levels.data(), scratch);
        // Orders the whole paragraph as a single line, from 0 to n, at the paragraph's level; the
        // line's levels and the visual permutation go into separate buffers.
        sprite_font_detail::OrderLine(input.data(), levels.data(), 0, n, p.level, lineLevels.data(), visual.data());
        for (std::size_t i = 0; i < n; ++i) classes[i] = BidiClassOf(input[i]);
    } else {
        p = sprite_font_detail::ResolveLevelsOfClasses(input.data(), n, direction, levels.data(), scratch);
        sprite_font_detail::OrderLineOfClasses(input.data(), levels.data(), 0, n, p.level, lineLevels.data(),
                                               visual.data());
        classes = input;
    }
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(levels[n], 0xEE) << "wrote past the levels";
    EXPECT_EQ(lineLevels[n], 0xEE) << "wrote past the line's levels";
    EXPECT_EQ(visual[n], 0xEEEEEEEEu) << "wrote past the order";
    Outcome o;
    o.paragraphLevel = p.level;
    // Starts from the paragraph level and takes the maximum over the resolved (pre-L1) levels, so
    // p.highest must count the paragraph level even for empty text.
    std::uint8_t highest = p.level;
    for (std::size_t i = 0; i < n; ++i) {
        highest = std::max(highest, levels[i]);
        // A removed character is recorded as kRemoved whatever level OrderLine gave it, because
        // the data marks those characters 'x'.
        o.levels.push_back(IsRemovedByX9(classes[i]) ? kRemoved : lineLevels[i]);
    }
    EXPECT_EQ(p.highest, highest);
    // Checks that visual is a permutation of 0..n-1. The loop stops at the first out-of-range or
    // repeated index, so seen is never indexed out of bounds.
    std::vector<bool> seen(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_LT(visual[k], n);
        if (visual[k] >= n || seen[visual[k]]) {
            ADD_FAILURE() << "the order is not a permutation";
            break;
        }
        seen[visual[k]] = true;
        // Removed characters are dropped from the order only after the permutation check, so their
        // positions must still appear exactly once.
        if (!IsRemovedByX9(classes[visual[k]])) o.order.push_back(static_cast<int>(visual[k]));
    }
    return o;
}

// Splits on whitespace; "x" becomes kRemoved, and any other word must be a number or std::stoi
// throws. An empty field gives an empty vector.
std::vector<int> ReadNumbers(const std::string& field) {
    std::istringstream in(field);
    std::vector<int> out;
    std::string word;
    while (in >> word) out.push_back(word == "x" ? kRemoved : std::stoi(word));
    return out;
}

// std::getline leaves out a trailing empty field: "a;b;" gives {"a", "b"}, while "a;;b" gives
// {"a", "", "b"}.
std::vector<std::string> Split(const std::string& line, char by) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by)) fields.push_back(field);
    return fields;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each line: code points; paragraph direction 0 (LTR), 1 (RTL) or 2 (auto);
// the paragraph level; the levels; the visual order.
TEST(BidiTest, EveryLineOfBidiCharacterTest) {
    const fs::path path = fs::path(UNICODE_DATA_DIR) / "BidiCharacterTest.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << path << " is absent (Debian: unicode-data)";
    const auto start = std::chrono::steady_clock::now();
    BidiScratch scratch;
    std::string line;
    // number counts every line, comments included, so messages point into the file; run counts
    // cases; failed counts mismatches, and only the first 20 are printed in full.
    int number = 0, run = 0, failed = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, ';');
        // ASSERT stops the whole test at a malformed line instead of reading the remaining fields
        // out of step.
        ASSERT_EQ(f.size(), 5u) << "line " << number << " unreadable: " << line;
        std::vector<char32_t> text;
        std::istringstream words(f[0]);
        // The first field is space-separated hexadecimal code points.
        for (std::string w; words >> w;) text.push_back(static_cast<char32_t>(std::stoul(w, nullptr, 16)));
        const int direction = std::stoi(f[1]);
        ASSERT_TRUE(direction >= 0 && direction <= 2) << "line " << number;
        const BidiDirection d = direction == 0   ? BidiDirection::LeftToRight
                                : direction == 1 ? BidiDirection::RightToLeft
                                                 : BidiDirection::Auto;
        const Outcome expected{std::stoi(f[2]), ReadNumbers(f[3]), ReadNumbers(f[4])};
        // A levels count that differs from the code point count means the line was misread, so the
        // test stops there.
        ASSERT_EQ(expected.levels.size(), text.size()) << "line " << number;
        ++run;
        // One scratch is reused for every case, so whatever it grows to carries over to later
        // lines.
        const Outcome got = ResolveAsOneLine(text, d, scratch);
        // failed is only incremented on a mismatch, thanks to the short-circuit; full messages
        // stop after 20, but the final count includes all failures.
        if (!(got == expected) && ++failed <= 20)
            ADD_FAILURE() << "line " << number << ": " << line << "\n  expected " << Show(expected) << "\n  got      "
                          << Show(got);
    }
    // An exact count, so a truncated or differently versioned file fails here even if every case
    // it holds passes.
    EXPECT_EQ(run, 91707) << "Unicode 15.0's file holds 91,707 cases";
    EXPECT_EQ(failed, 0) << failed << " of " << run << " cases differ";
    std::printf("BidiCharacterTest.txt: %d of %d cases pass (%.2f s)\n", run - failed, run, SecondsSince(start));
}

// "@Levels:" and "@Reorder:" lines set what the data lines after them
// expect; a data line is classes and a bitset of paragraph directions (1
// auto, 2 LTR, 4 RTL), one case each.
TEST(BidiTest, EveryLineOfBidiTest) {
    const fs::path path = fs::path(UNICODE_DATA_DIR) / "BidiTest.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << path << " is absent (Debian: unicode-data)";
    const auto start = std::chrono::steady_clock::now();
    BidiScratch scratch;
    std::string line;
    std::vector<int> levels, order;
    int number = 0, run = 0, failed = 0;
    while (std::getline(in, line)) {
        ++number;
        // find returns npos when there is no '#', and substr(0, npos) keeps the whole line.
        line = line.substr(0, line.find('#'));
        // Lines left empty or holding only spaces, tabs or a carriage return after stripping are
        // skipped.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // rfind with position 0 is a prefix test; substr(8) and substr(9) skip exactly "@Levels:"
        // and "@Reorder:".
        if (line.rfind("@Levels:", 0) == 0) {
            levels = ReadNumbers(line.substr(8));
            continue;
        }
        if (line.rfind("@Reorder:", 0) == 0) {
            order = ReadNumbers(line.substr(9));
            continue;
        }
        // Any other '@' line is ignored, so only the two headers change what later data lines
        // expect.
        if (line[0] == '@') continue;
        const std::vector<std::string> f = Split(line, ';');
        ASSERT_EQ(f.size(), 2u) << "line " << number << " unreadable: " << line;
        std::vector<BidiClass> classes;
        std::istringstream words(f[0]);
        for (std::string w; words >> w;) {
            // A negative number means a class name the table does not know, and the test stops at
            // that line.
            const int c = unicode_tables::BidiClassNumber(w);
            ASSERT_GE(c, 0) << "line " << number << ": class " << w;
            classes.push_back(static_cast<BidiClass>(c));
        }
        // The levels set by the last "@Levels:" header must have one entry per class on the data
        // line.
        ASSERT_EQ(levels.size(), classes.size()) << "line " << number;
        // Parsed as hexadecimal: "7" runs all three directions and "3" runs auto and LTR, each as
        // a separate case in run.
        const int bits = std::stoi(f[1], nullptr, 16);
        for (const auto& [bit, d] : {std::pair{1, BidiDirection::Auto}, std::pair{2, BidiDirection::LeftToRight},
                                     std::pair{4, BidiDirection::RightToLeft}}) {
            if ((bits & bit) == 0) continue;
            ++run;
            Outcome got = ResolveAsOneLine(classes, d, scratch);
            // Blanked because the file gives no paragraph level; the expected Outcome carries -1
            // too.
            got.paragraphLevel = -1;  // the file does not give it
            const Outcome expected{-1, levels, order};
            if (!(got == expected) && ++failed <= 20)
                ADD_FAILURE() << "line " << number << " (direction bit " << bit << "): " << line << "\n  expected "
                              << Show(expected) << "\n  got      " << Show(got);
        }
    }
    // A lower bound rather than an exact count, so a larger file still passes.
    EXPECT_GT(run, 490000) << "the file held fewer cases than Unicode 15.0's";
    EXPECT_EQ(failed, 0) << failed << " of " << run << " cases differ";
    std::printf("BidiTest.txt: %d of %d cases pass (%.2f s)\n", run - failed, run, SecondsSince(start));
}

// What a line shows from left to right: characters at odd levels mirrored,
// X9's characters and the isolate controls left out (both draw as nothing).
std::u32string Shown(std::u32string_view text, BidiDirection direction, int* paragraphLevel = nullptr) {
    // Uses its own scratch and orders the whole text as one line.
    BidiScratch scratch;
    std::vector<std::uint8_t> levels(text.size()), lineLevels(text.size());
    std::vector<std::uint32_t> visual(text.size());
    const BidiParagraph p =
        sprite_font_detail::ResolveLevels(text.data(), text.size(), direction, levels.data(), scratch);
    sprite_font_detail::OrderLine(text.data(), levels.data(), 0, text.size(), p.level, lineLevels.data(),
                                  visual.data());
    if (paragraphLevel) *paragraphLevel = p.level;
    std::u32string shown;
    // Walks the visual order, and each index points back into the logical text.
    for (const std::uint32_t i : visual) {
        const BidiClass c = BidiClassOf(text[i]);
        // Isolate controls are dropped here as well as X9's characters, since neither draws
        // anything.
        if (IsRemovedByX9(c) || c == BidiClass::LRI || c == BidiClass::RLI || c == BidiClass::FSI ||
            c == BidiClass::PDI)
            continue;
        // An odd line level shows the mirrored character: '(' at level 1 shows ')'.
        shown += (lineLevels[i] & 1) != 0 ? MirroredOf(text[i]) : text[i];
    }
    return shown;
}

// Used only in failure messages. Code points below 0x80 take one byte, below 0x800 two, below
// 0x10000 three, and the rest four; U+05E9 becomes D7 A9.
std::string Utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        }
    }
    return out;
}

TEST(BidiTest, WhatLinesShow) {
    constexpr auto Auto = BidiDirection::Auto, Rtl = BidiDirection::RightToLeft;
    const struct {
        std::u32string_view text;
        BidiDirection direction;
        int paragraphLevel;
        std::u32string_view shown;
        const char* why;
    } cases[] = {
        {U"שלום עולם", Auto, 1, U"םלוע םולש", "Hebrew reads right to left, words and all"},
        {U"abc שלום def", Auto, 0, U"abc םולש def", "Hebrew inside English turns round on its own"},
        {U"عدد 123 كتب", Auto, 1, U"بتك 123 ددع", "digits in Arabic still read left to right"},
        {U"מחיר: $12.50", Auto, 1, U"$12.50 :ריחמ", "a price keeps its sign, separator and decimals together"},
        {U"שלום (עולם)", Auto, 1, U"(םלוע) םולש", "brackets at odd levels show mirrored"},
        {U"שלום < עולם", Auto, 1, U"םלוע > םולש", "so do other mirrored signs"},
        {U"שלום abc (def)", Auto, 1, U"abc (def) םולש",
         "a bracket pair around English after English in Hebrew stays with the English (N0)"},
        {U"\u2067שלום\u2069 abc", Auto, 0, U"םולש abc",
         "an isolate does not decide the paragraph's direction, and keeps its Hebrew to itself"},
        {U"שלום \u2068abc, def\u2069!", Auto, 1, U"!abc, def םולש",
         "a first-strong isolate with English inside reads left to right"},
        {U"שלום \u202Aabc  ", Rtl, 1, U"  abc םולש", "spaces at a line's end go to the paragraph level (L1)"},
        {U"abc\u200Dשלום", Auto, 0, U"abcםולש", "a joiner between them changes nothing"},
    };
    // The shown text is compared with EXPECT_TRUE, and the message prints it as UTF-8 through
    // Utf8.
    for (const auto& c : cases) {
        int level = -1;
        const std::u32string shown = Shown(c.text, c.direction, &level);
        EXPECT_EQ(level, c.paragraphLevel) << c.why;
        EXPECT_TRUE(shown == c.shown) << c.why << ": shown as \"" << Utf8(shown) << "\"";
    }
}

// Lines of a paragraph: L1 and L2 see only the line, with indices the
// paragraph's.
TEST(BidiTest, LinesOfOneParagraph) {
    // Indices: "abc " is 0-3, the first Hebrew word 4-7, a space at 8, "def " 9-12, and the second
    // Hebrew word 13-16, 17 code points in all.
    const std::u32string text = U"abc שלום def עולם";
    BidiScratch scratch;
    std::vector<std::uint8_t> levels(text.size()), lineLevels(text.size());
    std::vector<std::uint32_t> visual(text.size());
    const BidiParagraph p =
        sprite_font_detail::ResolveLevels(text.data(), text.size(), BidiDirection::Auto, levels.data(), scratch);
    // Auto resolves to level 0 because the first strong character is the Latin 'a'.
    ASSERT_EQ(p.level, 0);
    // "abc שלום " then "def עולם": the space ending the first line is reset
    // to the paragraph's level, so it shows after the Hebrew.
    sprite_font_detail::OrderLine(text.data(), levels.data(), 0, 9, p.level, lineLevels.data(), visual.data());
    EXPECT_EQ(std::vector<std::uint32_t>(visual.begin(), visual.begin() + 9),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 7, 6, 5, 4, 8}));
    EXPECT_EQ(lineLevels[8], 0);
    // Each call writes its order from visual[0], so the second line's order overwrites the first.
    sprite_font_detail::OrderLine(text.data(), levels.data(), 9, text.size(), p.level, lineLevels.data(),
                                  visual.data());
    EXPECT_EQ(std::vector<std::uint32_t>(visual.begin(), visual.begin() + 8),
              (std::vector<std::uint32_t>{9, 10, 11, 12, 16, 15, 14, 13}));
    // In place: the line's levels over the paragraph's.
    sprite_font_detail::OrderLine(text.data(), levels.data(), 0, 9, p.level, levels.data(), visual.data());
    EXPECT_EQ(levels[8], 0);
}

// X1-X8 stop at level 125: embeddings past it are ignored, and the
// paragraph's characters inside still resolve (I1-I2 may reach 126).
TEST(BidiTest, DepthLimit) {
    const struct {
        char32_t control;
        int levelOfLetter;
    } cases[] = {{U'\u202B', 126}, {U'\u202A', 124}, {U'\u2067', 126}, {U'\u2066', 124}};
    for (const auto& c : cases) {
        // 200 controls are far more than the 63 needed to reach the limit.
        std::u32string text(200, c.control);
        text += U'a';
        std::vector<std::uint8_t> levels(text.size());
        BidiScratch scratch;
        const BidiParagraph p = sprite_font_detail::ResolveLevels(text.data(), text.size(),
                                                                  BidiDirection::LeftToRight, levels.data(), scratch);
        EXPECT_TRUE(p.complete);
        // The last character is the letter after all the controls.
        EXPECT_EQ(levels.back(), c.levelOfLetter) << std::hex << static_cast<std::uint32_t>(c.control);
        EXPECT_EQ(p.highest, c.levelOfLetter);
    }
}

TEST(BidiTest, ClassesAndMirrors) {
    const struct {
        char32_t cp;
        BidiClass c;
        char32_t mirrored;
    } cases[] = {
        {U'a', BidiClass::L, U'a'},
        {U'א', BidiClass::R, U'א'},
        {U'ب', BidiClass::AL, U'ب'},
        {U'1', BidiClass::EN, U'1'},
        {U'\u0661', BidiClass::AN, U'\u0661'},  // Arabic-Indic one
        {U'+', BidiClass::ES, U'+'},
        {U'$', BidiClass::ET, U'$'},
        {U',', BidiClass::CS, U','},
        {U'\u0301', BidiClass::NSM, U'\u0301'},
        {U'\u200D', BidiClass::BN, U'\u200D'},
        {U'\u2029', BidiClass::B, U'\u2029'},
        {U'\t', BidiClass::S, U'\t'},
        {U' ', BidiClass::WS, U' '},
        {U'(', BidiClass::ON, U')'},
        {U'»', BidiClass::ON, U'«'},
        {U'≤', BidiClass::ON, U'≥'},
        {U'∛', BidiClass::ON, U'∛'},            // mirrored, but without a mirrored glyph
        {U'\u2329', BidiClass::ON, U'\u232A'},  // the angle brackets pair with U+3008/3009 too
        {U'\u202A', BidiClass::LRE, U'\u202A'},
        {U'\u2068', BidiClass::FSI, U'\u2068'},
        {U'\u05FF', BidiClass::R, U'\u05FF'},        // unassigned, in the Hebrew block
        {U'\u07BF', BidiClass::AL, U'\u07BF'},       // unassigned, in Thaana's
        {U'\u20CF', BidiClass::ET, U'\u20CF'},       // unassigned currency sign
        {U'\uFDD0', BidiClass::BN, U'\uFDD0'},       // noncharacter
        {U'\U000E0FFF', BidiClass::BN, U'\U000E0FFF'},  // unassigned default ignorable
        {U'\U0010FFFF', BidiClass::BN, U'\U0010FFFF'},
        {U'\U00020000', BidiClass::L, U'\U00020000'},
        {static_cast<char32_t>(0xD800), BidiClass::L, static_cast<char32_t>(0xD800)},
        {static_cast<char32_t>(0x110000), BidiClass::L, static_cast<char32_t>(0x110000)},
        {static_cast<char32_t>(0xFFFFFFFF), BidiClass::L, static_cast<char32_t>(0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BidiClassOf(c.cp), c.c) << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(MirroredOf(c.cp), c.mirrored) << std::hex << static_cast<std::uint32_t>(c.cp);
    }
    // Mirroring goes both ways, for every code point that has a glyph.
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        const char32_t m = MirroredOf(cp);
        if (m != cp) {
            ASSERT_EQ(MirroredOf(m), cp) << std::hex << static_cast<std::uint32_t>(cp);
        }
    }
}

// Bad input: null buffers, empty lines, class values past PDI, random
// texts (every order a permutation, every level within reach), and texts
// that would take a quadratic walk minutes.
TEST(BidiTest, BadInputNeverBreaksIt) {
    BidiScratch scratch;
    // Prefilled with 9 and 7 so that writes into them can be seen.
    std::uint8_t levels[4] = {9, 9, 9, 9};
    std::uint32_t visual[4] = {7, 7, 7, 7};
    const char32_t text[4] = {U'a', U'b', U'c', U'd'};
    // Null text is reported as incomplete, yet levels[3] becomes 1, the RTL paragraph level.
    EXPECT_FALSE(sprite_font_detail::ResolveLevels(nullptr, 4, BidiDirection::RightToLeft, levels, scratch).complete);
    EXPECT_EQ(levels[3], 1);
    EXPECT_FALSE(sprite_font_detail::ResolveLevels(text, 4, BidiDirection::Auto, nullptr, scratch).complete);
    EXPECT_TRUE(sprite_font_detail::ResolveLevels(text, 0, BidiDirection::Auto, levels, scratch).complete);
    // Null text, an empty range (3 to 3), a reversed range (3 to 1) and null levels must each
    // leave visual untouched.
    sprite_font_detail::OrderLine(nullptr, levels, 0, 4, 0, levels, visual);
    sprite_font_detail::OrderLine(text, levels, 3, 3, 0, levels, visual);
    sprite_font_detail::OrderLine(text, levels, 3, 1, 0, levels, visual);
    sprite_font_detail::OrderLine(text, nullptr, 0, 4, 0, levels, visual);
    EXPECT_EQ(visual[0], 7u) << "an empty or unreadable line writes nothing";

    // Classes 23 and 255 sit between two R characters in an LTR paragraph; acting as neutrals
    // between R and R, they resolve to R at level 1 like their neighbours.
    const BidiClass odd[] = {BidiClass::R, static_cast<BidiClass>(23), static_cast<BidiClass>(255), BidiClass::R};
    const BidiParagraph p =
        sprite_font_detail::ResolveLevelsOfClasses(odd, 4, BidiDirection::LeftToRight, levels, scratch);
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(std::vector<int>(levels, levels + 4), (std::vector<int>{1, 1, 1, 1})) << "unknown classes act as ON";

    // Random texts from the characters the rules care about.
    const char32_t pool[] = {U'a', U'א', U'ب', U'1', U'\u0661', U'+', U'$', U',', U'\u0301', U'\u200D', U'\u2029',
                             U'\t', U' ', U'!', U'(', U')', U'[', U']', U'\u2329', U'\u3009', U'\u202A', U'\u202B',
                             U'\u202D', U'\u202E', U'\u202C', U'\u2066', U'\u2067', U'\u2068', U'\u2069',
                             static_cast<char32_t>(0xFFFFFFFF)};
    // A fixed seed makes a failing round reproducible by its number.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        // The first 2500 rounds use up to 23 characters; the last 500 use up to 399.
        const std::size_t n = random() % (round < 2500 ? 24 : 400);
        std::vector<char32_t> t(n);
        for (char32_t& cp : t) cp = pool[random() % std::size(pool)];
        std::vector<std::uint8_t> l(n), line(n);
        std::vector<std::uint32_t> v(n);
        // Picks one of the first three direction values at random.
        const auto d = static_cast<BidiDirection>(random() % 3);
        const BidiParagraph r = sprite_font_detail::ResolveLevels(t.data(), n, d, l.data(), scratch);
        ASSERT_TRUE(r.complete) << "round " << round << ", " << n << " characters";
        // from lies in [0, n) and to in [from, n]: with n = 10 and from = 4, to is 4 plus a value
        // from 0 to 6. Empty text gives from = to = 0.
        const std::size_t from = n == 0 ? 0 : random() % n, to = from + (n == from ? 0 : random() % (n - from + 1));
        sprite_font_detail::OrderLine(t.data(), l.data(), from, to, r.level, line.data(), v.data());
        std::vector<bool> seen(n, false);
        for (std::size_t k = 0; k < to - from; ++k) {
            // Each of the to - from entries must be a distinct index inside the line, with a line
            // level of at most 126.
            ASSERT_TRUE(v[k] >= from && v[k] < to && !seen[v[k]]) << "round " << round;
            seen[v[k]] = true;
            ASSERT_LE(line[k], 126) << "round " << round;
        }
    }

    // Linear walks: FSIs nest without end, brackets open without end.
    for (const char32_t unit : {U'\u2068', U'(', U'\u202B'}) {
        std::u32string many(200000, unit);
        many += U"א)";
        std::vector<std::uint8_t> l(many.size());
        EXPECT_TRUE(
            sprite_font_detail::ResolveLevels(many.data(), many.size(), BidiDirection::Auto, l.data(), scratch).complete);
    }
    // 200002 is the length of the longest text above; the scratch does not shrink after it grows.
    EXPECT_GE(scratch.Capacity(), 200002u) << "the scratch keeps what it grew to";
}

TEST(BidiTest, CommittedTableIsWhatTheDataGives) {
    // The second argument of the lambda is unused; each code point's entry is compared against the
    // committed "bidi" table.
    unicode_test::ExpectCommittedTable("bidi", [](char32_t cp, std::size_t) {
        return sprite_font_detail::BidiEntryOf(cp);
    });
}

}  // namespace
