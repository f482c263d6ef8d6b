// The bidirectional algorithm over one paragraph, in the order of Unicode's
// rules: the paragraph level (P2-P3), the explicit levels (X1-X8), the
// isolating run sequences (X9-X10), then within each sequence the weak
// types (W1-W7), brackets (N0) and other neutrals (N1-N2), and last the
// implicit levels (I1-I2). A line is then ordered on its own (L1-L2).
//
// X9's characters are never taken out of the text: every later step skips
// them, which keeps indices the caller's. The I rules wait until every
// sequence is resolved, so the levels array holds the explicit levels that
// sos and eos compare until then.
#include "bidi.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "property_table.h"

namespace sprite_font_detail {

namespace {

#include "bidi_table.inc"

// The rules below are Unicode 15.0's; a table from other data needs them
// checked against its BidiTest.txt and BidiCharacterTest.txt first.
static_assert(kBidiUnicodeMajor == 15, "the bidirectional rules are Unicode 15's");
static_assert(PropertyTableIsSound(kBidiTable));

using C = BidiClass;

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr int kMaxDepth = 125;            // the deepest explicit level
constexpr std::size_t kMaxPairDepth = 63;  // BD16's bracket stack
// Indices are 32-bit, and a sequence slot's top bit marks the last
// character of an isolating run sequence.
constexpr std::size_t kMaxCount = 0x7FFFFFFF;
constexpr std::uint32_t kLastOfSequence = 0x80000000;

constexpr bool IsIsolateInitiator(C c) noexcept { return c == C::LRI || c == C::RLI || c == C::FSI; }
constexpr bool IsIsolateControl(C c) noexcept { return IsIsolateInitiator(c) || c == C::PDI; }
// N1's neutrals and isolate controls.
constexpr bool IsNeutral(C c) noexcept {
    return c == C::B || c == C::S || c == C::WS || c == C::ON || IsIsolateControl(c);
}
// The direction a resolved type gives its neighbours in N0-N1: numbers count
// as R; ON stands for none.
constexpr C StrongDirection(C c) noexcept {
    return c == C::L ? C::L : c == C::R || c == C::EN || c == C::AN ? C::R : C::ON;
}
constexpr C Sanitized(C c) noexcept {
    return static_cast<std::uint8_t>(c) < kBidiClassCount ? c : C::ON;
}
// U+2329 and U+232A are canonically U+3008 and U+3009: either pairs with
// either.
constexpr char32_t CanonicalBracket(char32_t cp) noexcept {
    return cp == 0x2329 ? 0x3008 : cp == 0x232A ? 0x3009 : cp;
}

// P2-P3 over a whole paragraph, counting isolates open rather than looking
// their ends up (BD9 matches a PDI to the isolate it closes by that count),
// so it needs no memory.
template <typename ClassAt>
std::uint8_t FirstStrongLevel(ClassAt classAt, std::size_t count) noexcept {
    std::size_t open = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const C c = classAt(i);
        if (c == C::B) break;
        if (IsIsolateInitiator(c)) {
            ++open;
        } else if (c == C::PDI) {
            if (open > 0) --open;
        } else if (open == 0 && (c == C::L || c == C::R || c == C::AL)) {
            return c == C::L ? 0 : 1;
        }
    }
    return 0;
}

}  // namespace

std::uint8_t BidiEntryOf(char32_t cp) noexcept { return PropertyOf(kBidiTable, cp); }

char32_t MirroredOf(char32_t cp) noexcept {
    if ((BidiEntryOf(cp) & kBidiHasMirror) == 0) return cp;
    const auto* end = std::end(kBidiMirrorFrom);
    const auto* at = std::lower_bound(std::begin(kBidiMirrorFrom), end, static_cast<std::uint32_t>(cp));
    if (at == end || *at != cp) return cp;
    return static_cast<char32_t>(kBidiMirrorTo[at - std::begin(kBidiMirrorFrom)]);
}

bool BidiScratch::Reserve(std::size_t count) noexcept {
    if (count <= capacity_) return true;
    if (count > kMaxCount) return false;
    std::unique_ptr<std::uint32_t[]> words(new (std::nothrow) std::uint32_t[2 * count]);
    std::unique_ptr<BidiClass[]> types(new (std::nothrow) BidiClass[count]);
    if (!words || !types) return false;
    words_ = std::move(words);
    types_ = std::move(types);
    capacity_ = count;
    return true;
}

