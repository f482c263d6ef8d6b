#include "atlas_packer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <atomic>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "font_block.h"
#include "code_page_names.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>

namespace font_maker {
namespace {

// A transparent texel between neighbours: bilinear filtering reads half a
// texel past a rectangle's edge, and must find nothing of the next glyph there.
constexpr std::int32_t kGap = 1;

struct Place {
    std::int32_t x = 0, y = 0;
};

// Threads that encode pages: two where the machine has them. More would
// only add memory (each holds a page and its encodings); the bytes written
// never depend on the count.
int EncodeThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u)); }

// Every metric and every rectangle corner is a signed 16-bit field.
bool FitsInt16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// Cells as large as the largest glyph, one row of 16 per 16 codes; rows
// before the first code's are left out.
void PlaceOnGrid(const std::vector<GlyphImage>& glyphs, std::vector<Place>* places,
                 std::int64_t* width, std::int64_t* height) {
    std::int64_t cellW = 0, cellH = 0;
    // Empty rows before the first code would only waste atlas.
    int firstRow = 16, lastRow = 0;
    for (const GlyphImage& g : glyphs) {
        cellW = std::max<std::int64_t>(cellW, g.width + kGap);
        cellH = std::max<std::int64_t>(cellH, g.height + kGap);
        firstRow = std::min(firstRow, g.code / 16);
        lastRow = std::max(lastRow, g.code / 16);
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int code = glyphs[i].code;
        (*places)[i] = {static_cast<std::int32_t>(kGap + cellW * (code % 16)),
                        static_cast<std::int32_t>(kGap + cellH * (code / 16 - firstRow))};
    }
    *width = kGap + cellW * 16;
    *height = kGap + cellH * (lastRow - firstRow + 1);
}

// The fixed grid: every cell the images' common size, all 256 of them.
// False when the images differ in size.
bool PlaceInCells(const std::vector<GlyphImage>& glyphs, std::vector<Place>* places,
                  std::int64_t* width, std::int64_t* height) {
    const std::int64_t cellW = glyphs.front().width, cellH = glyphs.front().height;
    if (cellW <= 0 || cellH <= 0) return false;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].width != cellW || glyphs[i].height != cellH) return false;
        const int code = glyphs[i].code;
        (*places)[i] = {static_cast<std::int32_t>(cellW * (code % 16)), static_cast<std::int32_t>(cellH * (code / 16))};
    }
    *width = cellW * 16;
    *height = cellH * 16;
    return true;
}

// Shelves: tallest glyphs first, left to right, a new shelf when the row is
// full. The width aims at a roughly square atlas.
void PlaceOnShelves(const std::vector<GlyphImage>& glyphs, std::vector<Place>* places,
                    std::int64_t* width, std::int64_t* height) {
    std::int64_t area = 0, widest = 0;
    for (const GlyphImage& g : glyphs) {
        area += std::int64_t{g.width + kGap} * (g.height + kGap);
        widest = std::max<std::int64_t>(widest, g.width + kGap);
    }
    // A little slack for the ends of the shelves, then a multiple of 4.
    std::int64_t target = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(area) * 1.15)));
    target = std::max(target, widest + kGap);
    target = (target + 3) / 4 * 4;
    std::vector<std::size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Codes break ties, so the same glyphs always give the same atlas.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return glyphs[a].height > glyphs[b].height;
    });
    std::int64_t x = kGap, y = kGap, shelf = 0, right = 0;
    for (std::size_t i : order) {
        const GlyphImage& g = glyphs[i];
        // Blanks take no room; they get the empty rectangle at (0, 0).
        if (g.width == 0 || g.height == 0) continue;
        if (x + g.width + kGap > target) {
            x = kGap;
            y += shelf;
            shelf = 0;
        }
        (*places)[i] = {static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX))};
        x += g.width + kGap;
        right = std::max(right, x);
        shelf = std::max<std::int64_t>(shelf, g.height + kGap);
    }
    // A font of blanks only still needs a 1 x 1 atlas to be a PNG.
    *width = std::max<std::int64_t>(right, 1);
    *height = std::max<std::int64_t>(y + shelf, 1);
}

}  // namespace

