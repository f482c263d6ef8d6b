/*
 * Turns code page names typed on a command line into the code page constants from sprite_font.h
 * and back into names for messages, and converts characters between code points and UTF-8.
 * CharacterLabel prints through AppendUtf8 and CharacterName to show a character beside its
 * number. ParseCharacterRanges and Utf8Characters both set one flag per code point and then read
 * the flags off in order, so their results come out ascending with no duplicates. Both report
 * failure by an empty optional and a reason written into *why, so why must point at a string.
 */
#include "code_page_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <spritefont/sprite_font.h>

namespace sftools {

std::optional<std::int32_t> ParseCodePage(std::string_view name) {
    // Separators and case vary between tools, so compare without them.
    std::string key;
    // Only '-', '_' and ' ' are dropped and the rest is lowercased, e.g. "ISO_8859-15" becomes
    // "iso885915", which matches Latin-9.
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The names people type for each code page, as tools and editors spell them.
    for (const char* n : {"1252", "windows1252", "cp1252", "win1252"})
        if (key == n) return CodePageWindows1252;
    for (const char* n : {"1250", "windows1250", "cp1250", "win1250", "centraleuropean"})
        if (key == n) return CodePageWindows1250;
    for (const char* n : {"1251", "windows1251", "cp1251", "win1251", "cyrillic"})
        if (key == n) return CodePageWindows1251;
    for (const char* n : {"1253", "windows1253", "cp1253", "win1253", "greek"})
        if (key == n) return CodePageWindows1253;
    for (const char* n : {"latin1", "iso88591", "28591", "l1"})
        if (key == n) return CodePageLatin1;
    for (const char* n : {"latin9", "iso885915", "28605", "l9"})
        if (key == n) return CodePageLatin9;
    return std::nullopt;
}

// For messages: how a person names the code page.
const char* CodePageName(std::int32_t codePage) {
    switch (codePage) {
        case CodePageWindows1250: return "Windows-1250";
        case CodePageWindows1251: return "Windows-1251";
        case CodePageWindows1252: return "Windows-1252";
        case CodePageWindows1253: return "Windows-1253";
        case CodePageLatin1: return "Latin-1";
        case CodePageLatin9: return "Latin-9";
        default: return "an unknown code page";
    }
}

// Four hex digits at least, as Unicode charts write them.
std::string CharacterName(std::int32_t character) {
    char buffer[16];
    // Wider values get more digits, e.g. 0x1F600 prints as U+1F600; the 16-byte buffer leaves room
    // for "U+", eight hex digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character));
    return buffer;
}

std::string CharacterLabel(std::int32_t character) {
    // Spaces and control characters (up to 0x20, 0x7F, and 0x80 to 0xA0, which takes in the
    // no-break space), surrogates, negative values and values past U+10FFFF get their number
    // alone: 0x41 gives "A U+0041" but 0x0A gives "U+000A".
    const bool shown = character > 0x20 && character != 0x7F && !(character >= 0x80 && character <= 0xA0) &&
                       !(character >= 0xD800 && character <= 0xDFFF) && character <= 0x10FFFF;
    std::string label;
    if (shown) {
        AppendUtf8(character, &label);
        label += ' ';
    }
    return label + CharacterName(character);
}

// Tables and messages are printed as UTF-8 whatever the font's code page.
void AppendUtf8(std::int32_t c, std::string* out) {
    // Nothing for what is no character, rather than bytes no terminal shows.
    if (c < 0 || c > 0x10FFFF) return;
    const auto byte = [](std::int32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    // Example: U+00E9 is below 0x800, so it takes two bytes, 0xC0|(0xE9>>6) = 0xC3 and
    // 0x80|(0xE9&0x3F) = 0xA9.
    if (c < 0x80) {
        *out += byte(c);
    // Two, three or four bytes, by how many bits the character needs.
    } else if (c < 0x800) {
        *out += byte(0xC0 | (c >> 6));
        *out += byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += byte(0xE0 | (c >> 12));
        *out += byte(0x80 | ((c >> 6) & 0x3F));
        *out += byte(0x80 | (c & 0x3F));
    } else {
        *out += byte(0xF0 | (c >> 18));
        *out += byte(0x80 | ((c >> 12) & 0x3F));
        *out += byte(0x80 | ((c >> 6) & 0x3F));
        *out += byte(0x80 | (c & 0x3F));
    }
}

namespace {

bool IsSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// "U+XXXX" (1 to 6 hex digits) into a code point.
bool ParseUPlus(std::string_view item, std::uint32_t* out) {
    // The size bounds let one to six hex digits through, so v stays within 32 bits (at most
    // 0xFFFFFF); the caller checks the U+10FFFF limit.
    if (item.size() < 3 || (item[0] != 'U' && item[0] != 'u') || item[1] != '+' || item.size() > 8) return false;
    std::uint32_t v = 0;
    for (char ch : item.substr(2)) {
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
        if (digit < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(digit);
    }
    *out = v;
    return true;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> ParseCharacterRanges(std::string_view text, std::string* why) {
    std::vector<bool> wanted;
    std::size_t start = 0;
    // With "<=" an empty text, or one ending in a comma, still yields a last item, which is empty
    // and so is refused; the loop ends once start passes the end.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view item = text.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        start = comma + 1;
        const std::size_t dash = item.find('-');
        std::uint32_t first = 0, last = 0;
        // Without a dash the one code point is both ends, and the comma expression sets last while
        // keeping the result true. With a dash, "U+41-U+5A" splits into "U+41" and "U+5A"; spaces
        // next to the dash are not trimmed, so "U+41 - U+5A" is refused.
        const bool ok = dash == std::string_view::npos
                            ? ParseUPlus(item, &first) && (last = first, true)
                            : ParseUPlus(item.substr(0, dash), &first) && ParseUPlus(item.substr(dash + 1), &last);
        if (!ok || first > last || last > 0x10FFFF) {
            why->assign(1, '"').append(item).append("\" is no character (U+XXXX) or range (U+XXXX-U+YYYY) up to U+10FFFF");
            return std::nullopt;
        }
        // The flags grow only to the highest code point named, at most 0x110000 entries, so
        // repeated or overlapping ranges simply set the same flags again; zero and surrogates are
        // never set.
        if (wanted.size() <= last) wanted.resize(std::size_t{last} + 1, false);
        for (std::uint32_t c = first; c <= last; ++c)
            if (c != 0 && !IsSurrogate(c)) wanted[c] = true;
    }
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = 0; c < wanted.size(); ++c)
        if (wanted[c]) out.push_back(c);
    return out;
}

std::optional<std::vector<std::uint32_t>> Utf8Characters(std::string_view text, std::string* why) {
    std::vector<bool> seen;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx
        // four; a stray continuation byte or 0xF8 and above gives 0, and ok below fails.
        const std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        std::uint32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // The shortest form only, and only what is a character.
        static constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexing kLeast by length refuses overlong forms, e.g. C0 80 decodes to 0, which is
        // below 0x80. The byte reported is the offset of the lead byte.
        if (!ok || c < kLeast[length] || c > 0x10FFFF || IsSurrogate(c)) {
            *why = "the text is not UTF-8 at byte " + std::to_string(i);
            return std::nullopt;
        }
        i += length;
        // Control characters and the byte order mark are left out only after the bytes have been
        // checked, so badly formed ones still fail; the space 0x20 is kept.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF) continue;
        if (seen.size() <= c) seen.resize(std::size_t{c} + 1, false);
        seen[c] = true;
    }
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = 0; c < seen.size(); ++c)
        if (seen[c]) out.push_back(c);
    return out;
}

}  // namespace sftools
