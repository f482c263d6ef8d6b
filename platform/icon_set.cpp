// Icon sets: a glyph source of named rectangles of one page, made from the
// game's PNG by the platform. Every icon is placed at load, so drawing never
// asks the source where one is.
#include "sprite_font_icons.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"

namespace {

// Why a load was refused goes to the engine's one error channel (SpriteFontLastError).
FontId Refuse(const std::string& why) noexcept {
    // Returns 0, the id every loader below hands back on failure, so each refusal is one return
    // statement.
    SetSpriteFontLastError(why.c_str());
    return 0;
}

// names[i] and glyphs[i] describe the same icon. Lookup is by name only: Find for a code point
// always yields null, and Place always answers Never, because every glyph is placed at load.
class IconSource final : public SpriteFontGlyphSource {
public:
    std::vector<std::string> names;
    std::vector<SourceGlyph> glyphs;  // sized once: records never move

    const SourceGlyph* Find(char32_t) noexcept override { return nullptr; }
    // A linear scan for an exact byte match. Duplicate names are not refused at load, so the first
    // index wins.
    const SourceGlyph* FindNamed(const char* name, std::size_t length) noexcept override {
        const std::string_view wanted(name, length);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == wanted) return &glyphs[i];
        return nullptr;
    }
    Placement Place(const GlyphTexels*, bool, GlyphTexels*, const GlyphPage**) noexcept override {
        return Placement::Never;
    }
};

// A name the markup can write: 1 to 64 bytes, no space, control or bracket.
bool Writable(const char* name) noexcept {
    if (name == nullptr) return false;
    std::size_t n = 0;
    // The length check comes before byte n is accepted, so a 65th byte (n == 64) fails at once.
    // Bytes above 0x7F pass because the comparison is unsigned.
    for (; name[n] != 0; ++n)
        if (n == 64 || static_cast<unsigned char>(name[n]) <= ' ' || name[n] == '[' || name[n] == ']') return false;
    return n != 0;
}

// Adds the name in quotes only when it is writable, so a null or bad name is never printed. The
// result is "icon 3 'coin'", or just "icon 3".
std::string Quoted(const SpriteIcon& icon, std::size_t i) {
    return "icon " + std::to_string(i) + (Writable(icon.name) ? " '" + std::string(icon.name) + "'" : std::string());
}

}  // namespace

