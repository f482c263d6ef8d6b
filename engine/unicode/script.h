// Scripts for itemisation: every code point's Script and Script_Extensions
// (Unicode 15.0, from the generated script_table.inc), whether a character
// needs a shaper to be set right, and an itemiser that splits a text into
// runs of one script each.
//
// Scripts are ISO 15924 tags packed big-endian into 32 bits ('Arab' is
// 0x41726162), the value HarfBuzz's hb_script_t takes as it is.
//
//   ScriptItemizer items(text, n);
//   for (ScriptRun run; items.Next(run);)
//       ... text[run.begin, run.end) is all run.script ...
//
// Nothing allocates or throws; out-of-range code points count as Unknown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprite_font_detail {

constexpr std::uint32_t ScriptTag(char a, char b, char c, char d) noexcept {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}
inline constexpr std::uint32_t kScriptCommon = ScriptTag('Z', 'y', 'y', 'y');
inline constexpr std::uint32_t kScriptInherited = ScriptTag('Z', 'i', 'n', 'h');
inline constexpr std::uint32_t kScriptUnknown = ScriptTag('Z', 'z', 'z', 'z');

// A code point's entry, as ScriptEntryOf puts it together from the tables:
// the script's number (kScriptTags's index; Unknown 0,
// Common 1, Inherited 2) in the low byte, the number of the code point's
// Script_Extensions set in the next seven bits (0: it has none beyond its
// script) and the top bit for NeedsShaper.
inline constexpr std::uint16_t kScriptNumberMask = 0x00FF;
inline constexpr unsigned kScriptExtensionsShift = 8;
inline constexpr std::uint16_t kScriptExtensionsMask = 0x7F;
inline constexpr std::uint16_t kScriptNeedsShaper = 0x8000;
inline constexpr unsigned kScriptNumberUnknown = 0, kScriptNumberCommon = 1, kScriptNumberInherited = 2;

// The entry of a code point; anything past U+10FFFF is Unknown.
std::uint16_t ScriptEntryOf(char32_t cp) noexcept;

// The Script property: 'Zyyy' for Common, 'Zinh' for Inherited, 'Zzzz' for
// unassigned code points and anything past U+10FFFF.
std::uint32_t ScriptOf(char32_t cp) noexcept;

// The Script_Extensions property: writes up to capacity of its scripts to
// scripts and returns how many there are. A code point the data does not
// list has one, its script.
std::size_t ScriptExtensionsOf(char32_t cp, std::uint32_t* scripts, std::size_t capacity) noexcept;

// Whether script is among cp's Script_Extensions.
bool HasScriptExtension(char32_t cp, std::uint32_t script) noexcept;

// Whether cp cannot be set right by drawing each code point's glyph in
// turn: the letters and marks of scripts that join cursively (a letter in
// ArabicShaping.txt joins: Arabic, Syriac, N'Ko, Mongolian, Adlam, Hanifi
// Rohingya...) or that reorder and stack (a character with
// Indic_Syllabic_Category Virama, Invisible_Stacker or Consonant_Subjoined,
// or with Indic_Positional_Category Left: Devanagari and the other Brahmic
// scripts, Tibetan, Myanmar, Khmer...); and every other script's own marks
// (Hebrew points, Thai and Lao vowel and tone marks), which need placing on
// their letter. A Common or Inherited character counts by its
// Script_Extensions (Arabic harakat do; U+0301 alone does not). Digits,
// punctuation and spaces never need one.
inline bool NeedsShaper(char32_t cp) noexcept { return (ScriptEntryOf(cp) & kScriptNeedsShaper) != 0; }

// A run of one script: text[begin, end).
struct ScriptRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t script = kScriptCommon;
};

// Splits a text into script runs, one at a time. Common and Inherited
// characters stay in the run they stand in (a mark with its base); a
// character whose Script_Extensions hold the run's script does too. A
// Common character with extensions, none of them the run's, starts the next
// run instead when the next character of a real script is one of them (an
// Arabic comma after Latin text, before Arabic). A closing bracket takes the
// script of its opening one, so "(x)" in Hebrew closes in Hebrew. The text's
// leading Common and Inherited characters take the first real script after
// them; a text with none is one Common run.
//
// Brackets nest up to kScriptBracketDepth deep; past that the outermost
// are forgotten and their closing brackets stay in the run they meet.
inline constexpr std::size_t kScriptBracketDepth = 32;

class ScriptItemizer {
public:
    ScriptItemizer(const char32_t* text, std::size_t count) noexcept;
    // The next run; false after the last.
    bool Next(ScriptRun& run) noexcept;

private:
    struct Bracket {
        char32_t closing;     // what closes it
        std::uint8_t script;  // its run's script number
    };
    // The number of the first real script at or after i (Common without);
    // the look-ahead only moves forward, so the whole text is read at most
    // twice.
    std::uint8_t NextRealScript(std::size_t i) noexcept;
    void Push(char32_t closing, std::uint8_t script) noexcept;

    const char32_t* text_;
    std::size_t n_;
    std::size_t at_ = 0;             // where the next run begins
    std::uint8_t next_ = 0;          // its script, decided when the last run ended
    bool aheadFound_ = false;
    std::uint8_t aheadScript_ = 0;   // the real script found at ahead_
    std::size_t ahead_ = 0;          // where the look-ahead stopped
    Bracket brackets_[kScriptBracketDepth] = {};
    std::size_t bracketCount_ = 0;   // how many of brackets_ are open
    std::size_t bracketFirst_ = 0;   // the ring's oldest
};

// The runs of a whole text into runs[0, capacity); returns how many there
// are (more than capacity when they did not all fit).
std::size_t ItemizeScripts(const char32_t* text, std::size_t count, ScriptRun* runs, std::size_t capacity) noexcept;

}  // namespace sprite_font_detail
