// line_break_table: writes engine/line_break_table.inc, every code point's
// line-breaking class as a two-stage table, from the Unicode Character
// Database as Debian's unicode-data installs it:
//
//   line_break_table UCD_DIR OUT.inc
//
// reads UCD_DIR/LineBreak.txt, EastAsianWidth.txt,
// extracted/DerivedGeneralCategory.txt and emoji/emoji-data.txt. The
// engine's build never runs it: the table is committed, and the target
// regenerate-line-break-table rewrites it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "line_break.h"

namespace {

using sprite_font_detail::kLineBreakClassCount;
using sprite_font_detail::kLineBreakClassNames;
using sprite_font_detail::LineBreakClass;

constexpr std::uint32_t kCodePoints = 0x110000;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Calls visit(first, last, value) for every data line of a UCD file
// ("0000..001F;N  # ..."); false when the file cannot be read or a line is
// malformed.
template <typename Visit>
bool ReadRanges(const std::string& path, Visit&& visit) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "line_break_table: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        const auto semi = line.find(';');
        const std::string range = Trim(line.substr(0, semi));
        const std::string value = semi == std::string::npos ? "" : Trim(line.substr(semi + 1));
        unsigned long first = 0, last = 0;
        const auto dots = range.find("..");
        try {
            first = std::stoul(range.substr(0, dots), nullptr, 16);
            last = dots == std::string::npos ? first : std::stoul(range.substr(dots + 2), nullptr, 16);
        } catch (...) {
            first = 1, last = 0;
        }
        if (value.empty() || first > last || last >= kCodePoints) {
            std::fprintf(stderr, "line_break_table: %s:%d: cannot read \"%s\"\n", path.c_str(), number, line.c_str());
            return false;
        }
        visit(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last), value);
    }
    return true;
}

int ClassNumber(const std::string& name) {
    for (int i = 0; i < kLineBreakClassCount; ++i)
        if (name == kLineBreakClassNames[i]) return i;
    return -1;
}

void Fill(std::vector<std::uint8_t>& entries, std::uint32_t first, std::uint32_t last, LineBreakClass c) {
    for (std::uint32_t cp = first; cp <= last; ++cp) entries[cp] = static_cast<std::uint8_t>(c);
}

struct Layout {
    unsigned shift = 0;
    std::vector<std::uint16_t> index;
    std::vector<std::uint8_t> blocks;
    bool wideIndex = false;
    std::size_t Bytes() const { return index.size() * (wideIndex ? 2 : 1) + blocks.size(); }
};

Layout Split(const std::vector<std::uint8_t>& entries, unsigned shift) {
    Layout layout;
    layout.shift = shift;
    const std::size_t block = std::size_t{1} << shift;
    std::map<std::vector<std::uint8_t>, std::uint16_t> seen;
    for (std::size_t start = 0; start < entries.size(); start += block) {
        std::vector<std::uint8_t> piece(entries.begin() + static_cast<std::ptrdiff_t>(start),
                                        entries.begin() + static_cast<std::ptrdiff_t>(start + block));
        auto found = seen.find(piece);
        if (found == seen.end()) {
            found = seen.emplace(piece, static_cast<std::uint16_t>(seen.size())).first;
            layout.blocks.insert(layout.blocks.end(), piece.begin(), piece.end());
        }
        layout.index.push_back(found->second);
    }
    layout.wideIndex = seen.size() > 256;
    return layout;
}

