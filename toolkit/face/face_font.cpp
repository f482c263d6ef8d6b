// Face fonts: a glyph source over FreeType that the engine asks for glyphs
// its records lack. Metrics come from loading a glyph's outline; texels
// from rendering it, on the first draw, into a cell of a page.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_COLOR_H
#include FT_TRUETYPE_TABLES_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SIZES_H
#include FT_STROKER_H

#if SPRITEFONT_FACE_HARFBUZZ
#include <hb.h>
#endif

#include "colour_bitmap.h"
#include "distance_field.h"
#include "face_decorations.h"
#include "outline_walker.h"
#include "face_png.h"
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_glyph_source.h>
// The engine's one error channel (SpriteFontLastError): the only private
// engine header the face library reaches.

namespace {

using GlyphSource = SpriteFontGlyphSource;
using GlyphUv = GlyphTexels;
using PageRef = GlyphPage;
using UnicodeGlyph = SourceGlyph;

// Why a call was refused goes to the engine's error slot, the one channel
// SpriteFontLastError reads.
FontId Refuse(const std::string& why) noexcept {
    SetSpriteFontLastError(why.c_str());
    return 0;
}

// FreeType's 26.6 fixed point to whole pixels, halves away from zero (as
// the font maker rounds, so baked and run-time fonts agree).
std::int32_t Pixels(FT_Pos v) noexcept {
    const std::int64_t p = v >= 0 ? (std::int64_t{v} + 32) / 64 : -((-std::int64_t{v} + 32) / 64);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, -32768, 32767));
}

