// sprite_font_bmfont.h - BMFont fonts loaded at run time, without a
// conversion step (library SpriteFont::bmfont; needs libpng).
//
// A BMFont descriptor (text, XML or binary version 3) and its page images
// are turned into a packed font in memory by the same code spritefont_make
// runs, then loaded with LoadSpriteFont: a font loaded here and the same font
// made by the tool and loaded from its file have the same glyphs, pages,
// kerning pairs and metrics. Every glyph of the file is kept by its code
// point (UTF-8 text finds it), with its page, and the code page's byte
// slots are filled too. Only the pages' PNG encoding is quicker here (one
// fast encoding instead of the smallest of a dozen), so the bytes differ,
// not the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <spritefont/sprite_font.h>

struct BMFontOptions {
    // The code page of the font's byte slots (byte texts); characters it
    // lacks are kept by code point for UTF-8 text all the same.
    std::int32_t codePage = CodePageWindows1252;
    bool kerning = true;               // keep the font's kerning pairs
    bool recolour = false;             // paint every texel in fill (alpha kept)
    std::uint32_t fill = 0xFFFFFF;     // 0xBBGGRR, as every colour the engine takes; used when recolour is set
    // When not null, gets one line for each thing worth knowing about the
    // font: dark ink a tint cannot lighten, characters without a byte in
    // the code page or left out, kerning pairs dropped, a distance field.
    // Lines are appended, also when the font then fails to load.
    std::vector<std::string>* notes = nullptr;
};

// Reads the descriptor at path and the pages it names (beside it; an
// absolute or missing path falls back to the file of that name beside it)
// and loads the font under id (AutoId or a small id, as LoadSpriteFont).
// Returns the font's handle, or 0 with the reason in *error (when error is
// not null) when the font cannot be read, cannot be held by the packed
// format, or the engine does not load it. Call InitSpriteFonts first; with
// a platform installed the pages become its textures, as for LoadSpriteFont.
// Memory: while loading, page 0 and at most one other decoded page (8192 x
// 8192 RGBA at most each) with its padded copy, and the page files as read
// (up to 256 MiB in all); nothing is kept but the engine's font.
FontId LoadBMFont(FontId id, const char* path, const BMFontOptions& options, std::string* error);
