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

// One stage: the distinct blocks of 2^shift values and, for each block of
// the input, which of them it is.
struct Stage {
    std::vector<unsigned> index;
    std::vector<unsigned> blocks;
    std::size_t count = 0;
};

Stage Split(const std::vector<unsigned>& values, unsigned shift) {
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

std::size_t Width(std::size_t count) { return count <= 256 ? 1 : 2; }

// Three stages: code point >> (low + middle) picks a run of middle entries,
// each of which picks a block of 2^low entries.
struct Layout {
    unsigned low = 0, middle = 0;
    Stage blocks, chunks;
    std::size_t Bytes() const {
        return blocks.blocks.size() + chunks.blocks.size() * Width(blocks.count) +
               chunks.index.size() * Width(chunks.count);
    }
};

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
    auto type = [](std::size_t count) { return Width(count) == 1 ? "std::uint8_t" : "std::uint16_t"; };

    std::ostringstream out;
    out << "// Generated by tools/line_break_table from the Unicode Character Database " << version
        << "\n// (LineBreak.txt, EastAsianWidth.txt, DerivedGeneralCategory.txt, emoji-data.txt).\n"
           "// Do not edit: build the target regenerate-line-break-table.\n"
           "// A code point's entry (see line_break.h) is the block kLineBreakMiddle picks,\n"
           "// in the run of it kLineBreakTop picks:\n"
           "//   chunk = kLineBreakTop[cp >> (kLineBreakLow + kLineBreakMiddleBits)]\n"
           "//   block = kLineBreakMiddle[chunk << kLineBreakMiddleBits | (cp >> kLineBreakLow) % 2^kLineBreakMiddleBits]\n"
           "//   entry = kLineBreakBlocks[block << kLineBreakLow | cp % 2^kLineBreakLow]\n"
        << "// " << best.Bytes() << " bytes: " << best.chunks.index.size() << " x " << Width(best.chunks.count) << " + "
        << best.chunks.blocks.size() << " x " << Width(best.blocks.count) << " + " << best.blocks.blocks.size()
        << " (" << best.blocks.count << " distinct blocks of " << (1u << best.low) << ").\n"
        << "inline constexpr unsigned kLineBreakUnicodeMajor = " << std::stoi(version == "unknown" ? "0" : version)
        << ";\n"
        << "inline constexpr unsigned kLineBreakLow = " << best.low << ";\n"
        << "inline constexpr unsigned kLineBreakMiddleBits = " << best.middle << ";\n";
    WriteArray(out, type(best.chunks.count), "kLineBreakTop", best.chunks.index);
    WriteArray(out, type(best.blocks.count), "kLineBreakMiddle", best.chunks.blocks);
    WriteArray(out, "std::uint8_t", "kLineBreakBlocks", best.blocks.blocks);

    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "line_break_table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("line_break_table: Unicode %s, %zu bytes\n", version.c_str(), best.Bytes());
    return 0;
}
