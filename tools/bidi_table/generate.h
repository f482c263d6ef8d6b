// Makes the text of engine/bidi_table.inc from the Unicode Character
// Database: the tool writes it, and the engine's test compares it with the
// committed table. Each code point's entry (see bidi.h) comes from
//   - extracted/DerivedBidiClass.txt when it is there (its @missing lines
//     give unassigned code points their default classes), otherwise from
//     UnicodeData.txt's field 4 over the same defaults, written out below;
//   - BidiBrackets.txt: opening and closing brackets;
//   - BidiMirroring.txt: the mirrored glyphs, also listed after the entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bidi.h"

namespace bidi_table {

using sprite_font_detail::BidiClass;

inline constexpr std::uint32_t kCodePoints = 0x110000;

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

// Calls visit(fields, number) for every data line of a UCD file (comments
// and blank lines left out); false with a message when it cannot be read.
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

// A class by its short name ("AL") or, as @missing lines give it, its long
// one ("Arabic_Letter"); -1 for neither.
inline int ClassNumber(const std::string& name) {
    static constexpr const char* kLongNames[sprite_font_detail::kBidiClassCount] = {
        "Left_To_Right", "Right_To_Left", "Arabic_Letter", "European_Number", "European_Separator",
        "European_Terminator", "Arabic_Number", "Common_Separator", "Nonspacing_Mark", "Boundary_Neutral",
        "Paragraph_Separator", "Segment_Separator", "White_Space", "Other_Neutral", "Left_To_Right_Embedding",
        "Left_To_Right_Override", "Right_To_Left_Embedding", "Right_To_Left_Override", "Pop_Directional_Format",
        "Left_To_Right_Isolate", "Right_To_Left_Isolate", "First_Strong_Isolate", "Pop_Directional_Isolate",
    };
    for (int i = 0; i < sprite_font_detail::kBidiClassCount; ++i)
        if (name == sprite_font_detail::kBidiClassNames[i] || name == kLongNames[i]) return i;
    return -1;
}

// "# BidiMirroring-15.0.0.txt" gives "15.0.0".
inline std::string VersionOf(const std::string& path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    const auto dash = first.find('-');
    const auto txt = first.rfind(".txt");
    return dash != std::string::npos && txt != std::string::npos && txt > dash ? first.substr(dash + 1, txt - dash - 1)
                                                                               : "unknown";
}

// Without DerivedBidiClass.txt, what it gives the code points UnicodeData.txt
// leaves out: its @missing lines of Unicode 15.0 (blocks of right-to-left
// scripts default to R or AL, the currency symbols to ET, the rest to L) and
// BN for noncharacters and default ignorables (PropList.txt,
// DerivedCoreProperties.txt).
inline bool FillDefaults(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    struct Range {
        std::uint32_t first, last;
        BidiClass c;
    };
    static constexpr Range kRanges[] = {
        {0x0590, 0x05FF, BidiClass::R},    {0x0600, 0x07BF, BidiClass::AL},   {0x07C0, 0x085F, BidiClass::R},
        {0x0860, 0x08FF, BidiClass::AL},   {0x20A0, 0x20CF, BidiClass::ET},   {0xFB1D, 0xFB4F, BidiClass::R},
        {0xFB50, 0xFDCF, BidiClass::AL},   {0xFDF0, 0xFDFF, BidiClass::AL},   {0xFE70, 0xFEFF, BidiClass::AL},
        {0x10800, 0x10CFF, BidiClass::R},  {0x10D00, 0x10D3F, BidiClass::AL}, {0x10D40, 0x10EBF, BidiClass::R},
        {0x10EC0, 0x10EFF, BidiClass::AL}, {0x10F00, 0x10F2F, BidiClass::R},  {0x10F30, 0x10F6F, BidiClass::AL},
        {0x10F70, 0x10FFF, BidiClass::R},  {0x1E800, 0x1EC6F, BidiClass::R},  {0x1EC70, 0x1ECBF, BidiClass::AL},
        {0x1ECC0, 0x1ECFF, BidiClass::R},  {0x1ED00, 0x1ED4F, BidiClass::AL}, {0x1ED50, 0x1EDFF, BidiClass::R},
        {0x1EE00, 0x1EEFF, BidiClass::AL}, {0x1EF00, 0x1EFFF, BidiClass::R},
    };
    for (const Range& r : kRanges)
        for (std::uint32_t cp = r.first; cp <= r.last; ++cp) classes[cp] = static_cast<std::uint8_t>(r.c);
    auto ignorable = [&](const char* file, const char* property) {
        return ReadLines(dir + "/" + file, error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            if (f.size() < 2 || !ParseRange(f[0], first, last)) return false;
            if (f[1] == property)
                for (std::uint32_t cp = first; cp <= last; ++cp) classes[cp] = static_cast<std::uint8_t>(BidiClass::BN);
            return true;
        });
    };
    return ignorable("PropList.txt", "Noncharacter_Code_Point") &&
           ignorable("DerivedCoreProperties.txt", "Default_Ignorable_Code_Point");
}