constexpr std::uint32_t Tag(const char* t) noexcept {
    return std::uint32_t{static_cast<unsigned char>(t[0])} << 24 | std::uint32_t{static_cast<unsigned char>(t[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(t[2])} << 8 | std::uint32_t{static_cast<unsigned char>(t[3])};
}

// A face file, read once and shared by the fonts made from it (a face font
// and those derived from it): its bytes, FreeType's library their faces
// come from, and the layout tables a shaper makes a face of, copied once.
// Each font opens its own FT_Face over the bytes (its size and coordinates
// are its own). Goes with the last font.
//
// Its lock is the face's: kept texts are laid out on any thread while the
// drawing thread rasterises, and FreeType's faces of one library and the
// sizes of one face are used by one thread at a time.
struct FaceFile {
    std::recursive_mutex lock;
    std::vector<std::uint8_t> bytes;
    FT_Library library = nullptr;
    bool tablesRead = false;
    std::vector<std::uint8_t> tableBytes;
    std::vector<FontLayoutTable> tables;  // ascending tags, into tableBytes
    FaceFile() = default;
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    ~FaceFile() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// Features and coordinates as a font keeps them: each list written back
// in HarfBuzz's own form, items joined by commas (what the shaper reads),
// and the axes as tags and values for FreeType; an axis given twice once,
// with its later value.
struct Variation {
    std::string features, variations;
    std::vector<std::pair<std::uint32_t, float>> axes;
};

constexpr std::uint32_t kGlyphTag = 0x46414345;  // tells a record of ours from any other uv
constexpr std::int32_t kNoPage = -1;
constexpr std::int8_t kUnknownKern = -128;
// Distance fields: the range in texels (the maker's default), and the most
// texel-by-segment work one glyph may take at run time (a few milliseconds).
constexpr std::int32_t kFieldRange = 4;
constexpr double kMaxFieldWork = 4e7;

// Room on a page: the glyph sits at its top-left, the rest stays clear, and
// the cell reaches one texel past it on the right and below (the gap).
struct Cell {
    std::int32_t page;
    std::int32_t x, y, width, height;
};

class FaceSource;

struct Glyph {
    UnicodeGlyph record;  // what the engine walks with: metrics, a placeholder page
    std::uint32_t tag = kGlyphTag;
    FT_UInt index = 0;
    FaceSource* owner = nullptr;         // the size it was loaded at (rasterised there)
    std::int32_t width = 0, height = 0;  // the bitmap's box, from the outline
    std::int32_t left = 0, top = 0;      // its place against the pen, y up
    // Where its texels are; cell < 0: nowhere. generation counts placements,
    // so that the cell table can tell its owner's current placement.
    std::int32_t cell = kNoPage;
    std::uint32_t generation = 0;
    GlyphUv uv{};
    std::uint64_t lastFrame = 0;
    Glyph* newer = nullptr;  // recency list of resident glyphs
    Glyph* older = nullptr;
    bool never = false;      // larger than a page, or would not render
    bool colour = false;     // its texels are its own colours (a colour strike or colour layers)
    // The hinted outline loaded for its metrics, kept so that its first
    // draw renders it without loading it again; null once used or let go.
    FT_Glyph outline = nullptr;
};

struct CellSlot {
    Cell cell;
    Glyph* owner = nullptr;       // null: free room
    std::uint32_t generation = 0; // the owner's when placed
    bool stale = false;           // texels of an earlier glyph may lie in it
};

struct Shelf {
    std::int32_t y, height, used;
    bool stale = false;  // emptied by eviction: its new cells may hold old texels
};

struct Page {
    std::vector<Shelf> shelves;
    std::int32_t bottom = 1;  // first row no shelf holds (row 0 stays clear)
    bool stale = false;       // emptied whole: its new shelves may hold old texels
    const PageRef* ref = nullptr;  // where the font keeps it
};

void CopyCoverage(const Glyph& glyph, const FT_Bitmap& bitmap, FT_Int left, FT_Int top, std::vector<std::uint8_t>& rgba,
                  std::int32_t cellWidth) noexcept;

// The pixel sizes a face font is drawn at besides its own: whole pixels up
// to 24, then steps of an eighth of an octave (about 9 %) rounded to whole
// pixels, up to kMaxFacePixelSize.
float SizeStep(double pixels) noexcept {
    if (!(pixels > 24.5)) return static_cast<float>(std::max(1.0, std::round(pixels)));
    const double eighths = std::round(8.0 * std::log2(pixels / 24.0));
    return static_cast<float>(std::min<double>(std::round(24.0 * std::exp2(eighths / 8.0)), kMaxFacePixelSize));
}

class FaceSource final : public GlyphSource {
    // A code point the face has no glyph for, in the fast table.
    static inline Glyph* const kNone = reinterpret_cast<Glyph*>(alignof(Glyph));

public:
    ~FaceSource() override {
        // They draw on this one's face; each font deletes its source.
        for (const Size& size : sizes_) FreeSpriteFontSize(size.font);
        sizes_.clear();
        // Kept outlines belong to the library: they go before it does.
        for (Glyph* glyph : keptOutlines_)
            if (glyph->outline != nullptr) FT_Done_Glyph(glyph->outline);
        if (stroker_ != nullptr) FT_Stroker_Done(stroker_);
        if (atlas_ != this) {
            if (size_ != nullptr) FT_Done_Size(size_);
        } else if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        // The file (and its library) goes after, with its last font.
    }

    // Opens the face of the file at the coordinates and sets its size; ""
    // or why not.
    std::string Open(std::shared_ptr<FaceFile> file, const FaceOptions& options, Variation variation);
    const std::shared_ptr<FaceFile>& File() const noexcept { return file_; }
    const FaceOptions& Options() const noexcept { return options_; }
    const Variation& VariationOf() const noexcept { return variation_; }
    // What the font is, for LoadSpriteFontSource or MakeSpriteFontSize;
    // then the font it became.
    bool Describe(GlyphSourceFont* font);
    void SetFont(FontId font) noexcept { font_ = font; }
    const SpriteFont* AtSize(float* size) noexcept override;

    const UnicodeGlyph* Find(char32_t c) noexcept override;
    const UnicodeGlyph* FindIndex(std::uint32_t index) noexcept override;
    std::uint32_t GlyphIndexOf(const GlyphUv* key) noexcept override {
        const auto* glyph = reinterpret_cast<const Glyph*>(reinterpret_cast<const char*>(key) - offsetof(UnicodeGlyph, uv));
        return glyph->tag == kGlyphTag ? glyph->index : 0;
    }
    Placement Place(const GlyphUv* key, bool mayChange, GlyphUv* uv, const PageRef** page) noexcept override;
    std::int32_t Kerning(char32_t first, char32_t second) noexcept override;
    void Frame() noexcept override {
        const std::lock_guard hold(file_->lock);
        againLastFrame_ = againThisFrame_;
        againThisFrame_ = 0;
        framesDone_ = true;
        ++frame_;
    }

    FaceStats Stats() const noexcept {
        const std::lock_guard hold(file_->lock);
        return FaceStats{rasterised_,
                         evicted_,
                         bytesUploaded_,
                         resident_,
                         static_cast<std::uint32_t>(pages_.size()),
                         againThisFrame_,
                         againLastFrame_,
                         againTotal_,
                         pageGrowths_,
                         static_cast<std::uint64_t>(options_.budgetBytes) + std::uint64_t{pageGrowths_} * pageBytes_,
                         static_cast<std::uint32_t>(sizes_.size())};
    }
    std::int32_t Prewarm(const char* utf8) noexcept;
    // Pages it may make, so the page table is made once and never moves.
    std::uint32_t MaxPages() const noexcept { return maxPages_; }
    bool MakePage(SpritePlatform& platform) noexcept;

private:
    std::string SetSize(float pixels);
    FaceSource* MakeSize(float pixels) noexcept;
    // The face is shared by its sizes, each an FT_Size of its own: a
    // source makes its size the face's before asking FreeType anything
    // that depends on it.
    void Activate() noexcept {
        if (face_->size != size_) FT_Activate_Size(size_);
    }
    Glyph* Load(char32_t c) noexcept;
    bool Rasterise(Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth, std::int32_t cellHeight) noexcept;
    bool Field(const Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept;
    Glyph* LoadFromStrike(FT_UInt index) noexcept;
    Glyph* LoadFromOutline(FT_UInt index) noexcept;
    void Finish(Glyph& glyph, FT_Pos advance) noexcept;
    bool ColourLayersBox(Glyph& glyph) noexcept;
    void KeepOutline(Glyph& glyph, FT_Glyph image = nullptr) noexcept;
    void Synthesise() noexcept;
    FT_Glyph StyledImage() noexcept;
    bool StyledBox(Glyph& glyph) noexcept;
    // A glyph no table took: its kept outline and its place among them go with it.
    void Drop(Glyph* glyph) noexcept {
        if (glyph == nullptr) return;
        if (glyph->outline != nullptr) FT_Done_Glyph(glyph->outline);
        std::erase(keptOutlines_, glyph);
        delete glyph;
    }
    bool RenderKept(Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept;
    bool CopyLayoutTables();
    bool Resample(const Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept;
    bool PlaceNow(Glyph& glyph) noexcept;
    // A glyph placed before and drawn in this frame or the last: its room
    // went while the frames still drew it.
    bool PlacedAgainSoon(const Glyph& glyph) const noexcept {
        return glyph.generation != 0 && glyph.lastFrame + 1 >= frame_;
    }
    bool Grow(const Glyph& glyph) noexcept;
    const Glyph* Victim(std::int32_t width, std::int32_t height, const Glyph& keep) const noexcept;
    std::int32_t FreshCell(std::int32_t width, std::int32_t height, bool anyShelf = false) noexcept;
    std::int32_t EvictFor(std::int32_t width, std::int32_t height, const Glyph& keep, bool oldOnly) noexcept;
    bool EmptyShelf(std::int32_t height, const Glyph& keep, bool oldOnly) noexcept;
    bool EmptyPage() noexcept;
    std::int32_t AddCell(const CellSlot& slot) noexcept;
    void Evict(Glyph& glyph) noexcept;
    void Touch(Glyph& glyph) noexcept;
    void Unlink(Glyph& glyph) noexcept;

    std::string SetCoordinates();
    bool ReadLayoutTables();

    std::shared_ptr<FaceFile> file_;
    FaceOptions options_{};  // as loaded, its lists left out (variation_ has them)
    Variation variation_;
    FT_Face face_ = nullptr;  // a size's is its font's
    FT_Size size_ = nullptr;
    FontId font_ = 0;  // the font this source draws (0 for a size, which has no id); owns it
    std::vector<FontLayoutTable> tables_;  // the font's layout tables, ascending by tag
    // The font whose pages, budget and frames this one's glyphs share: this
    // one, or for one of its sizes the font the size was made for.
    FaceSource* atlas_ = this;
    // The font's other sizes, made as calls ask for them and kept while it
    // stays (kept texts hold their glyphs), at most kMaxFaceSizes. Each font
    // (MakeSpriteFontSize) owns its source.
    struct Size {
        FaceSource* source;
        const SpriteFont* font;
    };
    std::vector<Size> sizes_;
    std::int32_t ascender_ = 0, lineHeight_ = 0;
    // Synthetic styles at this size (26.6; the shear 16.16), and the
    // stroker of an outline font. basePixels_: the font's own pixel size,
    // which FaceOptions' widths are given at.
    float basePixels_ = 0.0f;
    FT_Pos bold_ = 0, outline_ = 0;
    FT_Fixed shear_ = 0;
    FT_Stroker stroker_ = nullptr;
    bool styled_ = false;
    std::int32_t pageSide_ = 0;
    std::uint64_t pageBytes_ = 0;
    // Pages the budget holds, and pages it may grow to (the page table's size).
    std::uint32_t budgetPages_ = 0;
    std::uint32_t maxPages_ = 0;
    bool kerning_ = false;
    float pixelSize_ = 0.0f;
    FaceKind kind_ = FaceCoverage;
    // A face of bitmap strikes only (colour emoji, EBDT): glyphs are the
    // chosen strike's bitmaps scaled by strikeScale_ to the pixel size.
    bool strikes_ = false;
    double strikeScale_ = 1.0;
    bool layers_ = false;  // colour layers over outlines (COLR): drawn in colour where a glyph has them
    std::uint32_t clear_ = 0x00FFFFFFu;  // a clear texel, 0xAABBGGRR
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;  // owns them; null: the face has none
    std::unordered_map<std::uint32_t, std::unique_ptr<Glyph>> indexed_;  // a shaper's, by glyph index
    // The basic plane's lookups without hashing: 256 blocks of 256, made on
    // first use; an entry is a glyph, kNone, or null (not looked up yet).
    std::unique_ptr<std::unique_ptr<Glyph*[]>[]> fast_;
    // Kerning between code points below 256, made on first use; kUnknownKern: not asked yet.
    std::unique_ptr<std::int8_t[]> latinKerning_;
    std::vector<Page> pages_;
    std::vector<CellSlot> cells_;
    std::vector<std::int32_t> deadCells_;  // slots of cells_ free for reuse
    PageRef placeholder_{0, 0, 0, 0};
    Glyph* newest_ = nullptr;
    Glyph* oldest_ = nullptr;
    std::uint64_t frame_ = 2;  // so that "two frames ago" never wraps
    std::uint64_t rasterised_ = 0, evicted_ = 0, bytesUploaded_ = 0;
    std::uint32_t resident_ = 0;
    // Glyphs rasterised again within a frame of their last draw (PlacedAgainSoon).
    std::uint64_t againThisFrame_ = 0, againLastFrame_ = 0, againTotal_ = 0;
    std::uint32_t pageGrowths_ = 0;
    bool framesDone_ = false;  // a frame was done since the font was made
    std::vector<std::uint8_t> scratch_;
    // Glyphs measured but not yet drawn keep their outlines, oldest first,
    // at most kKeptOutlines (a text measured and never drawn costs no more).
    static constexpr std::size_t kKeptOutlines = 1024;
    std::deque<Glyph*> keptOutlines_;
    SpritePlatform* refused_ = nullptr;  // took no texture update
};

std::string FaceSource::Open(std::shared_ptr<FaceFile> file, const FaceOptions& options, Variation variation) {
    file_ = std::move(file);
    options_ = options;
    options_.features = options_.variations = nullptr;  // the caller's, valid during the call only
    variation_ = std::move(variation);
    if (file_->library == nullptr && FT_Init_FreeType(&file_->library) != 0) {
        file_->library = nullptr;
        return "FreeType does not start";
    }
    const std::vector<std::uint8_t>& bytes = file_->bytes;
    FT_Library library = file_->library;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max()))
        return "the data is empty";
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), -1, &probe) != 0)
        return "FreeType does not open the data as a face";
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    if (options.faceIndex < 0 || options.faceIndex >= faces)
        return "faceIndex " + std::to_string(options.faceIndex) + " is not a face of the file (it has " +
               std::to_string(faces) + ")";
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), options.faceIndex, &face_) != 0)
        return "FreeType does not open the face";
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) return "the face has no Unicode character map";
    // Before the size: the coordinates change the face's metrics too.
    if (std::string why = SetCoordinates(); !why.empty()) return why;
    size_ = face_->size;
    basePixels_ = options.pixelSize;
    if (std::string why = SetSize(options.pixelSize); !why.empty()) return why;
    // The page side and how many pages the budget holds.
    const std::size_t pageBytes = std::size_t{4} * static_cast<std::size_t>(options.pageSize) *
                                  static_cast<std::size_t>(options.pageSize);
    pageSide_ = options.pageSize;
    if (options.budgetBytes < pageBytes) {
        pageSide_ = static_cast<std::int32_t>(std::sqrt(static_cast<double>(options.budgetBytes / 4))) & ~3;
        if (pageSide_ < kMinFacePageSize)
            return "budgetBytes " + std::to_string(options.budgetBytes) + " is less than one page of " +
                   std::to_string(kMinFacePageSize) + " x " + std::to_string(kMinFacePageSize) + " texels";
    }
    const std::size_t side = static_cast<std::size_t>(pageSide_);
    pageBytes_ = std::uint64_t{4} * side * side;
    // Growth is counted in whole pages that stay within budgetGrowth times
    // the budget; a page table of more than 256 pages is never made.
    const double most = static_cast<double>(options.budgetBytes) * static_cast<double>(options.budgetGrowth);
    budgetPages_ = static_cast<std::uint32_t>(std::min<std::size_t>(options.budgetBytes / (4 * side * side), 256));
    maxPages_ = static_cast<std::uint32_t>(
        std::clamp<double>(std::floor(most / static_cast<double>(pageBytes_)), budgetPages_, 256.0));
    return {};
}

