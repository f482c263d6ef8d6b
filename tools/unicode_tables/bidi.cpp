// The bidirectional classes, brackets and mirrored glyphs (see
// engine/unicode/bidi.h): extracted/DerivedBidiClass.txt when it is there
// (its @missing lines give unassigned code points their defaults), otherwise
// UnicodeData.txt's field 4 over the same defaults, written out below;
// BidiBrackets.txt; BidiMirroring.txt, whose pairs are also listed after the
// entries.
#include <algorithm>
#include <fstream>
#include <map>

#include "bidi.h"
#include "properties.h"
#include "ucd.h"

namespace unicode_tables {

namespace {

using sprite_font_detail::BidiClass;

// Without DerivedBidiClass.txt, what it gives the code points UnicodeData.txt
// leaves out: its @missing lines of Unicode 15.0 (blocks of right-to-left
// scripts default to R or AL, the currency symbols to ET, the rest to L) and
// BN for noncharacters and default ignorables (PropList.txt,
// DerivedCoreProperties.txt).
bool FillDefaults(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    // One block-wide default, the class of every code point from first to last inclusive.
    struct Range {
        std::uint32_t first, last;
        BidiClass c;
    };
    // Filled in this order, so where two ranges overlapped the later one would win. The BN pass
    // runs afterwards and overrides all of them.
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
    // The fill end is r.last + 1 because the ranges are inclusive, so 0x0590–0x05FF covers 0x70
    // code points.
    for (const Range& r : kRanges)
        std::fill(classes.begin() + r.first, classes.begin() + r.last + 1, static_cast<std::uint8_t>(r.c));
    // Marks as BN each range of the given file whose property is the one asked for, and leaves
    // other properties' ranges alone.
    auto ignorable = [&](const char* file, const char* property) {
        return ReadRanges(dir + "/" + file, error, [&](std::uint32_t first, std::uint32_t last, const std::string& v) {
            if (v == property)
                std::fill(classes.begin() + first, classes.begin() + last + 1,
                          static_cast<std::uint8_t>(BidiClass::BN));
            return true;
        });
    };
    // Noncharacters and default ignorables override the script-block defaults. The second file is
    // read only if the first succeeded.
    return ignorable("PropList.txt", "Noncharacter_Code_Point") &&
           ignorable("DerivedCoreProperties.txt", "Default_Ignorable_Code_Point");
}

// Every code point's class: from DerivedBidiClass.txt if there is one, else
// UnicodeData.txt over the defaults.
bool ReadClasses(const std::string& dir, std::vector<std::uint8_t>& classes, std::string& error) {
    // L is the baseline that every code point has before any file is applied.
    classes.assign(kCodePoints, static_cast<std::uint8_t>(BidiClass::L));
    // Shared by both sources. An unknown class name appends a message and returns false, and in
    // that case nothing is filled.
    auto fill = [&](std::uint32_t first, std::uint32_t last, const std::string& name) {
        const int c = BidiClassNumber(name);
        if (c < 0) error += "class " + name + " is not one the engine knows; ";
        if (c >= 0) std::fill(classes.begin() + first, classes.begin() + last + 1, static_cast<std::uint8_t>(c));
        return c >= 0;
    };
    // The extracted/ location is tried first, then the top directory. The first that opens is the
    // only one read, and the function returns on it.
    for (const char* derived : {"/extracted/DerivedBidiClass.txt", "/DerivedBidiClass.txt"}) {
        if (!std::ifstream(dir + derived)) continue;
        // The @missing defaults are applied first so that the file's explicit ranges, read next,
        // overwrite them.
        return ReadMissing(dir + derived, error, fill) && ReadRanges(dir + derived, error, fill);
    }
    // The defaults come first, then UnicodeData.txt's field 4 overwrites every code point it
    // lists, ranges included.
    return FillDefaults(dir, classes, error) &&
           ReadUnicodeData(dir, error, [&](std::uint32_t first, std::uint32_t last, const std::vector<std::string>& f) {
               return fill(first, last, f[4]);
           });
}

}  // namespace

int BidiClassNumber(const std::string& name) {
    // Indexed like kBidiClassNames, so long name i must name the same class as short name i.
    // Reordering either list changes the numbers.
    static constexpr const char* kLongNames[sprite_font_detail::kBidiClassCount] = {
        "Left_To_Right", "Right_To_Left", "Arabic_Letter", "European_Number", "European_Separator",
        "European_Terminator", "Arabic_Number", "Common_Separator", "Nonspacing_Mark", "Boundary_Neutral",
        "Paragraph_Separator", "Segment_Separator", "White_Space", "Other_Neutral", "Left_To_Right_Embedding",
        "Left_To_Right_Override", "Right_To_Left_Embedding", "Right_To_Left_Override", "Pop_Directional_Format",
        "Left_To_Right_Isolate", "Right_To_Left_Isolate", "First_Strong_Isolate", "Pop_Directional_Isolate",
    };
    // The index is the class number stored in the table, so "AL" and "Arabic_Letter" both give the
    // same i.
    for (int i = 0; i < sprite_font_detail::kBidiClassCount; ++i)
        if (name == sprite_font_detail::kBidiClassNames[i] || name == kLongNames[i]) return i;
    return -1;
}

bool GenerateBidi(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    std::vector<std::uint8_t> entries;
    // ReadClasses assigns every entry before any flag is ORed in below.
    if (!ReadClasses(dir, entries, error)) return false;

    // A std::map, so iteration is by ascending source code point. That gives kBidiMirrorFrom the
    // order its header text states.
    std::map<std::uint32_t, std::uint32_t> mirrors;
    if (!ReadLines(dir + "/BidiMirroring.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t from = 0, to = 0, unused = 0;
            // A line maps one code point to another. A self-mapping, too few fields or an
            // unparsable code point is rejected.
            if (f.size() < 2 || !ParseRange(f[0], from, unused) || !ParseRange(f[1], to, unused) || from == to)
                return false;
            mirrors[from] = to;
            // The flag marks which entries have a row in the mirror arrays.
            entries[from] |= sprite_font_detail::kBidiHasMirror;
            return true;
        }))
        return false;
    // Read after BidiMirroring.txt, since every bracket's pair is checked against the mirror map.
    if (!ReadLines(dir + "/BidiBrackets.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t cp = 0, pair = 0, unused = 0;
            if (f.size() < 3 || !ParseRange(f[0], cp, unused) || !ParseRange(f[1], pair, unused) ||
                (f[2] != "o" && f[2] != "c"))
                return false;
            // The engine finds a bracket's pair in the mirror list.
            const auto mirror = mirrors.find(cp);
            // A bracket missing from the mirror list, or mirrored to something other than its
            // paired bracket, would make the engine find the wrong pair.
            if (mirror == mirrors.end() || mirror->second != pair) {
                error += "the paired bracket of a bracket is not its mirrored glyph; ";
                return false;
            }
            // "o" marks an opening bracket and "c" a closing one. The lines above already rejected
            // any other value.
            entries[cp] |= f[2] == "o" ? sprite_font_detail::kBidiOpeningBracket
                                       : sprite_font_detail::kBidiClosingBracket;
            return true;
        }))
        return false;
    std::vector<std::uint32_t> from, to;
    // Both vectors are filled in one pass so that from[i] and to[i] stay a pair.
    for (const auto& [a, b] : mirrors) from.push_back(a), to.push_back(b);
    const std::uint32_t largest = mirrors.empty() ? 0 : std::max(mirrors.rbegin()->first, mirrors.rbegin()->second);
    // Both mirror arrays share one element type: std::uint16_t when largest is at most 0xFFFF,
    // otherwise std::uint32_t.
    const char* type = largest <= 0xFFFF ? "std::uint16_t" : "std::uint32_t";

    // Either way of reading the classes gives the same text.
    const std::string version = VersionOf(dir + "/BidiMirroring.txt");
    TableWriter out("bidi", "DerivedBidiClass.txt, or UnicodeData.txt over its defaults; BidiBrackets.txt,\n// "
                    "BidiMirroring.txt",
                    "// kBidiTable: every code point's entry (see bidi.h). The entries with\n"
                    "// kBidiHasMirror are kBidiMirrorFrom, in order; kBidiMirrorTo holds their\n"
                    "// mirrored glyphs.\n",
                    version);
    out.Constant("kBidiUnicodeMajor", static_cast<unsigned>(Major(version)));
    // The class table is written before the mirror arrays, and its failure aborts generation
    // before they are emitted.
    if (!out.PropertyTable("kBidiTable", entries, error)) return false;
    out.Array(type, "kBidiMirrorFrom", from, true);
    out.Array(type, "kBidiMirrorTo", to, true);
    // table is filled only once every part has been written.
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
