// The line breaker: every line of Unicode's own LineBreakTest.txt (skipped
// when Debian's unicode-data is not installed), the cases games meet, the
// table's classes, and the committed table against the data it comes from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "committed_table.h"
#include "line_break.h"

namespace {

namespace fs = std::filesystem;
using sprite_font_detail::BreakAction;
using sprite_font_detail::BreakStep;
using sprite_font_detail::LineBreakClass;
using sprite_font_detail::LineBreakClassOf;
using sprite_font_detail::BreakRules;
using sprite_font_detail::LineBreakSpaceHangs;

// Marks that no break is held. It is the largest size_t, so it can never equal a real index into
// out.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The break before each code point of text (the first: Prohibited), driving
// the breaker as a layout does: one position kept for a held break, settled
// by a later step or by the end. Protocol faults fail the test.
std::vector<BreakAction> Breaks(std::u32string_view text) {
    // The breaker keeps its own state across calls, so each text needs a fresh one and its code
    // points must be fed in order.
    BreakRules breaker;
    std::vector<BreakAction> out;
    // Index in out of the one break left Pending, waiting for a later code point or the end to
    // decide it. There is at most one, and the checks below enforce that.
    std::size_t held = kNone;
    for (const char32_t cp : text) {
        // step.before is the action before cp. step.held is the answer for the break held earlier,
        // which stays Pending while still undecided.
        const BreakStep step = breaker.Next(cp);
        if (held == kNone) {
            // With nothing held, a step may answer nothing, so its held field must stay
            // Prohibited.
            EXPECT_EQ(step.held, BreakAction::Prohibited) << "a break settled that was never held";
        } else {
            EXPECT_NE(step.before, BreakAction::Allowed) << "a break allowed while one is held";
            EXPECT_NE(step.before, BreakAction::Pending) << "a second break held";
            // Overwrite the Pending entry with the answer once it comes, and free the slot. A
            // later step may then hold a new break.
            if (step.held != BreakAction::Pending) out[held] = step.held, held = kNone;
        }
        // The index is taken before the push_back, so it names the entry this step adds. For
        // example, with out of size 3, the held break is out[3].
        if (step.before == BreakAction::Pending) held = out.size();
        out.push_back(step.before);
    }
    // Finish settles whatever is still held when the text ends. With nothing held, it must answer
    // Prohibited.
    const BreakAction last = breaker.Finish();
    if (held != kNone) out[held] = last;
    else EXPECT_EQ(last, BreakAction::Prohibited);
    return out;
}

// Allowed and mandatory breaks both show as ÷, as the test data writes them.
bool IsBreak(BreakAction a) { return a == BreakAction::Allowed || a == BreakAction::Mandatory; }

// Each data line alternates marks and hexadecimal code points. Every character carries the mark
// before it, and one more mark follows the last.
TEST(LineBreakTest, EveryLineOfUnicodesTestData) {
    const fs::path path = fs::path(UNICODE_DATA_DIR) / "auxiliary" / "LineBreakTest.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << path << " is absent (Debian: unicode-data)";
    std::string line;
    int number = 0, run = 0, failed = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything after '#' is a remark. A line that is only a remark leaves no code points.
        const std::string data = line.substr(0, line.find('#'));
        std::istringstream words(data);
        std::u32string text;
        std::vector<bool> expected;  // the mark before each code point, then the end's
        std::string word;
        bool readable = true;
        while (words >> word) {
            // These are the two marks spelt in UTF-8 bytes. Only the one IsBreak would call a
            // break is pushed as true.
            if (word == "\xC3\x97" || word == "\xC3\xB7") {
                expected.push_back(word == "\xC3\xB7");
            } else {
                char* end = nullptr;
                const unsigned long cp = std::strtoul(word.c_str(), &end, 16);
                // A word counts only if strtoul used all of it and the result lies in Unicode's
                // range. A bad word still adds a code point, so the count check below fails on it
                // too.
                readable = readable && *end == 0 && cp <= 0x10FFFF;
                text.push_back(static_cast<char32_t>(cp));
            }
        }
        // Blank and remark-only lines give no text, so they are skipped before the check that
        // would otherwise reject them.
        if (text.empty()) continue;
        // The data needs one mark per code point plus the end's. A count that differs means the
        // line was misread.
        ASSERT_TRUE(readable && expected.size() == text.size() + 1) << "line " << number << " unreadable: " << line;
        ++run;
        const std::vector<BreakAction> got = Breaks(text);
        bool same = true;
        // Only the marks between code points are compared. The mark before the first and the mark
        // after the last are fixed by the format, so they are not checked.
        for (std::size_t i = 1; i < text.size(); ++i) same = same && IsBreak(got[i]) == expected[i];
        if (!same && ++failed <= 20) ADD_FAILURE() << "line " << number << ": " << line;
    }
    // The exact count depends on the data installed, so only a floor is checked.
    EXPECT_GT(run, 7000) << "the file held fewer cases than Unicode 15.0's";
    EXPECT_EQ(failed, 0) << failed << " of " << run << " lines differ";
    std::printf("LineBreakTest.txt: %d of %d lines pass\n", run - failed, run);
}