// The face's metrics at a pixel size, set on the source's own FT_Size
// (made the face's); "" or why not.
std::string FaceSource::SetSize(float pixels) {
    const FaceOptions& options = options_;
    const FT_Long wanted = static_cast<FT_Long>(std::lround(pixels * 64.0f));
    if (wanted < 1) return "pixelSize is less than 1/64 pixel";
    // Widths scale with the size; the shear is the same at every size.
    const double scale = 64.0 * static_cast<double>(pixels) / static_cast<double>(basePixels_);
    bold_ = static_cast<FT_Pos>(std::lround(static_cast<double>(options.bold) * scale));
    outline_ = static_cast<FT_Pos>(std::lround(static_cast<double>(options.outline) * scale));
    shear_ = static_cast<FT_Fixed>(std::lround(static_cast<double>(options.oblique) * 65536.0));
    styled_ = bold_ != 0 || outline_ != 0 || shear_ != 0;
    if (outline_ != 0) {
        if (stroker_ == nullptr && FT_Stroker_New(file_->library, &stroker_) != 0) {
            stroker_ = nullptr;
            return "FreeType makes no stroker";
        }
        FT_Stroker_Set(stroker_, outline_, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    if (!FT_IS_SCALABLE(face_)) {
        // Bitmap strikes only: the smallest strike at least as large as
        // the size (scaled down, it stays sharp), else the largest.
        if (face_->num_fixed_sizes <= 0 || face_->available_sizes == nullptr)
            return "the face has neither outlines nor bitmap strikes";
        if (options.kind != FaceCoverage) return "a face of bitmap strikes makes no distance field (use FaceCoverage)";
        if (styled_) return "a face of bitmap strikes takes no synthetic bold, oblique or outline";
        FT_Int chosen = -1;
        if (!font_maker::ChooseStrike(face_, wanted, &chosen, &strikeScale_) || FT_Select_Size(face_, chosen) != 0)
            return "the face's bitmap strikes cannot be used";
        strikes_ = true;
    } else {
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = wanted;
        if (FT_Request_Size(face_, &request) != 0) return "the face cannot be scaled to that size";
        layers_ = FT_HAS_COLOR(face_) && options.kind == FaceCoverage && !styled_;
    }
    const FT_Size_Metrics& size = face_->size->metrics;
    ascender_ = Pixels(static_cast<FT_Pos>(std::lround(static_cast<double>(size.ascender) * strikeScale_)));
    lineHeight_ = Pixels(static_cast<FT_Pos>(std::lround(static_cast<double>(size.height) * strikeScale_)));
    if (lineHeight_ <= 0 || lineHeight_ > 16 * static_cast<std::int32_t>(kMaxFacePixelSize))
        return "the face's line height at that size is " + std::to_string(lineHeight_) + " pixels (a damaged face?)";
    kerning_ = FT_HAS_KERNING(face_);
    pixelSize_ = pixels;
    kind_ = options.kind;
    // A multi-channel field reads white as inside: its pages are clear black.
    clear_ = kind_ == FaceMsdf ? 0x00000000u : 0x00FFFFFFu;
    return {};
}

// The variation's axes as FreeType's design coordinates, every other axis
// at its default; a coordinate past its axis's range is clamped to it.
std::string FaceSource::SetCoordinates() {
    if (variation_.axes.empty()) return {};
    const auto name = [](std::uint32_t tag) {
        std::string t(4, ' ');
        for (int k = 0; k < 4; ++k) {
            const char c = static_cast<char>(tag >> (24 - 8 * k));
            t[static_cast<std::size_t>(k)] = c >= 0x20 && c < 0x7F ? c : '?';
        }
        return "'" + t + "'";
    };
    FT_MM_Var* mm = nullptr;
    if (!FT_HAS_MULTIPLE_MASTERS(face_) || FT_Get_MM_Var(face_, &mm) != 0 || mm == nullptr)
        return "the face has no variable axes (asked for " + name(variation_.axes.front().first) + ")";
    std::vector<FT_Fixed> coordinates;
    std::string why;
    try {
        coordinates.resize(mm->num_axis);
        for (FT_UInt a = 0; a < mm->num_axis; ++a) coordinates[a] = mm->axis[a].def;
        for (const auto& [tag, value] : variation_.axes) {
            FT_UInt a = 0;
            while (a < mm->num_axis && mm->axis[a].tag != tag) ++a;
            if (a == mm->num_axis) {
                why = "the face has no axis " + name(tag) + " (its axes:";
                for (FT_UInt k = 0; k < mm->num_axis && k < 16; ++k) why += " " + name(static_cast<std::uint32_t>(mm->axis[k].tag));
                why += ")";
                break;
            }
            const double fixed = std::clamp(static_cast<double>(value) * 65536.0, static_cast<double>(mm->axis[a].minimum),
                                            static_cast<double>(mm->axis[a].maximum));
            coordinates[a] = static_cast<FT_Fixed>(std::lround(fixed));
        }
    } catch (...) {
        FT_Done_MM_Var(file_->library, mm);
        throw;
    }
    const FT_UInt count = mm->num_axis;
    FT_Done_MM_Var(file_->library, mm);
    if (!why.empty()) return why;
    if (FT_Set_Var_Design_Coordinates(face_, count, coordinates.data()) != 0) return "FreeType does not take the coordinates";
    return {};
}

// The font: its metrics, kerning from here, its page table's size.
bool FaceSource::Describe(GlyphSourceFont* font) {
    const bool field = kind_ != FaceCoverage;
    *font = GlyphSourceFont{};
    font->metrics.lineHeight = lineHeight_;
    font->metrics.baseline = ascender_;
    font->metrics.fieldKind = field ? static_cast<int>(kind_) : 0;
    font->metrics.fieldRange = field ? kFieldRange : 0;
    font->metrics.emSize = static_cast<float>(std::lround(pixelSize_ * 64.0f)) / 64.0f;
    font->metrics.kerningPairs = kerning_ ? 1 : 0;
    // The face's own bars at this size; those it does not give the engine
    // makes from the line height.
    Activate();
    const font_maker::FaceDecorations bars = font_maker::DecorationsOf(face_);
    font->metrics.underlinePosition = bars.underlinePosition / 64.0f;
    font->metrics.underlineThickness = bars.underlineThickness / 64.0f;
    font->metrics.strikePosition = bars.strikePosition / 64.0f;
    font->metrics.strikeThickness = bars.strikeThickness / 64.0f;
    // Turned text sits glyphs in the box of the face's em.
    font->referenceWidth = static_cast<std::int32_t>(std::ceil(pixelSize_));
    font->maxPages = std::max<std::uint32_t>(maxPages_, 1);
    if (!CopyLayoutTables()) return false;
    font->tables = tables_.data();
    font->tableCount = static_cast<std::uint32_t>(tables_.size());
    return true;
}

// A size of this font: the same face (its own FT_Size), glyphs of its
// own, placed on this font's pages within its budget; its font is made by
// the engine and stands for this one. Null when it cannot be made (the
// caller scales what it has).
FaceSource* FaceSource::MakeSize(float pixels) noexcept {
    try {
        auto size = std::make_unique<FaceSource>();
        size->atlas_ = this;
        size->file_ = file_;
        size->options_ = options_;
        size->options_.pixelSize = pixels;
        size->variation_ = variation_;
        size->face_ = face_;
        size->basePixels_ = basePixels_;
        if (FT_New_Size(face_, &size->size_) != 0) {
            size->size_ = nullptr;
            return nullptr;
        }
        size->Activate();
        if (!size->SetSize(pixels).empty()) return nullptr;
        size->pageSide_ = pageSide_;
        GlyphSourceFont font;
        if (!size->Describe(&font)) return nullptr;
        sizes_.reserve(sizes_.size() + 1);  // nothing throws once the engine took the source
        FaceSource* raw = size.get();
        const SpriteFont* made = MakeSpriteFontSize(font_, size.release(), font);
        if (made == nullptr) return nullptr;
        sizes_.push_back(Size{raw, made});
        return raw;
    } catch (...) {
        return nullptr;
    }
}

const SpriteFont* FaceSource::AtSize(float* size) noexcept {
    const std::lock_guard hold(file_->lock);
    // Fields are drawn at every size from one; a size has no sizes.
    const float scale = *size;
    if (atlas_ != this || kind_ != FaceCoverage || !(scale > 0.0f) || !std::isfinite(scale) || scale == 1.0f)
        return nullptr;
    const double want = static_cast<double>(scale) * static_cast<double>(pixelSize_);
    const float step = SizeStep(want);
    if (step == SizeStep(pixelSize_)) return nullptr;
    const Size* chosen = nullptr;
    for (const Size& made : sizes_)
        if (made.source->pixelSize_ == step) chosen = &made;
    if (chosen == nullptr && sizes_.size() < kMaxFaceSizes && MakeSize(step) != nullptr) chosen = &sizes_.back();
    if (chosen == nullptr) {
        // No room for another size: the nearest there is, scaled.
        double nearest = std::abs(std::log(want / static_cast<double>(pixelSize_)));
        for (const Size& made : sizes_) {
            const double off = std::abs(std::log(want / static_cast<double>(made.source->pixelSize_)));
            if (off < nearest) nearest = off, chosen = &made;
        }
        if (chosen == nullptr) return nullptr;
    }
    // What the font's calls set the engine gives the size (it stands for this font).
    *size = static_cast<float>(want / static_cast<double>(chosen->source->pixelSize_));
    return chosen->font;
}

// The tables a shaper makes a face of, copied from the face as they are,
// once for the file (every font of it has the same); a variable face's
// axes and advance variations with them. A face without them (or a bitmap
// face without cmap) is simply not shaped.
bool FaceSource::ReadLayoutTables() {
    FaceFile& file = *file_;
    if (file.tablesRead) return true;
    file.tablesRead = true;
    if (!FT_IS_SFNT(face_)) return true;
    static constexpr char kTags[][5] = {"GDEF", "GPOS", "GSUB", "HVAR", "OS/2", "avar", "cmap",
                                        "fvar", "glyf", "gvar", "head", "hhea", "hmtx", "loca", "maxp"};
    const auto length = [&](const char* tag) {
        FT_ULong n = 0;
        if (FT_Load_Sfnt_Table(face_, Tag(tag), 0, nullptr, &n) != 0 || n > (std::uint32_t{1} << 30)) return FT_ULong{0};
        return n;
    };
    // Without these a shaper can make nothing of the rest.
    if (length("cmap") == 0 || length("head") == 0 || length("maxp") == 0) return true;
    // Outlines and their variations only where a variable face's advances
    // come from them (no HVAR): HarfBuzz then reads them there.
    const bool outlines = length("fvar") != 0 && length("HVAR") == 0;
    std::size_t total = 0;
    FT_ULong lengths[std::size(kTags)] = {};
    for (std::size_t i = 0; i < std::size(kTags); ++i) {
        const std::string_view tag = kTags[i];
        if (!outlines && (tag == "glyf" || tag == "gvar" || tag == "loca")) continue;
        lengths[i] = length(kTags[i]);
        total += lengths[i];
    }
    file.tableBytes.resize(total);
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(kTags); ++i) {
        if (lengths[i] == 0) continue;
        FT_ULong n = lengths[i];
        if (FT_Load_Sfnt_Table(face_, Tag(kTags[i]), 0, file.tableBytes.data() + at, &n) != 0 || n != lengths[i]) continue;
        file.tables.push_back(FontLayoutTable{Tag(kTags[i]), nullptr, static_cast<std::uint32_t>(n)});
        file.tables.back().data = file.tableBytes.data() + at;
        at += n;
    }
    return true;
}

// The font's layout tables: the file's, and its features and coordinates
// as two tables of their own (sprite_font_shaper.h), all ascending by tag.
bool FaceSource::CopyLayoutTables() {
    if (!ReadLayoutTables() || file_->tables.empty()) return true;
    std::vector<FontLayoutTable>& tables = tables_;
    tables = file_->tables;
    const auto own = [&](std::uint32_t tag, const std::string& text) {
        if (!text.empty())
            tables.push_back(FontLayoutTable{tag, reinterpret_cast<const std::uint8_t*>(text.data()),
                                             static_cast<std::uint32_t>(text.size())});
    };
    own(kShapingFeaturesTag, variation_.features);
    own(kShapingVariationsTag, variation_.variations);
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // The bytes are the file's and this source's: the font keeps only where they are.
    return true;
}

const UnicodeGlyph* FaceSource::FindIndex(std::uint32_t index) noexcept {
    const std::lock_guard hold(file_->lock);
    if (index == 0 || index >= static_cast<std::uint32_t>(face_->num_glyphs)) return nullptr;
    const auto found = indexed_.find(index);
    if (found != indexed_.end()) return found->second ? &found->second->record : nullptr;
    Glyph* glyph = strikes_ ? LoadFromStrike(index) : LoadFromOutline(index);
    try {
        indexed_.emplace(index, std::unique_ptr<Glyph>(glyph));
    } catch (...) {
        Drop(glyph);
        return nullptr;
    }
    return glyph != nullptr ? &glyph->record : nullptr;
}

const UnicodeGlyph* FaceSource::Find(char32_t c) noexcept {
    const std::lock_guard hold(file_->lock);
    Glyph** fast = nullptr;
    if (c < 0x10000) {
        if (!fast_) fast_.reset(new (std::nothrow) std::unique_ptr<Glyph*[]>[256]);
        if (fast_) {
            std::unique_ptr<Glyph*[]>& block = fast_[c >> 8];
            if (!block) block.reset(new (std::nothrow) Glyph*[256]{});
            if (block) fast = &block[c & 0xFF];
        }
        if (fast != nullptr && *fast != nullptr) return *fast == kNone ? nullptr : &(*fast)->record;
    }
    const auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second ? &found->second->record : nullptr;
    Glyph* glyph = Load(c);
    try {
        glyphs_.emplace(c, std::unique_ptr<Glyph>(glyph));
    } catch (...) {
        Drop(glyph);
        return nullptr;
    }
    if (fast != nullptr) *fast = glyph != nullptr ? glyph : kNone;
    return glyph != nullptr ? &glyph->record : nullptr;
}

// The glyph's metrics from its outline alone; its box is the one rendering
// will fill (the outline's control box, widened to whole pixels).
Glyph* FaceSource::Load(char32_t c) noexcept {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(c));
    if (index == 0) return nullptr;
    Glyph* glyph = strikes_ ? LoadFromStrike(index) : LoadFromOutline(index);
    if (glyph != nullptr) glyph->record.codePoint = c;
    return glyph;
}

