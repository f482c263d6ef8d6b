// Scripts: lookups, NeedsShaper, texts split into runs as a layout will
// meet them, bad input, and the committed table against the data it comes
// from.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "committed_table.h"
#include "script.h"

namespace {

namespace fs = std::filesystem;
using sprite_font_detail::ScriptItemizer;
using sprite_font_detail::ScriptOf;
using sprite_font_detail::ScriptRun;
using sprite_font_detail::ScriptTag;

// ScriptTag puts the first letter in the highest byte, which the Lookups test pins down with Arab
// equal to 0x41726162 and which TagText reverses; the Common, Inherited and Unknown tags come from
// the library rather than being spelled out here.
constexpr std::uint32_t kLatn = ScriptTag('L', 'a', 't', 'n'), kHebr = ScriptTag('H', 'e', 'b', 'r'),
                        kArab = ScriptTag('A', 'r', 'a', 'b'), kDeva = ScriptTag('D', 'e', 'v', 'a'),
                        kKana = ScriptTag('K', 'a', 'n', 'a'), kHira = ScriptTag('H', 'i', 'r', 'a'),
                        kHani = ScriptTag('H', 'a', 'n', 'i'), kGrek = ScriptTag('G', 'r', 'e', 'k'),
                        kSyrc = ScriptTag('S', 'y', 'r', 'c'), kBeng = ScriptTag('B', 'e', 'n', 'g'),
                        kZyyy = sprite_font_detail::kScriptCommon, kZinh = sprite_font_detail::kScriptInherited,
                        kZzzz = sprite_font_detail::kScriptUnknown;

// One expected or actual run as a half-open range [begin, end) of indices into the text; the
// defaulted == lets whole vectors of runs be compared in a single EXPECT_EQ.
struct Span {
    std::size_t begin, end;
    std::uint32_t script;
    bool operator==(const Span&) const = default;
};

// Unpacks a tag from the high byte down, so a failure prints "Latn" instead of a number; a tag
// that is not four letters prints as its raw bytes.
std::string TagText(std::uint32_t tag) {
    return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16 & 0xFF), static_cast<char>(tag >> 8 & 0xFF),
            static_cast<char>(tag & 0xFF)};
}

// Builds the failure text, for example " Latn[0,8) Hebr[8,13)", so a wrong itemization can be read
// against the expected one at a glance.
std::string Show(const std::vector<Span>& runs) {
    std::string s;
    for (const Span& r : runs)
        s += " " + TagText(r.script) + "[" + std::to_string(r.begin) + "," + std::to_string(r.end) + ")";
    return s;
}

// The runs, checked to cover the text in order, each non-empty and of a
// script other than the one before it.
std::vector<Span> Runs(const std::u32string& text) {
    std::vector<Span> runs;
    // The itemizer reads from the pointer and the count it is given; Next fills the run and
    // returns false once the text is used up.
    ScriptItemizer items(text.data(), text.size());
    std::size_t expected = 0;
    for (ScriptRun r; items.Next(r);) {
        // expected holds the previous run's end and starts at 0, so each run must begin exactly
        // where the last one stopped, with no gap and no overlap.
        EXPECT_EQ(r.begin, expected);
        EXPECT_LT(r.begin, r.end);
        if (!runs.empty()) {
            EXPECT_NE(r.script, runs.back().script) << "two runs of one script in a row";
        }
        runs.push_back({r.begin, r.end, r.script});
        expected = r.end;
        // Runs are non-empty and contiguous, so there can never be more runs than characters;
        // going past that means Next is not advancing, and the break stops the loop from running
        // forever.
        if (runs.size() > text.size()) {
            ADD_FAILURE() << "more runs than characters";
            break;
        }
    }
    // The last run must end at the text's length; for empty text no run comes and expected stays
    // 0, which passes.
    EXPECT_EQ(expected, text.size());
    return runs;
}

