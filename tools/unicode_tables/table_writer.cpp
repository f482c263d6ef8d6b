#include "table_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ucd.h"

namespace unicode_tables {

namespace {

// One stage: the distinct pieces of 2^bits values and, for each piece of
// the input, which of them it is.
struct Stage {
    std::vector<std::uint32_t> index;
    std::vector<std::uint32_t> pieces;  // the distinct ones, one after another
    std::size_t count = 0;
};

Stage Split(const std::vector<std::uint32_t>& values, unsigned bits) {
    Stage stage;
    const std::size_t size = std::size_t{1} << bits;
    std::map<std::vector<std::uint32_t>, std::uint32_t> seen;
    for (std::size_t start = 0; start < values.size(); start += size) {
        std::vector<std::uint32_t> piece(values.begin() + static_cast<std::ptrdiff_t>(start),
                                         values.begin() + static_cast<std::ptrdiff_t>(start + size));
        auto found = seen.find(piece);
        if (found == seen.end()) {
            found = seen.emplace(piece, static_cast<std::uint32_t>(seen.size())).first;
            stage.pieces.insert(stage.pieces.end(), piece.begin(), piece.end());
        }
        stage.index.push_back(found->second);
    }
    stage.count = seen.size();
    return stage;
}

// Bytes of an index that picks one of count things.
unsigned Width(std::size_t count) { return count <= 0x100 ? 1 : 2; }

// Distinct pieces of 2^bits values laid into one array, each starting at a
// multiple of 2^step: where one already holds a piece (inside another, or
// across two), or where the array's end already holds its start.
struct Packed {
    std::vector<std::uint32_t> values;
    std::vector<std::uint32_t> at;  // each piece's start >> step
    std::size_t Largest() const { return at.empty() ? 0 : *std::max_element(at.begin(), at.end()); }
};

Packed Pack(const std::vector<std::uint32_t>& pieces, unsigned bits, unsigned step) {
    Packed packed;
    const std::size_t n = std::size_t{1} << bits, align = std::size_t{1} << step;
    std::vector<std::uint32_t>& a = packed.values;
    for (std::size_t p = 0; p < pieces.size(); p += n) {
        const auto piece = pieces.begin() + static_cast<std::ptrdiff_t>(p);
        std::size_t at = 0;
        // Already there?
        for (; at + n <= a.size(); at += align)
            if (std::equal(piece, piece + static_cast<std::ptrdiff_t>(n), a.begin() + static_cast<std::ptrdiff_t>(at)))
                break;
        if (at + n > a.size()) {
            // The first place from which the array's end is the piece's start.
            at = a.size() >= n ? (a.size() - n + align) / align * align : 0;
            while (at < a.size() &&
                   !std::equal(a.begin() + static_cast<std::ptrdiff_t>(at), a.end(), piece))
                at += align;
            a.resize(std::max(a.size(), at), 0);
            const auto have = static_cast<std::ptrdiff_t>(a.size() - at);
            a.insert(a.end(), piece + have, piece + static_cast<std::ptrdiff_t>(n));
        }
        packed.at.push_back(static_cast<std::uint32_t>(at >> step));
    }
    return packed;
}

std::vector<std::uint32_t> Map(const std::vector<std::uint32_t>& values, const std::vector<std::uint32_t>& to) {
    std::vector<std::uint32_t> out;
    out.reserve(values.size());
    for (const std::uint32_t v : values) out.push_back(to[v]);
    return out;
}

// The four stages in one shape: the leaves, the lower and upper indexes,
// each packed at its step, and the top index.
struct Layout {
    unsigned valueBits = 8, bits[3] = {}, steps[3] = {};
    std::vector<std::uint32_t> stage[3], top;  // leaves, lower, upper
    std::size_t Count(int k) const { return k == 0 && valueBits == 4 ? (stage[0].size() + 1) / 2 : stage[k].size(); }
    unsigned WidthOf(int k) const {  // of the entries that point into stage k
        std::size_t largest = 0;
        for (const std::uint32_t e : k == 2 ? top : stage[k + 1]) largest = std::max<std::size_t>(largest, e);
        return Width(largest + 1);
    }
    std::size_t Bytes() const {
        return Count(0) + Count(1) * WidthOf(0) + Count(2) * WidthOf(1) + top.size() * WidthOf(2);
    }
};

// The shape's smallest layout over every step of every stage.
Layout Build(unsigned valueBits, const unsigned (&bits)[3], const Stage (&split)[3]) {
    // Each stage's packings are measured once, on piece numbers: relabelling
    // keeps which pieces overlap (the zeros that pad a gap aside), so the
    // steps chosen here suit the entries as they finally point.
    std::vector<Packed> packings[3];
    for (int k = 0; k < 3; ++k)
        for (unsigned step = 0; step <= bits[k]; ++step) packings[k].push_back(Pack(split[k].pieces, bits[k], step));
    auto length = [&](int k, unsigned step) {
        const std::size_t n = packings[k][step].values.size();
        return k == 0 && valueBits == 4 ? (n + 1) / 2 : n;
    };
    std::size_t best = 0;
    unsigned chosen[3] = {};
    for (unsigned s0 = 0; s0 <= bits[0]; ++s0)
        for (unsigned s1 = 0; s1 <= bits[1]; ++s1)
            for (unsigned s2 = 0; s2 <= bits[2]; ++s2) {
                const std::size_t bytes = length(0, s0) + length(1, s1) * Width(packings[0][s0].Largest() + 1) +
                                          length(2, s2) * Width(packings[1][s1].Largest() + 1) +
                                          split[2].index.size() * Width(packings[2][s2].Largest() + 1);
                if (best == 0 || bytes < best) best = bytes, chosen[0] = s0, chosen[1] = s1, chosen[2] = s2;
            }
    Layout layout;
    layout.valueBits = valueBits;
    // Packed again over the entries as they point, each stage's starts
    // from the packing the next one's entries point with.
    std::vector<std::uint32_t> at;
    for (int k = 0; k < 3; ++k) {
        layout.bits[k] = bits[k];
        layout.steps[k] = chosen[k];
        Packed packed = Pack(k == 0 ? split[0].pieces : Map(split[k].pieces, at), bits[k], chosen[k]);
        layout.stage[k] = std::move(packed.values);
        at = std::move(packed.at);
    }
    layout.top = Map(split[2].index, at);
    return layout;
}

void WriteValues(std::ostream& out, const std::vector<std::uint32_t>& values, bool hex) {
    const std::size_t perLine = hex ? 12 : 24;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, hex ? "0x%04X," : "%u,", values[i]);
        out << (i % perLine == 0 ? "\n    " : "") << buffer;
    }
}

}  // namespace

