// Single-byte code pages and the UTF-8 front end of measuring and drawing.
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "font_extras.h"
#include "sprite_font.h"
#include "utf8.h"

namespace {

constexpr std::int32_t kNone = -1;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<std::int32_t, 32> kWindows1252High = {
    0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, kNone,  0x017D, kNone,  kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNone,  0x017E, 0x0178};

// The high halves of the other Windows code pages, 0x80..0xFF, written as
// their characters (from the Unicode mapping files); U+FFFD marks a byte the
// code page leaves undefined, which has no character.
constexpr std::array<std::int32_t, 128> HighHalf(std::u8string_view text) {
    std::array<std::int32_t, 128> table{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < table.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        std::int32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) value = value << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        table[count] = value == 0xFFFD ? kNone : value;
        i += 1 + static_cast<std::size_t>(extra);
    }
    // A table of any other length is a typing error: it does not compile.
    if (count != table.size()) throw "a code page's high half has 128 characters";
    return table;
}

// Windows-1250 (Central European).
constexpr std::array<std::int32_t, 128> kWindows1250High = HighHalf(
    u8"€\uFFFD‚\uFFFD„…†‡\uFFFD‰Š‹ŚŤŽŹ\uFFFD‘’“”•–—\uFFFD™š›śťžź"
    u8"\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľż"
    u8"ŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢß"
    u8"ŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙");

// Windows-1251 (Cyrillic).
constexpr std::array<std::int32_t, 128> kWindows1251High = HighHalf(
    u8"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\uFFFD™љ›њќћџ"
    u8"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї"
    u8"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
    u8"абвгдежзийклмнопрстуфхцчшщъыьэюя");

// Windows-1253 (Greek).
constexpr std::array<std::int32_t, 128> kWindows1253High = HighHalf(
    u8"€\uFFFD‚ƒ„…†‡\uFFFD‰\uFFFD‹\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD‘’“”•–—\uFFFD™\uFFFD›\uFFFD\uFFFD\uFFFD\uFFFD"
    u8"\u00A0΅Ά£¤¥¦§¨©\uFFFD«¬\u00AD®―°±²³΄µ¶·ΈΉΊ»Ό½ΎΏ"
    u8"ΐΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡ\uFFFDΣΤΥΦΧΨΩΪΫάέήί"
    u8"ΰαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώ\uFFFD");

// Latin-9 replaces eight Latin-1 characters.
constexpr std::array<std::pair<unsigned char, std::int32_t>, 8> kLatin9Changes = {{
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
}};

}  // namespace

std::int32_t ConvertCodePageToUnicode(std::int32_t codePage, unsigned char byte) noexcept {
    switch (codePage) {
        case CodePageWindows1252:
            return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
        case CodePageWindows1250:
            return byte >= 0x80 ? kWindows1250High[byte - 0x80] : byte;
        case CodePageWindows1251:
            return byte >= 0x80 ? kWindows1251High[byte - 0x80] : byte;
        case CodePageWindows1253:
            return byte >= 0x80 ? kWindows1253High[byte - 0x80] : byte;
        case CodePageLatin1:
            return byte;
        case CodePageLatin9:
            for (const auto& [b, character] : kLatin9Changes)
                if (b == byte) return character;
            return byte;
        default:
            return kNone;
    }
}

namespace {

// A code page's high half by character, sorted, for a search instead of a
// scan: UTF-8 text of a font without glyphs by code point asks this for
// every character that is not ASCII.
struct ReverseHalf {
    std::array<std::pair<std::int32_t, std::uint8_t>, 128> entries{};
    std::size_t count = 0;
};

ReverseHalf MakeReverse(std::int32_t codePage) noexcept {
    ReverseHalf half;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::int32_t character = ConvertCodePageToUnicode(codePage, static_cast<unsigned char>(byte));
        if (character != kNone) half.entries[half.count++] = {character, static_cast<std::uint8_t>(byte)};
    }
    std::sort(half.entries.begin(), half.entries.begin() + static_cast<std::ptrdiff_t>(half.count));
    return half;
}

const ReverseHalf* ReverseOf(std::int32_t codePage) noexcept {
    static const ReverseHalf w1250 = MakeReverse(CodePageWindows1250), w1251 = MakeReverse(CodePageWindows1251),
                             w1252 = MakeReverse(CodePageWindows1252), w1253 = MakeReverse(CodePageWindows1253),
                             latin1 = MakeReverse(CodePageLatin1), latin9 = MakeReverse(CodePageLatin9);
    switch (codePage) {
        case CodePageWindows1250: return &w1250;
        case CodePageWindows1251: return &w1251;
        case CodePageWindows1252: return &w1252;
        case CodePageWindows1253: return &w1253;
        case CodePageLatin1: return &latin1;
        case CodePageLatin9: return &latin9;
        default: return nullptr;
    }
}

}  // namespace

std::int32_t ConvertUnicodeToCodePage(std::int32_t codePage, std::int32_t character) noexcept {
    if (character < 0) return kNone;
    if (character < 0x80) {
        const bool same = ConvertCodePageToUnicode(codePage, static_cast<unsigned char>(character)) == character;
        return same ? character : kNone;
    }
    const ReverseHalf* half = ReverseOf(codePage);
    if (half == nullptr) return kNone;
    const auto* begin = half->entries.data();
    const auto* end = begin + half->count;
    const auto* at = std::lower_bound(begin, end, std::pair<std::int32_t, std::uint8_t>{character, 0});
    // Where a character has two bytes (none of these code pages has), the lower wins.
    return at != end && at->first == character ? at->second : kNone;
}

std::size_t ConvertUtf8ToCodePage(const char* utf8, std::int32_t codePage, char* out,
                                  std::size_t outSize) noexcept {
    std::size_t length = 0;
    if (utf8 != nullptr) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p != 0) {
            // A malformed sequence's bytes are dropped, as drawing drops them.
            const sprite_font_detail::Decoded d = sprite_font_detail::DecodeUtf8(p, nullptr);
            p += d.bytes;
            const std::int32_t character =
                d.c == sprite_font_detail::kMalformed ? kNone : static_cast<std::int32_t>(d.c);
            const std::int32_t byte = character == kNone ? kNone : ConvertUnicodeToCodePage(codePage, character);
            if (byte <= 0) continue;  // not in the code page
            if (out != nullptr && length + 1 < outSize) out[length] = static_cast<char>(byte);
            ++length;
        }
    }
    if (out != nullptr && outSize > 0) out[length < outSize ? length : outSize - 1] = '\0';
    return length;
}
