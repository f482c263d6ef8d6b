// Makes the text of engine/arabic_table.inc from the Unicode Character
// Database: the tool writes it, and the engine's test compares it with the
// committed table. It holds
//   - every code point's joining type (ArabicShaping.txt; a code point it
//     does not list is T when UnicodeData.txt gives it General_Category Mn,
//     Me or Cf, else U, as the file's header says), with a flag for the
//     letters that have presentation forms;
//   - those letters' presentation forms: UnicodeData.txt's compatibility
//     decompositions <isolated>, <final>, <initial> and <medial> of one
//     character;
//   - the lam-alef ligatures: the decompositions of lam and a letter of
//     joining group ALEF.
// The file reading is the bidirectional table's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../bidi_table/generate.h"
#include "arabic_joining.h"

namespace arabic_table {

using bidi_table::kCodePoints;
using sprite_font_detail::JoiningType;

inline constexpr std::uint32_t kLam = 0x0644;

struct Table {
    std::string text;       // the .inc file
    std::string version;    // of the data, "15.0.0"
    std::size_t bytes = 0;  // the arrays' size
};

// The table from the files in dir; false with a message when they cannot
// be read or break an assumption of the engine's.
inline bool Generate(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    std::vector<std::uint8_t> entries(kCodePoints, static_cast<std::uint8_t>(JoiningType::U));
    std::vector<bool> listed(kCodePoints, false);
    std::map<std::uint32_t, std::string> groups;
    if (!bidi_table::ReadLines(dir + "/ArabicShaping.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            if (f.size() < 4 || !bidi_table::ParseRange(f[0], first, last)) return false;
            for (int t = 0; t < sprite_font_detail::kJoiningTypeCount; ++t)
                if (f[2] == sprite_font_detail::kJoiningTypeNames[t]) {
                    for (std::uint32_t cp = first; cp <= last; ++cp) {
                        entries[cp] = static_cast<std::uint8_t>(t);
                        listed[cp] = true;
                        groups[cp] = f[3];
                    }
                    return true;
                }
            error += "joining type " + f[2] + " is not one the engine knows; ";
            return false;
        }))
        return false;

