/*
 * Loads the embedded font and checks that its 3D sprite atlas exists.
 */
#include "demo_font.h"

bool LoadDemoFont(FontId id) noexcept {
    LoadSpriteFont(id, kDemoFont, kDemoFontSize);
    const SpriteFont* font = GetSpriteFont(id);
    return font != nullptr && font->sprite3D != 0;
}