// Every icon is checked before the platform creates anything, so bad input costs no decoding.
// After that point, each failure first deletes what was created.
FontId LoadSpriteIconSetMemory(FontId id, const void* png, std::size_t size, const SpriteIcon* icons,
                               std::size_t count) noexcept {
    try {
        SpritePlatform* platform = GetSpritePlatform();
        if (platform == nullptr) return Refuse("no platform is installed (SetSpritePlatform)");
        if (png == nullptr || size == 0) return Refuse("no PNG");
        if (icons == nullptr || count == 0) return Refuse("no icons");
        if (count > kMaxSpriteIcons) return Refuse("more than " + std::to_string(kMaxSpriteIcons) + " icons");
        // The tallest icon becomes the set's line height and baseline.
        std::int32_t tallest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!Writable(icons[i].name))
                return Refuse(Quoted(icons[i], i) + ": a name is 1 to 64 bytes without spaces, controls or brackets");
            if (icons[i].width <= 0 || icons[i].height <= 0 || icons[i].width > kMaxSpriteIconSide ||
                icons[i].height > kMaxSpriteIconSide || icons[i].offsetY < -kMaxSpriteIconSide ||
                icons[i].offsetY > kMaxSpriteIconSide)
                return Refuse(Quoted(icons[i], i) + ": its size or offset is not 1 to " +
                              std::to_string(kMaxSpriteIconSide) + " texels");
            tallest = std::max(tallest, icons[i].height);
        }
        const SpriteHandle sprite = platform->CreateSprite(AutoHandle, png, size, SpriteFlag3D | SpriteFlagAlpha);
        const SpriteHandle sprite3D = sprite == 0 ? 0 : platform->CreateSprite3D(AutoHandle, sprite);
        std::int32_t width = 0, height = 0;
        // Deletes the 3D sprite before the sprite it was made over.
        const auto drop = [&] {
            if (sprite3D != 0) platform->DeleteSprite3D(sprite3D);
            if (sprite != 0) platform->DeleteSprite(sprite);
        };
        // The image size is only known after decoding, so bounds are checked in a second pass.
        if (sprite3D == 0 || !platform->Sprite3DTextureSize(sprite3D, &width, &height) || width <= 0 || height <= 0) {
            drop();
            return Refuse("the platform did not decode the PNG");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const SpriteIcon& icon = icons[i];
            // Subtraction avoids overflowing x + width. With an image 256 wide and an icon 32
            // wide, x 224 fits and x 225 is refused.
            if (icon.x < 0 || icon.y < 0 || icon.x > width - icon.width || icon.y > height - icon.height) {
                drop();
                return Refuse(Quoted(icon, i) + " reaches outside the image of " + std::to_string(width) + " x " +
                              std::to_string(height) + " texels");
            }
        }
        auto source = std::make_unique<IconSource>();
        source->names.reserve(count);
        source->glyphs.resize(count);
        for (std::size_t i = 0; i < count; ++i) source->names.emplace_back(icons[i].name);
        // raw keeps access to the glyph records after release hands the source to the engine.
        IconSource* raw = source.get();
        GlyphSourceFont font{};
        font.metrics.lineHeight = tallest;
        font.metrics.baseline = tallest;
        font.maxPages = 1;
        // The engine owns the source from here, also when it refuses it.
        const FontId set = LoadSpriteFontSource(id, source.release(), font);
        if (set == 0) {
            drop();
            return Refuse("the engine is not initialised, or the id is not a font slot");
        }
        const GlyphPage* page = AddSpriteFontPage(set, GlyphPage{sprite, sprite3D, width, height});
        if (page == nullptr) {
            drop();
            // The set already exists here, so it is unloaded as well.
            UnloadSpriteFont(set);
            return Refuse("the engine did not take the icons' page");
        }
        // tallest / 8, rounded to nearest: tallest 20 gives 24 / 8 = 3.
        const std::int32_t margin = (tallest + 4) / 8;
        for (std::size_t i = 0; i < count; ++i) {
            const SpriteIcon& icon = icons[i];
            SourceGlyph& glyph = raw->glyphs[i];
            // The third value centres the icon in the line's height, then shifts it by offsetY:
            // tallest 20, height 14 and offsetY -2 give 3 - 2 = 1. The fourth widens the icon by
            // margin on both sides: 16 + 2 * 3 = 22.
            glyph.slot = GlyphSlot{1,           margin, (tallest - icon.height) / 2 + icon.offsetY,
                                   icon.width + 2 * margin, tallest, icon.x, icon.y, icon.width, icon.height};
            glyph.uv = GlyphTexelsOf(icon.x, icon.y, icon.width, icon.height, width, height);
            glyph.uv.colour = true;  // the icon's own colours
            glyph.page = page;
        }
        // Success clears any error left by an earlier refusal.
        SetSpriteFontLastError(nullptr);
        return set;
    } catch (...) {
        return Refuse("out of memory");
    }
}

// Reads the whole file, up to 64 MiB (64 << 20 bytes), and then validates exactly as loading from
// memory does.
FontId LoadSpriteIconSet(FontId id, const char* pngPath, const SpriteIcon* icons, std::size_t count) noexcept {
    if (pngPath == nullptr) return Refuse("no path");
    try {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // ReadFile's own message becomes the refusal text.
        if (!sftools::ReadFile(pngPath, &bytes, &error, std::size_t{64} << 20)) return Refuse(error);
        return LoadSpriteIconSetMemory(id, bytes.data(), bytes.size(), icons, count);
    } catch (...) {
        return Refuse("out of memory");
    }
}

// Reads the same channel that Refuse writes to and that success clears.
const char* GetSpriteIconSetError() noexcept { return SpriteFontLastError(); }