TEST(ScriptTest, Runs) {
    struct Case {
        const char* what;
        std::u32string text;
        std::vector<Span> runs;
    };
    // In the first case the text is a0 b1 c2 space3, 1 2 3 at 4 to 6, space7, alef8 bet9 gimel10,
    // space11, (12 x13 )14. The space and the digits join the Latin run up to 8; the Hebrew run
    // takes the space and the "(" up to 13; "x" is Latin; ")" is Hebrew because its "(" was.
    const Case cases[] = {
        {"spaces and digits stay; a closing bracket takes its opening's script", U"abc 123 אבג (x)",
         {{0, 8, kLatn}, {8, 13, kHebr}, {13, 14, kLatn}, {14, 15, kHebr}}},
        {"nested brackets close to their own scripts", U"abc (אבג [x] ד) e",
         {{0, 5, kLatn}, {5, 10, kHebr}, {10, 11, kLatn}, {11, 14, kHebr}, {14, 17, kLatn}}},
        {"a corner bracket after Latin opens the kana run, and closes it", U"abc「カ」d",
         {{0, 3, kLatn}, {3, 6, kKana}, {6, 7, kLatn}}},
        {"a bracket closed in the wrong order is an ordinary character", U"א(b]ג",
         {{0, 2, kHebr}, {2, 4, kLatn}, {4, 5, kHebr}}},
        {"Arabic with digits and its own comma", U"١٢ مرحبا، 123!", {{0, 14, kArab}}},
        {"Arabic after Latin: its comma starts the Arabic run", U"abc، مرحبا", {{0, 3, kLatn}, {3, 10, kArab}}},
        {"but a comma before more Latin stays Latin", U"abc، d", {{0, 6, kLatn}}},
        {"Arabic then Latin: the space stays Arabic", U"مرحبا abc", {{0, 6, kArab}, {6, 9, kLatn}}},
        {"the danda stays Devanagari", U"नमस्ते। abc", {{0, 8, kDeva}, {8, 11, kLatn}}},
        {"a danda after Latin belongs to the Devanagari after it", U"ab । क", {{0, 3, kLatn}, {3, 6, kDeva}}},
        {"the danda in Bengali", U"বাংলা।", {{0, 6, kBeng}}},
        {"kana and kanji; the prolonged sound mark stays katakana", U"カーテンと漢字",
         {{0, 4, kKana}, {4, 5, kHira}, {5, 7, kHani}}},
        {"a leading prolonged sound mark takes the kana after it", U"ーカ", {{0, 2, kKana}}},
        {"combining marks stay with their base", U"e\u0301α\u0301\u0308", {{0, 2, kLatn}, {2, 5, kGrek}}},
        {"harakat stay Arabic, not Syriac, though either would do", U"بَ", {{0, 2, kArab}}},
        {"leading marks and Common take the first real script", U"\u0301 (1) abc", {{0, 9, kLatn}}},
        {"nothing but Common", U"123 !?", {{0, 6, kZyyy}}},
        {"an unassigned code point is Unknown", U"a\u0378b", {{0, 1, kLatn}, {1, 2, kZzzz}, {2, 3, kLatn}}},
        {"nothing", U"", {}},
    };
    // Each failure prints the case's description and both sides in Show's form.
    for (const Case& c : cases) {
        const std::vector<Span> runs = Runs(c.text);
        EXPECT_EQ(runs, c.runs) << c.what << ":" << Show(runs) << " expected" << Show(c.runs);
    }
}

// With the first Runs case's text there are four runs; only three fit, yet the count returned is
// the full 4, and the third slot holds the Latin "x" at 13. A null array only counts, so a caller
// can size its buffer first.
TEST(ScriptTest, ItemizeScriptsFillsWhatFits) {
    const std::u32string text = U"abc 123 אבג (x)";
    ScriptRun runs[3];
    EXPECT_EQ(sprite_font_detail::ItemizeScripts(text.data(), text.size(), runs, 3), 4u);
    EXPECT_EQ(runs[2].begin, 13u);
    EXPECT_EQ(runs[2].script, kLatn);
    EXPECT_EQ(sprite_font_detail::ItemizeScripts(text.data(), text.size(), nullptr, 3), 4u);
}

