// The calling thread's error slot behind SpriteFontLastError: what the last
// call on this thread could not do. Engine reasons are numbered, so a call
// site passes a small constant and the texts stay in one place.
#pragma once

#include <cstdint>

#include "sprite_font.h"

namespace sprite_font_detail {

enum class Failure : std::uint8_t {
    None,           // the slot is empty, or holds a text given by NoteFailureText
    NoFont,         // the id names no font
    NullText,       // a null text
    NoKeptText,     // the handle names no kept text
    CannotDraw,     // no platform, or the font has no sprite to draw through
    OutOfMemory,    // nothing was done
    StoredOrder,    // memory ran short for the bidirectional order: shown in stored order
    ShaperRefused,  // the shaper gave no glyphs (or unsound ones) for a run: shown unshaped
    NoHandleLeft,   // every kept-text handle was handed out
};

// Notes text, cut to fit at a character's start, as the slot's reason, why
// being None; or, text null, the reason why names.
void NoteFailure(Failure why, const char* text = nullptr) noexcept;
// A reason of the caller's own (a load fault, a face library's); never null.
inline void NoteFailureText(const char* text) noexcept { NoteFailure(Failure::None, text); }
// Empties the slot: the first thing a call that can fail does.
void ClearFailure() noexcept;
// The reason noted since the slot was last cleared, when it was numbered.
Failure NotedFailure() noexcept;

// The font id names, or null with NoFont noted; the slot cleared otherwise.
SpriteFont* FontFor(FontId id) noexcept;

}  // namespace sprite_font_detail
