// field_state.h - what a 3D sprite over a distance-field atlas is drawn
// with, as the sprite table keeps it and the quad batch carries it per run.
// Knows no backend: a backend that can draw fields (gl/field_program.h)
// reads it; one that cannot draws the atlas as plain alpha.
#pragma once

#include <cstdint>

#include "sprite_font.h"

struct FieldState {
    std::int32_t kind = 0;     // 1 single-channel, 2 multi-channel; 0 is no field
    float range = 0.0f;        // texels from field value 0 to 1
    SpriteFontFieldEffects effects;
    bool operator==(const FieldState& other) const noexcept;
};

// Whether a platform that cannot run the field program has said so; the
// first call prints the one line on standard error and returns true.
bool NoteFieldFontsDrawnPlain(const char* backend) noexcept;