// The strike's bitmap box and advance, scaled to the pixel size; the box
// widened to whole pixels.
Glyph* FaceSource::LoadFromStrike(FT_UInt index) noexcept {
    Activate();
    if (FT_Load_Glyph(face_, index, FT_LOAD_COLOR) != 0 || face_->glyph->format != FT_GLYPH_FORMAT_BITMAP) return nullptr;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY &&
        bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return nullptr;
    const std::int64_t limit = 16 * static_cast<std::int64_t>(pixelSize_) + 64;
    if (static_cast<double>(bitmap.width) * strikeScale_ > static_cast<double>(limit) ||
        static_cast<double>(bitmap.rows) * strikeScale_ > static_cast<double>(limit))
        return nullptr;
    const font_maker::ScaledBox box = font_maker::ScaledBoxOf(slot, strikeScale_);
    auto* glyph = new (std::nothrow) Glyph;
    if (glyph == nullptr) return nullptr;
    glyph->index = index;
    glyph->colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    glyph->left = box.left, glyph->top = box.top, glyph->width = box.width, glyph->height = box.height;
    Finish(*glyph, static_cast<FT_Pos>(std::lround(static_cast<double>(slot->advance.x) * strikeScale_)));
    return glyph;
}

Glyph* FaceSource::LoadFromOutline(FT_UInt index) noexcept {
    Activate();
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    const FT_GlyphSlot slot = face_->glyph;
    Synthesise();
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // A damaged face can scale a glyph to absurd sizes: such a glyph is none.
    const std::int64_t limit = 16 * static_cast<std::int64_t>(pixelSize_) + 64;
    if ((std::int64_t{box.xMax} - box.xMin) / 64 > limit || (std::int64_t{box.yMax} - box.yMin) / 64 > limit)
        return nullptr;
    auto* glyph = new (std::nothrow) Glyph;
    if (glyph == nullptr) return nullptr;
    glyph->index = index;
    // FreeType sets out the bitmap's box at load, as rendering will fill it.
    glyph->width = static_cast<std::int32_t>(slot->bitmap.width);
    glyph->height = static_cast<std::int32_t>(slot->bitmap.rows);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    if (glyph->width == 0 || glyph->height == 0) glyph->width = glyph->height = 0;
    const FT_Pos advance = slot->advance.x;  // hinted, as the maker's
    if (styled_ && kind_ == FaceCoverage) {
        if (!StyledBox(*glyph)) {
            delete glyph;
            return nullptr;
        }
        Finish(*glyph, advance);
        return glyph;
    }
    if (kind_ != FaceCoverage && glyph->width != 0) {
        // A field is made from the unhinted outline (it is drawn at every
        // size) over its box padded so the field runs out inside the glyph's.
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            delete glyph;
            return nullptr;
        }
        Synthesise();
        FT_BBox field;
        FT_Outline_Get_CBox(&face_->glyph->outline, &field);
        const std::int64_t pad = kFieldRange / 2 + 1;
        const std::int64_t left = static_cast<std::int64_t>(std::floor(static_cast<double>(field.xMin) / 64.0)) - pad;
        const std::int64_t right = static_cast<std::int64_t>(std::ceil(static_cast<double>(field.xMax) / 64.0)) + pad;
        const std::int64_t bottom = static_cast<std::int64_t>(std::floor(static_cast<double>(field.yMin) / 64.0)) - pad;
        const std::int64_t top = static_cast<std::int64_t>(std::ceil(static_cast<double>(field.yMax) / 64.0)) + pad;
        glyph->width = static_cast<std::int32_t>(right - left);
        glyph->height = static_cast<std::int32_t>(top - bottom);
        glyph->left = static_cast<std::int32_t>(left);
        glyph->top = static_cast<std::int32_t>(top);
    }
    if (kind_ == FaceCoverage && !layers_ && glyph->width != 0) KeepOutline(*glyph);
    if (layers_ && !ColourLayersBox(*glyph)) {
        delete glyph;
        return nullptr;
    }
    Finish(*glyph, advance);
    return glyph;
}

// Keeps the glyph slot's outline for the glyph's first draw; the oldest
// kept outline goes when there are too many.
void FaceSource::KeepOutline(Glyph& glyph, FT_Glyph image) noexcept {
    glyph.outline = image;
    if (image == nullptr && FT_Get_Glyph(face_->glyph, &glyph.outline) != 0) {
        glyph.outline = nullptr;
        return;
    }
    try {
        keptOutlines_.push_back(&glyph);
    } catch (...) {
        FT_Done_Glyph(glyph.outline);
        glyph.outline = nullptr;
        return;
    }
    if (keptOutlines_.size() > kKeptOutlines) {
        Glyph* oldest = keptOutlines_.front();
        keptOutlines_.pop_front();
        if (oldest->outline != nullptr) FT_Done_Glyph(oldest->outline);
        oldest->outline = nullptr;
    }
}

// The kept outline rendered into the cell (and let go); false when there is
// none or it does not render, so the glyph is loaded again.
bool FaceSource::RenderKept(Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept {
    if (glyph.outline == nullptr) return false;
    FT_Glyph image = glyph.outline;
    glyph.outline = nullptr;  // the deque's entry stays, and is skipped
    if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(image);
        return false;
    }
    const auto* drawn = reinterpret_cast<FT_BitmapGlyph>(image);
    const bool ok = drawn->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (ok) CopyCoverage(glyph, drawn->bitmap, drawn->left, drawn->top, rgba, cellWidth);
    FT_Done_Glyph(image);
    return ok;
}

