// The grapheme cluster classes (see engine/unicode/grapheme.h):
// auxiliary/GraphemeBreakProperty.txt, and emoji/emoji-data.txt's
// Extended_Pictographic, which the rules treat as one more class: no code
// point has both it and a Grapheme_Cluster_Break value other than Other,
// which the generator checks. GB9c's consonants come from
// IndicSyllabicCategory.txt (Unicode 15.0 has no Indic_Conjunct_Break).
#include <algorithm>
#include <cstdio>

#include "grapheme.h"
#include "properties.h"
#include "ucd.h"

namespace unicode_tables {

namespace {

using sprite_font_detail::GraphemeClass;

// These paths are relative to dir and start with a slash, so dir + kPropertyFile forms the full
// path.
constexpr const char* kPropertyFile = "/auxiliary/GraphemeBreakProperty.txt";
constexpr const char* kEmojiFile = "/emoji/emoji-data.txt";
constexpr const char* kIndicFile = "/IndicSyllabicCategory.txt";

// Devanagari, Bengali, Gujarati, Oriya, Telugu and Malayalam: the scripts
// whose virama links consonants into one cluster (15.1's Indic_Conjunct_Break),
// by their blocks, which hold all their consonants.
bool LinksConjuncts(std::uint32_t cp) {
    // Shifting by 7 gives the 128-code-point block. For example, U+0915 >> 7 = 0x12, the block
    // U+0900–U+097F.
    const std::uint32_t block = cp >> 7;
    return block == 0x12 || block == 0x13 || block == 0x15 || block == 0x16 || block == 0x18 || block == 0x1A;
}

int ClassNumber(const std::string& name) {
    return NameIndex(name, sprite_font_detail::kGraphemeClassNames, sprite_font_detail::kGraphemeClassCount);
}

}  // namespace

bool ReadGraphemeClasses(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    // Other is the baseline. Every later pass either requires a code point to still be Other or
    // overwrites it.
    classes.assign(kCodePoints, static_cast<std::uint8_t>(GraphemeClass::Other));
    auto fill = [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
        const int c = ClassNumber(value);
        // ExtendedPictographic can only come from the emoji data, so GraphemeBreakProperty.txt
        // naming it is treated like an unknown class.
        if (c < 0 || c == static_cast<int>(GraphemeClass::ExtendedPictographic)) {
            error += "class " + value + " is not one the engine knows; ";
            return false;
        }
        std::fill(classes.begin() + first, classes.begin() + last + 1, static_cast<std::uint8_t>(c));
        return true;
    };
    // The @missing lines come first so that the explicit ranges overwrite them.
    if (!ReadMissing(dir + kPropertyFile, error, fill) || !ReadRanges(dir + kPropertyFile, error, fill)) return false;
    const bool consonants = ReadRanges(dir + kIndicFile, error, [&](std::uint32_t first, std::uint32_t last,
                                                                    const std::string& value) {
        // Only Consonant lines matter here. Every other category is skipped without failing.
        if (value != "Consonant") return true;
        for (std::uint32_t cp = first; cp <= last; ++cp) {
            // Consonants of scripts outside the six linking blocks keep their existing class.
            if (!LinksConjuncts(cp)) continue;
            // A linking consonant must still be Other. Overwriting a class the property file gave
            // it would lose that class.
            if (classes[cp] != static_cast<std::uint8_t>(GraphemeClass::Other)) {
                error += "a consonant that is not Other; ";
                return false;
            }
            classes[cp] = static_cast<std::uint8_t>(GraphemeClass::ConjunctConsonant);
        }
        return true;
    });
    if (!consonants) return false;
    // The linkers are the engine's own list (IsConjunctLinker): the data must agree.
    bool linkers = ReadRanges(dir + kIndicFile, error, [&](std::uint32_t first, std::uint32_t last,
                                                          const std::string& value) {
        // For every code point the file lists, two things must hold: being a Virama in a linking
        // block must coincide with IsConjunctLinker, and each linker must already be Extend. A
        // code point missing from the file goes unchecked.
        for (std::uint32_t cp = first; cp <= last; ++cp)
            if ((value == "Virama" && LinksConjuncts(cp)) != sprite_font_detail::IsConjunctLinker(cp) ||
                (sprite_font_detail::IsConjunctLinker(cp) && classes[cp] != static_cast<std::uint8_t>(GraphemeClass::Extend))) {
                error += "the linking viramas are not the engine's; ";
                return false;
            }
        return true;
    });
    if (!linkers) return false;
    // Emoji data is read last, so that any class set by the earlier passes, conjunct consonants
    // included, counts as a conflict.
    return ReadRanges(dir + kEmojiFile, error, [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
        if (value != "Extended_Pictographic") return true;
        for (std::uint32_t cp = first; cp <= last; ++cp) {
            // A code point that is both pictographic and of another class could hold only one
            // class, so the message names that code point and its class.
            if (classes[cp] != static_cast<std::uint8_t>(GraphemeClass::Other)) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "U+%04X is Extended_Pictographic and ", cp);
                error += buffer + std::string(sprite_font_detail::kGraphemeClassNames[classes[cp]]) + "; ";
                return false;
            }
            classes[cp] = static_cast<std::uint8_t>(GraphemeClass::ExtendedPictographic);
        }
        return true;
    });
}

bool GenerateGrapheme(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    std::vector<std::uint8_t> classes;
    if (!ReadGraphemeClasses(dir, classes, error)) return false;
    const std::string version = VersionOf(dir + kPropertyFile), emojiVersion = EmojiVersionOf(dir + kEmojiFile);
    // Only the major numbers are compared, so the emoji data and the property files must come from
    // the same Unicode major release.
    if (Major(emojiVersion) != Major(version)) {
        error += "the emoji data (" + emojiVersion + ") is not of the property's version (" + version + ")";
        return false;
    }
    // Latin never reaches the table (see grapheme.h).
    for (char32_t cp = 0; cp < sprite_font_detail::kGraphemeLatinEnd; ++cp) {
        if (classes[cp] != static_cast<std::uint8_t>(sprite_font_detail::LatinGraphemeClass(cp))) {
            error += "the classes below U+0300 are not the ones the engine knows";
            return false;
        }
    }
    TableWriter out("grapheme",
                    "auxiliary/GraphemeBreakProperty.txt; Extended_Pictographic from emoji/emoji-data.txt,\n// Emoji " +
                        emojiVersion + "; GB9c's consonants from IndicSyllabicCategory.txt",
                    "// kGraphemeTable: every code point's class (see grapheme.h).\n", version);
    out.Constant("kGraphemeUnicodeMajor", static_cast<unsigned>(Major(version)));
    // This property writes no arrays besides the class table and its version constant.
    if (!out.PropertyTable("kGraphemeTable", classes, error)) return false;
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
