// The line breaker: pair rules between the unit before a break and the
// code point after it, with what a few rules need to remember (the unit
// before a run of spaces, a number being read, a run of regional
// indicators). A unit is a code point with the combining marks and joiners
// that follow it: they take the class of what they join.
#include "line_break.h"

#include "property_table.h"

namespace sprite_font_detail {

namespace {

#include "line_break_table.inc"

// The rules below are Unicode 15.0's; a table from other data needs them
// checked against its LineBreakTest.txt first.
static_assert(kLineBreakUnicodeMajor == 15, "the line-breaking rules are Unicode 15's");
static_assert(PropertyTableIsSound(kLineBreakTable));

using C = LineBreakClass;

// The classes the pair rules never see, mapped onto those they do: the
// ambiguous, the surrogates and the unknown act as letters, Southeast Asian
// letters too (a dictionary would find their word breaks; without one they
// hold together as a word) and their marks as marks, conditional
// Japanese starters as non-starters (the strict style: "ッ" never begins a
// line).
C Resolved(std::uint8_t entry) noexcept {
    const C c = static_cast<C>(entry & kLineBreakClassMask);
    switch (c) {
        case C::AI: case C::SG: case C::XX: return C::AL;
        case C::SA: return (entry & kLineBreakVariant) != 0 ? C::CM : C::AL;
        case C::CJ: return C::NS;
        default: return c;
    }
}

bool IsLetter(C c) noexcept { return c == C::AL || c == C::HL; }
bool IsAffix(C c) noexcept { return c == C::PR || c == C::PO; }
bool IsHangul(C c) noexcept { return c == C::JL || c == C::JV || c == C::JT || c == C::H2 || c == C::H3; }

}  // namespace

std::uint8_t LineBreakEntryOf(char32_t cp) noexcept { return PropertyOf(kLineBreakTable, cp); }

bool LineBreakSpaceHangs(char32_t cp) noexcept {
    const std::uint8_t entry = LineBreakEntryOf(cp);
    const C c = static_cast<C>(entry & kLineBreakClassMask);
    return c == C::SP || c == C::ZW || (c == C::BA && (entry & kLineBreakVariant) != 0);
}

BreakStep BreakRules::Next(char32_t cp) noexcept {
    const std::uint8_t entry = LineBreakEntryOf(cp);
    C c = Resolved(entry);
    const C p = prev_;
    const bool joins = c == C::CM || c == C::ZWJ;
    // A mark or joiner after anything but a break or a space belongs to it.
    const bool absorbed = started_ && joins && p != C::BK && p != C::CR && p != C::LF && p != C::NL &&
                          p != C::SP && p != C::ZW;

    BreakStep step{BreakAction::Prohibited, BreakAction::Prohibited};
    if (holding_) {
        // The held break stands before an opening bracket after a currency
        // or percent sign: it holds when a digit comes next.
        if (absorbed) {
            step.held = BreakAction::Pending;
        } else {
            step.held = c == C::NU ? BreakAction::Prohibited : BreakAction::Allowed;
            holding_ = false;
        }
    }
    const bool afterJoiner = afterZwj_;
    afterZwj_ = c == C::ZWJ;
    if (absorbed) return step;  // the unit goes on; nothing else changes
    if (joins) c = C::AL;       // a lone mark acts as a letter

    BreakAction before = BreakAction::Allowed;
    const C q = lastNonSpace_;  // the unit before any spaces that end at p
    if (!started_) {
        before = BreakAction::Prohibited;  // nothing before the first
    } else if (p == C::BK || p == C::LF || p == C::NL || (p == C::CR && c != C::LF)) {
        before = BreakAction::Mandatory;
    } else if (p == C::CR || c == C::BK || c == C::CR || c == C::LF || c == C::NL || c == C::SP || c == C::ZW) {
        before = BreakAction::Prohibited;  // CR LF stay together; nothing breaks before a break or a space
    } else if (q == C::ZW) {
        before = BreakAction::Allowed;     // after a zero-width space, past any spaces
    } else if (afterJoiner || c == C::WJ || p == C::WJ || p == C::GL ||
               (c == C::GL && p != C::SP && p != C::BA && p != C::HY) ||
               c == C::CL || c == C::CP || c == C::EX || c == C::IS || c == C::SY) {
        before = BreakAction::Prohibited;  // joiners, glue, and closing punctuation stays with what it closes
    } else if (q == C::OP || (q == C::QU && c == C::OP) || ((q == C::CL || q == C::CP) && c == C::NS) ||
               (q == C::B2 && c == C::B2)) {
        before = BreakAction::Prohibited;  // these hold on across spaces
    } else if (p == C::SP) {
        before = BreakAction::Allowed;
    } else if (c == C::QU || p == C::QU) {
        before = BreakAction::Prohibited;
    } else if (c == C::CB || p == C::CB) {
        before = BreakAction::Allowed;
    } else if (c == C::BA || c == C::HY || c == C::NS || p == C::BB ||
               ((p == C::HY || p == C::BA) && beforePrev_ == C::HL) || (p == C::SY && c == C::HL) ||
               c == C::IN) {
        before = BreakAction::Prohibited;
    } else if ((IsLetter(p) && c == C::NU) || (p == C::NU && IsLetter(c)) ||
               (p == C::PR && (c == C::ID || c == C::EB || c == C::EM)) ||
               ((p == C::ID || p == C::EB || p == C::EM) && c == C::PO) ||
               (IsAffix(p) && IsLetter(c)) || (IsLetter(p) && IsAffix(c))) {
        before = BreakAction::Prohibited;
    } else if ((IsAffix(p) && c == C::NU) || (p == C::HY && c == C::NU) ||
               (number_ == Number::Inside &&
                (c == C::NU || c == C::SY || c == C::IS || c == C::CL || c == C::CP)) ||
               (number_ != Number::None && IsAffix(c))) {
        before = BreakAction::Prohibited;  // numbers with their signs, separators and brackets
    } else if (IsAffix(p) && c == C::OP) {
        before = BreakAction::Pending;     // "$(12)" holds, "$(a)" may break: the next unit tells
    } else if ((p == C::JL && (c == C::JL || c == C::JV || c == C::H2 || c == C::H3)) ||
               ((p == C::JV || p == C::H2) && (c == C::JV || c == C::JT)) ||
               ((p == C::JT || p == C::H3) && c == C::JT) || (IsHangul(p) && c == C::PO) ||
               (p == C::PR && IsHangul(c))) {
        before = BreakAction::Prohibited;  // Hangul syllables
    } else if ((IsLetter(p) && IsLetter(c)) || (p == C::IS && IsLetter(c))) {
        before = BreakAction::Prohibited;
    } else if (((IsLetter(p) || p == C::NU) && c == C::OP && (entry & kLineBreakVariant) == 0) ||
               (p == C::CP && !prevWide_ && (IsLetter(c) || c == C::NU))) {
        before = BreakAction::Prohibited;  // "f(x)": narrow brackets hold on to letters
    } else if (p == C::RI && c == C::RI && (regionalRun_ & 1u) != 0) {
        before = BreakAction::Prohibited;  // flags are pairs of regional indicators
    } else if (c == C::EM && (p == C::EB || prevPictograph_)) {
        before = BreakAction::Prohibited;  // an emoji and its modifier
    }
    step.before = before;

    if (c == C::NU) {
        number_ = Number::Inside;
    } else if (number_ == Number::Inside && (c == C::CL || c == C::CP)) {
        number_ = Number::Closed;
    } else if (number_ != Number::Inside || (c != C::SY && c != C::IS)) {
        number_ = Number::None;
    }
    regionalRun_ = c != C::RI ? 0 : p == C::RI ? regionalRun_ + 1 : 1;
    beforePrev_ = p;
    prev_ = c;
    if (c != C::SP) lastNonSpace_ = c;
    prevWide_ = (c == C::OP || c == C::CP) && (entry & kLineBreakVariant) != 0;
    prevPictograph_ = (entry & kLineBreakUnassignedPictograph) != 0;
    holding_ = before == BreakAction::Pending;
    started_ = true;
    return step;
}

BreakAction BreakRules::Finish() noexcept {
    const BreakAction held = holding_ ? BreakAction::Allowed : BreakAction::Prohibited;
    *this = BreakRules{};
    return held;
}

}  // namespace sprite_font_detail