    // Forms by the letter they are a form of; ligatures by their alef.
    std::map<std::uint32_t, std::array<unsigned, sprite_font_detail::kJoiningFormCount>> forms;
    std::map<std::uint32_t, std::array<unsigned, 2>> lamAlef;
    static constexpr const char* kTags[] = {"<isolated>", "<final>", "<initial>", "<medial>"};
    std::uint32_t rangeFirst = kCodePoints;  // after a "<..., First>" line
    if (!bidi_table::ReadLines(dir + "/UnicodeData.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t cp = 0, unused = 0;
            if (f.size() < 6 || !bidi_table::ParseRange(f[0], cp, unused)) return false;
            const bool opens = f[1].size() > 8 && f[1].compare(f[1].size() - 8, 8, ", First>") == 0;
            const bool closes = f[1].size() > 7 && f[1].compare(f[1].size() - 7, 7, ", Last>") == 0;
            if (closes && rangeFirst > cp) return false;
            if (f[2] == "Mn" || f[2] == "Me" || f[2] == "Cf")
                for (std::uint32_t i = closes ? rangeFirst : cp; i <= cp; ++i)
                    if (!listed[i]) entries[i] = static_cast<std::uint8_t>(JoiningType::T);
            rangeFirst = opens ? cp : kCodePoints;

            std::istringstream decomposition(f[5]);
            std::string tag, word;
            std::vector<std::uint32_t> parts;
            decomposition >> tag;
            while (decomposition >> word) {
                std::uint32_t part = 0;
                if (!bidi_table::ParseRange(word, part, unused)) return false;
                parts.push_back(part);
            }
            for (int form = 0; form < sprite_font_detail::kJoiningFormCount; ++form) {
                if (tag != kTags[form]) continue;
                if (parts.size() == 1) {
                    unsigned& slot = forms[parts[0]][form];
                    if (slot != 0) {
                        error += "two presentation forms of one letter in one form; ";
                        return false;
                    }
                    slot = cp;
                } else if (parts.size() == 2 && parts[0] == kLam && groups[parts[1]] == "ALEF") {
                    if (form > 1) {
                        error += "a lam-alef ligature that is not isolated or final; ";
                        return false;
                    }
                    lamAlef[parts[1]][form] = cp;
                }
            }
            return true;
        }))
        return false;
    if (forms.empty() || lamAlef.empty()) {
        error += dir + "/UnicodeData.txt gives no presentation forms";
        return false;
    }
    std::vector<unsigned> bases, formList, alefs, ligatures;
    for (const auto& [base, four] : forms) {
        if (base > 0xFFFF || entries[base] == static_cast<std::uint8_t>(JoiningType::T)) {
            error += "a presentation form of a transparent or astral character; ";
            return false;
        }
        entries[base] |= sprite_font_detail::kJoiningHasForms;
        bases.push_back(base);
        formList.insert(formList.end(), four.begin(), four.end());
    }
    for (const auto& [alef, two] : lamAlef) {
        alefs.push_back(alef);
        ligatures.insert(ligatures.end(), two.begin(), two.end());
    }
    if (*std::max_element(formList.begin(), formList.end()) > 0xFFFF ||
        *std::max_element(ligatures.begin(), ligatures.end()) > 0xFFFF) {
        error += "a presentation form past U+FFFF; ";
        return false;
    }

    table.version = bidi_table::VersionOf(dir + "/ArabicShaping.txt");
    // Joining types come in long runs (U, or T for a block's marks): a
    // sorted list of where each run begins takes half of what a three-stage
    // table would.
    std::vector<unsigned> runs;
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp)
        if (cp == 0 || entries[cp] != entries[cp - 1])
            runs.push_back(cp << sprite_font_detail::kJoiningRunShift | entries[cp]);
    table.bytes = 4 * runs.size() + 2 * (bases.size() + formList.size() + alefs.size() + ligatures.size());

    std::ostringstream out;
    out << "// Generated by tools/arabic_table from the Unicode Character Database " << table.version
        << "\n// (ArabicShaping.txt, UnicodeData.txt).\n"
           "// Do not edit: build the target regenerate-arabic-table.\n"
           "// kArabicRuns: where each run of one entry (see arabic_joining.h) begins,\n"
           "// cp << kJoiningRunShift | entry, in order.\n"
           "// The entries with kJoiningHasForms are kArabicFormBase, in order; the four\n"
           "// kArabicForms from 4 x its index are its isolated, final, initial and\n"
           "// medial forms (0: none). The lam-alef ligature of kArabicLamAlefAlef[i] is\n"
           "// kArabicLamAlef[2i] isolated, kArabicLamAlef[2i + 1] final.\n"
        << "// " << table.bytes << " bytes: 4 x " << runs.size() << " + 2 x (" << bases.size() << " + "
        << formList.size() << " + " << alefs.size() << " + " << ligatures.size() << ").\n"
        << "inline constexpr unsigned kArabicUnicodeMajor = "
        << (table.version == "unknown" ? 0 : std::stoi(table.version)) << ";\n";
    bidi_table::WriteArray(out, "std::uint32_t", "kArabicRuns", runs, true);
    bidi_table::WriteArray(out, "std::uint16_t", "kArabicFormBase", bases, true);
    bidi_table::WriteArray(out, "std::uint16_t", "kArabicForms", formList, true);
    bidi_table::WriteArray(out, "std::uint16_t", "kArabicLamAlefAlef", alefs, true);
    bidi_table::WriteArray(out, "std::uint16_t", "kArabicLamAlef", ligatures, true);
    table.text = out.str();
    return true;
}

}  // namespace arabic_table
