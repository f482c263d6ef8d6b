// Makes the text of engine/grapheme_table.inc from the Unicode Character
// Database: the tool writes it, and the engine's test compares it with the
// committed table. Each code point's class (see grapheme.h) comes from
//   - auxiliary/GraphemeBreakProperty.txt (code points it leaves out are
//     Other);
//   - emoji/emoji-data.txt's Extended_Pictographic, which the rules treat as
//     one more class: no code point has both it and a Grapheme_Cluster_Break
//     value other than Other, which the generator checks.
// The table lists runs of code points of one class. The Hangul syllables
// alternate LV and LVT every 28 code points, 11,172 of them, which would
// take 800 runs: the table holds them as one run of LV and the engine tells
// LVT from LV by arithmetic, which the generator checks the data agrees with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grapheme.h"

namespace grapheme_table {

using sprite_font_detail::GraphemeClass;

inline constexpr std::uint32_t kCodePoints = 0x110000;
inline constexpr const char* kPropertyFile = "/auxiliary/GraphemeBreakProperty.txt";
inline constexpr const char* kEmojiFile = "/emoji/emoji-data.txt";

// The run entries keep the class in their low bits, their start within a
// block above it, in 16 bits.
static_assert(sprite_font_detail::kGraphemeClassCount <= (1 << sprite_font_detail::kGraphemeRunClassBits));
static_assert(sprite_font_detail::kGraphemeBlockBits + sprite_font_detail::kGraphemeRunClassBits == 16);

inline std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) fields.push_back(Trim(field));
    return fields;
}

// A hexadecimal code point or "first..last"; false when it is neither.
inline bool ParseRange(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
    const auto dots = text.find("..");
    auto hex = [](const std::string& s, std::uint32_t& out) {
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        out = static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
        return out < kCodePoints;
    };
    if (dots == std::string::npos) return hex(text, first) && (last = first, true);
    return hex(text.substr(0, dots), first) && hex(text.substr(dots + 2), last) && first <= last;
}