// A glyph with colour layers is drawn in colour over the box of all its
// layers (each may reach past the base glyph's outline); false when a
// layer's outline is absurd (a damaged face).
bool FaceSource::ColourLayersBox(Glyph& glyph) noexcept {
    FT_UInt layer = 0, colourIndex = 0;
    FT_LayerIterator it{};
    if (FT_Get_Color_Glyph_Layer(face_, glyph.index, &layer, &colourIndex, &it) == 0) return true;
    glyph.colour = true;
    std::int64_t left = glyph.left, top = glyph.top;
    std::int64_t right = left + glyph.width, bottom = top - glyph.height;
    bool any = glyph.width != 0;
    const std::int64_t limit = 16 * static_cast<std::int64_t>(pixelSize_) + 64;
    do {
        if (FT_Load_Glyph(face_, layer, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face_->glyph->outline, &box);
        if (box.xMax <= box.xMin || box.yMax <= box.yMin) continue;
        if ((std::int64_t{box.xMax} - box.xMin) / 64 > limit || (std::int64_t{box.yMax} - box.yMin) / 64 > limit)
            return false;
        const std::int64_t l = static_cast<std::int64_t>(std::floor(static_cast<double>(box.xMin) / 64.0));
        const std::int64_t r = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.xMax) / 64.0));
        const std::int64_t b = static_cast<std::int64_t>(std::floor(static_cast<double>(box.yMin) / 64.0));
        const std::int64_t t = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.yMax) / 64.0));
        if (!any) left = l, right = r, bottom = b, top = t;
        left = std::min(left, l), right = std::max(right, r), bottom = std::min(bottom, b), top = std::max(top, t);
        any = true;
    } while (FT_Get_Color_Glyph_Layer(face_, glyph.index, &layer, &colourIndex, &it) != 0);
    if (!any || right - left > limit || top - bottom > limit) return any || glyph.width == 0;
    glyph.left = static_cast<std::int32_t>(left);
    glyph.top = static_cast<std::int32_t>(top);
    glyph.width = static_cast<std::int32_t>(right - left);
    glyph.height = static_cast<std::int32_t>(top - bottom);
    return true;
}

// Synthetic styles on the outline just loaded into the slot: the shear
// about the baseline, then FreeType's emboldening, whose widening the
// advance takes as FT_GlyphSlot_Embolden gives it.
void FaceSource::Synthesise() noexcept {
    FT_Outline& outline = face_->glyph->outline;
    if (shear_ != 0) {
        FT_Matrix shear{0x10000, shear_, 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }
    if (bold_ != 0 && FT_Outline_EmboldenXY(&outline, bold_, bold_) == 0) face_->glyph->advance.x += bold_;
}

// The slot's (styled) outline as a glyph of its own, stroked for an
// outline font (the ring both sides of the contours); null when FreeType
// cannot.
FT_Glyph FaceSource::StyledImage() noexcept {
    FT_Glyph image = nullptr;
    if (FT_Get_Glyph(face_->glyph, &image) != 0) return nullptr;
    if (outline_ != 0 && FT_Glyph_Stroke(&image, stroker_, 1) != 0) {
        FT_Done_Glyph(image);
        return nullptr;
    }
    return image;
}

// A styled glyph's box: every pixel its outline (or ring) touches, which
// is the bitmap rendering fills; the image is kept for the first draw.
bool FaceSource::StyledBox(Glyph& glyph) noexcept {
    FT_Glyph image = StyledImage();
    if (image == nullptr) return false;
    FT_BBox box;
    FT_Glyph_Get_CBox(image, FT_GLYPH_BBOX_SUBPIXELS, &box);
    const std::int64_t limit = 16 * static_cast<std::int64_t>(pixelSize_) + 64;
    const std::int64_t left = static_cast<std::int64_t>(std::floor(static_cast<double>(box.xMin) / 64.0));
    const std::int64_t right = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.xMax) / 64.0));
    const std::int64_t bottom = static_cast<std::int64_t>(std::floor(static_cast<double>(box.yMin) / 64.0));
    const std::int64_t top = static_cast<std::int64_t>(std::ceil(static_cast<double>(box.yMax) / 64.0));
    if (right - left > limit || top - bottom > limit) {
        FT_Done_Glyph(image);
        return false;
    }
    glyph.left = static_cast<std::int32_t>(left);
    glyph.top = static_cast<std::int32_t>(top);
    glyph.width = right > left && top > bottom ? static_cast<std::int32_t>(right - left) : 0;
    glyph.height = glyph.width != 0 ? static_cast<std::int32_t>(top - bottom) : 0;
    if (glyph.width != 0) KeepOutline(glyph, image);
    else FT_Done_Glyph(image);
    return true;
}

// The record the engine walks with, from the glyph's box and advance (26.6).
void FaceSource::Finish(Glyph& glyph, FT_Pos advance) noexcept {
    GlyphSlot& s = glyph.record.slot;
    s.present = 1;
    s.offsetX = glyph.left;
    s.offsetY = ascender_ - glyph.top;
    s.advance = Pixels(advance);
    s.lineHeight = lineHeight_;
    s.srcX = 0, s.srcY = 0, s.srcWidth = glyph.width, s.srcHeight = glyph.height;
    // Never inside: drawing asks Place for the real coordinates.
    glyph.record.uv = GlyphUv{0.0f, 0.0f, 0.0f, 0.0f, false, glyph.colour, 0, 0, glyph.width, glyph.height};
    glyph.record.page = &placeholder_;
    glyph.record.glyphIndex = glyph.index;
    glyph.record.pageIndex = 0;
    glyph.record.kernsFirst = kerning_;
    glyph.owner = this;
    glyph.never = glyph.width + 2 > atlas_->pageSide_ || glyph.height + 2 > atlas_->pageSide_;
}

std::int32_t FaceSource::Kerning(char32_t first, char32_t second) noexcept {
    const std::lock_guard hold(file_->lock);
    if (!kerning_) return 0;
    std::int8_t* cached = nullptr;
    if (first < 256 && second < 256) {
        if (!latinKerning_) {
            latinKerning_.reset(new (std::nothrow) std::int8_t[256 * 256]);
            if (latinKerning_) std::memset(latinKerning_.get(), kUnknownKern, 256 * 256);
        }
        if (latinKerning_) cached = &latinKerning_[first << 8 | second];
        if (cached != nullptr && *cached != kUnknownKern) return *cached;
    }
    const UnicodeGlyph* a = Find(first);
    const UnicodeGlyph* b = Find(second);
    FT_Vector amount{};
    std::int32_t pixels = 0;
    Activate();
    if (a != nullptr && b != nullptr &&
        FT_Get_Kerning(face_, reinterpret_cast<const Glyph*>(a)->index, reinterpret_cast<const Glyph*>(b)->index,
                       FT_KERNING_DEFAULT, &amount) == 0)
        pixels = Pixels(amount.x);
    // Amounts past a byte's reach are not kept (never met in a sane face).
    if (cached != nullptr && pixels > kUnknownKern && pixels <= 127) *cached = static_cast<std::int8_t>(pixels);
    return pixels;
}

void FaceSource::Unlink(Glyph& glyph) noexcept {
    if (glyph.newer != nullptr) glyph.newer->older = glyph.older;
    else if (newest_ == &glyph) newest_ = glyph.older;
    if (glyph.older != nullptr) glyph.older->newer = glyph.newer;
    else if (oldest_ == &glyph) oldest_ = glyph.newer;
    glyph.newer = glyph.older = nullptr;
}

void FaceSource::Touch(Glyph& glyph) noexcept {
    glyph.lastFrame = frame_;
    if (newest_ == &glyph) return;
    Unlink(glyph);
    glyph.older = newest_;
    if (newest_ != nullptr) newest_->newer = &glyph;
    newest_ = &glyph;
    if (oldest_ == nullptr) oldest_ = &glyph;
}

GlyphSource::Placement FaceSource::Place(const GlyphUv* key, bool mayChange, GlyphUv* uv,
                                         const PageRef** page) noexcept {
    const std::lock_guard hold(file_->lock);
    // The key is a record's uv; the record opens its Glyph.
    const auto* record = reinterpret_cast<const UnicodeGlyph*>(reinterpret_cast<const char*>(key) -
                                                                offsetof(UnicodeGlyph, uv));
    auto* glyph = reinterpret_cast<Glyph*>(const_cast<UnicodeGlyph*>(record));
    static_assert(std::is_standard_layout_v<Glyph> && offsetof(Glyph, record) == 0);
    if (glyph->tag != kGlyphTag || glyph->never) return Placement::Never;
    // A glyph without ink (a space) has no texels: it takes no room and sends nothing.
    if (glyph->width == 0 || glyph->height == 0) return Placement::Never;
    // Every size of the font places its glyphs on the font's pages.
    FaceSource& atlas = *atlas_;
    if (glyph->cell < 0) {
        if (!mayChange) return Placement::Needed;
        if (!atlas.PlaceNow(*glyph)) return Placement::Never;
    }
    const CellSlot& slot = atlas.cells_[static_cast<std::size_t>(glyph->cell)];
    // The cell must still be this placement's; anything else is a fault of ours, drawn as nothing.
    if (slot.owner != glyph || slot.generation != glyph->generation) return Placement::Never;
    atlas.Touch(*glyph);
    *uv = glyph->uv;
    *page = atlas.pages_[static_cast<std::size_t>(slot.cell.page)].ref;
    return Placement::Shown;
}

