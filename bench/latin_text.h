#pragma once

// A paragraph of UTF-8 Latin text (German, with umlauts and ß: two-byte
// characters among one-byte ones), shared by the kept-text rows and their
// ImGui peer so that both lay out exactly the same characters. 527
// characters, 548 bytes: about 44 characters a line when wrapped to 12.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char kLatinParagraph[] =
    "\xC3\x9C" "ber den W\xC3\xA4llen der alten Stadt z\xC3\xB6gerte die D\xC3\xA4mmerung; H\xC3\xA4ndler "
    "schlossen ihre L\xC3\xA4" "den, w\xC3\xA4hrend Kinder \xC3\xBC" "ber das Pflaster liefen. J\xC3\xB6rg, der "
    "Schmied, l\xC3\xB6schte die Glut und gr\xC3\xBC\xC3\x9Fte die W\xC3\xA4" "chter am Tor. Dr\xC3\xBC" "ben am "
    "Fluss spiegelten sich Laternen im Wasser, und ein F\xC3\xA4hrmann rief nach sp\xC3\xA4ten G\xC3\xA4sten. "
    "Niemand ahnte, dass die Glocke um Mitternacht ein drittes Mal schlagen w\xC3\xBCrde, leise und fremd, als "
    "k\xC3\xA4me ihr Klang aus einer anderen Zeit. Am Morgen fand man nur Spuren im Tau, die zum Brunnen "
    "f\xC3\xBChrten, und \xC3\xBC" "ber allem lag ein Duft nach Rauch.";

// Characters (code points) of a UTF-8 text: what "per glyph of text" counts.
inline std::size_t Utf8Characters(const char* text) noexcept {
    std::size_t count = 0;
    for (const char* p = text; *p != 0; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++count;
    return count;
}

// The paragraph repeated, a space between repeats, cut after exactly
// characters characters (never inside one).
inline std::string LatinText(std::size_t characters) {
    std::string text;
    const char* p = kLatinParagraph;
    for (std::size_t count = 0; count < characters; ++count) {
        if (*p == 0) {
            text += ' ';
            p = kLatinParagraph;
            continue;
        }
        const char* next = p + 1;
        while ((static_cast<unsigned char>(*next) & 0xC0) == 0x80) ++next;
        text.append(p, next);
        p = next;
    }
    return text;
}