// Calls visit(fields) for every data line of a UCD file (comments and blank
// lines left out); false with a message when it cannot be read.
template <typename Visit>
bool ReadLines(const std::string& path, std::string& error, Visit&& visit) {
    std::ifstream in(path);
    if (!in) {
        error += "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line.resize(std::min(line.size(), line.find('#')));
        if (Trim(line).empty()) continue;
        if (!visit(Fields(line))) {
            error += path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

// A class by the name the data gives it; -1 for none the engine knows.
inline int ClassNumber(const std::string& name) {
    for (int i = 0; i < sprite_font_detail::kGraphemeClassCount; ++i)
        if (name == sprite_font_detail::kGraphemeClassNames[i]) return i;
    return -1;
}

// "# GraphemeBreakProperty-15.0.0.txt" gives "15.0.0".
inline std::string VersionOf(const std::string& path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    const auto dash = first.find('-');
    const auto txt = first.rfind(".txt");
    return dash != std::string::npos && txt != std::string::npos && txt > dash ? first.substr(dash + 1, txt - dash - 1)
                                                                               : "unknown";
}

// emoji-data.txt names its version in a comment: "... Emoji Version 15.0 ...".
inline std::string EmojiVersionOf(const std::string& path) {
    std::ifstream in(path);
    const std::string mark = "Emoji Version ";
    std::string line;
    for (int i = 0; i < 40 && std::getline(in, line); ++i) {
        const auto at = line.find(mark);
        if (at == std::string::npos) continue;
        const auto from = at + mark.size();
        const auto to = line.find_first_not_of("0123456789.", from);
        return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return "unknown";
}

inline int Major(const std::string& version) {
    return !version.empty() && version[0] >= '0' && version[0] <= '9' ? std::stoi(version) : 0;
}

// Every code point's class as the data gives it (LV and LVT apart).
inline bool ReadClasses(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    classes.assign(kCodePoints, static_cast<std::uint8_t>(GraphemeClass::Other));
    if (!ReadLines(dir + kPropertyFile, error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            if (f.size() < 2 || !ParseRange(f[0], first, last)) return false;
            const int c = ClassNumber(f[1]);
            if (c < 0 || c == static_cast<int>(GraphemeClass::ExtendedPictographic)) {
                error += "class " + f[1] + " is not one the engine knows; ";
                return false;
            }
            for (std::uint32_t cp = first; cp <= last; ++cp) classes[cp] = static_cast<std::uint8_t>(c);
            return true;
        }))
        return false;
    return ReadLines(dir + kEmojiFile, error, [&](const std::vector<std::string>& f) {
        std::uint32_t first = 0, last = 0;
        if (f.size() < 2 || !ParseRange(f[0], first, last)) return false;
        if (f[1] != "Extended_Pictographic") return true;
        for (std::uint32_t cp = first; cp <= last; ++cp) {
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

struct Table {
    std::string text;       // the .inc file
    std::string version;    // of the data, "15.0.0"
    std::size_t bytes = 0;  // the array's size
};

// The table from the files in dir; false with a message when they cannot
// be read or break an assumption of the engine's.
inline bool Generate(const std::string& dir, Table& table, std::string& error) {
    using sprite_font_detail::kGraphemeHangulFirst;
    using sprite_font_detail::kGraphemeHangulLast;
    using sprite_font_detail::kGraphemeHangulTrailing;
    error.clear();
    std::vector<std::uint8_t> classes;
    if (!ReadClasses(dir, classes, error)) return false;
    table.version = VersionOf(dir + kPropertyFile);
    const std::string emojiVersion = EmojiVersionOf(dir + kEmojiFile);
    if (Major(emojiVersion) != Major(table.version)) {
        error += "the emoji data (" + emojiVersion + ") is not of the property's version (" + table.version + ")";
        return false;
    }

    // The syllables: LV where no trailing consonant is composed in, LVT
    // elsewhere, and nothing outside the block is either.
    const auto lv = static_cast<std::uint8_t>(GraphemeClass::LV), lvt = static_cast<std::uint8_t>(GraphemeClass::LVT);
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        const bool syllable = cp >= kGraphemeHangulFirst && cp <= kGraphemeHangulLast;
        const std::uint8_t expected = (cp - kGraphemeHangulFirst) % kGraphemeHangulTrailing == 0 ? lv : lvt;
        if ((syllable && classes[cp] != expected) || (!syllable && (classes[cp] == lv || classes[cp] == lvt))) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "U+%04X breaks the pattern of Hangul syllables the engine computes",
                          cp);
            error += buffer;
            return false;
        }
        if (syllable) classes[cp] = lv;
    }

    // Latin never reaches the table (see grapheme.h).
    for (char32_t cp = 0; cp < sprite_font_detail::kGraphemeLatinEnd; ++cp) {
        if (classes[cp] != static_cast<std::uint8_t>(sprite_font_detail::LatinGraphemeClass(cp))) {
            error += "the classes below U+0300 are not the ones the engine knows";
            return false;
        }
    }

    // Each run's start within its block of code points; per block, how many
    // runs start before it (one more entry for the end).
    using sprite_font_detail::kGraphemeBlockBits;
    using sprite_font_detail::kGraphemeRunClassBits;
    std::vector<std::uint32_t> runs, blocks;
    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        if (cp % (1u << kGraphemeBlockBits) == 0) blocks.push_back(static_cast<std::uint32_t>(runs.size()));
        if (cp == 0 || classes[cp] != classes[cp - 1])
            runs.push_back((cp & ((1u << kGraphemeBlockBits) - 1)) << kGraphemeRunClassBits | classes[cp]);
    }
    blocks.push_back(static_cast<std::uint32_t>(runs.size()));
    if (runs.size() > 0xFFFF) {
        error += "too many runs for 16-bit block entries";
        return false;
    }
    table.bytes = (runs.size() + blocks.size()) * sizeof(std::uint16_t);

    std::ostringstream out;
    out << "// Generated by tools/grapheme_table from the Unicode Character Database " << table.version
        << "\n// (auxiliary/GraphemeBreakProperty.txt; Extended_Pictographic from emoji/emoji-data.txt,\n"
        << "// Emoji " << emojiVersion << ").\n"
        << "// Do not edit: build the target regenerate-grapheme-table.\n"
           "// The runs of code points of one class, in order, each until the next\n"
           "// one starts. An entry is the run's first code point within its block of\n"
           "// 2^kGraphemeBlockBits << kGraphemeRunClassBits | its class (see\n"
           "// grapheme.h); kGraphemeBlocks[b] counts the runs that start before block\n"
           "// b. The Hangul syllables are one run of LV; the engine picks out their LVT.\n"
        << "// " << table.bytes << " bytes: " << runs.size() << " x 2 + " << blocks.size() << " x 2.\n"
        << "inline constexpr unsigned kGraphemeUnicodeMajor = " << Major(table.version) << ";\n";
    auto write = [&](const char* name, const std::vector<std::uint32_t>& values, bool hex) {
        out << "inline constexpr std::uint16_t " << name << '[' << values.size() << "] = {";
        for (std::size_t i = 0; i < values.size(); ++i) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, hex ? "0x%04X," : "%u,", values[i]);
            out << (i % (hex ? 12 : 16) == 0 ? "\n    " : "") << buffer;
        }
        out << "\n};\n";
    };
    write("kGraphemeRuns", runs, true);
    write("kGraphemeBlocks", blocks, false);
    table.text = out.str();
    return true;
}

}  // namespace grapheme_table
