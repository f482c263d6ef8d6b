// One error slot per thread, in fixed memory: noting a reason allocates
// nothing and emptying it is one store.
#include "last_error.h"

#include <cstddef>
#include <cstring>

namespace sprite_font_detail {

namespace {

struct Slot {
    char text[256];
    Failure said;
};
thread_local constinit Slot t_slot{};

// The numbered reasons' texts one after another, in Failure's order after None.
constexpr char kTexts[] =
    "no font at this id\0"
    "null text\0"
    "no kept text at this handle\0"
    "no platform or sprite to draw with\0"
    "out of memory\0"
    "out of memory: stored order\0"
    "shaper refused a run\0"
    "no kept-text handle left";

}  // namespace

void NoteFailure(Failure why, const char* text) noexcept {
    Slot& slot = t_slot;
    if (text == nullptr) {
        text = kTexts;
        for (int skip = static_cast<int>(why) - 1; skip > 0; --skip)
            while (*text++ != '\0') {
            }
    }
    std::size_t n = strnlen(text, sizeof slot.text - 1);
    // Cut short: no part of a character is left at the end.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(slot.text, text, n);
    slot.text[n] = '\0';
    slot.said = why;
}

void ClearFailure() noexcept {
    if (t_slot.text[0] != '\0') t_slot.text[0] = '\0';
}

Failure NotedFailure() noexcept { return t_slot.text[0] != '\0' ? t_slot.said : Failure::None; }

SpriteFont* FontFor(FontId id) noexcept {
    SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr) NoteFailure(Failure::NoFont);
    else ClearFailure();
    return font;
}

}  // namespace sprite_font_detail

const char* SpriteFontLastError() noexcept { return sprite_font_detail::t_slot.text; }

void SetSpriteFontLastError(const char* reason) noexcept {
    if (reason == nullptr || *reason == '\0') sprite_font_detail::ClearFailure();
    else sprite_font_detail::NoteFailureText(reason);
}
