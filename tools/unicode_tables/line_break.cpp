// The line-breaking classes (see engine/unicode/line_break.h): LineBreak.txt,
// with EastAsianWidth.txt, DerivedGeneralCategory.txt and emoji-data.txt for
// the two flags.
#include <algorithm>

#include "line_break.h"
#include "properties.h"
#include "ucd.h"

namespace unicode_tables {

namespace {

using sprite_font_detail::LineBreakClass;

int ClassNumber(const std::string& name) {
    return NameIndex(name, sprite_font_detail::kLineBreakClassNames, sprite_font_detail::kLineBreakClassCount);
}

}  // namespace

bool GenerateLineBreak(const std::string& dir, Table& table, std::string& error) {
    error.clear();
    const std::string path = dir + "/LineBreak.txt";
    // XX is the baseline for code points that neither the @missing lines nor the defaults below
    // cover.
    std::vector<std::uint8_t> entries(kCodePoints, static_cast<std::uint8_t>(LineBreakClass::XX));
    // An unknown class name appends a message and returns false, and in that case nothing is
    // filled.
    auto fill = [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
        const int c = ClassNumber(value);
        if (c < 0) error += "class " + value + " is not one the engine knows; ";
        if (c >= 0) std::fill(entries.begin() + first, entries.begin() + last + 1, static_cast<std::uint8_t>(c));
        return c >= 0;
    };
    // @missing lines go first, the header's prose defaults next, and the explicit ranges last, so
    // each layer overrides the one before it.
    if (!ReadMissing(path, error, fill)) return false;
    // What the file's header gives the code points it does not list, in prose.
    fill(0x3400, 0x4DBF, "ID");
    fill(0x4E00, 0x9FFF, "ID");
    fill(0xF900, 0xFAFF, "ID");
    fill(0x20000, 0x2FFFD, "ID");
    fill(0x30000, 0x3FFFD, "ID");
    fill(0x1F000, 0x1FAFF, "ID");
    fill(0x1FC00, 0x1FFFD, "ID");
    fill(0x20A0, 0x20CF, "PR");
    // Explicit LineBreak.txt lines overwrite both default layers.
    if (!ReadRanges(path, error, fill)) return false;

    std::vector<std::string> category;
    // category holds one general category string per code point, and the variant tests compare
    // against it.
    if (!ReadGeneralCategories(dir, category, error)) return false;
    std::vector<bool> wide(kCodePoints, false), pictographic(kCodePoints, false);
    if (!ReadRanges(dir + "/EastAsianWidth.txt", error,
                    [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
                        for (std::uint32_t cp = first; cp <= last; ++cp)
                            wide[cp] = value == "F" || value == "W" || value == "H";
                        return true;
                    }) ||
        !ReadRanges(dir + "/emoji/emoji-data.txt", error,
                    [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
                        // Only Extended_Pictographic is kept. Other emoji-data properties are
                        // skipped.
                        if (value == "Extended_Pictographic")
                            for (std::uint32_t cp = first; cp <= last; ++cp) pictographic[cp] = true;
                        return true;
                    }))
        return false;

    for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
        // The class has to be read before any flag is ORed in, since the entries still hold bare
        // class numbers at this point.
        const auto c = static_cast<LineBreakClass>(entries[cp]);
        bool variant = false;
        // Each class has its own variant test, and a code point matches at most one of these since
        // it has a single class: SA for Mn/Mc marks, OP/CP for wide ones, and BA for Zs or tab.
        if (c == LineBreakClass::SA) variant = category[cp] == "Mn" || category[cp] == "Mc";
        if (c == LineBreakClass::OP || c == LineBreakClass::CP) variant = wide[cp];
        if (c == LineBreakClass::BA) variant = category[cp] == "Zs" || cp == 0x09;
        if (variant) entries[cp] |= sprite_font_detail::kLineBreakVariant;
        // This flag is independent of the variant flag and is set only for pictographic code
        // points that are still unassigned (Cn).
        if (pictographic[cp] && category[cp] == "Cn") entries[cp] |= sprite_font_detail::kLineBreakUnassignedPictograph;
    }

    const std::string version = VersionOf(path);
    TableWriter out("line-break", "LineBreak.txt, EastAsianWidth.txt, DerivedGeneralCategory.txt, emoji-data.txt",
                    "// kLineBreakTable: every code point's entry (see line_break.h).\n", version);
    out.Constant("kLineBreakUnicodeMajor", static_cast<unsigned>(Major(version)));
    // The entries, now carrying both flags, go out as the single property table.
    if (!out.PropertyTable("kLineBreakTable", entries, error)) return false;
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