void BleedColour(std::vector<std::uint8_t>* atlas, std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> bled(*atlas);
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    };
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            if ((*atlas)[at(x, y) + 3] != 0) continue;
            // Alpha-weighted: faint texels lend little colour.
            unsigned sum[3] = {0, 0, 0}, weight = 0;
            for (std::int32_t ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                for (std::int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::uint8_t* q = &(*atlas)[at(nx, ny)];
                    for (int c = 0; c < 3; ++c) sum[c] += q[c] * unsigned{q[3]};
                    weight += q[3];
                }
            std::uint8_t* p = &bled[at(x, y)];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(weight == 0 ? 0u : (sum[c] + weight / 2) / weight);
        }
    // Computed from the original: no bled texel feeds another.
    atlas->swap(bled);
}

MakeStatus BuildPackedFont(std::vector<GlyphImage> glyphs, Packing packing,
                           std::vector<std::uint8_t>* block, const sftools::Compression& compression,
                           const sftools::FontChunks& chunks) {
    if (glyphs.empty()) return Fail(MakeError::NoGlyphs, "the font has no glyph to write");
    // Ascending codes: the records are written in this order (the missing
    // glyph, of code 0, first).
    std::sort(glyphs.begin(), glyphs.end(),
              [](const GlyphImage& a, const GlyphImage& b) { return a.code < b.code; });
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        if (g.missing && (g.code != 0 || i != 0 || (glyphs.size() > 1 && glyphs[1].missing)))
            return Fail(MakeError::DuplicateCharacter, "a font has one missing-character glyph, of code 0");
        if ((g.code == 0 && !g.missing) || (i > 0 && glyphs[i - 1].code == g.code))
            return Fail(MakeError::DuplicateCharacter, "code " + std::to_string(g.code) + " has two glyphs");
        if (g.width < 0 || g.height < 0 ||
            g.rgba.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 4)
            return Fail(MakeError::Malformed, "code " + std::to_string(g.code) + " has a broken image");
        for (std::int64_t v : {std::int64_t{g.offsetX}, std::int64_t{g.offsetY}, std::int64_t{g.advance},
                               std::int64_t{g.lineHeight}, std::int64_t{g.width}, std::int64_t{g.height}})
            if (!FitsInt16(v))
                return Fail(MakeError::MetricTooLarge, "code " + std::to_string(g.code) + ": the value " +
                                                           std::to_string(v) + " does not fit 16 bits");
    }
    // A font that converts into nothing visible (an empty face, a file that
    // only looked like a font) would load and then draw nothing at all.
    const bool ink = std::any_of(glyphs.begin(), glyphs.end(), [](const GlyphImage& g) {
        for (std::size_t i = 3; i < g.rgba.size(); i += 4)
            if (g.rgba[i] != 0) return true;
        return false;
    });
    if (!ink)
        return Fail(MakeError::NoInk, "every glyph is empty (no texel has any alpha): the font would draw nothing");
    // Sizes are checked before any pixel memory is taken.
    std::vector<Place> places(glyphs.size());
    std::int64_t width = 0, height = 0;
    if (packing == Packing::Cells) {
        if (!PlaceInCells(glyphs, &places, &width, &height))
            return Fail(MakeError::Malformed, "the glyph images of a cell grid are empty or differ in size");
    } else if (packing == Packing::Grid) PlaceOnGrid(glyphs, &places, &width, &height);
    else PlaceOnShelves(glyphs, &places, &width, &height);
    if (width > kMaxAtlasSide || height > kMaxAtlasSide)
        return Fail(MakeError::AtlasTooLarge, "the atlas would be " + std::to_string(width) + " x " +
                                                  std::to_string(height) + " pixels; at most " +
                                                  std::to_string(kMaxAtlasSide) + " a side can be decoded");
    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
    // All zero: every texel no glyph covers is transparent.
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    std::vector<sftools::GlyphMetrics> records;
    records.reserve(glyphs.size());
    std::optional<sprite_font_format::UnicodeRecord> missing;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        const bool empty = g.width == 0 || g.height == 0;
        const Place p = empty ? Place{} : places[i];
        for (std::int32_t row = 0; row < g.height && !empty; ++row)
            std::memcpy(&atlas[(static_cast<std::size_t>(p.y + row) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(p.x)) * 4],
                        &g.rgba[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width) * 4],
                        static_cast<std::size_t>(g.width) * 4);
        // The place is only known now; the rest was fixed by the glyph's source.
        sftools::GlyphMetrics m;
        m.code = g.code;
        m.offsetX = static_cast<std::int16_t>(g.offsetX);
        m.offsetY = static_cast<std::int16_t>(g.offsetY);
        m.advance = static_cast<std::int16_t>(g.advance);
        m.lineHeight = static_cast<std::int16_t>(g.lineHeight);
        m.srcX = static_cast<std::int16_t>(p.x);
        m.srcY = static_cast<std::int16_t>(p.y);
        m.srcWidth = static_cast<std::int16_t>(empty ? 0 : g.width);
        m.srcHeight = static_cast<std::int16_t>(empty ? 0 : g.height);
        if (g.missing) missing = sprite_font_format::UnicodeRecord{0, 0, m.offsetX, m.offsetY, m.advance, m.lineHeight,
                                                                   m.srcX, m.srcY, m.srcWidth, m.srcHeight};
        else records.push_back(m);
    }
    BleedColour(&atlas, w, h);
    // One page: a search may use both cores for its candidates.
    const auto png = sftools::EncodePng(atlas, w, h, 4, compression, EncodeThreads());
    if (png.empty()) return Fail(MakeError::EncodeFailed, "libpng could not encode the atlas");
    // A pair naming a code without a glyph could never apply, and one of 0 changes nothing.
    sftools::FontChunks kept = chunks;
    kept.kerning.clear();
    if (missing) kept.missing = missing;
    std::array<bool, 256> present{};
    for (const GlyphImage& g : glyphs) present[g.code] = !g.missing;
    for (const sprite_font_format::KerningPair& pair : chunks.kerning)
        if (present[pair.first] && present[pair.second] && pair.amount != 0) kept.kerning.push_back(pair);
    *block = sftools::PackFont(png, records, kept);
    return {};
}

