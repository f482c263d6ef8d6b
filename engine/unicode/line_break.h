// Where lines may end in Unicode text: every code point's line-breaking
// class (Unicode 15.0, from the generated line_break_table.inc) and a
// streaming breaker that the block layout drives while it walks a
// paragraph's code points. Nothing here allocates, and a breaker is a small
// value: a layout that tries a line and backs up keeps a copy of it.
#pragma once

#include <cstdint>

namespace sprite_font_detail {

// Unicode's Line_Break values. XX is 0, so that a code point the data does
// not list is XX. The generator reads these names, so the order here is
// the table's numbering.
enum class LineBreakClass : std::uint8_t {
    XX, BK, CR, LF, NL, CM, ZWJ, SG, WJ, ZW, GL, SP, B2, BA, BB, HY, CB, CL, CP, EX, IN, NS,
    OP, QU, IS, NU, PO, PR, SY, AI, AL, CJ, EB, EM, H2, H3, HL, ID, JL, JV, JT, RI, SA,
};
inline constexpr int kLineBreakClassCount = 43;

inline constexpr const char* kLineBreakClassNames[kLineBreakClassCount] = {
    "XX", "BK", "CR", "LF", "NL", "CM", "ZWJ", "SG", "WJ", "ZW", "GL", "SP", "B2", "BA", "BB",
    "HY", "CB", "CL", "CP", "EX", "IN", "NS", "OP", "QU", "IS", "NU", "PO", "PR", "SY", "AI",
    "AL", "CJ", "EB", "EM", "H2", "H3", "HL", "ID", "JL", "JV", "JT", "RI", "SA",
};

// A table entry: the class in the low six bits and two flags.
inline constexpr std::uint8_t kLineBreakClassMask = 0x3F;
// Means something for three classes only, so one bit serves all three:
// SA: a combining mark (General_Category Mn or Mc), which joins the letter
//     before it; OP and CP: East Asian wide (F, W or H), which a letter or
//     number beside it does not hold on to; BA: a space (General_Category
//     Zs, or the tab), which may hang past a line's end.
inline constexpr std::uint8_t kLineBreakVariant = 0x40;
// An unassigned code point in a pictographic range (Extended_Pictographic
// and General_Category Cn): an emoji modifier after it stays with it.
inline constexpr std::uint8_t kLineBreakUnassignedPictograph = 0x80;

// The table entry of a code point; anything past U+10FFFF is XX.
std::uint8_t LineBreakEntryOf(char32_t cp) noexcept;

// The Line_Break value as Unicode lists it (AI, SA, CJ, XX and the
// surrogates' SG unresolved).
inline LineBreakClass LineBreakClassOf(char32_t cp) noexcept {
    return static_cast<LineBreakClass>(LineBreakEntryOf(cp) & kLineBreakClassMask);
}

// A character a line may end in without the line's width counting it: the
// space, the zero-width space, the tab and the other breaking spaces
// (ideographic space, en and em spaces...). No-break spaces are not.
bool LineBreakSpaceHangs(char32_t cp) noexcept;

// The break before a code point.
enum class BreakAction : std::uint8_t {
    Prohibited,  // the code point stays on the line of the one before it
    Allowed,     // a line may end before it
    Mandatory,   // a line ends before it (after BK, CR, LF or NL)
    Pending,     // not known yet: a later Next settles it (see BreakRules)
};

struct BreakStep {
    BreakAction before;  // the break before the code point just fed
    // The break held open by an earlier Pending: Pending while it still is,
    // Allowed or Prohibited once settled (reported once); Prohibited when
    // nothing is held.
    BreakAction held;
};

// Fed a paragraph's code points in order, tells for each the break before
// it. No break stands before the first code point; one always stands after
// the last (the end of the text), which Next does not report.
//
// One case needs to see ahead: after a currency sign or a percent-like
// sign ($, %, ¥...) an opening bracket stays with it only when a digit
// follows the bracket ("$(12)"), so the break before such a bracket comes
// back Pending. At most one break is ever held, and while it is every other
// break comes back Prohibited (nothing breaks inside a bracket's opening),
// so the caller keeps one position: the code point after the bracket (past
// any combining marks on it) settles the held break in BreakStep::held, and
// Finish settles it at the end of the text.
//
// The whole state is a few bytes and trivially copyable: copy the breaker
// at a break opportunity to resume the walk from there.
class BreakRules {
public:
    BreakStep Next(char32_t cp) noexcept;
    // The end of the text: what a break still held becomes (Allowed when one
    // was held, else Prohibited). The breaker then starts a new text.
    BreakAction Finish() noexcept;

private:
    enum class Number : std::uint8_t { None, Inside, Closed };

    bool started_ = false;
    bool holding_ = false;        // a break before an opening bracket awaits the next unit
    bool afterZwj_ = false;       // the last code point was a zero-width joiner
    bool prevPictograph_ = false; // the last unit is an unassigned pictograph
    bool prevWide_ = false;       // the last unit is an East Asian wide OP or CP
    Number number_ = Number::None;
    LineBreakClass prev_ = LineBreakClass::XX;        // the last unit, resolved
    LineBreakClass beforePrev_ = LineBreakClass::XX;  // the unit before it
    LineBreakClass lastNonSpace_ = LineBreakClass::XX;
    std::uint32_t regionalRun_ = 0;  // regional indicators ending at the last unit
};

}  // namespace sprite_font_detail
