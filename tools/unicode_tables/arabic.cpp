// Arabic joining (see engine/unicode/arabic_joining.h):
//   - every code point's joining type (ArabicShaping.txt; a code point it
//     does not list is T when UnicodeData.txt gives it General_Category Mn,
//     Me or Cf, else U, as the file's header says), with a flag for the
//     letters that have presentation forms;
//   - those letters' presentation forms: UnicodeData.txt's compatibility
//     decompositions <isolated>, <final>, <initial> and <medial> of one
//     character;
//   - the lam-alef ligatures: the decompositions of lam and a letter of
//     joining group ALEF.
#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "arabic_joining.h"
#include "properties.h"
#include "ucd.h"

namespace unicode_tables {

bool GenerateArabic(const std::string& dir, Table& table, std::string& error) {
    using sprite_font_detail::JoiningType;
    // The lam that, followed by a letter whose ArabicShaping.txt group is ALEF in a two-part
    // decomposition, makes a lam-alef ligature.
    constexpr std::uint32_t kLam = 0x0644;
    error.clear();
    // Every entry starts as U. Listed code points get their ArabicShaping.txt type, and unlisted
    // marks and format characters become T further down.
    std::vector<std::uint8_t> entries(kCodePoints, static_cast<std::uint8_t>(JoiningType::U));
    // Records which code points ArabicShaping.txt gave a type, so that the Mn/Me/Cf pass below
    // never overrides a listed code point with T.
    std::vector<bool> listed(kCodePoints, false);
    // Joining group by code point, from the fourth field. The lam-alef test looks the second part
    // of a decomposition up here to find letters of group ALEF.
    std::map<std::uint32_t, std::string> groups;
    if (!ReadLines(dir + "/ArabicShaping.txt", error, [&](const std::vector<std::string>& f) {
            std::uint32_t first = 0, last = 0;
            // A line must have at least four fields and a valid code point or range in the first
            // one, or the lambda returns false.
            if (f.size() < 4 || !ParseRange(f[0], first, last)) return false;
            // The type's index in the engine's own name list becomes the entry value, so a name
            // the engine lacks stops generation instead of being dropped.
            const int t = NameIndex(f[2], sprite_font_detail::kJoiningTypeNames, sprite_font_detail::kJoiningTypeCount);
            if (t < 0) {
                error += "joining type " + f[2] + " is not one the engine knows; ";
                return false;
            }
            for (std::uint32_t cp = first; cp <= last; ++cp) {
                entries[cp] = static_cast<std::uint8_t>(t);
                listed[cp] = true;
                groups[cp] = f[3];
            }
            return true;
        }))
        return false;

    // Forms by the letter they are a form of; ligatures by their alef.
    std::map<std::uint32_t, std::array<std::uint32_t, sprite_font_detail::kJoiningFormCount>> forms;
    // Keyed by the alef, so that after iteration the alefs come out ascending and each one's
    // isolated and final ligatures stay beside it.
    std::map<std::uint32_t, std::array<std::uint32_t, 2>> lamAlef;
    // Ordered to match the engine's form indices: 0 isolated, 1 final, 2 initial, 3 medial. A
    // "<final>" tag therefore fills slot 1 of its letter's array.
    static constexpr const char* kTags[] = {"<isolated>", "<final>", "<initial>", "<medial>"};
    if (!ReadUnicodeData(dir, error, [&](std::uint32_t first, std::uint32_t last, const std::vector<std::string>& f) {
            // Only code points absent from ArabicShaping.txt become transparent, as its header
            // prescribes. Listed ones keep their explicit type.
            if (f[2] == "Mn" || f[2] == "Me" || f[2] == "Cf")
                for (std::uint32_t i = first; i <= last; ++i)
                    if (!listed[i]) entries[i] = static_cast<std::uint8_t>(JoiningType::T);
            std::istringstream decomposition(f[5]);
            std::string tag, word;
            std::vector<std::uint32_t> parts;
            // The first word is the tag. A canonical decomposition has no tag, so its first code
            // point lands here, matches no entry of kTags and is ignored.
            decomposition >> tag;
            while (decomposition >> word) {
                std::uint32_t part = 0, unused = 0;
                // Each word is a single code point, so only the first bound of ParseRange is used.
                if (!ParseRange(word, part, unused)) return false;
                parts.push_back(part);
            }
            for (int form = 0; form < sprite_font_detail::kJoiningFormCount; ++form) {
                if (tag != kTags[form]) continue;
                if (parts.size() == 1) {
                    // std::map::operator[] value-initialises a new array to zeros, so a nonzero
                    // slot means this letter already has a form of this kind.
                    std::uint32_t& slot = forms[parts[0]][static_cast<std::size_t>(form)];
                    if (slot != 0) {
                        error += "two presentation forms of one letter in one form; ";
                        return false;
                    }
                    // last is the presentation form's own code point, which is stored in the
                    // letter's slot for this form.
                    slot = last;
                } else if (parts.size() == 2 && parts[0] == kLam && groups[parts[1]] == "ALEF") {
                    // lamAlef holds only two slots, isolated (0) and final (1). An initial or
                    // medial ligature (form 2 or 3) has no place in them.
                    if (form > 1) {
                        error += "a lam-alef ligature that is not isolated or final; ";
                        return false;
                    }
                    lamAlef[parts[1]][static_cast<std::size_t>(form)] = last;
                }
            }
            return true;
        }))
        return false;
    // Both maps must be non-empty. This also keeps the max_element calls below off empty ranges.
    if (forms.empty() || lamAlef.empty()) {
        error += dir + "/UnicodeData.txt gives no presentation forms";
        return false;
    }
    std::vector<std::uint32_t> bases, formList, alefs, ligatures;
    for (const auto& [base, four] : forms) {
        // Letters with forms must be 16-bit and must not be transparent, because their numbers are
        // written into std::uint16_t kArabicFormBase and their entries carry the flag.
        if (base > 0xFFFF || entries[base] == static_cast<std::uint8_t>(JoiningType::T)) {
            error += "a presentation form of a transparent or astral character; ";
            return false;
        }
        // The flag is ORed above the joining type, so the entry still yields its type once the
        // flag is masked off.
        entries[base] |= sprite_font_detail::kJoiningHasForms;
        bases.push_back(base);
        // Four slots per letter, with 0 for a missing form. Letter i's medial form is at
        // kArabicForms[4i + 3], so the second letter's is at index 7.
        formList.insert(formList.end(), four.begin(), four.end());
    }
    for (const auto& [alef, two] : lamAlef) {
        alefs.push_back(alef);
        ligatures.insert(ligatures.end(), two.begin(), two.end());
    }
    // Every form and ligature must fit the std::uint16_t arrays written below. A zero for a
    // missing form never exceeds the bound.
    if (*std::max_element(formList.begin(), formList.end()) > 0xFFFF ||
        *std::max_element(ligatures.begin(), ligatures.end()) > 0xFFFF) {
        error += "a presentation form past U+FFFF; ";
        return false;
    }

    // The Unicode version is taken from ArabicShaping.txt's header, and its major number is stored
    // alongside the table.
    const std::string version = VersionOf(dir + "/ArabicShaping.txt");
    TableWriter out("arabic", "ArabicShaping.txt, UnicodeData.txt",
                    "// kArabicTable: every code point's entry (see arabic_joining.h). The\n"
                    "// entries with kJoiningHasForms are kArabicFormBase, in order; the four\n"
                    "// kArabicForms from 4 x its index are its isolated, final, initial and\n"
                    "// medial forms (0: none). The lam-alef ligature of kArabicLamAlefAlef[i] is\n"
                    "// kArabicLamAlef[2i] isolated, kArabicLamAlef[2i + 1] final.\n",
                    version);
    out.Constant("kArabicUnicodeMajor", static_cast<unsigned>(Major(version)));
    // The per-code-point entries go through PropertyTable, which can fail with a message, before
    // the four plain arrays.
    if (!out.PropertyTable("kArabicTable", entries, error)) return false;
    out.Array("std::uint16_t", "kArabicFormBase", bases, true);
    out.Array("std::uint16_t", "kArabicForms", formList, true);
    out.Array("std::uint16_t", "kArabicLamAlefAlef", alefs, true);
    out.Array("std::uint16_t", "kArabicLamAlef", ligatures, true);
    // table is assigned only after every step has succeeded, so a failure never leaves a partial
    // table behind.
    table = out.Finish();
    return true;
}

}  // namespace unicode_tables