// One paragraph's resolution over the scratch's arrays, indexed by the
// paragraph's characters:
//   types_  each character's class as the rules rewrite it;
//   links_  for an isolate initiator its matching PDI and for a PDI its
//           initiator (kNone without); once the sequences are listed, for
//           the opening bracket of a pair the sequence position of its
//           closing one;
//   seq_    the isolating run sequences, one after another (not indexed by
//           character).
class BidiResolver {
public:
    BidiResolver(const char32_t* text, const BidiClass* classes, std::size_t count, std::uint8_t* levels) noexcept
        : text_(text), classes_(classes), n_(static_cast<std::uint32_t>(count)), levels_(levels) {}

    BidiParagraph Run(BidiDirection direction, BidiScratch& scratch) noexcept {
        BidiParagraph result;
        para_ = direction == BidiDirection::RightToLeft ? 1
                : direction == BidiDirection::LeftToRight
                    ? 0
                    : FirstStrongLevel([this](std::size_t i) { return Original(i); }, n_);
        result.level = result.highest = para_;
        // Without room: one level throughout, which shows the text in
        // logical order at least.
        if (!Grow(scratch)) {
            std::fill(levels_, levels_ + n_, para_);
            return result;
        }
        links_ = scratch.words_.get();
        seq_ = links_ + scratch.capacity_;
        types_ = scratch.types_.get();
        for (std::uint32_t i = 0; i < n_; ++i) types_[i] = Original(i);
        MatchIsolates();
        ExplicitLevels();
        const std::uint32_t slots = ListSequences();
        for (std::uint32_t begin = 0, k = 0; k < slots; ++k) {
            if ((seq_[k] & kLastOfSequence) == 0) continue;
            seq_[k] &= ~kLastOfSequence;
            ResolveSequence(seq_ + begin, k + 1 - begin);
            begin = k + 1;
        }
        result.highest = ImplicitLevels();
        result.complete = true;
        return result;
    }

private:
    C Original(std::size_t i) const noexcept { return text_ ? BidiClassOf(text_[i]) : Sanitized(classes_[i]); }
    static bool Removed(C c) noexcept { return IsRemovedByX9(c); }

    bool Grow(BidiScratch& scratch) const noexcept {
        if (n_ <= scratch.capacity_) return true;
        // Half again as much, so that a run of longer paragraphs does not
        // allocate each time; exactly enough when that is too much.
        const std::size_t roomy = std::max<std::size_t>(n_, scratch.capacity_ + scratch.capacity_ / 2);
        return scratch.Reserve(std::min(roomy, kMaxCount)) || scratch.Reserve(n_);
    }

    // BD9: the PDI that closes each isolate initiator. The open initiators
    // form a stack threaded through links_ (each one's link is the one open
    // before it until its PDI comes); a paragraph separator closes them all
    // unmatched.
    void MatchIsolates() noexcept {
        std::uint32_t open = kNone;
        auto unmatchAll = [&] {
            while (open != kNone) {
                const std::uint32_t below = links_[open];
                links_[open] = kNone;
                open = below;
            }
        };
        for (std::uint32_t i = 0; i < n_; ++i) {
            const C c = types_[i];
            links_[i] = kNone;
            if (IsIsolateInitiator(c)) {
                links_[i] = open;
                open = i;
            } else if (c == C::PDI && open != kNone) {
                const std::uint32_t initiator = open;
                open = links_[initiator];
                links_[initiator] = i;
                links_[i] = initiator;
            } else if (c == C::B) {
                unmatchAll();
            }
        }
        unmatchAll();
    }