std::int64_t ShelfPack(const std::vector<std::pair<std::int32_t, std::int32_t>>& sizes, std::int64_t width,
                       std::vector<std::pair<std::int32_t, std::int32_t>>* places) {
    places->assign(sizes.size(), {0, 0});
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a].second > sizes[b].second; });
    std::int64_t x = kGap, y = kGap, shelf = 0;
    for (std::size_t i : order) {
        const auto [w, h] = sizes[i];
        if (x > kGap && x + w + kGap > width) {
            x = kGap;
            y += shelf;
            shelf = 0;
        }
        (*places)[i] = {static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX))};
        x += w + kGap;
        shelf = std::max<std::int64_t>(shelf, h + kGap);
    }
    return y + shelf;
}

MakeStatus BuildPagedFont(std::vector<GlyphImage> glyphs, std::int32_t pageSize, std::vector<std::uint8_t>* block,
                          const sftools::Compression& compression, const sftools::FontChunks& chunks,
                          const Progress& progress) {
    namespace format = sprite_font_format;
    if (glyphs.empty()) return Fail(MakeError::NoGlyphs, "the font has no glyph to write");
    if (pageSize < 16 || pageSize > kMaxAtlasSide)
        return Fail(MakeError::AtlasTooLarge, "a page of " + std::to_string(pageSize) + " pixels a side is not "
                                              "between 16 and " + std::to_string(kMaxAtlasSide));
    // Characters first, then the missing glyph, then the glyphs by index
    // alone in index order: each kind's duplicates end up side by side.
    std::sort(glyphs.begin(), glyphs.end(), [](const GlyphImage& a, const GlyphImage& b) {
        return std::make_tuple(a.codePoint == 0, a.codePoint, !a.missing, a.glyphIndex) <
               std::make_tuple(b.codePoint == 0, b.codePoint, !b.missing, b.glyphIndex);
    });
    const bool byIndex = chunks.faceGlyphs != 0;
    std::array<bool, 256> byte{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        // Glyph 0 is the face's .notdef: only ever the missing glyph, never by index.
        const bool indexOnly = byIndex && g.codePoint == 0 && !g.missing;
        const std::string name = g.missing   ? "the missing-character glyph"
                                 : indexOnly ? "glyph " + std::to_string(g.glyphIndex)
                                             : sftools::CharacterName(static_cast<std::int32_t>(g.codePoint));
        if (g.missing && (g.codePoint != 0 || g.code != 0 || (i + 1 < glyphs.size() && glyphs[i + 1].missing)))
            return Fail(MakeError::DuplicateCharacter, "a font has one missing-character glyph, of code point 0");
        if (indexOnly && (g.glyphIndex == 0 || g.glyphIndex >= chunks.faceGlyphs || g.code != 0 ||
                          (i > 0 && glyphs[i - 1].codePoint == 0 && !glyphs[i - 1].missing &&
                           glyphs[i - 1].glyphIndex == g.glyphIndex)))
            return Fail(MakeError::DuplicateCharacter, name + " is past the face's glyphs or has two images");
        if (!indexOnly && !g.missing &&
            (!format::IsGlyphCodePoint(g.codePoint) || (i > 0 && glyphs[i - 1].codePoint == g.codePoint)))
            return Fail(MakeError::DuplicateCharacter, name + " is no character or has two glyphs");
        if (g.code != 0 && std::exchange(byte[g.code], true))
            return Fail(MakeError::DuplicateCharacter, "code " + std::to_string(g.code) + " has two glyphs");
        if (g.width < 0 || g.height < 0 ||
            g.rgba.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 4)
            return Fail(MakeError::Malformed, name + " has a broken image");
        for (std::int64_t v : {std::int64_t{g.offsetX}, std::int64_t{g.offsetY}, std::int64_t{g.advance},
                               std::int64_t{g.lineHeight}, std::int64_t{g.width}, std::int64_t{g.height}})
            if (!FitsInt16(v))
                return Fail(MakeError::MetricTooLarge, name + ": the value " + std::to_string(v) + " does not fit 16 bits");
        if (g.width + 2 * kGap > pageSize || g.height + 2 * kGap > pageSize)
            return Fail(MakeError::AtlasTooLarge, name + " is larger than a page of " + std::to_string(pageSize) +
                                                      " pixels a side");
    }
    const bool ink = std::any_of(glyphs.begin(), glyphs.end(), [](const GlyphImage& g) {
        for (std::size_t i = 3; i < g.rgba.size(); i += 4)
            if (g.rgba[i] != 0) return true;
        return false;
    });
    if (!ink)
        return Fail(MakeError::NoInk, "every glyph is empty (no texel has any alpha): the font would draw nothing");

    // One page as small as it can be when everything fits; else full pages.
    std::vector<std::pair<std::int32_t, std::int32_t>> sizes, places;
    std::int64_t area = 0, widest = 0;
    for (const GlyphImage& g : glyphs) {
        const bool blank = g.width == 0 || g.height == 0;
        sizes.emplace_back(blank ? 0 : g.width, blank ? 0 : g.height);
        area += std::int64_t{g.width + kGap} * (g.height + kGap);
        widest = std::max<std::int64_t>(widest, g.width + 2 * kGap);
    }
    std::int64_t target = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(area) * 1.15)));
    target = std::min<std::int64_t>(std::max(target, widest), pageSize);
    target = std::min<std::int64_t>((target + 3) / 4 * 4, pageSize);
    std::vector<std::int32_t> pageOf(glyphs.size(), 0);
    std::int64_t width = target, height = ShelfPack(sizes, target, &places);
    std::int32_t pageCount = 1;
    if (height > pageSize) {
        // Shelves page by page: the glyphs with a byte first, on page 0.
        width = height = pageSize;
        std::vector<std::size_t> order(glyphs.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if ((glyphs[a].code != 0) != (glyphs[b].code != 0)) return glyphs[a].code != 0;
            return sizes[a].second > sizes[b].second;
        });
        std::int64_t x = kGap, y = kGap, shelf = 0;
        std::int32_t page = 0;
        for (std::size_t i : order) {
            const auto [w, h] = sizes[i];
            if (w == 0 || h == 0) continue;  // blanks take no room
            if (x > kGap && x + w + kGap > pageSize) {
                x = kGap;
                y += shelf;
                shelf = 0;
            }
            if (y + h + kGap > pageSize) {
                if (glyphs[i].code != 0)
                    return Fail(MakeError::AtlasTooLarge, "the glyphs of the code page do not fit one page of " +
                                                              std::to_string(pageSize) + " pixels a side");
                ++page, x = kGap, y = kGap, shelf = 0;
            }
            places[i] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
            pageOf[i] = page;
            x += w + kGap;
            shelf = std::max<std::int64_t>(shelf, h + kGap);
        }
        pageCount = page + 1;
        if (pageCount > static_cast<std::int32_t>(format::kMaxPages))
            return Fail(MakeError::AtlasTooLarge, "the glyphs need " + std::to_string(pageCount) + " pages of " +
                                                      std::to_string(pageSize) + " pixels; a font holds 256");
    }
    const auto w = static_cast<std::int32_t>(std::max<std::int64_t>(width, 1));
    const auto h = static_cast<std::int32_t>(std::max<std::int64_t>(height, 1));

    PackedParts parts;
    // Pages are drawn and encoded on up to two threads, each taking the next
    // page not yet taken; every page's bytes land in its own slot, so the
    // font is the same whichever thread did which. A search for the
    // smallest encoding goes page by page instead, each page's candidates
    // shared by both threads: one page is often far larger than the rest,
    // and would keep one thread busy long after the other ran out. Progress
    // is told from this thread only.
    const bool pagesShared = pageCount > 1 && !compression.smallest && EncodeThreads() > 1;
    std::vector<std::vector<std::uint8_t>> pngs(static_cast<std::size_t>(pageCount));
    std::vector<char> encoded(static_cast<std::size_t>(pageCount), 0);
    std::atomic<std::int32_t> next{0};
    std::atomic<std::size_t> finished{0};
    // report: this is the calling thread, which may tell progress.
    const auto work = [&](bool report) noexcept {
        for (std::int32_t page; (page = next.fetch_add(1)) < pageCount;) {
            try {
                std::vector<std::uint8_t> canvas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
                for (std::size_t i = 0; i < glyphs.size(); ++i) {
                    const GlyphImage& g = glyphs[i];
                    if (pageOf[i] != page || sizes[i].first == 0) continue;
                    for (std::int32_t row = 0; row < g.height; ++row)
                        std::memcpy(&canvas[(static_cast<std::size_t>(places[i].second + row) *
                                                 static_cast<std::size_t>(w) +
                                             static_cast<std::size_t>(places[i].first)) * 4],
                                    &g.rgba[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width) * 4],
                                    static_cast<std::size_t>(g.width) * 4);
                }
                BleedColour(&canvas, w, h);
                pngs[static_cast<std::size_t>(page)] =
                    sftools::EncodePng(canvas, w, h, 4, compression, pagesShared ? 1 : EncodeThreads());
                encoded[static_cast<std::size_t>(page)] = !pngs[static_cast<std::size_t>(page)].empty();
            } catch (...) {
                // Out of memory: the page stays unencoded and is reported below.
            }
            const std::size_t done = ++finished;
            // One thorough encoding of a large page takes seconds.
            if (report && progress) try {
                    progress("pages encoded", done, static_cast<std::size_t>(pageCount));
                } catch (...) {
                }
        }
    };
    if (progress) progress("pages encoded", 0, static_cast<std::size_t>(pageCount));
    std::thread helper;
    if (pagesShared) {
        try {
            helper = std::thread(work, false);
        } catch (const std::system_error&) {
            // No second thread: this one does every page.
        }
    }
    work(true);
    if (helper.joinable()) helper.join();
    if (progress) progress("pages encoded", finished.load(), static_cast<std::size_t>(pageCount));
    for (std::int32_t page = 0; page < pageCount; ++page) {
        std::vector<std::uint8_t>& png = pngs[static_cast<std::size_t>(page)];
        if (!encoded[static_cast<std::size_t>(page)])
            return Fail(MakeError::EncodeFailed, "libpng could not encode page " + std::to_string(page));
        if (page == 0) parts.atlas = std::move(png);
        else parts.chunks.pages.push_back({static_cast<std::uint32_t>(page), std::move(png)});
    }
    std::set<std::uint32_t> present;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        const bool blank = sizes[i].first == 0;
        format::UnicodeRecord r{};
        r.codePoint = g.codePoint;
        r.page = static_cast<std::uint8_t>(blank ? 0 : pageOf[i]);
        r.offsetX = static_cast<std::int16_t>(g.offsetX);
        r.offsetY = static_cast<std::int16_t>(g.offsetY);
        r.advance = static_cast<std::int16_t>(g.advance);
        r.lineHeight = static_cast<std::int16_t>(g.lineHeight);
        if (!blank) {
            r.srcX = static_cast<std::int16_t>(places[i].first), r.srcY = static_cast<std::int16_t>(places[i].second);
            r.srcWidth = static_cast<std::int16_t>(g.width), r.srcHeight = static_cast<std::int16_t>(g.height);
        }
        if (g.missing) {
            parts.chunks.missing = r;
            continue;
        }
        if (byIndex && g.codePoint == 0) {
            parts.chunks.indexGlyphs.push_back({g.glyphIndex, r});
            continue;
        }
        if (byIndex && g.glyphIndex != 0 && g.glyphIndex < chunks.faceGlyphs)
            parts.chunks.glyphLinks.push_back({g.codePoint, g.glyphIndex});
        parts.chunks.glyphs.push_back(r);
        present.insert(g.codePoint);
        if (g.code != 0)
            parts.records.push_back({g.code, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth,
                                     r.srcHeight});
    }
    std::sort(parts.records.begin(), parts.records.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    parts.chunks.metrics = chunks.metrics;
    for (const format::KerningPair& pair : chunks.kerning)
        if (byte[pair.first] && byte[pair.second] && pair.amount != 0) parts.chunks.kerning.push_back(pair);
    for (const format::UnicodeKerningPair& pair : chunks.unicodeKerning)
        if (present.count(pair.first) != 0 && present.count(pair.second) != 0 && pair.amount != 0)
            parts.chunks.unicodeKerning.push_back(pair);
    if (!parts.chunks.missing) parts.chunks.missing = chunks.missing;
    if (byIndex) {
        parts.chunks.faceGlyphs = chunks.faceGlyphs;
        parts.chunks.layoutTables = chunks.layoutTables;
    }
    *block = sftools::PackFont(parts.atlas, parts.records, parts.chunks);
    return {};
}

}  // namespace font_maker
