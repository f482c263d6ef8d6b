// Grapheme clusters (UAX #29's extended grapheme clusters, Unicode 15.0,
// with 15.1's GB9c): the runs of code points a reader takes for one
// character, such as a letter with its combining marks, a flag (two
// regional indicators), an emoji joined to others by zero-width joiners, a
// Hangul syllable spelt in jamo, an Indic conjunct (consonants joined by a
// virama), CR LF. Every code point's class comes from the generated
// grapheme_table.inc; a small breaker applies the rules to code points fed
// in order, and two walks apply it to UTF-8:
//
//   for (std::size_t at = 0; at < length; at = NextGraphemeBoundary(text, length, at)) ...
//   ForEachGrapheme(text, length, [&](std::size_t begin, std::size_t end) { ... });
//
// The UTF-8 walks decode as the layout's walk does (DecodeUtf8 in walk.h):
// an ill-formed sequence is one replacement character, as long as the walk
// takes it to be, so that clusters begin and end where the layout's
// characters do. A 0 byte is a control, a cluster of its own, so the
// clusters before it are the same whether or not a walk stops there.
//
// Nothing allocates or throws, and nothing reads outside text[0, length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sprite_font_detail {

// Unicode's Grapheme_Cluster_Break values, and Extended_Pictographic, which
// the rules use as one more (no code point has both it and another value),
// and the consonants GB9c joins (Unicode 15.1's Indic_Conjunct_Break=
// Consonant, which 15.0's data lacks: the generator takes the consonants of
// IndicSyllabicCategory.txt in Devanagari, Bengali, Gujarati, Oriya, Telugu
// and Malayalam, all Other otherwise). Other is 0, so that a code point the
// data does not list is Other. The generator reads these names, so the
// order here is the table's numbering.
enum class GraphemeClass : std::uint8_t {
    Other, CR, LF, Control, Extend, ZWJ, RegionalIndicator, Prepend, SpacingMark,
    L, V, T, LV, LVT, ExtendedPictographic, ConjunctConsonant,
};
inline constexpr int kGraphemeClassCount = 16;

inline constexpr const char* kGraphemeClassNames[kGraphemeClassCount] = {
    "Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator", "Prepend", "SpacingMark",
    "L", "V", "T", "LV", "LVT", "Extended_Pictographic", "Conjunct_Consonant",
};

// The viramas that link the consonants around them into one cluster
// (15.1's Indic_Conjunct_Break=Linker): those of the six scripts above,
// every one Extend. Six code points: no table needed.
constexpr bool IsConjunctLinker(char32_t cp) noexcept {
    // U+x4D or U+xCD in the 128-code-point blocks 0, 1, 3, 4, 6 and 8 from U+0900.
    const char32_t d = cp - 0x900;
    return d < 0x480 && (d & 0x7F) == 0x4D && (0x15Bu >> (d >> 7) & 1u) != 0;
}
static_assert(IsConjunctLinker(0x94D) && IsConjunctLinker(0x9CD) && IsConjunctLinker(0xACD) &&
              IsConjunctLinker(0xB4D) && IsConjunctLinker(0xC4D) && IsConjunctLinker(0xD4D) &&
              !IsConjunctLinker(0xA4D) && !IsConjunctLinker(0xBCD) && !IsConjunctLinker(0xCCD) &&
              !IsConjunctLinker(0xDCA) && !IsConjunctLinker(0x8CD));

// The classes below U+0300 (ASCII, Latin-1, Latin Extended, the IPA and
// the spacing modifier letters), so that Latin text never needs the table:
// the controls (C0, DEL, C1 and the soft hyphen), © and ®, and Other. The
// generator checks the data agrees.
inline constexpr char32_t kGraphemeLatinEnd = 0x300;
constexpr GraphemeClass LatinGraphemeClass(char32_t cp) noexcept {
    using C = GraphemeClass;
    if (cp >= 0x20 && cp < 0x7F) return C::Other;
    if (cp == '\r' || cp == '\n') return cp == '\r' ? C::CR : C::LF;
    if (cp < 0xA0 || cp == 0xAD) return C::Control;
    return cp == 0xA9 || cp == 0xAE ? C::ExtendedPictographic : C::Other;
}

// The class of a code point from the table; anything past U+10FFFF is
// Other.
GraphemeClass TableGraphemeClass(char32_t cp) noexcept;

inline GraphemeClass GraphemeClassOf(char32_t cp) noexcept {
    return cp < kGraphemeLatinEnd ? LatinGraphemeClass(cp) : TableGraphemeClass(cp);
}