    // X5c: P2-P3 over the FSI's content, up to its matching PDI or the end
    // of the paragraph, stepping over nested isolates by their links (which
    // keeps a text of many FSIs linear).
    bool IsolateIsRightToLeft(std::uint32_t fsi) const noexcept {
        const std::uint32_t end = links_[fsi] == kNone ? n_ : links_[fsi];
        for (std::uint32_t j = fsi + 1; j < end; ++j) {
            const C c = types_[j];  // not yet rewritten: X runs forward
            if (c == C::L) return false;
            if (c == C::R || c == C::AL) return true;
            if (c == C::B) return false;
            if (IsIsolateInitiator(c)) {
                if (links_[j] == kNone) return false;  // it runs to the paragraph's end
                j = links_[j];
            }
        }
        return false;
    }

    // X1-X8: the explicit embedding level of every character, and the
    // classes that overrides rewrite.
    void ExplicitLevels() noexcept {
        struct Status {
            std::uint8_t level;
            C override;  // L, R, or ON for none
            bool isolate;
        };
        Status stack[kMaxDepth + 2];  // each push raises the level: never more than 127 entries
        std::size_t depth = 1;
        stack[0] = {para_, C::ON, false};
        std::uint32_t overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;
        // The level above the top entry's with the given parity; 0 when it
        // would pass the deepest.
        auto above = [&](bool odd) -> std::uint8_t {
            const int level = stack[depth - 1].level;
            const int next = odd ? (level + 1) | 1 : (level + 2) & ~1;
            return next <= kMaxDepth ? static_cast<std::uint8_t>(next) : 0;
        };
        auto takeTop = [&](std::uint32_t i) {
            const Status& top = stack[depth - 1];
            levels_[i] = top.level;
            if (top.override != C::ON) types_[i] = top.override;
        };
        for (std::uint32_t i = 0; i < n_; ++i) {
            const C c = types_[i];
            switch (c) {
                case C::RLE: case C::LRE: case C::RLO: case C::LRO: {  // X2-X5
                    levels_[i] = stack[depth - 1].level;
                    const std::uint8_t next = above(c == C::RLE || c == C::RLO);
                    if (next != 0 && overflowIsolates == 0 && overflowEmbeddings == 0) {
                        const C override = c == C::RLO ? C::R : c == C::LRO ? C::L : C::ON;
                        stack[depth++] = {next, override, false};
                    } else if (overflowIsolates == 0) {
                        ++overflowEmbeddings;
                    }
                    break;
                }
                case C::RLI: case C::LRI: case C::FSI: {  // X5a-X5c
                    takeTop(i);
                    const bool rtl = c == C::RLI || (c == C::FSI && IsolateIsRightToLeft(i));
                    const std::uint8_t next = above(rtl);
                    if (next != 0 && overflowIsolates == 0 && overflowEmbeddings == 0) {
                        ++validIsolates;
                        stack[depth++] = {next, C::ON, true};
                    } else {
                        ++overflowIsolates;
                    }
                    break;
                }
                case C::PDI:  // X6a
                    if (overflowIsolates > 0) {
                        --overflowIsolates;
                    } else if (validIsolates > 0) {
                        overflowEmbeddings = 0;
                        while (!stack[depth - 1].isolate) --depth;
                        --depth;
                        --validIsolates;
                    }
                    takeTop(i);
                    break;
                case C::PDF:  // X7
                    levels_[i] = stack[depth - 1].level;
                    if (overflowIsolates == 0) {  // else it is inside an isolate that overflowed
                        if (overflowEmbeddings > 0) --overflowEmbeddings;
                        else if (!stack[depth - 1].isolate && depth >= 2) --depth;
                    }
                    break;
                case C::B:  // X8: the paragraph's end closes everything
                    levels_[i] = para_;
                    depth = 1;
                    overflowIsolates = overflowEmbeddings = validIsolates = 0;
                    break;
                case C::BN:  // X9 takes it out; its level comes last
                    levels_[i] = stack[depth - 1].level;
                    break;
                default:  // X6
                    takeTop(i);
                    break;
            }
        }
    }