bool FaceSource::MakePage(SpritePlatform& platform) noexcept {
    const std::lock_guard hold(file_->lock);
    if (pages_.size() >= budgetPages_ + pageGrowths_) return false;
    const std::vector<std::uint8_t>& png = face_detail::ClearPagePng(pageSide_, clear_);
    if (png.empty()) return false;
    PageRef made{};
    made.sprite = platform.CreateSprite(AutoHandle, png.data(), png.size(), SpriteFlag3D | SpriteFlagAlpha);
    made.sprite3D = made.sprite == 0 ? 0 : platform.CreateSprite3D(AutoHandle, made.sprite);
    std::int32_t width = 0, height = 0;
    if (made.sprite3D == 0 || !platform.Sprite3DTextureSize(made.sprite3D, &width, &height) || width != pageSide_ ||
        height != pageSide_) {
        if (made.sprite3D != 0) platform.DeleteSprite3D(made.sprite3D);
        if (made.sprite != 0) platform.DeleteSprite(made.sprite);
        Refuse("the platform did not make a page of " + std::to_string(pageSide_) + " x " + std::to_string(pageSide_) +
               " texels");
        return false;
    }
    made.textureWidth = width;
    made.textureHeight = height;
    // A new page looks like the font's others; the font keeps it from here.
    SpriteFontMetrics metrics{};
    if (GetSpriteFontMetrics(font_, &metrics) && metrics.color != 0xFFFFFF)
        platform.ColorSprite3D(made.sprite3D, metrics.color);
    if (kind_ != FaceCoverage) platform.FieldSprite3D(made.sprite3D, static_cast<std::int32_t>(kind_), kFieldRange);
    const PageRef* kept = nullptr;
    try {
        pages_.emplace_back();
        kept = AddSpriteFontPage(font_, made);
    } catch (...) {
    }
    if (kept == nullptr) {
        if (pages_.size() > 0 && pages_.back().ref == nullptr) pages_.pop_back();
        platform.DeleteSprite3D(made.sprite3D);
        platform.DeleteSprite(made.sprite);
        return false;
    }
    pages_.back().ref = kept;
    return true;
}

// Room on a shelf of a page: shelves are as tall as their first glyph
// rounded up to 8 rows, so glyphs of a size share them.
std::int32_t FaceSource::FreshCell(std::int32_t width, std::int32_t height, bool anyShelf) noexcept {
    const std::int32_t cellWidth = width + 1, cellHeight = height + 1;
    const std::int32_t shelfHeight = std::min((cellHeight + 7) & ~7, pageSide_ - 1);
    for (std::size_t p = 0;; ++p) {
        if (p == pages_.size()) {
            SpritePlatform* platform = GetSpritePlatform();
            if (platform == nullptr || !MakePage(*platform)) return -1;
        }
        Page& page = pages_[p];
        Shelf* shelf = nullptr;
        for (Shelf& s : page.shelves)
            if (s.height >= cellHeight && (anyShelf || s.height <= shelfHeight) && pageSide_ - s.used >= cellWidth) {
                shelf = &s;
                break;
            }
        if (shelf == nullptr && pageSide_ - page.bottom >= shelfHeight && pageSide_ - 1 >= cellWidth) {
            try {
                page.shelves.push_back(Shelf{page.bottom, shelfHeight, 1, page.stale});
            } catch (...) {
                return -1;
            }
            page.bottom += shelfHeight;
            shelf = &page.shelves.back();
        }
        if (shelf == nullptr) continue;
        CellSlot slot{Cell{static_cast<std::int32_t>(p), shelf->used, shelf->y, cellWidth, shelf->height}};
        slot.stale = shelf->stale;
        const std::int32_t cell = AddCell(slot);
        if (cell >= 0) shelf->used += cellWidth;
        return cell;
    }
}

std::int32_t FaceSource::AddCell(const CellSlot& slot) noexcept {
    if (!deadCells_.empty()) {
        const std::int32_t cell = deadCells_.back();
        deadCells_.pop_back();
        cells_[static_cast<std::size_t>(cell)] = slot;
        return cell;
    }
    try {
        cells_.push_back(slot);
    } catch (...) {
        return -1;
    }
    return static_cast<std::int32_t>(cells_.size() - 1);
}

// When no one glyph's room fits, a whole shelf tall enough is emptied: the
// one whose latest drawn glyph was drawn longest ago, and (oldOnly) none of
// whose glyphs were drawn in the last two frames.
bool FaceSource::EmptyShelf(std::int32_t height, const Glyph& keep, bool oldOnly) noexcept {
    Shelf* chosen = nullptr;
    std::int32_t chosenPage = -1;
    std::uint64_t chosenLatest = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t p = 0; p < pages_.size(); ++p)
        for (Shelf& shelf : pages_[p].shelves) {
            if (shelf.height < height + 1) continue;
            std::uint64_t latest = 0;
            bool movable = true;
            for (const CellSlot& slot : cells_) {
                if (slot.cell.width == 0 || slot.cell.page != static_cast<std::int32_t>(p) || slot.cell.y != shelf.y ||
                    slot.owner == nullptr)
                    continue;
                movable &= slot.owner != &keep && (!oldOnly || slot.owner->lastFrame + 2 <= frame_);
                latest = std::max(latest, slot.owner->lastFrame);
            }
            if (movable && latest < chosenLatest) {
                chosen = &shelf;
                chosenPage = static_cast<std::int32_t>(p);
                chosenLatest = latest;
            }
        }
    if (chosen == nullptr) return false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        CellSlot& slot = cells_[i];
        if (slot.cell.width == 0 || slot.cell.page != chosenPage || slot.cell.y != chosen->y) continue;
        if (slot.owner != nullptr) Evict(*slot.owner);
        slot = CellSlot{};  // width 0: no room at all
        deadCells_.push_back(static_cast<std::int32_t>(i));
    }
    chosen->used = 1;
    chosen->stale = true;
    return true;
}

// When no shelf is tall enough (shelves keep the height of their first
// glyph, and sizes share the pages), the page whose latest drawn glyph was
// drawn longest ago is emptied whole and laid out in shelves anew.
bool FaceSource::EmptyPage() noexcept {
    std::int32_t chosen = -1;
    std::uint64_t chosenLatest = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        std::uint64_t latest = 0;
        for (const CellSlot& slot : cells_)
            if (slot.cell.width != 0 && slot.cell.page == static_cast<std::int32_t>(p) && slot.owner != nullptr)
                latest = std::max(latest, slot.owner->lastFrame);
        if (latest < chosenLatest) chosen = static_cast<std::int32_t>(p), chosenLatest = latest;
    }
    if (chosen < 0) return false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        CellSlot& slot = cells_[i];
        if (slot.cell.width == 0 || slot.cell.page != chosen) continue;
        if (slot.owner != nullptr) Evict(*slot.owner);
        slot = CellSlot{};
        try {
            deadCells_.push_back(static_cast<std::int32_t>(i));
        } catch (...) {
            // the slot stays unused
        }
    }
    Page& page = pages_[static_cast<std::size_t>(chosen)];
    page.shelves.clear();
    page.bottom = 1;
    page.stale = true;
    return true;
}

void FaceSource::Evict(Glyph& glyph) noexcept {
    CellSlot& slot = cells_[static_cast<std::size_t>(glyph.cell)];
    slot.owner = nullptr;
    slot.stale = true;
    glyph.cell = kNoPage;
    Unlink(glyph);
    --resident_;
    ++evicted_;
}

// The glyph whose room EvictFor would take for width x height when any
// glyph may go; null when none has a cell that fits.
const Glyph* FaceSource::Victim(std::int32_t width, std::int32_t height, const Glyph& keep) const noexcept {
    for (const Glyph* g = oldest_; g != nullptr; g = g->newer) {
        if (g == &keep) continue;
        const CellSlot& slot = cells_[static_cast<std::size_t>(g->cell)];
        if (slot.cell.width >= width + 1 && slot.cell.height >= height + 1) return g;
    }
    return nullptr;
}

// A page past the budget, for frames that need more glyphs than the pages
// hold: the glyph being placed lost its room within a frame of its last
// draw (placing it over another's would only go round again), or the room
// it would take is a glyph's drawn in this frame (where no one glyph's room
// fits, a shelf is emptied as before). Within budgetGrowth times
// the budget, and only once frames are counted: before the first is done
// every glyph looks drawn in this frame.
bool FaceSource::Grow(const Glyph& glyph) noexcept {
    if (!framesDone_ || budgetPages_ + pageGrowths_ >= maxPages_) return false;
    if (!PlacedAgainSoon(glyph)) {
        const Glyph* victim = Victim(glyph.width, glyph.height, glyph);
        if (victim == nullptr || victim->lastFrame != frame_) return false;
    }
    SpritePlatform* platform = GetSpritePlatform();
    ++pageGrowths_;
    if (platform == nullptr || !MakePage(*platform)) {
        --pageGrowths_;
        return false;
    }
    return true;
}

// Frees the room of the least recently drawn glyph whose cell holds
// width x height (only those not drawn in the last two frames when
// oldOnly); -1 when there is none.
std::int32_t FaceSource::EvictFor(std::int32_t width, std::int32_t height, const Glyph& keep, bool oldOnly) noexcept {
    for (Glyph* g = oldest_; g != nullptr; g = g->newer) {
        if (g == &keep) continue;
        if (oldOnly && g->lastFrame + 2 > frame_) break;  // newer ones are newer still
        const CellSlot& slot = cells_[static_cast<std::size_t>(g->cell)];
        if (slot.cell.width < width + 1 || slot.cell.height < height + 1) continue;
        const std::int32_t cell = g->cell;
        Evict(*g);
        return cell;
    }
    return -1;
}

