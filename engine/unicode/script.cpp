// Script lookups and the itemiser. A lookup reads two tables: the script
// number and the extension set with the NeedsShaper flag. The itemiser works on script numbers (the
// table's) and turns them into tags only for its runs.
#include "script.h"

#include <algorithm>
#include <iterator>

#include "bidi.h"
#include "property_table.h"

namespace sprite_font_detail {

namespace {

#include "script_table.inc"

static_assert(kScriptUnicodeMajor == 15, "the script data is Unicode 15's");
static_assert(std::size(kScriptTags) <= kScriptNumberMask + 1u);
static_assert(PropertyTableIsSound(kScriptTable) && PropertyTableIsSound(kScriptExtraTable));

constexpr std::size_t kScriptCount = std::size(kScriptTags);
constexpr std::size_t kSetCount = std::size(kScriptSetStart) - 1;

constexpr std::uint8_t NumberOf(std::uint16_t entry) noexcept {
    return static_cast<std::uint8_t>(entry & kScriptNumberMask);
}
constexpr bool IsReal(std::uint8_t number) noexcept {
    return number != kScriptNumberCommon && number != kScriptNumberInherited;
}

// Whether number is among the extensions an entry names (its own script
// when it names none).
bool ExtensionsHold(std::uint16_t entry, std::uint8_t number) noexcept {
    const std::size_t set = entry >> kScriptExtensionsShift & kScriptExtensionsMask;
    if (set == 0 || set > kSetCount) return NumberOf(entry) == number;
    for (std::size_t k = kScriptSetStart[set]; k < kScriptSetStart[set + 1]; ++k)
        if (kScriptSetMembers[k] == number) return true;
    return false;
}

// U+2329 and U+232A are canonically U+3008 and U+3009: either pairs with
// either.
constexpr char32_t CanonicalBracket(char32_t cp) noexcept {
    return cp == 0x2329 ? 0x3008 : cp == 0x232A ? 0x3009 : cp;
}

std::uint32_t TagOf(std::uint8_t number) noexcept {
    return number < kScriptCount ? kScriptTags[number] : kScriptUnknown;
}

}  // namespace

std::uint16_t ScriptEntryOf(char32_t cp) noexcept {
    return static_cast<std::uint16_t>(PropertyOf(kScriptTable, cp) |
                                      PropertyOf(kScriptExtraTable, cp) << kScriptExtensionsShift);
}

std::uint32_t ScriptOf(char32_t cp) noexcept { return TagOf(NumberOf(ScriptEntryOf(cp))); }

std::size_t ScriptExtensionsOf(char32_t cp, std::uint32_t* scripts, std::size_t capacity) noexcept {
    const std::uint16_t entry = ScriptEntryOf(cp);
    const std::size_t set = entry >> kScriptExtensionsShift & kScriptExtensionsMask;
    if (scripts == nullptr) capacity = 0;
    if (set == 0 || set > kSetCount) {
        if (capacity > 0) scripts[0] = TagOf(NumberOf(entry));
        return 1;
    }
    const std::size_t first = kScriptSetStart[set], count = kScriptSetStart[set + 1] - first;
    for (std::size_t k = 0; k < count && k < capacity; ++k) scripts[k] = TagOf(kScriptSetMembers[first + k]);
    return count;
}

bool HasScriptExtension(char32_t cp, std::uint32_t script) noexcept {
    for (std::size_t number = 0; number < kScriptCount; ++number)
        if (kScriptTags[number] == script) return ExtensionsHold(ScriptEntryOf(cp), static_cast<std::uint8_t>(number));
    return false;
}

ScriptItemizer::ScriptItemizer(const char32_t* text, std::size_t count) noexcept
    : text_(text), n_(text != nullptr ? count : 0) {}

std::uint8_t ScriptItemizer::NextRealScript(std::size_t i) noexcept {
    // ahead_ is the first real script at or after where the last search
    // began, so it is the first at or after any i up to it.
    if (!aheadFound_ || i > ahead_) {
        ahead_ = i > ahead_ ? i : ahead_;
        while (ahead_ < n_ && !IsReal(NumberOf(ScriptEntryOf(text_[ahead_])))) ++ahead_;
        aheadScript_ = ahead_ < n_ ? NumberOf(ScriptEntryOf(text_[ahead_])) : kScriptNumberCommon;
        aheadFound_ = true;
    }
    return aheadScript_;
}

void ScriptItemizer::Push(char32_t closing, std::uint8_t script) noexcept {
    if (bracketCount_ == kScriptBracketDepth) {
        // Full: the outermost bracket is forgotten.
        bracketFirst_ = (bracketFirst_ + 1) % kScriptBracketDepth;
        --bracketCount_;
    }
    brackets_[(bracketFirst_ + bracketCount_) % kScriptBracketDepth] = Bracket{closing, script};
    ++bracketCount_;
}

bool ScriptItemizer::Next(ScriptRun& run) noexcept {
    if (at_ >= n_) return false;
    run.begin = at_;
    // The script of the run, known for the character at at_ when an earlier
    // run ended there.
    std::uint8_t current = next_;
    bool known = at_ > 0;
    std::size_t i = at_;
    if (known) ++i;
    for (; i < n_; ++i) {
        const char32_t cp = text_[i];
        const std::uint16_t entry = ScriptEntryOf(cp);
        const std::uint8_t number = NumberOf(entry);
        // The script this character asks for; current when it stays.
        std::uint8_t wanted = current;
        if (IsReal(number)) {
            if (!known || (number != current && !ExtensionsHold(entry, current))) wanted = number;
        } else if (number == kScriptNumberCommon) {
            const std::uint8_t bidi = BidiEntryOf(cp);
            const bool opens = (bidi & kBidiOpeningBracket) != 0, closes = (bidi & kBidiClosingBracket) != 0;
            bool matched = false;
            if (closes) {
                const char32_t canonical = CanonicalBracket(cp);
                for (std::size_t k = bracketCount_; k-- > 0;) {
                    const Bracket& b = brackets_[(bracketFirst_ + k) % kScriptBracketDepth];
                    if (b.closing != canonical) continue;
                    wanted = b.script;
                    bracketCount_ = k;  // closes the brackets opened inside it too
                    matched = true;
                    break;
                }
            }
            if (!matched && !known) {
                wanted = NextRealScript(i);
            } else if (!matched && !ExtensionsHold(entry, current) && !ExtensionsHold(entry, number)) {
                // Extensions, none of them this run's: the next run's if
                // they hold its script.
                const std::uint8_t after = NextRealScript(i + 1);
                if (ExtensionsHold(entry, after)) wanted = after;
            }
            if (opens) Push(CanonicalBracket(MirroredOf(cp)), wanted);
        } else if (!known) {
            wanted = NextRealScript(i);  // a mark with no base before it
        }
        if (known && wanted != current) {
            next_ = wanted;
            break;
        }
        current = wanted;
        known = true;
    }
    run.end = at_ = i;
    run.script = TagOf(current);
    return true;
}

std::size_t ItemizeScripts(const char32_t* text, std::size_t count, ScriptRun* runs,
                           std::size_t capacity) noexcept {
    if (runs == nullptr) capacity = 0;
    ScriptItemizer items(text, count);
    std::size_t made = 0;
    for (ScriptRun run; items.Next(run); ++made)
        if (made < capacity) runs[made] = run;
    return made;
}

}  // namespace sprite_font_detail
