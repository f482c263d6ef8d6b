// The scripts, script extensions and NeedsShaper flags (see
// engine/unicode/script.h):
//   - Scripts.txt (unlisted: its @missing default, Unknown), with
//     PropertyValueAliases.txt for the ISO 15924 tags of its long names;
//   - ScriptExtensions.txt: the sets of scripts, numbered in order of first
//     appearance;
//   - the NeedsShaper flag: UnicodeData.txt's general categories,
//     ArabicShaping.txt (scripts with joining letters),
//     IndicSyllabicCategory.txt and IndicPositionalCategory.txt (scripts that
//     stack or reorder), by the rule script.h gives; and the joiners of emoji
//     sequences (ZWJ, VS16, the keycap, skin tones, regional indicators,
//     tags), which only a shaper makes one glyph of.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "properties.h"
#include "script.h"
#include "ucd.h"

namespace unicode_tables {

bool GenerateScript(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    // Tags by any of their names; numbers 0-2 are Unknown, Common and
    // Inherited, the rest in order of their tags.
    std::map<std::string, std::string> tagOf;
    std::set<std::string> tags;
    // Only "sc" lines are used. The short name in field 1 must be four characters, since it
    // becomes a four-byte tag.
    if (!ReadLines(dir + "/PropertyValueAliases.txt", error, [&](const std::vector<std::string>& f) {
            if (f.size() < 3 || f[0] != "sc") return true;
            if (f[1].size() != 4) return false;
            // Every alias, the short name included, maps to the short tag, so Scripts.txt's long
            // names and ScriptExtensions.txt's short ones resolve alike.
            for (std::size_t i = 1; i < f.size(); ++i) tagOf[f[i]] = f[1];
            tags.insert(f[1]);
            return true;
        }))
        return false;
    // Zzzz, Zyyy and Zinh are pinned to numbers 0–2.
    std::vector<std::string> names = {"Zzzz", "Zyyy", "Zinh"};
    // std::set iterates in sorted order, so the remaining tags are numbered alphabetically from 3,
    // for example "Adlm" before "Arab".
    for (const std::string& tag : tags)
        if (std::find(names.begin(), names.end(), tag) == names.end()) names.push_back(tag);
    // Script numbers must fit under kScriptNumberMask. Common (Zyyy) must also come from the
    // aliases, since the pinned list alone does not prove the data has it.
    if (names.size() > sprite_font_detail::kScriptNumberMask + 1u || tags.count("Zyyy") == 0) {
        error += "the scripts do not fit a byte, or Common is missing; ";
        return false;
    }
    std::map<std::string, unsigned> numberOf;
    for (unsigned i = 0; i < names.size(); ++i) numberOf[names[i]] = i;
    auto number = [&](const std::string& name, unsigned& out) {
        const auto tag = tagOf.find(name);
        if (tag == tagOf.end()) {
            error += "script " + name + " has no tag; ";
            return false;
        }
        // Every value of tagOf was inserted into tags, and so into names, so operator[] always
        // finds an existing number here.
        out = numberOf[tag->second];
        return true;
    };

    // Code points that neither @missing nor any range covers stay Unknown.
    std::vector<unsigned> script(kCodePoints, sprite_font_detail::kScriptNumberUnknown);
    auto fillScript = [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
        unsigned s = 0;
        if (!number(v, s)) return false;
        std::fill(script.begin() + first, script.begin() + last + 1, s);
        return true;
    };
    if (!ReadMissing(dir + "/Scripts.txt", error, fillScript) || !ReadRanges(dir + "/Scripts.txt", error, fillScript))
        return false;

    // Each code point's extension set, 0 for none; the sets' scripts.
    std::vector<unsigned> extension(kCodePoints, 0);
    // Set 0 is the empty set, meaning no extensions, so an extension value of 0 means none.
    std::vector<std::vector<unsigned>> sets(1);
    if (!ReadRanges(dir + "/ScriptExtensions.txt", error,
                    [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
                        std::istringstream in(v);
                        std::vector<unsigned> set;
                        for (std::string name; in >> name;) {
                            unsigned s = 0;
                            if (!number(name, s)) return false;
                            set.push_back(s);
                        }
                        // Sorting makes the same scripts listed in another order compare equal, so
                        // such lists share one set number.
                        std::sort(set.begin(), set.end());
                        // The search starts at index 1 so that the reserved empty set 0 is never
                        // matched.
                        auto found = std::find(sets.begin() + 1, sets.end(), set);
                        // A new set is appended, and found then points at it, giving its number as
                        // found - sets.begin().
                        if (found == sets.end()) found = sets.insert(sets.end(), set);
                        std::fill(extension.begin() + first, extension.begin() + last + 1,
                                  static_cast<unsigned>(found - sets.begin()));
                        // The range is filled first, but an empty set list still makes the line
                        // fail.
                        return !set.empty();
                    }))
        return false;
    // Set numbers must fit under kScriptExtensionsMask, the low seven bits of the extra byte.
    if (sets.size() > sprite_font_detail::kScriptExtensionsMask + 1u) {
        error += "the extension sets do not fit seven bits; ";
        return false;
    }

    // General categories by their first letter: 'L', 'M', nothing for the rest.
    std::vector<char> category(kCodePoints, 0);
    if (!ReadUnicodeData(dir, error, [&](std::uint32_t first, std::uint32_t last, const std::vector<std::string>& f) {
            // An empty category field cannot be classified, so the line is rejected.
            if (f[2].empty()) return false;
            std::fill(category.begin() + first, category.begin() + last + 1,
                      f[2][0] == 'L' || f[2][0] == 'M' ? f[2][0] : 0);
            return true;
        }))
        return false;

    // Scripts that join or reorder: their letters and marks need a shaper.
    std::vector<bool> shapes(names.size(), false);
    // Unknown, Common and Inherited are never flagged. Only real scripts with joining or
    // reordering characters are.
    auto flag = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t cp = first; cp <= last; ++cp)
            if (script[cp] > sprite_font_detail::kScriptNumberInherited) shapes[script[cp]] = true;
        return true;
    };
    if (!ReadLines(dir + "/ArabicShaping.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            if (f.size() < 3 || !ParseRange(f[0], first, last)) return false;
            // Joining types R, L and D make their script a joining one. T, U and C do not flag it.
            return f[2] == "R" || f[2] == "L" || f[2] == "D" ? flag(first, last) : true;
        }) ||
        !ReadRanges(dir + "/IndicSyllabicCategory.txt", error,
                    [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
                        return v == "Virama" || v == "Invisible_Stacker" || v == "Consonant_Subjoined"
                                   ? flag(first, last)
                                   : true;
                    }) ||
        !ReadRanges(dir + "/IndicPositionalCategory.txt", error,
                    [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
                        return v == "Left" ? flag(first, last) : true;
                    }))
        return false;
    // Letters and marks of a flagged script need a shaper, and so does any mark of a real script,
    // even one that is not flagged.
    auto needsShaper = [&](unsigned s, char c) {
        return (c != 0 && shapes[s]) || (c == 'M' && s > sprite_font_detail::kScriptNumberInherited);
    };

    // Two tables: the script number, and the extension set with the flag
    // above it (the entry's high byte, see script.h).
    std::vector<std::uint8_t> numbers(kCodePoints), extras(kCodePoints);
    // The flag's position within the extra byte, obtained by shifting the full-entry bit down by
    // the extension shift.
    constexpr unsigned kShaperBit =
        sprite_font_detail::kScriptNeedsShaper >> sprite_font_detail::kScriptExtensionsShift;
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        bool shaper = needsShaper(script[cp], category[cp]);
        // Common and Inherited code points inherit the need from any script in their extension
        // set, judged by their own category.
        if (script[cp] == sprite_font_detail::kScriptNumberCommon ||
            script[cp] == sprite_font_detail::kScriptNumberInherited)
            for (const unsigned s : sets[extension[cp]]) shaper = shaper || needsShaper(s, category[cp]);
        numbers[cp] = static_cast<std::uint8_t>(script[cp]);
        // The set number fills the low bits and the shaper flag sits above them. The size check on
        // sets keeps the two from overlapping.
        extras[cp] = static_cast<std::uint8_t>(extension[cp] | (shaper ? kShaperBit : 0u));
    }
    // These ranges are forced to need a shaper whatever their script and category.
    for (const auto& [first, last] : {std::pair<std::uint32_t, std::uint32_t>{0x200D, 0x200D}, {0x20E3, 0x20E3},
                                      {0xFE0F, 0xFE0F}, {0x1F1E6, 0x1F1FF}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}})
        for (std::uint32_t cp = first; cp <= last; ++cp) extras[cp] |= kShaperBit;

    std::vector<std::uint32_t> tagValues, starts, members;
    for (const std::string& name : names)
        tagValues.push_back(sprite_font_detail::ScriptTag(name[0], name[1], name[2], name[3]));
    // starts[e] is where set e begins in members. With sets {}, {3,5} it becomes 0, 0, 2 after the
    // final push.
    for (const auto& set : sets) {
        starts.push_back(static_cast<std::uint32_t>(members.size()));
        members.insert(members.end(), set.begin(), set.end());
    }
    // A closing offset, so that set e always ends at starts[e + 1], the last set included.
    starts.push_back(static_cast<std::uint32_t>(members.size()));

    const std::string version = VersionOf(dir + "/Scripts.txt");
    TableWriter out("script",
                    "Scripts.txt, ScriptExtensions.txt, PropertyValueAliases.txt; for NeedsShaper\n"
                    "// UnicodeData.txt, ArabicShaping.txt, IndicSyllabicCategory.txt,\n"
                    "// IndicPositionalCategory.txt",
                    "// kScriptTable: every code point's script number; kScriptExtraTable its\n"
                    "// extension set (0: none) with the NeedsShaper flag above it, the entry's\n"
                    "// high byte (see script.h). kScriptTags holds each script number's tag; the\n"
                    "// set e is the script numbers kScriptSetMembers[kScriptSetStart[e],\n"
                    "// kScriptSetStart[e + 1]).\n",
                    version);
    out.Constant("kScriptUnicodeMajor", static_cast<unsigned>(Major(version)));
    // Both per-code-point tables must be written. If either fails, generation stops before the
    // arrays are emitted.
    if (!out.PropertyTable("kScriptTable", numbers, error) || !out.PropertyTable("kScriptExtraTable", extras, error))
        return false;
    out.Array("std::uint32_t", "kScriptTags", tagValues, true);
    out.Array("std::uint16_t", "kScriptSetStart", starts, false);
    out.Array("std::uint8_t", "kScriptSetMembers", members, false);
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
