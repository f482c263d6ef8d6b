// A page as the platform takes it at creation: a PNG of transparent white.
#pragma once

#include <cstdint>
#include <vector>

namespace face_detail {

// The PNG of a side x side page, every texel RGB white with alpha 0, made
// once per side; empty when memory ran out.
const std::vector<std::uint8_t>& ClearPagePng(std::int32_t side) noexcept;

}  // namespace face_detail