// Per class before a possible boundary, the classes after it that join it
// (GB3-GB9b), one bit each; the last entry is the start of a text, which
// joins everything. GB11-GB13 depend on more than the pair and come on top.
inline constexpr int kGraphemeStart = kGraphemeClassCount;
inline constexpr auto kGraphemeJoins = [] {
    using C = GraphemeClass;
    auto bit = [](C c) { return 1 << static_cast<int>(c); };
    const int marks = bit(C::Extend) | bit(C::ZWJ) | bit(C::SpacingMark);  // GB9, GB9a
    const int controls = bit(C::CR) | bit(C::LF) | bit(C::Control);       // GB4, GB5
    int of[kGraphemeClassCount + 1] = {};
    for (int& joins : of) joins = marks;
    of[int(C::CR)] = bit(C::LF);  // GB3
    of[int(C::LF)] = 0;
    of[int(C::Control)] = 0;
    of[int(C::Prepend)] = ~controls & ((1 << kGraphemeClassCount) - 1);  // GB9b
    of[int(C::L)] |= bit(C::L) | bit(C::V) | bit(C::LV) | bit(C::LVT);  // GB6
    of[int(C::LV)] |= bit(C::V) | bit(C::T);                            // GB7
    of[int(C::V)] |= bit(C::V) | bit(C::T);
    of[int(C::LVT)] |= bit(C::T);  // GB8
    of[int(C::T)] |= bit(C::T);
    of[kGraphemeStart] = 0xFFFF;
    struct Joins {
        std::uint16_t of[kGraphemeClassCount + 1];
    } j{};
    for (int i = 0; i <= kGraphemeClassCount; ++i) j.of[i] = static_cast<std::uint16_t>(of[i]);
    return j;
}();

// Fed a text's code points (or their classes) in order, tells for each
// whether a cluster boundary stands before it: never before the first; one
// always stands after the last (the end of the text), which Next does not
// report. The state is four bytes and trivially copyable.
class GraphemeBreaker {
public:
    bool Next(char32_t cp) noexcept {
        const GraphemeClass c = GraphemeClassOf(cp);
        return NextClass(c, conjunct_ != kNoConjunct && c == GraphemeClass::Extend && IsConjunctLinker(cp));
    }
    // A value past ConjunctConsonant counts as Other. A class alone does not
    // tell a linking virama (linker) from other marks.
    bool NextClass(GraphemeClass c, bool linker = false) noexcept;

private:
    // Where an emoji ZWJ sequence stands (GB11).
    enum : std::uint8_t { kNoPictograph, kPictograph, kPictographJoiner };
    // Where a conjunct stands (GB9c): after a consonant and marks, and a linker among them.
    static constexpr std::uint8_t kNoConjunct = 0, kConsonant = 1, kLinked = 2;

    std::uint8_t prev_ = kGraphemeStart;
    std::uint8_t emoji_ = kNoPictograph;
    std::uint8_t conjunct_ = kNoConjunct;
    bool oddRegional_ = false;  // the run of regional indicators ending here is odd
};

inline bool GraphemeBreaker::NextClass(GraphemeClass c, bool linker) noexcept {
    using C = GraphemeClass;
    const unsigned k = static_cast<unsigned>(c) < kGraphemeClassCount ? static_cast<unsigned>(c) : 0u;
    c = static_cast<C>(k);
    // emoji_ is kPictographJoiner only right after a ZWJ, oddRegional_ only
    // right after a regional indicator, so neither needs prev_ checked.
    const bool joins = (kGraphemeJoins.of[prev_] >> k & 1u) != 0 ||
                       (c == C::ExtendedPictographic && emoji_ == kPictographJoiner) ||  // GB11
                       (c == C::RegionalIndicator && oddRegional_) ||                    // GB12, GB13
                       (c == C::ConjunctConsonant && conjunct_ == kLinked);               // GB9c
    conjunct_ = c == C::ConjunctConsonant               ? kConsonant
                : linker                                ? kLinked
                : c == C::Extend || c == C::ZWJ         ? conjunct_
                                                        : kNoConjunct;
    emoji_ = c == C::ExtendedPictographic                  ? kPictograph
             : emoji_ == kPictograph && c == C::Extend     ? kPictograph
             : emoji_ == kPictograph && c == C::ZWJ        ? kPictographJoiner
                                                           : kNoPictograph;
    oddRegional_ = c == C::RegionalIndicator && !oddRegional_;
    prev_ = static_cast<std::uint8_t>(k);
    return !joins;
}

// The end of the cluster that begins at byte at of the UTF-8 text[0, length):
// the next boundary, at + 1 to length. at should be a boundary (0, or what
// this returned); at any other byte the cluster is read as if the text began
// there. length when at is at or past it or text is null.
std::size_t NextGraphemeBoundary(const char* text, std::size_t length, std::size_t at) noexcept;

// Whether one ASCII byte at text[at] is a whole cluster: anything but CR,
// followed by the end or more ASCII (which no rule joins to it).
inline bool IsAsciiCluster(const char* text, std::size_t length, std::size_t at) noexcept {
    const auto b = static_cast<unsigned char>(text[at]);
    return b < 0x80 && b != '\r' && (at + 1 == length || static_cast<unsigned char>(text[at + 1]) < 0x80);
}

// Calls visit(begin, end) with the byte range of each cluster of the UTF-8
// text[0, length), in order; nothing for a null text. A visitor that
// returns bool ends the walk by returning false, and the walk then returns
// false.
template <typename Visit>
bool ForEachGrapheme(const char* text, std::size_t length, Visit&& visit) {
    if (text == nullptr) return true;
    std::size_t at = 0;
    while (at < length) {
        const std::size_t end = IsAsciiCluster(text, length, at) ? at + 1 : NextGraphemeBoundary(text, length, at);
        if constexpr (std::is_same_v<decltype(visit(at, end)), bool>) {
            if (!visit(at, end)) return false;
        } else {
            visit(at, end);
        }
        at = end;
    }
    return true;
}

}  // namespace sprite_font_detail