    // X9-X10 (BD13): the isolating run sequences, each listed whole in seq_
    // with its last slot marked: a level run, then, while the run ends in an
    // isolate initiator with a matching PDI, the run that PDI begins.
    // Returns the slots used.
    std::uint32_t ListSequences() noexcept {
        std::uint32_t used = 0;
        bool any = false;
        std::uint8_t previous = 0;  // the level of the last character kept
        for (std::uint32_t i = 0; i < n_; ++i) {
            if (Removed(types_[i])) continue;
            const bool starts = !any || levels_[i] != previous;
            any = true;
            previous = levels_[i];
            // A run that begins with a matched PDI was taken with the run
            // its initiator ends.
            if (!starts || (Original(i) == C::PDI && links_[i] != kNone)) continue;
            const std::uint8_t level = levels_[i];
            std::uint32_t j = i;
            for (;;) {
                std::uint32_t last = j;
                for (; j < n_ && used < n_; ++j) {
                    if (Removed(types_[j])) continue;
                    if (levels_[j] != level) break;
                    seq_[used++] = j;
                    last = j;
                }
                if (!IsIsolateInitiator(Original(last)) || links_[last] == kNone) break;
                j = links_[last];
            }
            seq_[used - 1] |= kLastOfSequence;
        }
        return used;
    }

    // W1-W7, N0-N2 over one isolating run sequence.
    void ResolveSequence(const std::uint32_t* seq, std::uint32_t m) noexcept {
        auto type = [&](std::uint32_t k) -> C& { return types_[seq[k]]; };
        const std::uint8_t level = levels_[seq[0]];
        const C e = (level & 1) != 0 ? C::R : C::L;
        // sos and eos: the higher of this level and the neighbour's (the
        // paragraph's past either end, and after an isolate initiator left
        // open).
        std::uint8_t before = para_, after = para_;
        for (std::uint32_t j = seq[0]; j-- > 0;) {
            if (!Removed(types_[j])) {
                before = levels_[j];
                break;
            }
        }
        if (!IsIsolateInitiator(Original(seq[m - 1]))) {
            for (std::uint32_t j = seq[m - 1] + 1; j < n_; ++j) {
                if (!Removed(types_[j])) {
                    after = levels_[j];
                    break;
                }
            }
        }
        const C sos = (std::max(level, before) & 1) != 0 ? C::R : C::L;
        const C eos = (std::max(level, after) & 1) != 0 ? C::R : C::L;

        // W1: a mark takes the type before it; after an isolate control, ON.
        C prev = sos;
        for (std::uint32_t k = 0; k < m; ++k) {
            C& t = type(k);
            if (t == C::NSM) t = IsIsolateControl(prev) ? C::ON : prev;
            prev = t;
        }
        // W2-W3: European digits after Arabic letters are Arabic; AL is R.
        C strong = sos;
        for (std::uint32_t k = 0; k < m; ++k) {
            C& t = type(k);
            if (t == C::L || t == C::R || t == C::AL) strong = t;
            else if (t == C::EN && strong == C::AL) t = C::AN;
        }
        for (std::uint32_t k = 0; k < m; ++k)
            if (type(k) == C::AL) type(k) = C::R;
        // W4: one separator between two numbers of a kind joins them.
        for (std::uint32_t k = 1; k + 1 < m; ++k) {
            C& t = type(k);
            if (t != C::ES && t != C::CS) continue;
            const C a = type(k - 1), b = type(k + 1);
            if (a == C::EN && b == C::EN) t = C::EN;
            else if (t == C::CS && a == C::AN && b == C::AN) t = C::AN;
        }
        // W5: terminators beside a European number are part of it.
        for (std::uint32_t k = 0; k < m;) {
            if (type(k) != C::ET) {
                ++k;
                continue;
            }
            std::uint32_t end = k;
            while (end < m && type(end) == C::ET) ++end;
            if ((k > 0 && type(k - 1) == C::EN) || (end < m && type(end) == C::EN))
                for (std::uint32_t j = k; j < end; ++j) type(j) = C::EN;
            k = end;
        }
        // W6-W7: the separators left are neutral; European numbers in left-
        // to-right context are L.
        strong = sos;
        for (std::uint32_t k = 0; k < m; ++k) {
            C& t = type(k);
            if (t == C::ES || t == C::ET || t == C::CS) t = C::ON;
            if (t == C::L || t == C::R) strong = t;
            else if (t == C::EN && strong == C::L) t = C::L;
        }
        if (text_ != nullptr) ResolveBrackets(seq, m, sos, e);
        // N1-N2: neutrals between two of one direction take it, others the
        // embedding direction.
        for (std::uint32_t k = 0; k < m;) {
            if (!IsNeutral(type(k))) {
                ++k;
                continue;
            }
            std::uint32_t end = k;
            while (end < m && IsNeutral(type(end))) ++end;
            const C left = k == 0 ? sos : StrongDirection(type(k - 1));
            const C right = end == m ? eos : StrongDirection(type(end));
            const C to = left == right ? left : e;
            for (std::uint32_t j = k; j < end; ++j) type(j) = to;
            k = end;
        }
    }

