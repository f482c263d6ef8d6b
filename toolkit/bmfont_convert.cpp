// From the BMFont model to glyph images: map each char to the code page,
// cut its pixels from its page, keep its metrics, its kerning pairs and
// the font's line metrics.
#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "bmfont.h"
#include "code_page_names.h"
#include "file_io.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>

namespace font_maker {
namespace {

namespace format = sprite_font_format;

// The packed font's metrics are signed 16-bit; the model keeps 64.
bool FitsInt16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The character an id stands for: Unicode, or a Windows-1252 byte in an
// ANSI font; -1 for what is no character.
std::int64_t CharacterOf(std::int64_t id, bool unicode) {
    if (unicode) return id >= 0 && id <= 0x10FFFF ? id : -1;
    return id >= 0 && id <= 255 ? ConvertCodePageToUnicode(CodePageWindows1252, static_cast<unsigned char>(id)) : -1;
}

// Messages name a char by its id and by its character.
std::string CharLabel(const BmChar& c, bool unicode) {
    const std::int64_t character = CharacterOf(c.id, unicode);
    return "char " + std::to_string(c.id) +
           (character < 0 ? std::string() : " (" + sftools::CharacterLabel(static_cast<std::int32_t>(character)) + ")");
}

// How a person names the kinds of distance field.
enum class Field { None, Single, Multi, MultiTrue };

std::optional<Field> FieldOf(const std::string& type) {
    if (type.empty()) return Field::None;
    if (type == "sdf" || type == "psdf") return Field::Single;
    if (type == "msdf") return Field::Multi;
    if (type == "mtsdf") return Field::MultiTrue;
    return std::nullopt;
}

// A page whose alpha says nothing (none at all, or one value throughout, as
// BMFont writes for an alpha channel set to zero or one) holds its glyphs in
// the colour channels. Grey pages (BMFont's one-channel export) say coverage
// and become white ink; a page in colour cannot be told from its background.
MakeStatus GivePageAlpha(sftools::Image* page, const std::string& file) {
    for (std::size_t i = 4; i < page->rgba.size(); i += 4)
        if (page->rgba[i + 3] != page->rgba[3]) return {};  // real alpha
    for (std::size_t i = 0; i < page->rgba.size(); i += 4) {
        const std::uint8_t* p = &page->rgba[i];
        if (p[0] != p[1] || p[1] != p[2])
            return Fail(MakeError::PageWithoutAlpha,
                        "page " + file + " is in colour and its alpha is " + std::to_string(page->rgba[3]) +
                            " on every texel, so the glyphs cannot be told from the background (a distance-field "
                            "page needs a distanceField line in the descriptor)");
    }
    for (std::size_t i = 0; i < page->rgba.size(); i += 4) {
        std::uint8_t* p = &page->rgba[i];
        p[3] = p[0];
        p[0] = p[1] = p[2] = 255;
    }
    return {};
}

// A multi-channel field draws its shape where the median of red, green and
// blue passes one half. That median goes into alpha (an mtsdf page has its
// true field there already), so a plain renderer sees a soft glyph and one
// that reads fields finds all three channels untouched.
void MedianIntoAlpha(sftools::Image* page) {
    for (std::size_t i = 0; i < page->rgba.size(); i += 4) {
        std::uint8_t* p = &page->rgba[i];
        p[3] = std::max(std::min(p[0], p[1]), std::min(std::max(p[0], p[1]), p[2]));
    }
}

// The separator either way: descriptors written on Windows use backslashes.
std::string LastComponent(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsAbsoluteName(const std::string& name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// BMFont's chnl: which channels of its page hold a glyph.
constexpr std::int64_t kBlue = 1, kGreen = 2, kRed = 4, kAlpha = 8, kAllChannels = 15;

bool OneChannel(std::int64_t chnl) { return chnl == kBlue || chnl == kGreen || chnl == kRed || chnl == kAlpha; }

const char* ChannelName(std::int64_t chnl) {
    return chnl == kBlue ? "blue" : chnl == kGreen ? "green" : chnl == kRed ? "red" : "alpha";
}

// A font whose glyphs each lie in one channel of their page (packed=1, or
// any chnl of 1, 2, 4 or 8) as a font of coverage pages: every page and
// channel that holds glyphs becomes a page of its own, grey, that channel's
// values in all three colours, so the conversion reads it as any grey page
// (coverage, white ink). Glyphs keep their rectangles; glyphs in all
// channels stay on their page as it is. Page ids are given anew in order
// of page and then channel (whole page, blue, green, red, alpha). readPage
// then serves the new pages' files too. False with the reason when the
// font cannot be unpacked.
MakeStatus UnpackChannels(const BmFont& font, const PageReader& readPage, BmFont* out, PageReader* outReader,
                          std::string* note) {
    *out = font;
    // (page id, chnl) -> the new page id, in the order the ids are given.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> newId;
    const auto order = [](std::int64_t chnl) {  // the whole page first, then blue, green, red, alpha
        return chnl == kBlue ? 1 : chnl == kGreen ? 2 : chnl == kRed ? 3 : chnl == kAlpha ? 4 : 0;
    };
    std::map<std::pair<std::int64_t, int>, std::int64_t> wanted;  // (page, order) -> chnl
    // A char without pixels needs no page; one on a page no font can have
    // is left as it is, for the conversion to leave out with a note.
    const auto unpacked = [](const BmChar& c) {
        return c.width > 0 && c.height > 0 && c.page >= 0 && c.page < static_cast<std::int64_t>(format::kMaxPages);
    };
    for (const BmChar& c : font.chars) {
        if (!unpacked(c)) continue;
        if (!OneChannel(c.chnl) && c.chnl != kAllChannels && c.chnl != 0)
            return Fail(MakeError::ChannelPacked, "char " + std::to_string(c.id) + " names the channels " +
                                                      std::to_string(c.chnl) +
                                                      " (chnl): a glyph lies in one channel (1 blue, 2 green, "
                                                      "4 red, 8 alpha) or in all (15)");
        wanted[{c.page, order(c.chnl)}] = OneChannel(c.chnl) ? c.chnl : kAllChannels;
    }
    if (wanted.size() > format::kMaxPages)
        return Fail(MakeError::AtlasTooLarge, "the font's channels would make " + std::to_string(wanted.size()) +
                                                  " pages; a packed font holds " + std::to_string(format::kMaxPages));
    out->pageFiles.clear();
    // The new pages' files: a name no page of the font has, and what it stands for.
    auto channelFiles = std::make_shared<std::map<std::string, std::pair<std::string, std::int64_t>>>();
    std::int64_t next = 0;
    for (const auto& [key, chnl] : wanted) {
        const auto file = font.pageFiles.find(key.first);
        const std::int64_t id = next++;
        newId[{key.first, chnl}] = id;
        if (file == font.pageFiles.end()) continue;  // the conversion says the page has no file
        if (chnl == kAllChannels) {
            out->pageFiles[id] = file->second;
            continue;
        }
        std::string name = file->second + " (" + ChannelName(chnl) + " channel)";
        const auto taken = [&](const std::string& n) {
            for (const auto& [pageId, f] : font.pageFiles)
                if (f == n) return true;
            return false;
        };
        while (taken(name)) name += "'";
        (*channelFiles)[name] = {file->second, chnl};
        out->pageFiles[id] = name;
    }
    for (BmChar& c : out->chars) {
        if (!unpacked(c)) {
            if (c.width <= 0 || c.height <= 0) c.page = 0;
            c.chnl = kAllChannels;
            continue;
        }
        c.page = newId.at({c.page, OneChannel(c.chnl) ? c.chnl : kAllChannels});
        c.chnl = kAllChannels;
    }
    out->packed = false;
    *outReader = [readPage, channelFiles](const std::string& file, std::vector<std::uint8_t>* bytes,
                                          std::string* error) {
        const auto found = channelFiles->find(file);
        if (found == channelFiles->end()) return readPage(file, bytes, error);
        const auto& [source, chnl] = found->second;
        if (!readPage(source, bytes, error)) return false;
        std::string why;
        const auto page = sftools::DecodePng(*bytes, &why);
        if (!page) {
            // Handed on as it is: the conversion names why it does not decode.
            return true;
        }
        // R, G, B, A in memory.
        const std::size_t at = chnl == kRed ? 0 : chnl == kGreen ? 1 : chnl == kBlue ? 2 : 3;
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(page->width) * static_cast<std::size_t>(page->height) * 3);
        for (std::size_t i = 0, o = 0; i < page->rgba.size(); i += 4, o += 3)
            grey[o] = grey[o + 1] = grey[o + 2] = page->rgba[i + at];
        // Decoded again at once: speed matters, size does not.
        *bytes = sftools::EncodePng(grey, page->width, page->height, 3, sftools::Compression::Quick());
        if (bytes->empty()) {
            *error = "page " + source + ": its " + ChannelName(chnl) + " channel could not be encoded";
            return false;
        }
        return true;
    };
    const std::size_t channelPages = channelFiles->size();
    *note = "note: the font packs its glyphs into single channels of its pages (chnl); they are unpacked into " +
            std::to_string(channelPages) + " coverage page" + (channelPages == 1 ? "" : "s") + ", one for each channel "
            "of a page that holds glyphs";
    return {};
}

}  // namespace

PageReader PagesBeside(const std::string& descriptorPath) {
    const std::filesystem::path folder = std::filesystem::path(descriptorPath).parent_path();
    return [folder](const std::string& file, std::vector<std::uint8_t>* bytes, std::string* error) {
        const std::string last = LastComponent(file);
        if (last.empty() || last == "." || last == "..") {
            *error = "the page name \"" + file + "\" names no file";
            return false;
        }
        if (!IsAbsoluteName(file)) {
            std::string relative = file;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            std::string ignored;
            if (sftools::ReadFile((folder / relative).string(), bytes, &ignored)) return true;
        }
        if (sftools::ReadFile((folder / last).string(), bytes, error)) return true;
        *error = "page \"" + file + "\": " + *error;
        return false;
    };
}

MakeStatus ConvertBmFont(const BmFont& font, const PageReader& readPage, const BmOptions& options,
                         PackedParts* out, std::vector<std::string>* notes, const Progress& progress) {
    *out = {};
    const std::int32_t codePage = options.codePage;
    // Glyphs in single channels are unpacked first, into pages of their own.
    // (packed=1 with every glyph in all channels has nothing to unpack.)
    if (std::any_of(font.chars.begin(), font.chars.end(), [](const BmChar& c) {
            return c.chnl != kAllChannels && c.chnl != 0 && c.width > 0 && c.height > 0;
        })) {
        if (const std::optional<Field> kind = FieldOf(font.fieldType); kind && *kind != Field::None && *kind != Field::Single)
            return Fail(MakeError::ChannelPacked, "a multi-channel distance field cannot lie in single channels (chnl)");
        BmFont unpacked;
        PageReader reader;
        std::string note;
        const MakeStatus status = UnpackChannels(font, readPage, &unpacked, &reader, &note);
        if (!status.ok()) return status;
        const MakeStatus made = ConvertBmFont(unpacked, reader, options, out, notes, progress);
        notes->insert(notes->begin(), note);
        return made;
    }
    if (!FitsInt16(font.lineHeight))
        return Fail(MakeError::MetricTooLarge, "lineHeight " + std::to_string(font.lineHeight) + " does not fit 16 bits");
    // Lines would not advance; and the engine measures with it.
    if (font.lineHeight <= 0)
        return Fail(MakeError::Malformed, "lineHeight " + std::to_string(font.lineHeight) +
                                              " is not positive: lines of text would not move down");
    if (!FitsInt16(font.base))
        return Fail(MakeError::MetricTooLarge, "base " + std::to_string(font.base) + " does not fit 16 bits");
    const std::optional<Field> field = FieldOf(font.fieldType);
    if (!field)
        return Fail(MakeError::FieldUnsupported, "the distance field type \"" + font.fieldType +
                                                     "\" is none of sdf, psdf, msdf, mtsdf");
    if (*field != Field::None && (font.distanceRange < 0 || font.distanceRange > 65535))
        return Fail(MakeError::MetricTooLarge, "distanceRange " + std::to_string(font.distanceRange) +
                                                   " does not fit 0..65535");
    // Ids above 255 can only be Unicode, whatever the info line claims
    // (some tools write unicode=0 for Unicode fonts).
    bool unicode = font.unicode;
    for (const BmChar& c : font.chars)
        if (c.id > 255) unicode = true;
    if (!unicode && !font.charset.empty() && font.charset != "ANSI")
        return Fail(MakeError::UnsupportedCharset, "the font is in the character set " + font.charset +
                                                       "; only Unicode and ANSI fonts can be mapped to a code page");

    // First every char is checked and given its character and code, so that
    // a font that cannot be made is refused before any page is decoded.
    struct Kept {
        const BmChar* c;
        std::uint32_t codePoint;  // 0 for the missing-character glyph
        std::uint8_t code;        // 0 when the code page has no byte for it
        bool inked;               // has a rectangle, so a page
    };
    std::vector<Kept> kept;
    std::optional<Kept> missingGlyph;
    std::array<const BmChar*, 256> byCode{};
    std::map<std::uint32_t, const BmChar*> byCodePoint;
    std::map<std::int64_t, std::uint32_t> codePointOfId;
    std::map<std::int64_t, std::uint8_t> codeOfId;
    std::vector<std::string> outside, dropped;  // as the notes name them
    for (const BmChar& c : font.chars) {
        // BMFont's id -1 is the glyph its maker drew for characters the font lacks.
        const bool isMissing = c.id == -1;
        const std::int64_t character = CharacterOf(c.id, unicode);
        if (!isMissing && (character < 0 || !format::IsGlyphCodePoint(static_cast<std::uint32_t>(character)))) {
            dropped.push_back("id " + std::to_string(c.id));
            continue;
        }
        const bool inked = c.width > 0 && c.height > 0;
        if (inked && (c.page < 0 || c.page >= static_cast<std::int64_t>(format::kMaxPages))) {
            dropped.push_back(CharLabel(c, unicode) + " (page " + std::to_string(c.page) + ")");
            continue;
        }
        const auto codePoint = isMissing ? 0u : static_cast<std::uint32_t>(character);
        const std::int32_t code = isMissing ? -1 : ConvertUnicodeToCodePage(codePage, static_cast<std::int32_t>(codePoint));
        // Two chars for one character cannot both be kept, and picking one would hide it.
        if (isMissing ? missingGlyph.has_value() : byCodePoint.count(codePoint) != 0)
            return Fail(MakeError::DuplicateCharacter, CharLabel(c, unicode) + " appears twice");
        if (code > 0 && byCode[static_cast<std::size_t>(code)] != nullptr)
            return Fail(MakeError::DuplicateCharacter, CharLabel(c, unicode) + " appears twice");

        for (std::int64_t v : {c.xoffset, c.yoffset, c.xadvance, c.width, c.height})
            if (!FitsInt16(v))
                return Fail(MakeError::MetricTooLarge, CharLabel(c, unicode) + ": the value " + std::to_string(v) +
                                                           " does not fit the 16-bit metrics");
        // Only the text forms can say this; the binary one has no sign for them.
        if (c.width < 0 || c.height < 0 || c.x < 0 || c.y < 0)
            return Fail(MakeError::Malformed, CharLabel(c, unicode) + " has a negative rectangle");
        // A char without pixels (a space) needs no page at all.
        if (inked && font.pageFiles.count(c.page) == 0)
            return Fail(MakeError::PageMissing, CharLabel(c, unicode) + " is on page " + std::to_string(c.page) +
                                                    ", which the font names no file for");
        const Kept k{&c, codePoint, static_cast<std::uint8_t>(code > 0 ? code : 0), inked};
        if (isMissing) {
            missingGlyph = k;
            continue;
        }
        byCodePoint[codePoint] = &c;
        codePointOfId[c.id] = codePoint;
        if (code > 0) {
            byCode[static_cast<std::size_t>(code)] = &c;
            codeOfId[c.id] = static_cast<std::uint8_t>(code);
        } else {
            outside.push_back(sftools::CharacterLabel(static_cast<std::int32_t>(codePoint)));
        }
        kept.push_back(k);
    }
    if (kept.empty() && !missingGlyph)
        return Fail(MakeError::NoGlyphs, "the font has no character a packed font can hold");

    // The font's pages are kept as they are, each file read and decoded once
    // per pass; the page ids that name each file.
    std::vector<const Kept*> all;
    for (const Kept& k : kept) all.push_back(&k);
    if (missingGlyph) all.push_back(&*missingGlyph);
    std::map<std::string, std::vector<std::int64_t>> idsOfFile;
    for (const Kept* k : all)
        if (k->inked) {
            auto& ids = idsOfFile[font.pageFiles.at(k->c->page)];
            if (std::find(ids.begin(), ids.end(), k->c->page) == ids.end()) ids.push_back(k->c->page);
        }
    // Page 0's file last: the glyphs the byte records need from other pages
    // are copied beside it once every other file has been read.
    std::vector<std::string> files;
    // A file's name may be empty (the descriptor's own word), so whether
    // page 0 has one is kept apart from its name.
    std::optional<std::string> zeroFile;
    for (const auto& [file, ids] : idsOfFile) {
        if (std::find(ids.begin(), ids.end(), 0) != ids.end()) zeroFile = file;
        else files.push_back(file);
    }
    if (zeroFile) files.push_back(*zeroFile);

    // First pass: every page read, decoded and judged (size, rectangles)
    // before any pixel work, so a refusal costs no encoding.
    std::map<std::string, std::vector<std::uint8_t>> bytesOfFile;
    std::map<std::int64_t, std::pair<std::int32_t, std::int32_t>> sizeOfPage;
    std::optional<sftools::Image> onlyPage;  // a font of one file decodes it once
    std::int32_t pageW = 1, pageH = 1;
    // Page files stay read for the second pass up to this many bytes in all;
    // beyond it a file is read again, so a font of many huge pages cannot
    // hold them all at once.
    constexpr std::size_t kHeldBytes = std::size_t{256} << 20;
    std::size_t held = 0;
    for (const std::string& file : files) {
        std::vector<std::uint8_t>& bytes = bytesOfFile[file];
        std::string error;
        if (!readPage(file, &bytes, &error)) return Fail(MakeError::PageMissing, error);
        std::string why;
        auto page = sftools::DecodePng(bytes, &why);
        if (!page) {
            const bool tooLarge = why.find("pixels") != std::string::npos;
            return Fail(tooLarge ? MakeError::PageTooLarge : MakeError::PageUndecodable, "page " + file + ": " + why);
        }
        // Rectangles measured on a page of another size land on other pixels.
        if ((font.scaleW > 0 && font.scaleW != page->width) || (font.scaleH > 0 && font.scaleH != page->height))
            return Fail(MakeError::PageMismatch,
                        "page " + file + " is " + std::to_string(page->width) + " x " + std::to_string(page->height) +
                            " but the font's rectangles are for " + std::to_string(font.scaleW) + " x " +
                            std::to_string(font.scaleH) + " (scaleW, scaleH): was the page resized?");
        for (std::int64_t id : idsOfFile[file]) sizeOfPage[id] = {page->width, page->height};
        if (held + bytes.size() > kHeldBytes) bytes = {};
        held += bytes.size();
        pageW = std::max(pageW, page->width);
        pageH = std::max(pageH, page->height);
        if (files.size() == 1) onlyPage = std::move(page);
    }
    for (const Kept* k : all) {
        if (!k->inked) continue;
        const BmChar& c = *k->c;
        const auto [w, h] = sizeOfPage.at(c.page);
        if (c.x + c.width > w || c.y + c.height > h)
            return Fail(MakeError::GlyphOutsidePage, CharLabel(c, unicode) + " reaches past its page (" +
                                                         std::to_string(w) + " x " + std::to_string(h) + ")");
    }

    // Byte records have no page: the glyphs with a byte that lie on another
    // page get a copy on page 0, on shelves below its own pixels.
    std::vector<const Kept*> copied;
    for (const Kept& k : kept)
        if (k.code != 0 && k.inked && k.c->page != 0) copied.push_back(&k);
    std::vector<std::pair<std::int32_t, std::int32_t>> copySizes, copyPlaces;
    for (const Kept* k : copied) {
        copySizes.emplace_back(static_cast<std::int32_t>(k->c->width), static_cast<std::int32_t>(k->c->height));
        // A copy as wide as its page needs the transparent texel either side.
        pageW = std::max<std::int32_t>(pageW, static_cast<std::int32_t>(k->c->width) + 2);
    }
    const std::int32_t zeroH = sizeOfPage.count(0) != 0 ? sizeOfPage.at(0).second : 0;
    const std::int64_t shelvesH = copied.empty() ? 0 : ShelfPack(copySizes, pageW, &copyPlaces);
    const std::int64_t shelvesTop = zeroH;  // the shelves bring their own gap above
    const std::int64_t allH = std::max<std::int64_t>(pageH, shelvesTop + shelvesH);
    if (allH > kMaxAtlasSide)
        return Fail(MakeError::AtlasTooLarge,
                    "page 0 and copies of the " + std::to_string(copied.size()) +
                        " glyphs with a byte on other pages would be " + std::to_string(allH) +
                        " pixels tall; at most " + std::to_string(kMaxAtlasSide) + " can be decoded");
    if (pageW > kMaxAtlasSide)
        return Fail(MakeError::AtlasTooLarge, "a copy on page 0 of a glyph as wide as its page would make the pages " +
                                                  std::to_string(pageW) + " pixels wide; at most " +
                                                  std::to_string(kMaxAtlasSide) + " can be decoded");
    // Every page of one size, so a renderer can hold them as layers of one texture.
    const std::int32_t W = pageW, H = static_cast<std::int32_t>(allH);
    const std::size_t rowBytes = static_cast<std::size_t>(W) * 4;

    bool darkInk = true, sawInk = false;
    // A multi-channel field is in the colour channels: a fill would erase it.
    const bool keepsColour = *field != Field::Multi && *field != Field::MultiTrue;
    if (options.fill && !keepsColour)
        notes->push_back("note: --fill is not applied: the font's colour channels hold its distance field");
    std::vector<std::uint8_t> zeroCanvas(rowBytes * static_cast<std::size_t>(H), 0);
    const auto blit = [](const sftools::Image& from, std::int64_t fx, std::int64_t fy, std::int64_t w, std::int64_t h,
                         std::vector<std::uint8_t>* to, std::int32_t toWidth, std::int64_t tx, std::int64_t ty) {
        for (std::int64_t row = 0; row < h; ++row)
            std::copy_n(from.rgba.begin() + static_cast<std::ptrdiff_t>(((fy + row) * from.width + fx) * 4),
                        static_cast<std::size_t>(w) * 4,
                        to->begin() + static_cast<std::ptrdiff_t>(((ty + row) * toWidth + tx) * 4));
    };
    // Second pass, one decoded page at a time: alpha and colour made right,
    // the copies for page 0 taken, the page padded to the common size.
    std::size_t done = 0;
    for (const std::string& file : files) {
        if (progress) progress("pages", done, files.size() + 1);
        std::optional<sftools::Image> page = std::move(onlyPage);
        std::vector<std::uint8_t>& bytes = bytesOfFile[file];
        std::string error;
        if (!page && bytes.empty() && !readPage(file, &bytes, &error)) return Fail(MakeError::PageMissing, error);
        if (!page) page = sftools::DecodePng(bytes);
        bytes = {};
        if (!page) return Fail(MakeError::PageUndecodable, "page " + file + " does not decode");
        // Read again, the file may have changed since it was judged.
        if (std::make_pair(page->width, page->height) != sizeOfPage.at(idsOfFile[file].front()))
            return Fail(MakeError::PageMismatch, "page " + file + " changed while the font was made");
        if (*field == Field::Multi) MedianIntoAlpha(&*page);
        else if (*field == Field::None || *field == Field::Single) {
            const MakeStatus s = GivePageAlpha(&*page, file);
            if (!s.ok()) return s;
        }
        const std::vector<std::int64_t>& ids = idsOfFile[file];
        // Dark ink is judged on the glyphs only: a page's background says nothing.
        for (const Kept* k : all) {
            if (!k->inked || std::find(ids.begin(), ids.end(), k->c->page) == ids.end()) continue;
            for (std::int64_t y = k->c->y; y < k->c->y + k->c->height; ++y)
                for (std::int64_t x = k->c->x; x < k->c->x + k->c->width; ++x) {
                    const std::uint8_t* p = &page->rgba[static_cast<std::size_t>((y * page->width + x) * 4)];
                    if (p[3] == 0) continue;
                    sawInk = true;
                    if (p[0] > 64 || p[1] > 64 || p[2] > 64) darkInk = false;
                }
        }
        if (options.fill && keepsColour)
            for (std::size_t i = 0; i < page->rgba.size(); i += 4) {
                if (page->rgba[i + 3] == 0) continue;
                page->rgba[i] = static_cast<std::uint8_t>(*options.fill);
                page->rgba[i + 1] = static_cast<std::uint8_t>(*options.fill >> 8);
                page->rgba[i + 2] = static_cast<std::uint8_t>(*options.fill >> 16);
            }
        for (std::size_t i = 0; i < copied.size(); ++i) {
            const BmChar& c = *copied[i]->c;
            if (std::find(ids.begin(), ids.end(), c.page) == ids.end()) continue;
            blit(*page, c.x, c.y, c.width, c.height, &zeroCanvas, W, copyPlaces[i].first,
                 shelvesTop + copyPlaces[i].second);
        }
        const bool isZero = std::find(ids.begin(), ids.end(), 0) != ids.end();
        if (isZero) blit(*page, 0, 0, page->width, page->height, &zeroCanvas, W, 0, 0);
        if (!isZero || ids.size() > 1) {
            std::vector<std::uint8_t> canvas(rowBytes * static_cast<std::size_t>(H), 0);
            blit(*page, 0, 0, page->width, page->height, &canvas, W, 0, 0);
            page.reset();
            if (*field == Field::None) BleedColour(&canvas, W, H);
            std::vector<std::uint8_t> png = sftools::EncodePng(canvas, W, H, 4, options.compression);
            if (png.empty()) return Fail(MakeError::EncodeFailed, "libpng could not encode page " + file);
            for (std::int64_t id : ids)
                if (id != 0) out->chunks.pages.push_back({static_cast<std::uint32_t>(id), png});
        }
        if (progress) progress("pages", ++done, files.size() + 1);
    }
    if (!sawInk)
        return Fail(MakeError::NoInk, "every glyph is empty (no texel has any alpha): the font would draw nothing");
    if (progress) progress("pages", files.size(), files.size() + 1);
    if (*field == Field::None) BleedColour(&zeroCanvas, W, H);
    out->atlas = sftools::EncodePng(zeroCanvas, W, H, 4, options.compression);
    zeroCanvas = {};
    if (out->atlas.empty()) return Fail(MakeError::EncodeFailed, "libpng could not encode the atlas");
    std::sort(out->chunks.pages.begin(), out->chunks.pages.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });
    if (progress) progress("pages", files.size() + 1, files.size() + 1);