// The lookup for one code point on its own, without the neighbours the itemizer uses: U+30FC is
// Common here and the danda is Common. Values past U+10FFFF are Unknown. A Thai or Lao base letter
// needs no shaper but its marks do.
TEST(ScriptTest, Lookups) {
    struct Case {
        char32_t cp;
        std::uint32_t script;
        bool needsShaper;
    };
    const Case cases[] = {
        {U'a', kLatn, false},     {U'1', kZyyy, false},     {0x0301, kZinh, false},   // U+0301 alone
        {0x0378, kZzzz, false},   {0x110000, kZzzz, false}, {0xFFFFFFFF, kZzzz, false},
        {0x4E00, kHani, false},   {0x30AB, kKana, false},   {0x30FC, kZyyy, false},
        {0x03B1, kGrek, false},   {0x05D0, kHebr, false},   {0x05B8, kHebr, true},     // qamats
        {0x0628, kArab, true},    {0x0663, kArab, false},   {0x060C, kZyyy, false},    // digit, comma
        {0x064E, kZinh, true},    {0x0710, kSyrc, true},    {0x07CA, ScriptTag('N', 'k', 'o', 'o'), true},
        {0x1820, ScriptTag('M', 'o', 'n', 'g'), true},      {0x1E900, ScriptTag('A', 'd', 'l', 'm'), true},
        {0x10D00, ScriptTag('R', 'o', 'h', 'g'), true},     {0x0915, kDeva, true},    {0x094D, kDeva, true},
        {0x0964, kZyyy, false},   {0x0966, kDeva, false},   {0x0995, kBeng, true},    // danda, digit
        {0x0B95, ScriptTag('T', 'a', 'm', 'l'), true},      {0x0D9A, ScriptTag('S', 'i', 'n', 'h'), true},
        {0x0F40, ScriptTag('T', 'i', 'b', 't'), true},      {0x1000, ScriptTag('M', 'y', 'm', 'r'), true},
        {0x1780, ScriptTag('K', 'h', 'm', 'r'), true},      {0x0E01, ScriptTag('T', 'h', 'a', 'i'), false},
        {0x0E34, ScriptTag('T', 'h', 'a', 'i'), true},      {0x0E48, ScriptTag('T', 'h', 'a', 'i'), true},
        {0x0E81, ScriptTag('L', 'a', 'o', 'o'), false},     {0x0EB4, ScriptTag('L', 'a', 'o', 'o'), true},
        {U' ', kZyyy, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TagText(ScriptOf(c.cp)), TagText(c.script)) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(sprite_font_detail::NeedsShaper(c.cp), c.needsShaper) << std::hex << static_cast<unsigned>(c.cp);
    }
    EXPECT_EQ(kArab, 0x41726162u);

    // With room for 4, 'a' gives a count of 1, and that one entry is its own script.
    std::uint32_t scripts[4] = {};
    EXPECT_EQ(sprite_font_detail::ScriptExtensionsOf(U'a', scripts, 4), 1u);
    EXPECT_EQ(scripts[0], kLatn);
    // U+064B has two scripts, and their order is not fixed, so the check accepts Syriac in either
    // slot.
    EXPECT_EQ(sprite_font_detail::ScriptExtensionsOf(0x064B, scripts, 4), 2u);
    EXPECT_EQ(scripts[0] == kArab ? scripts[1] : scripts[0], kSyrc);
    // The danda: twenty scripts, two written.
    scripts[2] = 0;
    EXPECT_EQ(sprite_font_detail::ScriptExtensionsOf(0x0964, scripts, 2), 20u);
    EXPECT_EQ(scripts[2], 0u);
    // A null array with a capacity of 9 writes nothing and still returns the full count.
    EXPECT_EQ(sprite_font_detail::ScriptExtensionsOf(0x0964, nullptr, 9), 20u);
    EXPECT_TRUE(sprite_font_detail::HasScriptExtension(0x0964, kDeva));
    EXPECT_TRUE(sprite_font_detail::HasScriptExtension(0x0964, kBeng));
    EXPECT_FALSE(sprite_font_detail::HasScriptExtension(0x0964, kLatn));
    EXPECT_TRUE(sprite_font_detail::HasScriptExtension(U'a', kLatn));
    // Tag 0 is in no set, not even in the set of a character whose extension is just its own
    // script.
    EXPECT_FALSE(sprite_font_detail::HasScriptExtension(U'a', 0));
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A null text that claims ten characters yields no run at all rather than being read.
TEST(ScriptTest, BadInputNeverBreaksIt) {
    ScriptItemizer none(nullptr, 10);
    ScriptRun run;
    EXPECT_FALSE(none.Next(run));

    // Brackets past the stack's depth: the innermost still close where they
    // opened, the rest stay in the run they meet.
    const std::u32string deep = U"a" + std::u32string(40, U'(') + U"א" + std::u32string(40, U')');
    // 'a' and the 40 openers fill [0,41), the Hebrew letter is 41, and all 40 closers, from 42 to
    // 81, come out Latin.
    EXPECT_EQ(Runs(deep), (std::vector<Span>{{0, 41, kLatn}, {41, 42, kHebr}, {42, 82, kLatn}}));

    // One clock covers every pathological input below, so a scan or lookahead that grows with the
    // input shows up against the 2 second limit.
    const auto start = std::chrono::steady_clock::now();
    // Ten thousand marks with no base, and closing brackets with no opening.
    EXPECT_EQ(Runs(std::u32string(10000, U'\u0301')), (std::vector<Span>{{0, 10000, kZyyy}}));
    EXPECT_EQ(Runs(U"א" + std::u32string(10000, U')') + U"a"),
              (std::vector<Span>{{0, 10001, kHebr}, {10001, 10002, kLatn}}));
    // Danda after Latin, again and again: each looks ahead, never far.
    std::u32string dandas;
    // 40000 characters: each danda looks ahead, finds the 'a' right after it and stays Latin, so
    // the whole text is a single run.
    for (int k = 0; k < 20000; ++k) dandas += U"a।";
    EXPECT_EQ(Runs(dandas).size(), 1u);
    // Anything at all, invalid code points among it.
    std::mt19937 random(7);
    std::u32string noise(100000, 0);
    // About one code point in four is a full random 32-bit value, mostly past U+10FFFF; the rest
    // fall below U+3100. Runs still checks coverage and order.
    for (char32_t& cp : noise) cp = static_cast<char32_t>(random() % 4 == 0 ? random() : random() % 0x3100);
    Runs(noise);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(ScriptTest, CommittedTableIsWhatTheDataGives) {
    // The number table, then the extension sets with the flag: the entry's two bytes.
    unicode_test::ExpectCommittedTable("script", [](char32_t cp, std::size_t k) {
        // k selects the entry's byte: 0 is the low byte and 1 the next, each compared with the
        // value the data gives.
        return sprite_font_detail::ScriptEntryOf(cp) >> (8 * k) & 0xFF;
    });
}

}  // namespace
