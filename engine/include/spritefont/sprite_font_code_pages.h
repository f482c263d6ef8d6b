// sprite_font_code_pages.h - UTF-8 text with a font made for a single-byte
// code page.
//
// The byte forms never decode: every byte is a glyph slot. UTF-8 calls
// read a font without glyphs by code
// point through its code page with these tables. A character the code page
// lacks, and every byte of a malformed sequence, is dropped, just as a glyph
// without a record is skipped.
//
// Threads: any; the tables never change.
#pragma once

#include <cstddef>
#include <cstdint>

enum CodePage : std::int32_t {
    CodePageFontDefault = 0,     // as a Utf8 argument: the font's own code page, else 1252
    CodePageWindows1250 = 1250,  // Central European (Windows)
    CodePageWindows1251 = 1251,  // Cyrillic (Windows)
    CodePageWindows1253 = 1253,  // Greek (Windows)
    CodePageWindows1252 = 1252,  // Western European (Windows); the demonstration's
    CodePageLatin1 = 28591,      // ISO 8859-1
    CodePageLatin9 = 28605,      // ISO 8859-15 (Latin-1 with the euro sign, Š, Ž, Œ, Ÿ)
};

// The Unicode character of a byte in the code page, or -1 where the byte
// has none (or the code page is unknown). Byte 0 maps to U+0000.
std::int32_t ConvertCodePageToUnicode(std::int32_t codePage, unsigned char byte) noexcept;
// The byte of a Unicode character in the code page, or -1 where it has none.
std::int32_t ConvertUnicodeToCodePage(std::int32_t codePage, std::int32_t character) noexcept;

// Converts NUL-terminated UTF-8 into out (at most outSize - 1 bytes and a
// NUL; nothing is written when outSize is 0). Returns the length the whole
// conversion has, so a result >= outSize means out was too small. A null
// utf8 converts as an empty text.
std::size_t ConvertUtf8ToCodePage(const char* utf8, std::int32_t codePage, char* out,
                                  std::size_t outSize) noexcept;
