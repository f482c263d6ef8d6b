// BMFont fonts in their three formats (text, XML, binary version 3), read
// into one model and converted into glyph images for the packer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atlas_packer.h"
#include "font_block.h"
#include "make_status.h"

namespace font_maker {

enum class BmFormat { Text, Xml, Binary };

struct BmChar {
    std::int64_t id = -1;
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    std::int64_t xoffset = 0, yoffset = 0, xadvance = 0;
    std::int64_t page = 0, chnl = 15;
};

struct BmKerning {
    std::int64_t first = 0, second = 0, amount = 0;
};

// Values are kept wide, as the file gives them, so that conversion can say
// which one does not fit rather than have it wrap.
struct BmFont {
    BmFormat format = BmFormat::Text;
    bool unicode = false;
    std::string charset;  // the text and XML name; the binary form writes its number
    // The info size: pixels per em (negative when the writer matched the
    // characters' height to it); 0 when not given.
    std::int64_t size = 0;
    std::int64_t lineHeight = 0, base = 0, pages = 0;
    std::int64_t scaleW = 0, scaleH = 0;  // the page size the rectangles were made for; 0 unknown
    bool packed = false;
    std::map<std::int64_t, std::string> pageFiles;
    std::vector<BmChar> chars;
    std::vector<BmKerning> kerning;
    // A distanceField tag: "sdf", "psdf", "msdf", "mtsdf" as the writer
    // names it; empty for a plain (coverage) font.
    std::string fieldType;
    std::int64_t distanceRange = 0;
    // Whether the first char named its page and channel (see the parser).
    bool charsHavePage = false, charsHaveChnl = false;
};

// True when the bytes look like a BMFont file in any of its formats.
bool LooksLikeBmFont(std::span<const std::uint8_t> bytes);

MakeStatus ParseBmFont(std::span<const std::uint8_t> bytes, BmFont* font);
// One form, whatever the bytes look like (for the fuzzers).
MakeStatus ParseBmFontAs(BmFormat format, std::span<const std::uint8_t> bytes, BmFont* font);

// Gives the bytes of a page file named in the font (relative to the font's
// folder); false with a message when it cannot.
using PageReader = std::function<bool(const std::string& file, std::vector<std::uint8_t>* bytes,
                                      std::string* error)>;

// Page files beside the descriptor at descriptorPath. A name is read as
// given relative to that folder (backslashes taken for slashes); an
// absolute name (a Unix root, a drive letter, a UNC path), or one not
// found, falls back to its last component in that folder, since writers
// record the path the page had on their own machine.
PageReader PagesBeside(const std::string& descriptorPath);

struct BmOptions {
    std::int32_t codePage = 1252;
    // Recolours every texel (alpha kept), e.g. white so that a tint applies.
    std::optional<std::uint32_t> fill;  // 0xBBGGRR, as the engine takes colours
    bool kerning = true;
    // How the pages are encoded: Quick for a font loaded at once (as
    // LoadBMFont's), Max for the smallest files.
    sftools::Compression compression = sftools::Compression::Default();
};

// Every char of the font is kept by its character (code point), with its
// page and rectangle as the descriptor gives them: the pages are kept, in
// their order, as the atlas (page 0) and further pages, all padded to one
// size. The chars that have a byte in the code page get byte records too;
// those on other pages than 0 are copied onto page 0 below its pixels, since
// a byte record has no page. BMFont's id -1 becomes the missing-character
// glyph. Kerning pairs are kept by code point, and by byte between two
// chars of the code page. Each page file is read once and decoded at most
// twice (once to be judged before any pixel work, once to be written), one
// at a time: besides page 0 with its copies, at most one decoded page is
// held (at most 8192 x 8192 RGBA, 256 MiB). notes gets a line for what was
// dropped or is worth knowing; progress, when given, hears of each page.
MakeStatus ConvertBmFont(const BmFont& font, const PageReader& readPage, const BmOptions& options,
                         PackedParts* out, std::vector<std::string>* notes, const Progress& progress = {});

// Descriptor bytes to a packed font block: parse, convert, write. The maker
// and LoadBMFont both come here, so they cannot differ. The pages keep the
// descriptor's layout, so packing is not used here (it shapes faces' atlases).
MakeStatus MakeBmFontBlock(std::span<const std::uint8_t> descriptor, const PageReader& readPage,
                           const BmOptions& options, Packing packing, const sftools::Compression& compression,
                           std::vector<std::uint8_t>* block, std::vector<std::string>* notes,
                           const Progress& progress = {});

}  // namespace font_maker
