// The checked load's look at a block before anything of it is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font.h"

namespace sprite_font_detail {

// The short constant text a report gives for the fault.
const char* LoadFaultText(SpriteFontLoadFault fault) noexcept;

// Notes a fault at offset unless the report has one already: the first holds.
void NoteLoadFault(SpriteFontLoadReport& report, SpriteFontLoadFault fault, std::size_t offset) noexcept;

// Walks the whole block as LoadSpriteFont's reader does (header, records,
// chunks) and also checks the magic and the images' PNG framing; fills in
// what it found and the first fault. True when the structure is sound. Calls
// no platform and allocates nothing.
bool ExamineBlock(const std::uint8_t* data, std::size_t size, SpriteFontLoadReport& report) noexcept;

}  // namespace sprite_font_detail