// '|' marks an allowed break, U+2016 '‖' a mandatory one; the marks are
// taken out of the text the breaker sees.
TEST(LineBreakTest, CasesGamesMeet) {
    // The code points in marked are the text, except the marks, which are not code points of the
    // text.
    const struct {
        std::u32string_view marked;
        const char* why;
    } cases[] = {
        {U"日|本|語|の|テ|キ|ス|ト", "ideographs and kana break between any two"},
        {U"日|本。|テ", "a full stop never starts a line"},
        {U"ロッ|テー", "nor does small kana (ッ) or the prolonged sound mark (ー)"},
        {U"日|「本」|語", "a corner bracket stays with what it opens and closes"},
        {U"「テ|ス|ト」。|次", "closing punctuation runs together"},
        {U"a |(b)", "\"(\" never ends a line"},
        {U"Hello, |world!", "Latin words break at spaces"},
        {U"well-|known", "after a hyphen"},
        {U"a/|b |http://|example.com/|path", "after a slash, never before"},
        {U"costs |$1,234.56 |now", "a number with its currency sign, separators and decimals"},
        {U"$(12) |$|(a)", "a bracket stays with a currency sign only when a digit follows"},
        {U"a\n‖b\r\n‖c\u2028‖d", "line feeds, CR LF (one break) and the line separator end lines"},
        {U"no\u00A0break", "a no-break space holds"},
        {U"word\u200B|word", "a zero-width space allows a break"},
        {U"\U0001F1EF\U0001F1F5|\U0001F1EB\U0001F1F7", "flags are pairs of regional indicators"},
        {U"\U0001F44D\U0001F3FD|\U0001F600", "an emoji keeps its skin tone"},
        {U"ภาษาไทย |ดี", "Thai holds together without a dictionary, breaks at spaces"},
        {U"e\u0301 |(x)", "combining marks stay with their letter"},
    };
    for (const auto& c : cases) {
        std::u32string text;
        std::vector<BreakAction> expected;
        // A mark applies to the next code point that is kept and is then reset. In "a |(b)" only
        // "(" gets Allowed; "a", " ", "b" and ")" expect Prohibited.
        BreakAction mark = BreakAction::Prohibited;
        for (const char32_t cp : c.marked) {
            if (cp == U'|' || cp == U'‖') {
                mark = cp == U'|' ? BreakAction::Allowed : BreakAction::Mandatory;
                continue;
            }
            text.push_back(cp);
            expected.push_back(mark);
            mark = BreakAction::Prohibited;
        }
        // The whole vector is compared, including the first entry. That entry is Prohibited on
        // both sides unless a case begins with a mark.
        const std::vector<BreakAction> got = Breaks(text);
        if (got == expected) continue;
        // The mismatch is redrawn in the case table's own notation, so a failure can be read
        // beside the expected string.
        std::string marked;  // what the breaker made of it, in the table's marks (UTF-8 for the message)
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (got[i] == BreakAction::Allowed) marked += '|';
            // "‖" is U+2016, written here as its three UTF-8 bytes because marked is a byte
            // string.
            if (got[i] == BreakAction::Mandatory) marked += "\xE2\x80\x96";
            const char32_t cp = text[i];
            // The same hand-written UTF-8 encoding as the grapheme test uses. One, two, three or
            // four bytes are chosen at 0x80, 0x800 and 0x10000.
            if (cp < 0x80) {
                marked += static_cast<char>(cp);
            } else if (cp < 0x800) {
                marked += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
            } else if (cp < 0x10000) {
                marked += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
            } else {
                marked += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                           static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
            }
        }
        ADD_FAILURE() << c.why << ": broken as " << marked;
    }
}

