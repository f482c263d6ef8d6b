// A page as the platform takes it at creation: a PNG of one clear texel
// (transparent white for coverage and single-channel fields).
#pragma once

#include <cstdint>
#include <vector>

namespace face_detail {

// The PNG of a side x side page, every texel clear (0xAABBGGRR: red in the
// low byte), made once per side and texel; empty when memory ran out.
const std::vector<std::uint8_t>& ClearPagePng(std::int32_t side, std::uint32_t clear) noexcept;

}  // namespace face_detail