bool FaceSource::PlaceNow(Glyph& glyph) noexcept {
    SpritePlatform* platform = GetSpritePlatform();
    // A platform that refused an update refuses them all: nothing is rasterised for it again.
    if (platform == nullptr || platform == refused_) return false;
    const std::int32_t w = glyph.width, h = glyph.height;
    // Free room that fits best, then fresh room, then room of glyphs not
    // drawn lately, then a page past the budget where a frame needs one,
    // then room of any glyph but this one.
    std::int32_t cell = -1;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const CellSlot& slot = cells_[i];
        if (slot.owner != nullptr || slot.cell.width < w + 1 || slot.cell.height < h + 1) continue;
        const std::int64_t waste = std::int64_t{slot.cell.width} * slot.cell.height;
        if (waste < best) best = waste, cell = static_cast<std::int32_t>(i);
    }
    if (cell < 0) cell = FreshCell(w, h);
    if (cell < 0) cell = EvictFor(w, h, glyph, true);
    if (cell < 0 && EmptyShelf(h, glyph, true)) cell = FreshCell(w, h, true);
    if (cell < 0 && Grow(glyph)) cell = FreshCell(w, h);
    if (cell < 0) cell = EvictFor(w, h, glyph, false);
    if (cell < 0 && EmptyShelf(h, glyph, false)) cell = FreshCell(w, h, true);
    if (cell < 0 && EmptyPage()) cell = FreshCell(w, h, true);
    if (cell < 0) {
        Refuse("no room for a glyph of " + std::to_string(w) + " x " + std::to_string(h) +
               " texels within the face font's budget");
        return false;
    }
    CellSlot& slot = cells_[static_cast<std::size_t>(cell)];
    // Fresh room is clear: the glyph's rectangle is all that changes. Room
    // an evicted glyph had is sent whole.
    const std::int32_t sendWidth = slot.stale ? slot.cell.width : w;
    const std::int32_t sendHeight = slot.stale ? slot.cell.height : h;
    if (!glyph.owner->Rasterise(glyph, scratch_, sendWidth, sendHeight)) {
        glyph.never = true;
        return false;
    }
    const PageRef& page = *pages_[static_cast<std::size_t>(slot.cell.page)].ref;
    // Fresh room was never drawn from: quads the platform holds cannot read it.
    const bool sent = slot.stale ? platform->UpdateSprite3DTexture(page.sprite3D, slot.cell.x, slot.cell.y, sendWidth,
                                                                   sendHeight, scratch_.data(), sendWidth)
                                 : platform->UpdateUnreadSprite3DTexture(page.sprite3D, slot.cell.x, slot.cell.y,
                                                                         sendWidth, sendHeight, scratch_.data(), sendWidth);
    if (!sent) {
        refused_ = platform;
        Refuse("the platform takes no texture updates: face glyphs are not drawn");
        return false;
    }
    if (PlacedAgainSoon(glyph)) ++againThisFrame_, ++againTotal_;
    ++rasterised_;
    bytesUploaded_ += std::uint64_t{4} * static_cast<std::uint64_t>(sendWidth) * static_cast<std::uint64_t>(sendHeight);
    slot.owner = &glyph;
    slot.generation = ++glyph.generation;
    slot.stale = false;
    glyph.cell = cell;
    glyph.uv = GlyphTexelsOf(slot.cell.x, slot.cell.y, w, h, page.textureWidth, page.textureHeight);
    glyph.uv.colour = glyph.colour;
    ++resident_;
    Touch(glyph);
    return true;
}

// The glyph's coverage as white texels with alpha, at the top-left of a
// cellWidth x cellHeight clear rectangle.
bool FaceSource::Rasterise(Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth,
                           std::int32_t cellHeight) noexcept {
    try {
        rgba.resize(std::size_t{4} * static_cast<std::size_t>(cellWidth) * static_cast<std::size_t>(cellHeight));
    } catch (...) {
        return false;
    }
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &clear_, 4);
    if (glyph.width == 0 || glyph.height == 0) return true;
    Activate();
    if (kind_ != FaceCoverage) return Field(glyph, rgba, cellWidth);
    if (strikes_) return Resample(glyph, rgba, cellWidth);
    if (RenderKept(glyph, rgba, cellWidth)) return true;
    if (styled_) {
        // Loaded again and styled as its box was; the kept outline's way renders it.
        if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;
        Synthesise();
        glyph.outline = StyledImage();
        return RenderKept(glyph, rgba, cellWidth);
    }
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (glyph.colour ? FT_LOAD_COLOR : 0);
    if (FT_Load_Glyph(face_, glyph.index, flags) != 0 || face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // Colour layers come rendered in colour, over the box of all of them.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
        return font_maker::ScaleBitmapInto(face_->glyph, 1.0, font_maker::ScaledBox{glyph.left, glyph.top, glyph.width, glyph.height},
                                           rgba.data(), static_cast<std::size_t>(cellWidth));
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    CopyCoverage(glyph, bitmap, face_->glyph->bitmap_left, face_->glyph->bitmap_top, rgba, cellWidth);
    return true;
}

// Coverage as the alpha of white texels. The bitmap lies where the
// outline's box said; any row or column outside that box is cut off rather
// than written past it.
void CopyCoverage(const Glyph& glyph, const FT_Bitmap& bitmap, FT_Int left, FT_Int top, std::vector<std::uint8_t>& rgba,
                  std::int32_t cellWidth) noexcept {
    const std::int32_t dx = left - glyph.left;
    const std::int32_t dy = glyph.top - top;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(bitmap.rows); ++row) {
        const std::int32_t y = row + dy;
        if (y < 0 || y >= glyph.height) continue;
        const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (std::int32_t col = 0; col < static_cast<std::int32_t>(bitmap.width); ++col) {
            const std::int32_t x = col + dx;
            if (x < 0 || x >= glyph.width) continue;
            rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(cellWidth) + static_cast<std::size_t>(x)) * 4 + 3] =
                from[col];
        }
    }
}

// A strike's bitmap scaled to the glyph's box at the top-left of the cell.
bool FaceSource::Resample(const Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept {
    if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_COLOR) != 0 || face_->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        return false;
    return font_maker::ScaleBitmapInto(face_->glyph, strikeScale_, font_maker::ScaledBox{glyph.left, glyph.top, glyph.width, glyph.height},
                                       rgba.data(), static_cast<std::size_t>(cellWidth));
}

// The glyph's distance field (the toolkit's builder, as the maker bakes it)
// at the top-left of the cell.
bool FaceSource::Field(const Glyph& glyph, std::vector<std::uint8_t>& rgba, std::int32_t cellWidth) noexcept {
    if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    Synthesise();
    try {
        font_maker::FieldOutline outline;
        font_maker::OutlineWalker walker{&outline};
        if (FT_Outline_Decompose(&face_->glyph->outline, &font_maker::OutlineWalker::kFuncs, &walker) != 0) return false;
        // Every texel measures against every segment: a damaged face's
        // absurd outline is refused before the work.
        if (font_maker::FieldSegments(outline) * glyph.width * glyph.height > kMaxFieldWork) return false;
        const font_maker::FieldOptions options{kind_ == FaceMsdf ? font_maker::FieldKind::Msdf : font_maker::FieldKind::Sdf,
                                               kFieldRange};
        const std::vector<std::uint8_t> field = font_maker::RenderField(
            outline, options, static_cast<double>(glyph.left), static_cast<double>(glyph.top), glyph.width, glyph.height);
        if (field.size() != std::size_t{4} * static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height))
            return false;
        for (std::int32_t row = 0; row < glyph.height; ++row)
            std::memcpy(&rgba[static_cast<std::size_t>(row) * static_cast<std::size_t>(cellWidth) * 4],
                        &field[static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.width) * 4],
                        static_cast<std::size_t>(glyph.width) * 4);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t FaceSource::Prewarm(const char* utf8) noexcept {
    const std::lock_guard hold(file_->lock);
    std::int32_t ready = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        // UTF-8 decoded leniently: a malformed byte is skipped.
        char32_t c = *p;
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        ++p;
        if (extra < 0) continue;
        if (extra > 0) c &= 0x3Fu >> extra;
        bool bad = false;
        for (int k = 0; k < extra; ++k) {
            if ((*p & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = c << 6 | (*p++ & 0x3Fu);
        }
        if (bad || c > 0x10FFFF) continue;
        const UnicodeGlyph* record = Find(c);
        if (record == nullptr) continue;
        const auto* glyph = reinterpret_cast<const Glyph*>(record);
        if (glyph->width == 0 || glyph->height == 0) {
            ++ready;
            continue;
        }
        GlyphUv uv;
        const PageRef* page = nullptr;
        if (Place(&record->uv, true, &uv, &page) == Placement::Shown) ++ready;
    }
    return ready;
}

FaceSource* SourceOf(FontId id) noexcept {
    // An unknown id is noted in the error channel, as every call notes it.
    SpriteFontMetrics metrics;
    if (!GetSpriteFontMetrics(id, &metrics)) return nullptr;
    return dynamic_cast<FaceSource*>(GetSpriteFontSource(id));
}

// Faces larger than this are no faces a game loads at run time.
constexpr std::uintmax_t kMaxFaceFile = std::uintmax_t{1} << 30;

std::string ReadFile(const char* path, std::vector<std::uint8_t>* out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::string("no file at ") + path;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::string("cannot read ") + path;
    if (size > kMaxFaceFile) return std::string(path) + " is larger than 1 GiB";
    std::ifstream in(path, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    if (!in || (size != 0 && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))))
        return std::string("cannot read ") + path;
    return {};
}