    // BD16 and N0: bracket pairs take the direction inside them when it is
    // the embedding direction, else the opposite one inside when the text
    // before them has it too.
    void ResolveBrackets(const std::uint32_t* seq, std::uint32_t m, C sos, C e) noexcept {
        auto type = [&](std::uint32_t k) -> C& { return types_[seq[k]]; };
        struct Open {
            char32_t closer;
            std::uint32_t k;
        };
        Open open[kMaxPairDepth];
        std::size_t depth = 0;
        bool any = false;
        for (std::uint32_t k = 0; k < m; ++k) links_[seq[k]] = kNone;
        for (std::uint32_t k = 0; k < m; ++k) {
            if (type(k) != C::ON) continue;  // not a bracket under an override, nor after W rules
            const char32_t cp = text_[seq[k]];
            const std::uint8_t entry = BidiEntryOf(cp);
            if ((entry & kBidiOpeningBracket) != 0) {
                if (depth == kMaxPairDepth) break;  // too deep: no more pairs in this sequence
                open[depth++] = {CanonicalBracket(MirroredOf(cp)), k};
            } else if ((entry & kBidiClosingBracket) != 0) {
                const char32_t closer = CanonicalBracket(cp);
                for (std::size_t d = depth; d-- > 0;) {
                    if (open[d].closer != closer) continue;
                    links_[seq[open[d].k]] = k;
                    any = true;
                    depth = d;  // pairs close the brackets opened inside them
                    break;
                }
            }
        }
        if (!any) return;
        // Pairs in the order of their opening brackets, each seeing the
        // brackets resolved before it.
        for (std::uint32_t k = 0; k < m; ++k) {
            const std::uint32_t close = links_[seq[k]];
            if (close == kNone) continue;
            bool embedding = false, opposite = false;
            for (std::uint32_t j = k + 1; j < close && !embedding; ++j) {
                const C d = StrongDirection(type(j));
                embedding = d == e;
                opposite = opposite || (d != C::ON && d != e);
            }
            if (!embedding && !opposite) continue;  // N0 d: nothing strong inside
            C to = e;
            if (!embedding) {  // N0 c: the opposite direction when the context before has it
                to = sos;
                for (std::uint32_t j = k; j-- > 0;) {
                    const C d = StrongDirection(type(j));
                    if (d != C::ON) {
                        to = d;
                        break;
                    }
                }
            }
            // Marks on a bracket (W1 made them ON) follow it.
            for (const std::uint32_t bracket : {k, close}) {
                type(bracket) = to;
                for (std::uint32_t j = bracket + 1; j < m && Original(seq[j]) == C::NSM; ++j) type(j) = to;
            }
        }
    }

    // I1-I2 from the resolved types; X9's characters take the level before
    // them. Returns the highest level.
    std::uint8_t ImplicitLevels() noexcept {
        std::uint8_t highest = para_;
        for (std::uint32_t i = 0; i < n_; ++i) {
            const C t = types_[i];
            std::uint8_t& level = levels_[i];
            if (Removed(t)) {
                level = i > 0 ? levels_[i - 1] : para_;
            } else if ((level & 1) == 0) {
                level = static_cast<std::uint8_t>(level + (t == C::R ? 1 : t == C::AN || t == C::EN ? 2 : 0));
            } else if (t == C::L || t == C::EN || t == C::AN) {
                ++level;
            }
            highest = std::max(highest, level);
        }
        return highest;
    }

    const char32_t* text_;
    const BidiClass* classes_;
    std::uint32_t n_;
    std::uint8_t* levels_;
    std::uint8_t para_ = 0;
    std::uint32_t* links_ = nullptr;
    std::uint32_t* seq_ = nullptr;
    C* types_ = nullptr;
};

