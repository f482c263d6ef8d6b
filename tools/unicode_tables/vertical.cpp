// Vertical orientation (see engine/unicode/vertical.h):
//   - every code point's Vertical_Orientation (VerticalOrientation.txt;
//     unlisted: its @missing default, R);
//   - the presentation forms for vertical text: UnicodeData.txt's <vertical>
//     decompositions of one character.
#include <algorithm>
#include <map>
#include <sstream>

#include "properties.h"
#include "ucd.h"
#include "vertical.h"

namespace unicode_tables {

bool GenerateVertical(const std::string& dir, Table& table, std::string& error) {
    using sprite_font_detail::kVerticalOrientationCount;
    using sprite_font_detail::kVerticalOrientationNames;
    error.clear();
    const std::string path = dir + "/VerticalOrientation.txt";
    // Code points listed nowhere keep 0.
    std::vector<std::uint8_t> entries(kCodePoints, 0);
    const auto fill = [&](std::uint32_t first, std::uint32_t last, const std::string& value) {
        const int v = NameIndex(value, kVerticalOrientationNames, kVerticalOrientationCount);
        if (v < 0) {
            error += "vertical orientation " + value + " is not one the engine knows; ";
            return false;
        }
        std::fill(entries.begin() + first, entries.begin() + last + 1, static_cast<std::uint8_t>(v));
        return true;
    };
    // The @missing defaults are applied first, so the file's listed ranges overwrite them. A name
    // fill does not know leaves its own message before the reader's line message.
    if (!ReadMissing(path, error, fill) || !ReadRanges(path, error, fill)) return false;

    std::map<std::uint32_t, std::uint32_t> forms;  // a character, its vertical form
    if (!ReadUnicodeData(dir, error, [&](std::uint32_t, std::uint32_t last, const std::vector<std::string>& f) {
            // ReadUnicodeData accepts only lines of at least six fields, so f[5], the
            // decomposition, exists.
            std::istringstream decomposition(f[5]);
            std::string tag, word, extra;
            decomposition >> tag >> word;
            // Only a "<vertical>" tag followed by exactly one code point is taken.
            if (tag != "<vertical>" || (decomposition >> extra)) return true;  // digraphs stay as they are
            std::uint32_t base = 0, unused = 0;
            if (!ParseRange(word, base, unused)) return false;
            // When several forms share a base, the one read first is kept.
            if (forms.count(base) == 0) forms[base] = last;  // the first form of a character is its own
            return true;
        }))
        return false;
    std::vector<std::uint32_t> bases, list;
    // std::map iterates in key order, so bases comes out ascending and list stays parallel to it.
    for (const auto& [base, form] : forms) {
        // Both arrays are written as std::uint16_t, so any value past U+FFFF is refused.
        if (base > 0xFFFF || form > 0xFFFF) {
            error += "a vertical form past U+FFFF; ";
            return false;
        }
        bases.push_back(base);
        list.push_back(form);
    }

    const std::string version = VersionOf(path);
    TableWriter out("vertical", "VerticalOrientation.txt, UnicodeData.txt",
                    "// kVerticalTable: every code point's VerticalOrientation (see vertical.h).\n"
                    "// kVerticalFormBase, ascending, are the characters with a presentation\n"
                    "// form for vertical text; kVerticalForms[i] is kVerticalFormBase[i]'s.\n",
                    version);
    out.Constant("kVerticalUnicodeMajor", static_cast<unsigned>(Major(version)));
    // PropertyTable fails unless entries holds one value per code point and its indexes fit 16
    // bits.
    if (!out.PropertyTable("kVerticalTable", entries, error)) return false;
    out.Array("std::uint16_t", "kVerticalFormBase", bases, true);
    out.Array("std::uint16_t", "kVerticalForms", list, true);
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