TableWriter::TableWriter(const std::string& property, const std::string& sources, const std::string& about,
                         const std::string& version)
    : version_(version) {
    head_ << "// Generated by tools/unicode_tables from the Unicode Character Database " << version << "\n// ("
          << sources << ").\n// Do not edit: build the target regenerate-unicode-tables (or regenerate-" << property
          << "-table).\n"
          << about;
}

bool TableWriter::PropertyTable(const char* name, const std::vector<std::uint8_t>& values, std::string& error) {
    if (values.size() != kCodePoints) {
        error += std::string(name) + ": not one value per code point; ";
        return false;
    }
    const std::uint8_t largest = *std::max_element(values.begin(), values.end());
    const unsigned valueBits = largest < 16 ? 4 : 8;
    const std::vector<std::uint32_t> all(values.begin(), values.end());
    // Every shape's size without overlaps first (quick), then the overlaps
    // of the few smallest: a second or two in all.
    struct Candidate {
        std::size_t bytes;
        unsigned bits[3];
    };
    std::vector<Candidate> candidates;
    for (unsigned leafBits = 2; leafBits <= 8; ++leafBits) {
        const Stage leaves = Split(all, leafBits);
        for (unsigned lowerBits = 1; lowerBits <= 8; ++lowerBits) {
            const Stage lower = Split(leaves.index, lowerBits);
            for (unsigned upperBits = 1; leafBits + lowerBits + upperBits <= 16; ++upperBits) {
                const Stage upper = Split(lower.index, upperBits);
                const std::size_t bytes = leaves.pieces.size() * valueBits / 8 +
                                          lower.pieces.size() * Width(leaves.count) +
                                          upper.pieces.size() * Width(lower.count) +
                                          upper.index.size() * Width(upper.count);
                candidates.push_back({bytes, {leafBits, lowerBits, upperBits}});
            }
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.bytes < b.bytes; });
    candidates.resize(std::min<std::size_t>(candidates.size(), 6));
    Layout best;
    for (const Candidate& c : candidates) {
        Stage split[3];
        split[0] = Split(all, c.bits[0]);
        split[1] = Split(split[0].index, c.bits[1]);
        split[2] = Split(split[1].index, c.bits[2]);
        Layout layout = Build(valueBits, c.bits, split);
        if (best.top.empty() || layout.Bytes() < best.Bytes()) best = std::move(layout);
    }
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::uint32_t>& pointers = k == 2 ? best.top : best.stage[k + 1];
        if (pointers.empty() || *std::max_element(pointers.begin(), pointers.end()) > 0xFFFF) {
            error += std::string(name) + ": an index past 16 bits; ";
            return false;
        }
    }
    std::vector<std::uint32_t> leafBytes;
    if (valueBits == 4) {
        best.stage[0].resize((best.stage[0].size() + 1) / 2 * 2, 0);
        for (std::size_t i = 0; i < best.stage[0].size(); i += 2)
            leafBytes.push_back(best.stage[0][i] | best.stage[0][i + 1] << 4);
    } else {
        leafBytes = best.stage[0];
    }
    const unsigned lowerBytes = best.WidthOf(0), upperBytes = best.WidthOf(1), topBytes = best.WidthOf(2);
    body_ << "// " << best.Bytes() << " bytes: " << best.top.size() << " x " << topBytes << " + "
          << best.stage[2].size() << " x " << upperBytes << " + " << best.stage[1].size() << " x " << lowerBytes
          << " + " << leafBytes.size() << " (" << (valueBits == 4 ? best.stage[0].size() : leafBytes.size())
          << " values of " << valueBits << " bits, in leaves of " << (1u << best.bits[0]) << ").\n"
          << "inline constexpr PropertyTable<PropertyTableShape{" << valueBits << ", " << best.bits[0] << ", "
          << best.bits[1] << ", " << best.bits[2] << ", " << best.steps[0] << ", " << best.steps[1] << ", "
          << best.steps[2] << ", " << lowerBytes << ", " << upperBytes << ", " << topBytes << ", " << leafBytes.size()
          << ", " << best.stage[1].size() << ", " << best.stage[2].size() << "}>\n"
          << "    " << name << " = {{";
    WriteValues(body_, best.top, false);
    body_ << "\n}, {";
    WriteValues(body_, best.stage[2], false);
    body_ << "\n}, {";
    WriteValues(body_, best.stage[1], false);
    body_ << "\n}, {";
    WriteValues(body_, leafBytes, true);
    body_ << "\n}};\n";
    bytes_ += best.Bytes();
    values_.push_back(values);
    return true;
}

void TableWriter::Constant(const char* name, unsigned value) {
    body_ << "inline constexpr unsigned " << name << " = " << value << ";\n";
}

void TableWriter::Array(const char* type, const char* name, const std::vector<std::uint32_t>& values, bool hex) {
    const std::string t = type;
    const std::size_t width = t == "std::uint8_t" ? 1 : t == "std::uint16_t" ? 2 : 4;
    body_ << "inline constexpr " << type << ' ' << name << '[' << values.size() << "] = {";
    WriteValues(body_, values, hex);
    body_ << "\n};\n";
    bytes_ += width * values.size();
}

Table TableWriter::Finish() const {
    Table table;
    table.version = version_;
    table.bytes = bytes_;
    table.values = values_;
    table.text = head_.str() + "// " + std::to_string(bytes_) + " bytes in all.\n" + body_.str();
    return table;
}

}  // namespace unicode_tables