namespace {

BidiParagraph Resolve(const char32_t* text, const BidiClass* classes, std::size_t count, BidiDirection direction,
                      std::uint8_t* levels, BidiScratch& scratch) noexcept {
    BidiParagraph result;
    result.level = result.highest = direction == BidiDirection::RightToLeft ? 1 : 0;
    if (count == 0 || levels == nullptr) {
        result.complete = count == 0;
        return result;
    }
    if ((text == nullptr && classes == nullptr) || count > kMaxCount) {
        // Nothing to read, or too long to index: one level throughout.
        std::fill(levels, levels + count, result.level);
        return result;
    }
    return BidiResolver(text, classes, count, levels).Run(direction, scratch);
}

// L1-L2 for the line [from, to), the classes read through classAt.
template <typename ClassAt>
void Order(ClassAt classAt, const std::uint8_t* levels, std::size_t from, std::size_t to,
           std::uint8_t paragraphLevel, std::uint8_t* lineLevels, std::uint32_t* visualToLogical) noexcept {
    if (levels == nullptr || lineLevels == nullptr || visualToLogical == nullptr || from >= to || to > kNone)
        return;
    const std::size_t count = to - from;
    for (std::size_t k = 0; k < count; ++k) lineLevels[k] = levels[from + k];
    // L1, from the line's end back: separators, and the whitespace, isolate
    // controls and X9's characters before a separator or the end.
    bool trailing = true;
    for (std::size_t k = count; k-- > 0;) {
        const C c = classAt(from + k);
        if (c == C::B || c == C::S) {
            lineLevels[k] = paragraphLevel;
            trailing = true;
        } else if (c == C::WS || IsIsolateControl(c) || IsRemovedByX9(c)) {
            if (trailing) lineLevels[k] = paragraphLevel;
        } else {
            trailing = false;
        }
    }
    // L2: from the highest level down to the lowest odd one, reverse every
    // stretch at that level or above.
    int highest = 0, lowest = 255;
    for (std::size_t k = 0; k < count; ++k) {
        highest = std::max<int>(highest, lineLevels[k]);
        lowest = std::min<int>(lowest, lineLevels[k]);
    }
    for (std::size_t k = 0; k < count; ++k) visualToLogical[k] = static_cast<std::uint32_t>(from + k);
    auto levelAt = [&](std::size_t k) { return lineLevels[visualToLogical[k] - from]; };
    for (int level = highest; level >= (lowest | 1); --level) {
        for (std::size_t k = 0; k < count;) {
            if (levelAt(k) < level) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < count && levelAt(end) >= level) ++end;
            std::reverse(visualToLogical + k, visualToLogical + end);
            k = end;
        }
    }
}

}  // namespace

BidiParagraph ResolveLevels(const char32_t* text, std::size_t count, BidiDirection direction, std::uint8_t* levels,
                            BidiScratch& scratch) noexcept {
    return Resolve(text, nullptr, count, direction, levels, scratch);
}

BidiParagraph ResolveLevelsOfClasses(const BidiClass* classes, std::size_t count, BidiDirection direction,
                                     std::uint8_t* levels, BidiScratch& scratch) noexcept {
    return Resolve(nullptr, classes, count, direction, levels, scratch);
}

void OrderLine(const char32_t* text, const std::uint8_t* levels, std::size_t from, std::size_t to,
               std::uint8_t paragraphLevel, std::uint8_t* lineLevels, std::uint32_t* visualToLogical) noexcept {
    if (text == nullptr) return;
    Order([text](std::size_t i) { return BidiClassOf(text[i]); }, levels, from, to, paragraphLevel, lineLevels,
          visualToLogical);
}

void OrderLineOfClasses(const BidiClass* classes, const std::uint8_t* levels, std::size_t from, std::size_t to,
                        std::uint8_t paragraphLevel, std::uint8_t* lineLevels,
                        std::uint32_t* visualToLogical) noexcept {
    if (classes == nullptr) return;
    Order([classes](std::size_t i) { return Sanitized(classes[i]); }, levels, from, to, paragraphLevel, lineLevels,
          visualToLogical);
}

}  // namespace sprite_font_detail
