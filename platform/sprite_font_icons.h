// sprite_font_icons.h - a game's icons inline in text: named rectangles of
// one PNG of its own, drawn where text says [icon=name].
//
//   const SpriteIcon icons[] = {{"button_a", 0, 0, 32, 32}, {"button_b", 32, 0, 32, 32}};
//   FontId set = LoadSpriteIconSet(AutoId, "icons.png", icons, 2);
//   FontId fallbacks[] = {set};
//   SetSpriteFontFallbacks(font, fallbacks, 1);   // the text font finds the icons
//   // ... a TextStyle with markup: "Press [icon=button_a] to jump"
//
// An icon set is a font whose glyphs come from a glyph source
// (sprite_font_glyph_source.h) that knows them by name; a text font finds
// them through its fallbacks (or a set may itself be drawn with). Each
// icon is one glyph and one grapheme: one caret stop before it, one after,
// revealed whole; it measures like a glyph.
//
// Size and place: the set's line is as tall as its tallest icon, and it is
// drawn at the scale that makes that line the text font's line height (a
// fallback's scale); its line's top is on the text's line's top. Each
// icon is centred on the line, then moved down by its offsetY (the set's
// texels; negative moves it up), with an eighth of the line's height of
// room on each side. Icons keep their own colours: no tint or colour tag
// dyes them; the transparency applies. An icon is on the set's own page, so
// a line with icons is drawn in one call per page, text and icons apart.
//
// A name no set of the font knows draws nothing and takes no room, as if
// the tag were not there. Names are 1 to 64 bytes, none of them a space, a
// control character or a bracket; a later icon of a name given twice is
// never found.
//
// Threads: the thread that draws (the set makes its page on the platform).
#pragma once

#include <cstddef>
#include <cstdint>

#include <spritefont/sprite_font.h>

// A rectangle of the image, in texels, and the name the markup gives it.
struct SpriteIcon {
    const char* name;
    std::int32_t x, y, width, height;
    std::int32_t offsetY = 0;  // moves the icon down from the line's middle, in the set's texels
};

// The largest icon set: icons, and an icon's side in texels.
inline constexpr std::size_t kMaxSpriteIcons = 4096;
inline constexpr std::int32_t kMaxSpriteIconSide = 4096;

// Loads an icon set from a PNG file (or its bytes) at id (a table slot, or
// AutoId) through the installed platform, which decodes it. Returns the
// set's font, or 0 with the reason in GetSpriteIconSetError: no platform,
// the file cannot be read, the platform did not decode it, no icons or
// more than kMaxSpriteIcons, a bad name, a rectangle empty or reaching
// outside the image, the engine not initialised.
FontId LoadSpriteIconSet(FontId id, const char* pngPath, const SpriteIcon* icons, std::size_t count) noexcept;
FontId LoadSpriteIconSetMemory(FontId id, const void* png, std::size_t size, const SpriteIcon* icons,
                               std::size_t count) noexcept;
// Why the last load on this thread failed; "" after one that succeeded.
// The engine's one channel: SpriteFontLastError() says the same.
const char* GetSpriteIconSetError() noexcept;
