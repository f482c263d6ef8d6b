// Makes the text of engine/script_table.inc from the Unicode Character
// Database: the tool writes it, and the engine's test compares it with the
// committed table. Each code point's entry (see script.h) comes from
//   - Scripts.txt (unlisted: Unknown), with PropertyValueAliases.txt for the
//     ISO 15924 tags of its long names;
//   - ScriptExtensions.txt: the sets of scripts, numbered in order of
//     first appearance;
//   - the NeedsShaper flag: UnicodeData.txt's general categories,
//     ArabicShaping.txt (scripts with joining letters),
//     IndicSyllabicCategory.txt and IndicPositionalCategory.txt (scripts
//     that stack or reorder), by the rule script.h gives; and the joiners
//     of emoji sequences (ZWJ, VS16, the keycap, skin tones, regional
//     indicators, tags), which only a shaper makes one glyph of.
// The file reading is the bidirectional table's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../bidi_table/generate.h"
#include "script.h"

namespace script_table {

using bidi_table::kCodePoints;

struct Table {
    std::string text;       // the .inc file
    std::string version;    // of the data, "15.0.0"
    std::size_t bytes = 0;  // the arrays' size
};

// Calls mark(first, last, value) for every line of a two-field UCD file.
template <typename Mark>
bool ReadRanges(const std::string& path, std::string& error, Mark&& mark) {
    return bidi_table::ReadLines(path, error, [&](const std::vector<std::string>& f) {
        std::uint32_t first = 0, last = 0;
        if (f.size() < 2 || !bidi_table::ParseRange(f[0], first, last)) return false;
        return mark(first, last, f[1]);
    });
}

inline bool Generate(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    // Tags by any of their names; numbers 0-2 are Unknown, Common and
    // Inherited, the rest in order of their tags.
    std::map<std::string, std::string> tagOf;
    std::set<std::string> tags;
    if (!bidi_table::ReadLines(dir + "/PropertyValueAliases.txt", error, [&](const std::vector<std::string>& f) {
            if (f.size() < 3 || f[0] != "sc") return true;
            if (f[1].size() != 4) return false;
            for (std::size_t i = 1; i < f.size(); ++i) tagOf[f[i]] = f[1];
            tags.insert(f[1]);
            return true;
        }))
        return false;
    std::vector<std::string> names = {"Zzzz", "Zyyy", "Zinh"};
    for (const std::string& tag : tags)
        if (std::find(names.begin(), names.end(), tag) == names.end()) names.push_back(tag);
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
        out = numberOf[tag->second];
        return true;
    };

    std::vector<unsigned> script(kCodePoints, sprite_font_detail::kScriptNumberUnknown);
    if (!ReadRanges(dir + "/Scripts.txt", error, [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
            unsigned s = 0;
            if (!number(v, s)) return false;
            std::fill(script.begin() + first, script.begin() + last + 1, s);
            return true;
        }))
        return false;