// Every code point's class: from DerivedBidiClass.txt if there is one, else
// UnicodeData.txt over the defaults.
inline bool ReadClasses(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    classes.assign(kCodePoints, static_cast<std::uint8_t>(BidiClass::L));
    auto known = [&](const std::string& name, int& c) {
        c = ClassNumber(name);
        if (c < 0) error += "class " + name + " is not one the engine knows; ";
        return c >= 0;
    };
    auto fill = [&](const std::vector<std::string>& f) {
        std::uint32_t first = 0, last = 0;
        int c = 0;
        if (f.size() < 2 || !ParseRange(f[0], first, last) || !known(f[1], c)) return false;
        for (std::uint32_t cp = first; cp <= last; ++cp) classes[cp] = static_cast<std::uint8_t>(c);
        return true;
    };
    for (const char* derived : {"/extracted/DerivedBidiClass.txt", "/DerivedBidiClass.txt"}) {
        std::ifstream in(dir + derived);
        if (!in) continue;
        // The defaults first, in the order given (the whole range, then the
        // blocks of right-to-left scripts...), then the listed code points.
        const std::string missing = "# @missing:";
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, missing.size(), missing) != 0) continue;
            if (!fill(Fields(line.substr(missing.size())))) {
                error += dir + derived + ": cannot read \"" + line + "\"";
                return false;
            }
        }
        return ReadLines(dir + derived, error, fill);
    }
    if (!FillDefaults(dir, classes, error)) return false;
    std::uint32_t rangeFirst = kCodePoints;  // after a "<..., First>" line
    return ReadLines(dir + "/UnicodeData.txt", error, [&](const std::vector<std::string>& f) {
        std::uint32_t cp = 0, unused = 0;
        int c = 0;
        if (f.size() < 5 || !ParseRange(f[0], cp, unused) || !known(f[4], c)) return false;
        const bool opens = f[1].size() > 8 && f[1].compare(f[1].size() - 8, 8, ", First>") == 0;
        const bool closes = f[1].size() > 7 && f[1].compare(f[1].size() - 7, 7, ", Last>") == 0;
        if (closes && (rangeFirst > cp)) return false;
        for (std::uint32_t i = closes ? rangeFirst : cp; i <= cp; ++i) classes[i] = static_cast<std::uint8_t>(c);
        rangeFirst = opens ? cp : kCodePoints;
        return true;
    });
}

// One stage: the distinct blocks of 2^shift values and, for each block of
// the input, which of them it is.
struct Stage {
    std::vector<unsigned> index;
    std::vector<unsigned> blocks;
    std::size_t count = 0;
};

inline Stage Split(const std::vector<unsigned>& values, unsigned shift) {
    Stage stage;
    const std::size_t size = std::size_t{1} << shift;
    std::map<std::vector<unsigned>, unsigned> seen;
    for (std::size_t start = 0; start < values.size(); start += size) {
        std::vector<unsigned> piece(values.begin() + static_cast<std::ptrdiff_t>(start),
                                    values.begin() + static_cast<std::ptrdiff_t>(start + size));
        auto found = seen.find(piece);
        if (found == seen.end()) {
            found = seen.emplace(piece, static_cast<unsigned>(seen.size())).first;
            stage.blocks.insert(stage.blocks.end(), piece.begin(), piece.end());
        }
        stage.index.push_back(found->second);
    }
    stage.count = seen.size();
    return stage;
}

inline std::size_t Width(std::size_t largest) { return largest < 0x100 ? 1 : largest < 0x10000 ? 2 : 4; }
inline const char* TypeOf(std::size_t largest) {
    return Width(largest) == 1 ? "std::uint8_t" : Width(largest) == 2 ? "std::uint16_t" : "std::uint32_t";
}

// Three stages, as the line-breaking table: code point >> (low + middle)
// picks a run of middle entries, each of which picks a block of 2^low
// entries.
struct Layout {
    unsigned low = 0, middle = 0;
    Stage blocks, chunks;
    std::size_t Bytes() const {
        return blocks.blocks.size() + chunks.blocks.size() * Width(blocks.count - 1) +
               chunks.index.size() * Width(chunks.count - 1);
    }
};

inline void WriteArray(std::ostream& out, const char* type, const char* name, const std::vector<unsigned>& values,
                       bool hex = false) {
    out << "inline constexpr " << type << ' ' << name << '[' << values.size() << "] = {";
    const std::size_t perLine = hex ? 12 : 24;
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i % perLine == 0 ? "\n    " : "");
        if (hex) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%04X,", values[i]);
            out << buffer;
        } else {
            out << values[i] << ',';
        }
    }
    out << "\n};\n";
}

struct Table {
    std::string text;       // the .inc file
    std::string version;    // of the data, "15.0.0"
    std::size_t bytes = 0;  // the arrays' size
};

