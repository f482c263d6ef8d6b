// field_state.h - what a 3D sprite over a distance-field atlas is drawn
// with, as the sprite table keeps it and the quad batch carries it per run.
// Knows no backend: a backend that can draw fields (gl/field_program.h)
// reads it; one that cannot draws the atlas as plain alpha, or as the
// coverage FieldToCoverage makes of it.
#pragma once

#include <cstdint>
#include <span>

#include <spritefont/sprite_font.h>

struct FieldState {
    std::int32_t kind = 0;     // 1 single-channel, 2 multi-channel; 0 is no field
    float range = 0.0f;        // texels from field value 0 to 1
    SpriteFontFieldEffects effects;
    bool operator==(const FieldState& other) const noexcept;
};

// Turns a field atlas (0xAARRGGBB texels) into plain coverage in place:
// white texels whose alpha is the shape (alpha for kind 1, the median of
// red, green and blue for kind 2) through a smoothstep one texel wide
// around the edge, so that the glyphs are sharp drawn at size 1. Any other
// kind leaves the texels as they are.
void FieldToCoverage(std::span<std::uint32_t> texels, std::int32_t kind, float range) noexcept;

// Whether a platform that cannot run the field program has said so; the
// first call prints the one line on standard error and returns true.
bool NoteFieldFontsDrawnPlain(const char* backend) noexcept;
// The same for a platform that draws FieldToCoverage's textures instead,
// which have no outline or shadow; a line of its own, once.
bool NoteFieldFontsDrawnAsCoverage(const char* backend) noexcept;
