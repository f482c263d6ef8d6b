// Vertical orientation lookups.
#include "vertical.h"

#include <algorithm>
#include <iterator>

#include "property_table.h"

namespace sprite_font_detail {

namespace {

#include "vertical_table.inc"

static_assert(kVerticalUnicodeMajor == 15, "the orientation data is Unicode 15's");
static_assert(PropertyTableIsSound(kVerticalTable));
// kVerticalForms and kVerticalFormBase are parallel arrays: the form at an index belongs to the
// base code point at the same index.
static_assert(std::size(kVerticalForms) == std::size(kVerticalFormBase));

}  // namespace

VerticalOrientation VerticalOrientationOf(char32_t cp) noexcept {
    // ASCII turns with the column, and is most of what passes by.
    if (cp < 0x80) return VerticalOrientation::R;
    return static_cast<VerticalOrientation>(PropertyOf(kVerticalTable, cp));
}

char32_t VerticalFormOf(char32_t cp) noexcept {
    const auto* end = std::end(kVerticalFormBase);
    // The binary search needs kVerticalFormBase sorted ascending; landing past the end or on a
    // different code point means cp has no vertical form, so 0 is returned.
    const auto* at = std::lower_bound(std::begin(kVerticalFormBase), end, static_cast<std::uint32_t>(cp));
    if (at == end || *at != cp) return 0;
    return kVerticalForms[static_cast<std::size_t>(at - std::begin(kVerticalFormBase))];
}

}  // namespace sprite_font_detail