    // The records: by code point as the descriptor has them, and by byte
    // with the rectangle on page 0 (the copy for glyphs of other pages).
    const auto record = [&](const Kept& k) {
        const BmChar& c = *k.c;
        format::UnicodeRecord r{};
        r.codePoint = k.codePoint;
        r.page = static_cast<std::uint8_t>(k.inked ? c.page : 0);
        r.offsetX = static_cast<std::int16_t>(c.xoffset);
        r.offsetY = static_cast<std::int16_t>(c.yoffset);
        r.advance = static_cast<std::int16_t>(c.xadvance);
        r.lineHeight = static_cast<std::int16_t>(font.lineHeight);
        if (k.inked) {
            r.srcX = static_cast<std::int16_t>(c.x), r.srcY = static_cast<std::int16_t>(c.y);
            r.srcWidth = static_cast<std::int16_t>(c.width), r.srcHeight = static_cast<std::int16_t>(c.height);
        }
        return r;
    };
    for (const Kept& k : kept) {
        out->chunks.glyphs.push_back(record(k));
        if (k.code == 0) continue;
        const format::UnicodeRecord r = record(k);
        sftools::GlyphMetrics m{k.code, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight};
        const auto copy = std::find(copied.begin(), copied.end(), &k);
        if (copy != copied.end()) {
            const auto& place = copyPlaces[static_cast<std::size_t>(copy - copied.begin())];
            m.srcX = static_cast<std::int16_t>(place.first);
            m.srcY = static_cast<std::int16_t>(shelvesTop + place.second);
        }
        out->records.push_back(m);
    }
    std::sort(out->chunks.glyphs.begin(), out->chunks.glyphs.end(),
              [](const auto& a, const auto& b) { return a.codePoint < b.codePoint; });
    std::sort(out->records.begin(), out->records.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    if (missingGlyph) out->chunks.missing = record(*missingGlyph);

    // Pairs between two glyphs the font keeps, amounts as the file gives
    // them (atlas pixels, which at size 1.0 are screen pixels): by code point
    // all of them, by byte those between two characters of the code page.
    std::size_t kerningDropped = 0, kerningOutside = 0;
    if (options.kerning) {
        std::map<std::pair<std::uint8_t, std::uint8_t>, std::int16_t> pairs;
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::int16_t> unicodePairs;
        for (const BmKerning& k : font.kerning) {
            const auto first = codePointOfId.find(k.first), second = codePointOfId.find(k.second);
            if (first == codePointOfId.end() || second == codePointOfId.end() || !FitsInt16(k.amount)) {
                ++kerningDropped;
                continue;
            }
            // A repeated pair: the last one wins, as for repeated keys.
            unicodePairs[{first->second, second->second}] = static_cast<std::int16_t>(k.amount);
            const auto firstCode = codeOfId.find(k.first), secondCode = codeOfId.find(k.second);
            if (firstCode != codeOfId.end() && secondCode != codeOfId.end())
                pairs[{firstCode->second, secondCode->second}] = static_cast<std::int16_t>(k.amount);
            else if (k.amount != 0)
                ++kerningOutside;
        }
        for (const auto& [codes, amount] : pairs)
            if (amount != 0) out->chunks.kerning.push_back({codes.first, codes.second, amount});
        for (const auto& [characters, amount] : unicodePairs)
            if (amount != 0) out->chunks.unicodeKerning.push_back({characters.first, characters.second, amount});
    }

    format::Metrics metrics{};
    metrics.lineHeight = static_cast<std::int16_t>(font.lineHeight);
    metrics.baseline = static_cast<std::int16_t>(font.base);
    metrics.codePage = static_cast<std::uint32_t>(codePage);
    // Fallbacks are scaled by em. A negative size is the em the writer
    // matched; a positive one is the em or, in some writers, the cell
    // height: near enough, and alike between fonts of one writer.
    if (font.size != 0 && font.size >= -32767 && font.size <= 32767)
        metrics.emSize = static_cast<std::uint32_t>(font.size < 0 ? -font.size : font.size) * 64u;
    if (*field != Field::None) {
        metrics.fieldKind = static_cast<std::uint8_t>(*field == Field::Single ? format::FieldSdf : format::FieldMsdf);
        metrics.fieldRange = static_cast<std::uint16_t>(font.distanceRange);
    }
    out->chunks.metrics = metrics;

    // A dozen names say enough; the count says the rest.
    const auto names = [](const std::vector<std::string>& list) {
        std::string line;
        for (std::size_t i = 0; i < list.size() && i < 12; ++i) line += " " + list[i];
        if (list.size() > 12) line += " ...";
        return line;
    };
    if (!outside.empty())
        notes->push_back("note: " + std::to_string(outside.size()) + " character" +
                         (outside.size() == 1 ? " has" : "s have") + " no byte in " +
                         sftools::CodePageName(codePage) + ": kept for UTF-8 text, which finds them by code point; "
                         "byte texts cannot name them:" + names(outside));
    if (!dropped.empty())
        notes->push_back("note: " + std::to_string(dropped.size()) + " char" + (dropped.size() == 1 ? " is" : "s are") +
                         " no character a font can hold (an id that is no code point, or a page past 255) and " +
                         (dropped.size() == 1 ? "is" : "are") + " left out:" + names(dropped));
    if (kerningOutside > 0)
        notes->push_back("note: " + std::to_string(kerningOutside) + " kerning pair" +
                         (kerningOutside == 1 ? " names" : "s name") + " a character with no byte in " +
                         sftools::CodePageName(codePage) + " and kern" + (kerningOutside == 1 ? "s" : "") +
                         " UTF-8 text only");
    if (kerningDropped > 0)
        notes->push_back("note: " + std::to_string(kerningDropped) + " kerning pair" +
                         (kerningDropped == 1 ? " names" : "s name") +
                         " a character the font does not keep (or an amount beyond 16 bits) and " +
                         (kerningDropped == 1 ? "is" : "are") + " left out");
    if (*field != Field::None)
        notes->push_back("note: the font is a " +
                         std::string(*field == Field::Single ? "single-channel" : "multi-channel") +
                         " distance field (range " + std::to_string(font.distanceRange) +
                         " px); the field is kept as the glyphs' coverage and marked in the font's metrics, so a "
                         "renderer that reads distance fields draws it sharp; drawn plainly it looks blurred" +
                         (*field == Field::Single ? "" : ", with coloured fringes from the channels"));
    else if (sawInk && darkInk && !options.fill)
        notes->push_back("note: the glyphs are dark ink, which a tint cannot lighten; --fill FFFFFF makes them "
                         "white so that any colour can be given when drawing");
    return {};
}

MakeStatus MakeBmFontBlock(std::span<const std::uint8_t> descriptor, const PageReader& readPage,
                           const BmOptions& bmOptions, Packing /*packing*/, const sftools::Compression& compression,
                           std::vector<std::uint8_t>* block, std::vector<std::string>* notes,
                           const Progress& progress) {
    BmOptions options = bmOptions;
    options.compression = compression;
    BmFont font;
    MakeStatus status = ParseBmFont(descriptor, &font);
    if (!status.ok()) return status;
    PackedParts parts;
    status = ConvertBmFont(font, readPage, options, &parts, notes, progress);
    if (!status.ok()) return status;
    *block = sftools::PackFont(parts.atlas, parts.records, parts.chunks);
    return {};
}

}  // namespace font_maker