void WriteArray(std::ostream& out, const char* type, const char* name, const std::vector<unsigned>& values) {
    out << "inline constexpr " << type << ' ' << name << '[' << values.size() << "] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i % 24 == 0 ? "\n    " : "") << values[i] << ',';
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: line_break_table UCD_DIR OUT.inc\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::uint8_t> entries(kCodePoints, static_cast<std::uint8_t>(LineBreakClass::XX));
    // What LineBreak.txt's header gives code points it does not list.
    Fill(entries, 0x3400, 0x4DBF, LineBreakClass::ID);
    Fill(entries, 0x4E00, 0x9FFF, LineBreakClass::ID);
    Fill(entries, 0xF900, 0xFAFF, LineBreakClass::ID);
    Fill(entries, 0x20000, 0x2FFFD, LineBreakClass::ID);
    Fill(entries, 0x30000, 0x3FFFD, LineBreakClass::ID);
    Fill(entries, 0x1F000, 0x1FAFF, LineBreakClass::ID);
    Fill(entries, 0x1FC00, 0x1FFFD, LineBreakClass::ID);
    Fill(entries, 0x20A0, 0x20CF, LineBreakClass::PR);

    std::string version;
    {
        std::ifstream in(dir + "/LineBreak.txt");
        std::getline(in, version);  // "# LineBreak-15.0.0.txt"
        const auto dash = version.find('-');
        const auto txt = version.rfind(".txt");
        version = dash != std::string::npos && txt != std::string::npos && txt > dash
                      ? version.substr(dash + 1, txt - dash - 1) : "unknown";
    }
    bool unknown = false;
    if (!ReadRanges(dir + "/LineBreak.txt", [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
            const int c = ClassNumber(value);
            if (c < 0) {
                std::fprintf(stderr, "line_break_table: class %s (U+%04X) is not one the engine knows\n",
                             value.c_str(), first);
                unknown = true;
                return;
            }
            Fill(entries, first, last, static_cast<LineBreakClass>(c));
        }) || unknown)
        return 1;

    std::vector<std::string> category(kCodePoints, "Cn");
    if (!ReadRanges(dir + "/extracted/DerivedGeneralCategory.txt",
                    [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
                        for (std::uint32_t cp = first; cp <= last; ++cp) category[cp] = value;
                    }))
        return 1;
    std::vector<bool> wide(kCodePoints, false);
    if (!ReadRanges(dir + "/EastAsianWidth.txt", [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
            for (std::uint32_t cp = first; cp <= last; ++cp) wide[cp] = value == "F" || value == "W" || value == "H";
        }))
        return 1;
    std::vector<bool> pictographic(kCodePoints, false);
    if (!ReadRanges(dir + "/emoji/emoji-data.txt", [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
            if (value != "Extended_Pictographic") return;
            for (std::uint32_t cp = first; cp <= last; ++cp) pictographic[cp] = true;
        }))
        return 1;

    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        const auto c = static_cast<LineBreakClass>(entries[cp]);
        bool variant = false;
        if (c == LineBreakClass::SA) variant = category[cp] == "Mn" || category[cp] == "Mc";
        if (c == LineBreakClass::OP || c == LineBreakClass::CP) variant = wide[cp];
        if (c == LineBreakClass::BA) variant = category[cp] == "Zs" || cp == 0x09;
        if (variant) entries[cp] |= sprite_font_detail::kLineBreakVariant;
        if (pictographic[cp] && category[cp] == "Cn") entries[cp] |= sprite_font_detail::kLineBreakUnassignedPictograph;
    }

    Layout best;
    for (unsigned shift = 4; shift <= 10; ++shift) {
        Layout layout = Split(entries, shift);
        if (best.index.empty() || layout.Bytes() < best.Bytes()) best = std::move(layout);
    }

    std::ostringstream out;
    out << "// Generated by tools/line_break_table from the Unicode Character Database " << version
        << "\n// (LineBreak.txt, EastAsianWidth.txt, DerivedGeneralCategory.txt, emoji-data.txt).\n"
           "// Do not edit: build the target regenerate-line-break-table.\n"
           "// Every code point's entry (see line_break.h) is\n"
           "// kLineBreakBlocks[(kLineBreakIndex[cp >> kLineBreakShift] << kLineBreakShift) | (cp & (2^shift - 1))].\n"
        << "// " << best.Bytes() << " bytes: an index of " << best.index.size() << " x "
        << (best.wideIndex ? 2 : 1) << " bytes and " << best.blocks.size() / (std::size_t{1} << best.shift)
        << " distinct blocks of " << (1u << best.shift) << ".\n"
        << "inline constexpr unsigned kLineBreakUnicodeMajor = " << std::stoi(version == "unknown" ? "0" : version)
        << ";\n"
        << "inline constexpr unsigned kLineBreakShift = " << best.shift << ";\n";
    WriteArray(out, best.wideIndex ? "std::uint16_t" : "std::uint8_t", "kLineBreakIndex",
               std::vector<unsigned>(best.index.begin(), best.index.end()));
    WriteArray(out, "std::uint8_t", "kLineBreakBlocks", std::vector<unsigned>(best.blocks.begin(), best.blocks.end()));

    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "line_break_table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("line_break_table: Unicode %s, %zu bytes (blocks of %u)\n", version.c_str(), best.Bytes(),
                1u << best.shift);
    return 0;
}