// A list's items: split at commas, spaces and tabs around each dropped;
// "" when the list is sound (null or blank: no items), else why not.
std::string SplitList(const char* list, const char* what, std::vector<std::string_view>* items) {
    items->clear();
    if (list == nullptr) return {};
    std::size_t length = 0;
    while (length <= kMaxFontVariationBytes && list[length] != '\0') ++length;
    if (length > kMaxFontVariationBytes)
        return std::string(what) + " are longer than " + std::to_string(kMaxFontVariationBytes) + " bytes";
    std::string_view rest(list, length);
    if (rest.find_first_not_of(" \t") == std::string_view::npos) return {};
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        const std::size_t first = item.find_first_not_of(" \t");
        item = first == std::string_view::npos ? std::string_view{} : item.substr(first, item.find_last_not_of(" \t") - first + 1);
        if (item.empty()) return std::string("an empty item in the ") + what;
        if (items->size() == kMaxFontVariationItems)
            return std::string("more than ") + std::to_string(kMaxFontVariationItems) + " " + what;
        items->push_back(item);
        if (comma == std::string_view::npos) return {};
        rest.remove_prefix(comma + 1);
    }
}

// An item as a message shows it: at most 40 bytes, and printable.
std::string Shown(std::string_view item) {
    std::string out = "'";
    for (std::size_t i = 0; i < item.size() && i < 40; ++i)
        out += item[i] >= 0x20 && item[i] < 0x7F ? item[i] : '?';
    return out + (item.size() > 40 ? "...'" : "'");
}

// Adds the lists to *into (a base's, or empty), each item parsed by
// HarfBuzz's own parser; "" or why not.
std::string AddLists(const char* features, const char* variations, Variation* into) {
    std::vector<std::string_view> items;
    std::string why = SplitList(features, "features", &items);
    if (!why.empty()) return why;
    std::vector<std::string_view> axes;
    why = SplitList(variations, "variations", &axes);
    if (!why.empty()) return why;
    if (items.empty() && axes.empty()) return {};
#if SPRITEFONT_FACE_HARFBUZZ
    std::size_t count = 0;
    for (std::size_t at = 0; !into->features.empty() && at != std::string::npos; at = into->features.find(',', at + 1)) ++count;
    if (count + items.size() > kMaxFontVariationItems)
        return "more than " + std::to_string(kMaxFontVariationItems) + " features with the base's";
    char text[128];
    for (std::string_view item : items) {
        hb_feature_t feature{};
        if (!hb_feature_from_string(item.data(), static_cast<int>(item.size()), &feature))
            return "the feature " + Shown(item) + " is malformed";
        hb_feature_to_string(&feature, text, sizeof text);
        if (!into->features.empty()) into->features += ',';
        into->features += text;
    }
    for (std::string_view item : axes) {
        hb_variation_t axis{};
        if (!hb_variation_from_string(item.data(), static_cast<int>(item.size()), &axis))
            return "the axis coordinate " + Shown(item) + " is malformed";
        if (!std::isfinite(axis.value)) return "the axis coordinate " + Shown(item) + " is not a finite number";
        auto known = std::find_if(into->axes.begin(), into->axes.end(), [&](const auto& a) { return a.first == axis.tag; });
        if (known != into->axes.end()) known->second = axis.value;
        else into->axes.emplace_back(axis.tag, axis.value);
    }
    if (into->axes.size() > kMaxFontVariationItems)
        return "more than " + std::to_string(kMaxFontVariationItems) + " axes with the base's";
    into->variations.clear();
    for (const auto& [tag, value] : into->axes) {
        hb_variation_t axis{tag, value};
        hb_variation_to_string(&axis, text, sizeof text);
        if (!into->variations.empty()) into->variations += ',';
        into->variations += text;
    }
    return {};
#else
    return "this build reads no features or axes (it has no HarfBuzz)";
#endif
}

// A face font of the file: options checked, the face opened at the
// variation's coordinates, its record registered at id.
FontId Make(FontId id, std::shared_ptr<FaceFile> file, const FaceOptions& options, Variation variation) noexcept {
    SetSpriteFontLastError(nullptr);  // a page the platform does not make says why, or not
    try {
        if (!(options.pixelSize > 0.0f) || !(options.pixelSize <= kMaxFacePixelSize))
            return Refuse("pixelSize must be more than 0 and at most " + std::to_string(static_cast<int>(kMaxFacePixelSize)));
        if (options.kind != FaceCoverage && options.kind != FaceSdf && options.kind != FaceMsdf)
            return Refuse("unknown FaceKind");
        if (options.pageSize < kMinFacePageSize || options.pageSize > kMaxFacePageSize)
            return Refuse("pageSize must be " + std::to_string(kMinFacePageSize) + " to " +
                          std::to_string(kMaxFacePageSize));
        if (options.budgetBytes == 0) return Refuse("budgetBytes is 0");
        if (options.budgetGrowth < 1 || options.budgetGrowth > kMaxFaceBudgetGrowth)
            return Refuse("budgetGrowth must be 1 to " + std::to_string(kMaxFaceBudgetGrowth));
        const float widest = options.pixelSize / 4.0f;
        if (!(options.bold >= 0.0f && options.bold <= widest))
            return Refuse("bold must be 0 to a quarter of pixelSize (" + std::to_string(widest) + " px)");
        if (!(options.outline >= 0.0f && options.outline <= widest))
            return Refuse("outline must be 0 to a quarter of pixelSize (" + std::to_string(widest) + " px)");
        if (!(options.oblique >= -1.0f && options.oblique <= 1.0f)) return Refuse("oblique must be -1 to 1");
        if (options.outline > 0.0f && options.kind != FaceCoverage)
            return Refuse("outline is for coverage faces (a field face rings its text with SetSpriteFontFieldEffects)");
        auto source = std::make_unique<FaceSource>();
        GlyphSourceFont font;
        {
            // The library is the file's, shared with the fonts derived from it.
            const std::shared_ptr<FaceFile> held = file;
            const std::lock_guard hold(held->lock);
            std::string why = source->Open(std::move(file), options, std::move(variation));
            if (!why.empty()) return Refuse(std::move(why));
            if (!source->Describe(&font)) return Refuse("out of memory");
        }
        FaceSource* raw = source.get();
        // The engine owns the source from here, also when it refuses it.
        const FontId handle = LoadSpriteFontSource(id, source.release(), font);
        if (handle == 0) return Refuse("the engine is not initialised, or the id is not a font slot");
        raw->SetFont(handle);
        if (SpritePlatform* platform = GetSpritePlatform()) {
            if (!raw->MakePage(*platform)) {
                const char* noted = SpriteFontLastError();
                const std::string reason = *noted == '\0' ? "the platform made no page" : noted;
                UnloadSpriteFont(handle);
                return Refuse(reason);
            }
        }
        SetSpriteFontLastError(nullptr);
        return handle;
    } catch (...) {
        return Refuse("out of memory");
    }
}

// A face font of new bytes, with the options' lists.
FontId LoadBytes(FontId id, std::vector<std::uint8_t>&& bytes, const FaceOptions& options) noexcept {
    try {
        Variation variation;
        std::string why = AddLists(options.features, options.variations, &variation);
        if (!why.empty()) return Refuse(std::move(why));
        auto file = std::make_shared<FaceFile>();
        file->bytes = std::move(bytes);
        return Make(id, std::move(file), options, std::move(variation));
    } catch (...) {
        return Refuse("out of memory");
    }
}

}  // namespace

FontId LoadSpriteFontFace(FontId id, const char* path, const FaceOptions& options) noexcept {
    if (path == nullptr) return Refuse("no path");
    try {
        std::vector<std::uint8_t> bytes;
        std::string why = ReadFile(path, &bytes);
        if (!why.empty()) return Refuse(std::move(why));
        return LoadBytes(id, std::move(bytes), options);
    } catch (...) {
        return Refuse("out of memory");
    }
}

FontId LoadSpriteFontFaceMemory(FontId id, const void* data, std::size_t size, const FaceOptions& options) noexcept {
    if (data == nullptr || size == 0) return Refuse("no data");
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return LoadBytes(id, std::vector<std::uint8_t>(bytes, bytes + size), options);
    } catch (...) {
        return Refuse("out of memory");
    }
}

FaceStats GetSpriteFontFaceStats(FontId id) noexcept {
    const FaceSource* source = SourceOf(id);
    return source != nullptr ? source->Stats() : FaceStats{};
}

std::int32_t PrewarmSpriteFont(FontId id, const char* utf8) noexcept {
    FaceSource* source = SourceOf(id);
    if (source == nullptr || utf8 == nullptr) return 0;
    return source->Prewarm(utf8);
}

FontId DeriveSpriteFont(FontId id, FontId base, const FontVariation& variation) noexcept {
    try {
        if (base == 0 || GetSpriteFont(base) == nullptr) return Refuse("no font is loaded at base " + std::to_string(base));
        const FaceSource* from = SourceOf(base);
        if (from == nullptr)
            return Refuse("the base is a baked font, whose glyphs and features were fixed when it was made "
                          "(spritefont_make --features, --variations); only face fonts derive");
        Variation merged = from->VariationOf();
        std::string why = AddLists(variation.features, variation.variations, &merged);
        if (!why.empty()) return Refuse(std::move(why));
        return Make(id, from->File(), from->Options(), std::move(merged));
    } catch (...) {
        return Refuse("out of memory");
    }
}

const char* GetSpriteFontFaceError() noexcept { return SpriteFontLastError(); }