// Each case gives the table's class and whether LineBreakSpaceHangs holds for the code point.
// Surrogates and values past U+10FFFF are included to cover the edges of the lookup.
TEST(LineBreakTest, ClassesAndHangingSpaces) {
    const struct {
        char32_t cp;
        LineBreakClass c;
        bool hangs;
    } cases[] = {
        {U'0', LineBreakClass::NU, false},       {U'(', LineBreakClass::OP, false},
        {U' ', LineBreakClass::SP, true},        {U'\t', LineBreakClass::BA, true},
        {U'\u3000', LineBreakClass::BA, true},   {U'\u2003', LineBreakClass::BA, true},
        {U'\u200B', LineBreakClass::ZW, true},   {U'\u00A0', LineBreakClass::GL, false},
        {U'\u202F', LineBreakClass::GL, false},  {U'-', LineBreakClass::HY, false},
        {U'。', LineBreakClass::CL, false},      {U'ッ', LineBreakClass::CJ, false},
        {U'\u0308', LineBreakClass::CM, false},  {U'\u0E01', LineBreakClass::SA, false},
        {U'\n', LineBreakClass::LF, false},      {U'\U0001F600', LineBreakClass::ID, false},
        {U'\U0003FFFD', LineBreakClass::ID, false},  // unassigned, in a plane of ideographs
        {U'\U000E0001', LineBreakClass::CM, false},  {U'\U0010FFFF', LineBreakClass::XX, false},
        {static_cast<char32_t>(0xD800), LineBreakClass::SG, false},
        {static_cast<char32_t>(0x110000), LineBreakClass::XX, false},
        {static_cast<char32_t>(0xFFFFFFFF), LineBreakClass::XX, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineBreakClassOf(c.cp), c.c) << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(LineBreakSpaceHangs(c.cp), c.hangs) << std::hex << static_cast<std::uint32_t>(c.cp);
    }
    // Past Unicode's range a code point acts as an unknown letter.
    EXPECT_EQ(Breaks(std::u32string{U'a', static_cast<char32_t>(0xFFFFFFFF), U' ', U'b'}),
              (std::vector<BreakAction>{BreakAction::Prohibited, BreakAction::Prohibited, BreakAction::Prohibited,
                                        BreakAction::Allowed}));
    // A compile-time check, so a breaker holding anything but plain data fails the build rather
    // than a run.
    static_assert(std::is_trivially_copyable_v<BreakRules>, "a layout copies the breaker to back up");
}

TEST(LineBreakTest, CommittedTableIsWhatTheDataGives) {
    // The table index is ignored, so every table the generator made for "line-break" is compared
    // with LineBreakEntryOf's value for the code point.
    unicode_test::ExpectCommittedTable("line-break", [](char32_t cp, std::size_t) {
        return sprite_font_detail::LineBreakEntryOf(cp);
    });
}

}  // namespace