    // Each code point's extension set, 0 for none; the sets' scripts.
    std::vector<unsigned> extension(kCodePoints, 0);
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
                        std::sort(set.begin(), set.end());
                        auto found = std::find(sets.begin() + 1, sets.end(), set);
                        if (found == sets.end()) found = sets.insert(sets.end(), set);
                        std::fill(extension.begin() + first, extension.begin() + last + 1,
                                  static_cast<unsigned>(found - sets.begin()));
                        return !set.empty();
                    }))
        return false;
    if (sets.size() > sprite_font_detail::kScriptExtensionsMask + 1u) {
        error += "the extension sets do not fit seven bits; ";
        return false;
    }

    // General categories by their first letter: 'L', 'M' (and 'n' for Mn),
    // nothing for the rest.
    std::vector<char> category(kCodePoints, 0);
    std::uint32_t rangeFirst = kCodePoints;
    if (!bidi_table::ReadLines(dir + "/UnicodeData.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t cp = 0, unused = 0;
            if (f.size() < 3 || f[2].empty() || !bidi_table::ParseRange(f[0], cp, unused)) return false;
            const bool opens = f[1].size() > 8 && f[1].compare(f[1].size() - 8, 8, ", First>") == 0;
            const bool closes = f[1].size() > 7 && f[1].compare(f[1].size() - 7, 7, ", Last>") == 0;
            if (closes && rangeFirst > cp) return false;
            const char c = f[2][0] == 'L' || f[2][0] == 'M' ? f[2][0] : 0;
            for (std::uint32_t i = closes ? rangeFirst : cp; i <= cp; ++i) category[i] = c;
            rangeFirst = opens ? cp : kCodePoints;
            return true;
        }))
        return false;

    // Scripts that join or reorder: their letters and marks need a shaper.
    std::vector<bool> shapes(names.size(), false);
    auto flag = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t cp = first; cp <= last; ++cp)
            if (script[cp] > sprite_font_detail::kScriptNumberInherited) shapes[script[cp]] = true;
        return true;
    };
    if (!bidi_table::ReadLines(dir + "/ArabicShaping.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            if (f.size() < 3 || !bidi_table::ParseRange(f[0], first, last)) return false;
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
    auto needsShaper = [&](unsigned s, char c) {
        return (c != 0 && shapes[s]) || (c == 'M' && s > sprite_font_detail::kScriptNumberInherited);
    };

    std::vector<unsigned> entries(kCodePoints);
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        bool shaper = needsShaper(script[cp], category[cp]);
        if (script[cp] == sprite_font_detail::kScriptNumberCommon ||
            script[cp] == sprite_font_detail::kScriptNumberInherited)
            for (const unsigned s : sets[extension[cp]]) shaper = shaper || needsShaper(s, category[cp]);
        entries[cp] = script[cp] | extension[cp] << sprite_font_detail::kScriptExtensionsShift |
                      (shaper ? sprite_font_detail::kScriptNeedsShaper : 0u);
    }
    for (const auto& [first, last] : {std::pair<std::uint32_t, std::uint32_t>{0x200D, 0x200D}, {0x20E3, 0x20E3},
                                      {0xFE0F, 0xFE0F}, {0x1F1E6, 0x1F1FF}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}})
        for (std::uint32_t cp = first; cp <= last; ++cp) entries[cp] |= sprite_font_detail::kScriptNeedsShaper;

    table.version = bidi_table::VersionOf(dir + "/Scripts.txt");
    // Scripts come in long runs of code points, and the engine asks for
    // them a run of text at a time: a sorted list of where each run of one
    // script and flag begins, and another for the extension sets, take a
    // third of what a three-stage table of both would.
    std::vector<unsigned> scriptRuns, extensionRuns;
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        const unsigned scriptAndFlag = (entries[cp] & sprite_font_detail::kScriptNumberMask) |
                                       ((entries[cp] & sprite_font_detail::kScriptNeedsShaper) != 0
                                            ? sprite_font_detail::kScriptRunNeedsShaper
                                            : 0u);
        if (cp == 0 || scriptAndFlag != (scriptRuns.back() & sprite_font_detail::kScriptRunValueMask))
            scriptRuns.push_back(cp << sprite_font_detail::kScriptRunShift | scriptAndFlag);
        if (cp == 0 || extension[cp] != extension[cp - 1])
            extensionRuns.push_back(cp << sprite_font_detail::kScriptRunShift | extension[cp]);
    }
    std::vector<unsigned> tagValues, starts, members;
    for (const std::string& name : names)
        tagValues.push_back(sprite_font_detail::ScriptTag(name[0], name[1], name[2], name[3]));
    for (const auto& set : sets) {
        starts.push_back(static_cast<unsigned>(members.size()));
        members.insert(members.end(), set.begin(), set.end());
    }
    starts.push_back(static_cast<unsigned>(members.size()));
    table.bytes = 4 * (scriptRuns.size() + extensionRuns.size() + tagValues.size()) + 2 * starts.size() +
                  members.size();

    std::ostringstream out;
    out << "// Generated by tools/script_table from the Unicode Character Database " << table.version
        << "\n// (Scripts.txt, ScriptExtensions.txt, PropertyValueAliases.txt; for NeedsShaper\n"
           "// UnicodeData.txt, ArabicShaping.txt, IndicSyllabicCategory.txt,\n"
           "// IndicPositionalCategory.txt).\n"
           "// Do not edit: build the target regenerate-script-table.\n"
           "// kScriptRuns: where each run of one script number and NeedsShaper flag\n"
           "// begins (cp << kScriptRunShift | number | kScriptRunNeedsShaper, see\n"
           "// script.h), in order; kScriptExtensionRuns the same for the extension\n"
           "// sets (0: none). kScriptTags holds each script number's tag; the set e is\n"
           "// the script numbers kScriptSetMembers[kScriptSetStart[e], kScriptSetStart[e + 1]).\n"
        << "// " << table.bytes << " bytes: 4 x " << scriptRuns.size() << " + 4 x " << extensionRuns.size()
        << " + 4 x " << tagValues.size() << " + 2 x " << starts.size() << " + " << members.size() << ".\n"
        << "inline constexpr unsigned kScriptUnicodeMajor = "
        << (table.version == "unknown" ? 0 : std::stoi(table.version)) << ";\n";
    bidi_table::WriteArray(out, "std::uint32_t", "kScriptRuns", scriptRuns, true);
    bidi_table::WriteArray(out, "std::uint32_t", "kScriptExtensionRuns", extensionRuns, true);
    bidi_table::WriteArray(out, "std::uint32_t", "kScriptTags", tagValues, true);
    bidi_table::WriteArray(out, "std::uint16_t", "kScriptSetStart", starts);
    bidi_table::WriteArray(out, "std::uint8_t", "kScriptSetMembers", members);
    table.text = out.str();
    return true;
}

}  // namespace script_table