// The table from the files in dir; false with a message when they cannot
// be read or break an assumption of the engine's.
inline bool Generate(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    std::vector<std::uint8_t> entries;
    if (!ReadClasses(dir, entries, error)) return false;

    std::map<std::uint32_t, std::uint32_t> mirrors;
    if (!ReadLines(dir + "/BidiMirroring.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t from = 0, to = 0, unused = 0;
            if (f.size() < 2 || !ParseRange(f[0], from, unused) || !ParseRange(f[1], to, unused) || from == to)
                return false;
            mirrors[from] = to;
            entries[from] |= sprite_font_detail::kBidiHasMirror;
            return true;
        }))
        return false;
    if (!ReadLines(dir + "/BidiBrackets.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t cp = 0, pair = 0, unused = 0;
            if (f.size() < 3 || !ParseRange(f[0], cp, unused) || !ParseRange(f[1], pair, unused) ||
                (f[2] != "o" && f[2] != "c"))
                return false;
            // The engine finds a bracket's pair in the mirror list.
            const auto mirror = mirrors.find(cp);
            if (mirror == mirrors.end() || mirror->second != pair) {
                error += "the paired bracket of a bracket is not its mirrored glyph; ";
                return false;
            }
            entries[cp] |= f[2] == "o" ? sprite_font_detail::kBidiOpeningBracket
                                       : sprite_font_detail::kBidiClosingBracket;
            return true;
        }))
        return false;

    table.version = VersionOf(dir + "/BidiMirroring.txt");
    // The smallest of every split: a few milliseconds each.
    const std::vector<unsigned> values(entries.begin(), entries.end());
    Layout best;
    for (unsigned low = 3; low <= 8; ++low) {
        const Stage blocks = Split(values, low);
        for (unsigned middle = 3; middle <= 8; ++middle) {
            Layout layout{low, middle, blocks, Split(blocks.index, middle)};
            if (best.blocks.blocks.empty() || layout.Bytes() < best.Bytes()) best = std::move(layout);
        }
    }
    std::vector<unsigned> from, to;
    for (const auto& [a, b] : mirrors) from.push_back(a), to.push_back(b);
    const std::uint32_t largest = mirrors.empty() ? 0 : std::max(mirrors.rbegin()->first, mirrors.rbegin()->second);
    const std::size_t mirrorBytes = 2 * from.size() * Width(largest);
    table.bytes = best.Bytes() + mirrorBytes;

    std::ostringstream out;
    // Either way of reading the classes gives the same text.
    out << "// Generated by tools/bidi_table from the Unicode Character Database " << table.version
        << "\n// (DerivedBidiClass.txt, or UnicodeData.txt over its defaults; BidiBrackets.txt,\n"
           "// BidiMirroring.txt).\n"
           "// Do not edit: build the target regenerate-bidi-table.\n"
           "// A code point's entry (see bidi.h) is the block kBidiMiddle picks, in the\n"
           "// run of it kBidiTop picks:\n"
           "//   chunk = kBidiTop[cp >> (kBidiLow + kBidiMiddleBits)]\n"
           "//   block = kBidiMiddle[chunk << kBidiMiddleBits | (cp >> kBidiLow) % 2^kBidiMiddleBits]\n"
           "//   entry = kBidiBlocks[block << kBidiLow | cp % 2^kBidiLow]\n"
           "// The entries with kBidiHasMirror are kBidiMirrorFrom, in order; kBidiMirrorTo\n"
           "// holds their mirrored glyphs.\n"
        << "// " << table.bytes << " bytes: " << best.chunks.index.size() << " x " << Width(best.chunks.count - 1)
        << " + " << best.chunks.blocks.size() << " x " << Width(best.blocks.count - 1) << " + "
        << best.blocks.blocks.size() << " (" << best.blocks.count << " distinct blocks of " << (1u << best.low)
        << ") + 2 x " << from.size() << " x " << Width(largest) << ".\n"
        << "inline constexpr unsigned kBidiUnicodeMajor = "
        << (table.version == "unknown" ? 0 : std::stoi(table.version)) << ";\n"
        << "inline constexpr unsigned kBidiLow = " << best.low << ";\n"
        << "inline constexpr unsigned kBidiMiddleBits = " << best.middle << ";\n";
    WriteArray(out, TypeOf(best.chunks.count - 1), "kBidiTop", best.chunks.index);
    WriteArray(out, TypeOf(best.blocks.count - 1), "kBidiMiddle", best.chunks.blocks);
    WriteArray(out, "std::uint8_t", "kBidiBlocks", best.blocks.blocks);
    WriteArray(out, TypeOf(largest), "kBidiMirrorFrom", from, true);
    WriteArray(out, TypeOf(largest), "kBidiMirrorTo", to, true);
    table.text = out.str();
    return true;
}

}  // namespace bidi_table
