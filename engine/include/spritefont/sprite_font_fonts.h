// sprite_font_fonts.h - fonts: ids and handles, loading, the font and glyph
// records, styles, kerning, tint and font-wide metrics.
//
// Every other header of the engine builds on this one. The rules that hold
// for all of them (numbers, memory, threads) are in sprite_font.h.
//
// Threads: every call here on the drawing thread, the one InitSpriteFonts
// was called on (that call makes it so); SpriteFontLastError on any thread
// (each has its own), and GetSpriteFontConfig on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A FontId names one loaded font, written either way: a small id
// (0..65535, a slot of the font table, naming the font last loaded there)
// or a handle (the font's address, as a load returns it; always has a bit
// set above the lowest 16). Every call taking a FontId takes both; every
// FontId the engine gives back (loads, GlyphQuad::font) is the handle.
using FontId = std::uintptr_t;

// As the id of LoadSpriteFont: give the new font no table slot.
inline constexpr FontId AutoId = ~FontId{0};

// Handles of the platform's sprites and 3D sprites; 0 is "none".
using SpriteHandle = std::int32_t;

enum StyleKind : std::int32_t {
    StyleTransparency = 0,  // integer opacity 0..255 (not clamped), default 255
    StyleSize = 1,          // scale factor, default 1.0
    StyleRotation = 2,      // degrees, direction of writing at the start, default 0
    StyleArc = 3,           // degrees, turn of the direction per glyph, default 0
    StyleAlignX = 4,        // factor of the measured width to move left, default 0
    StyleAlignY = 5,        // factor of the measured height to move up, default 0
    StyleMaxLength = 6,     // pixels; cuts a straight text; 0 is no limit, default 0
};

// One character code's glyph, in atlas pixels at size 1.0. Written once by
// the load; read by measuring and drawing. A slot without a glyph is all 0.
struct GlyphSlot {
    std::int32_t present;     // 1 when the packed font had a record for the code
    std::int32_t offsetX;     // pen to the quad's left edge
    std::int32_t offsetY;     // given y to the quad's top edge (negative is up)
    std::int32_t advance;     // pen movement; share of the measured extent and of the arc
    std::int32_t lineHeight;  // extent across the writing; divisor of the drawn arc's turn
    std::int32_t srcX;        // the glyph's rectangle in the atlas, top-left corner...
    std::int32_t srcY;
    std::int32_t srcWidth;    // ...and size; the quad is this large at size 1.0
    std::int32_t srcHeight;
};

// One loaded font. The load writes every field; afterwards only the seven
// style fields change, through SetSpriteFontStyle. Callers may read all of it
// through GetSpriteFont but should change styles only through the setter.
struct SpriteFont {
    SpriteHandle sprite;        // atlas sprite; 0 when the atlas did not decode
    SpriteHandle sprite3D;      // the quad every glyph is shown through; 0 when none
    GlyphSlot glyphs[256];      // indexed by character code; slot 0 never has a glyph
    std::int32_t StyleTransparency;
    float StyleSize;
    float StyleRotation;
    float StyleArc;
    float StyleAlignX;
    float StyleAlignY;
    float StyleMaxLength;
};

static_assert(std::is_standard_layout_v<GlyphSlot> && sizeof(GlyphSlot) == 36);
static_assert(offsetof(GlyphSlot, present) == 0 && offsetof(GlyphSlot, srcHeight) == 32);
static_assert(std::is_standard_layout_v<SpriteFont>);
static_assert(offsetof(SpriteFont, glyphs) == 8);
static_assert(offsetof(SpriteFont, StyleTransparency) == 8 + 256 * sizeof(GlyphSlot));
static_assert(offsetof(SpriteFont, StyleMaxLength) == offsetof(SpriteFont, StyleTransparency) + 24);

// The bound of everything the engine and its libraries keep between calls,
// each in bytes or entries; a zero field takes its default. Each cache
// evicts what was used longest ago to stay within its bound.
struct SpriteFontConfig {
    std::size_t shapedTextBytes;  // immediate calls' shaped texts; kShapingCacheBytes (sprite_font_shaper.h)
    std::size_t shapedWordBytes;  // their shaped words; kShapingWordCacheBytes
    std::size_t laidLineBytes;    // their laid-out shaped and right-to-left lines; kShapingCacheBytes
    std::size_t scratchBytes;     // their working memory kept from call to call; 16 MB
    std::size_t shaperFaces;      // entries: the faces a shaper keeps made (one a font shaped); 64
};

// Sets up the font table (65536 empty slots) and the font list, with the
// caches' bounds (null: every default; the call without one means null).
// Call before any other operation; a later call keeps the fonts and takes
// the new bounds, emptying the caches when they change. Until it has run
// every operation does nothing and returns 0 / nullptr.
void InitSpriteFonts() noexcept;
void InitSpriteFonts(const SpriteFontConfig* config) noexcept;
// The bounds in force, the defaults in place of zeros; a shaper reads its own there.
const SpriteFontConfig& GetSpriteFontConfig() noexcept;

// Each cache of SpriteFontConfig, what it holds now against its bound.
struct SpriteFontCacheUse {
    std::size_t used, bound;
};
struct SpriteFontMemoryStats {
    SpriteFontCacheUse shapedTextBytes, shapedWordBytes, laidLineBytes, scratchBytes, shaperFaces;
};
SpriteFontMemoryStats GetSpriteFontMemoryStats() noexcept;

// Why the last call on this thread that can fail did not do all it was
// asked, or "" when it did (sprite_font.h, "Errors", names those calls).
// The text belongs to the calling thread, holds at most 255 bytes and stays
// until that thread's next such call; never null.
const char* SpriteFontLastError() noexcept;

// Loads a packed font from memory and returns its handle (>= 65536).
//
// A packed font is one block of bytes: the 16-byte magic "*Sprite3DFont*\r\n",
// a little-endian int32 atlas length, a PNG atlas of that many bytes, then
// 17-byte glyph records (code u8, then offsetX, offsetY, advance, lineHeight,
// srcX, srcY, srcWidth, srcHeight as int16) ended by a 0 byte, then, read
// only by the sized load, tagged chunks: kerning pairs and font metrics
// (docs/format.md has it byte by byte).
//
// id: AutoId (no table slot) or a small id, whose slot then names the new
// font (an earlier font there stays alive under its handle). Any other id,
// or running out of memory, loads nothing and returns 0.
// The magic is not checked. An atlas that does not decode gives sprite and
// sprite3D 0; the glyph records are read all the same. The sized form never
// reads outside [data, data + size): a negative or overlong atlas length, a
// record cut short or a missing terminator end the glyph list, keeping the
// complete records before. The unsized form is for constant data the program
// carries and trusts; it reads up to the terminator. A null data loads a font
// with no atlas and no glyphs. The data block is read only during the call.
FontId LoadSpriteFont(FontId id, const void* data) noexcept;
FontId LoadSpriteFont(FontId id, const void* data, std::size_t size) noexcept;

// Why a checked load refused its data (LoadFaultNone: it loaded). The data's
// own faults come in byte order as far as the block's structure goes; the
// decoding of its images, the id and memory come after.
enum SpriteFontLoadFault : std::int32_t {
    LoadFaultNone = 0,
    LoadFaultFileNotOpened,        // LoadSpriteFontFile: no file at the path, or one that may not be read
    LoadFaultFileReadFailed,       // LoadSpriteFontFile: the file opened but reading it failed
    LoadFaultTooShort,             // fewer than the 20 bytes of magic and atlas length (null data too)
    LoadFaultBadMagic,             // the first 16 bytes are not "*Sprite3DFont*\r\n"
    LoadFaultNegativeAtlasLength,  // the atlas length has its top bit set
    LoadFaultAtlasPastEnd,         // the atlas length reaches past the data
    LoadFaultAtlasNotPng,          // the atlas does not start with the PNG signature
    LoadFaultAtlasLengthMismatch,  // its PNG does not end (with IEND) exactly at the atlas length
    LoadFaultRecordCutShort,       // the data ends inside a glyph record
    LoadFaultNoTerminator,         // the data ends where a record or the 0 byte should start
    LoadFaultChunkCutShort,        // fewer than 8 bytes left for a chunk's tag and length
    LoadFaultChunkPastEnd,         // a chunk's length reaches past the data
    LoadFaultKerningCountAbsurd,   // a KERN chunk's count disagrees with its length or is too large
    LoadFaultKerningCodeZero,      // a KERN pair names code 0
    LoadFaultMetricsTooShort,      // a METR chunk of fewer than 8 bytes
    LoadFaultGlyphCountAbsurd,     // a GLYF chunk's count disagrees with its length or is too large
    LoadFaultUnicodeKerningCountAbsurd,  // the same for a KERU chunk
    LoadFaultPageIndexBad,         // a PAGE chunk without an index, or naming page 0 or past 255
    LoadFaultMissingGlyphSize,     // a MISS chunk that is not 17 bytes
    LoadFaultPageNotPng,           // a page's image is not one PNG filling the rest of its chunk
    LoadFaultNoGlyphRecord,        // no glyph record at all, neither of a byte code nor of a character
    LoadFaultAtlasUndecodable,     // the platform did not decode the atlas (or made no sprite of it)
    LoadFaultPageUndecodable,      // the platform did not decode a page (or made no sprite of it)
    LoadFaultNotInitialised,       // InitSpriteFonts has not run
    LoadFaultBadId,                // id is neither AutoId nor a small id
    LoadFaultOutOfMemory,          // nothing of the font was kept
};

// What a checked load found in its data, and the first fault.
struct SpriteFontLoadReport {
    SpriteFontLoadFault fault = LoadFaultNone;
    const char* message = "loaded";  // a short constant text for the fault; never null
    std::size_t offset = 0;          // the byte where the fault starts; 0 for the file, id and memory faults

    // What the data holds, as far as LoadSpriteFont's reader gets through it
    // (on past a wrong magic or atlas framing; to the end for a sound font).
    std::size_t size = 0;                // bytes looked at: the size given, or the file's length
    bool magic = false;                  // the first 16 bytes are the magic
    std::int32_t atlasLength = 0;        // as stored, once the 20 bytes of header are there
    std::uint32_t glyphRecords = 0;      // complete 17-byte records of byte codes
    std::uint32_t codePointRecords = 0;  // GLYF records naming a character (repeats included)
    std::uint32_t pages = 0;             // the atlas and each page index a PAGE chunk names
    std::uint32_t chunks = 0;            // whole, sound chunks of every tag before any damage
    std::uint32_t kerningPairs = 0;      // pairs of KERN and KERU chunks, repeats included
    bool metrics = false;                // a METR chunk was found
    bool decoded = false;                // the font loaded and the platform decoded all its images (never without one)
    std::int32_t atlasWidth = 0;         // the atlas's texture size as the platform tells it, else 0
    std::int32_t atlasHeight = 0;
};

// Loads a packed font as LoadSpriteFont(id, data, size) does, or nothing.
//
// Data that is not a whole, sound packed font is refused: a wrong magic, an
// atlas length that is negative or reaches past the data, an atlas that is
// not one PNG ending exactly at the atlas length, a record cut short or no
// terminator, any damaged chunk (docs/format.md, "Damage"), a page that is
// not one PNG, no glyph record at all (of byte codes or, in GLYF chunks, of
// characters), and, with a platform installed, an atlas or page it does not
// decode. So random bytes and files cut short are refused, where
// LoadSpriteFont keeps what it can read of them.
//
// A refusal returns 0 and changes nothing already loaded: no font is
// registered, no table slot changes, and the sprites the platform made
// while decoding are deleted again (the platform sees nothing before the
// block's structure has passed). A sound font loads exactly as
// LoadSpriteFont loads it: the same handle semantics, slot, glyphs, chunks
// and platform calls. Without a platform nothing is decoded (the font keeps
// sprite 0, as with LoadSpriteFont) and the images' PNG framing alone is
// checked. report may be null; otherwise it is overwritten whatever the outcome.
FontId LoadSpriteFontChecked(FontId id, const void* data, std::size_t size, SpriteFontLoadReport* report) noexcept;

// Reads the file at path whole, through the standard library (nothing is
// logged), and loads it with LoadSpriteFontChecked. A null path, a missing
// file or one that cannot be read gives 0 and the file fault in the report.
FontId LoadSpriteFontFile(FontId id, const char* path, SpriteFontLoadReport* report) noexcept;

// The font that id names, or nullptr: for an empty table slot, and for any
// value >= 65536 that no load returned (such a value is never dereferenced).
SpriteFont* GetSpriteFont(FontId id) noexcept;

// kind 0 stores value rounded half to even (saturated, NaN gives 0); kinds
// 1..6 store value unchanged; any other kind, or an id naming no font,
// changes nothing. Returns 0 always.
std::int32_t SetSpriteFontStyle(FontId id, std::int32_t kind, float value) noexcept;

// The kerning amount of the pair (first, second) in atlas pixels at size 1.0,
// as the font's kerning chunk gave it; 0 when the pair has none, for an
// unknown id, and for every font loaded without a size (no chunks read).
std::int32_t GetSpriteFontSlotKerning(FontId id, unsigned char first, unsigned char second) noexcept;

// A tint multiplied into every glyph the font draws from now on, block and
// single-line drawing alike: rgb is 0xBBGGRR (red in the low byte); the top
// byte is ignored. 0xFFFFFF, the default, draws exactly as untinted. It is
// state of the font's 3D sprite, passed to the platform at once
// (SpritePlatform::ColorSprite3D); an unknown id changes nothing. Returns 0.
std::int32_t SetSpriteFontColor(FontId id, std::uint32_t rgb) noexcept;

// Font-wide facts, from the metrics chunk where the font has one.
struct SpriteFontMetrics {
    std::int32_t lineHeight;    // line advance at size 1.0: the chunk's when > 0, else the tallest record's
    std::int32_t baseline;      // top of a line to its baseline; 0 without a chunk
    std::int32_t codePage;      // the code page the maker used; 0 when not known
    std::int32_t fieldKind;     // 0 plain coverage, 1 single-channel, 2 multi-channel distance field
                                // (0 too when the chunk's kind is unknown or its range 0)
    std::int32_t fieldRange;    // distance range in atlas pixels, for field fonts; else 0
    std::int32_t kerningPairs;  // pairs with a non-zero amount
    std::uint32_t color;        // the tint, 0xFFFFFF unless SetSpriteFontColor changed it
    bool hasMetrics;            // the font had a metrics chunk
    float emSize;               // pixels per em at size 1.0 (the face's pixel size); 0 when the font does not say
    union {
        bool ownColors;         // its glyphs are drawn in their own colours (emoji), untinted; transparency applies
        [[deprecated("use ownColors")]] bool colour;
    };
    // Underline and strikethrough, pixels at size 1.0: each bar's centre
    // down from the baseline (negative above it) and its thickness. The
    // face's own (its 'post' underline and 'OS/2' strikeout) where the font
    // gives them: face fonts do, and fonts the maker bakes from faces;
    // otherwise made from the line height: the underline lineHeight / 16
    // below the baseline, lineHeight / 20 thick (at least 1), the
    // strikethrough lineHeight / 4 above it, as thick.
    float underlinePosition, underlineThickness;
    float strikePosition, strikeThickness;
};

// Fills *out and returns true; false (out untouched) for an unknown id or a null out.
bool GetSpriteFontMetrics(FontId id, SpriteFontMetrics* out) noexcept;

// ---------------------------------------------------------------------------
// Fonts of code points.
//
// A packed font may carry glyph records keyed by code point (U+0001..
// U+10FFFF), further atlas pages, kerning pairs of code points and a
// missing-character glyph (docs/format.md). UTF-8 text then finds its
// characters there; the 256 byte slots above stay for the byte forms.
// Finding a glyph takes two table reads (a block number per 256 code
// points, then the glyph's number in its block). Memory: 8.5 KiB per font
// with such records, 1 KiB per block of 256 code points that holds a glyph,
// 96 bytes per glyph, 16 bytes per page, 16 bytes per kerning pair (at most
// twice the pairs, rounded up to a power of two, times 10 bytes).

// Whether the font itself (not its fallbacks) has a glyph for the code
// point: by code point where it has such records, else through its code
// page. false for an unknown id.
bool HasSpriteFontGlyph(FontId id, char32_t codePoint) noexcept;

// The kerning amount between two characters in atlas pixels at size 1.0,
// as UTF-8 text applies it; 0 when either has no glyph in the font, the
// pair has none, or the id is unknown.
std::int32_t GetSpriteFontKerning(FontId id, char32_t first, char32_t second) noexcept;

// The fonts a character the font lacks is taken from, in order: the first
// that has it draws it, in the font's tint, at the font's size. A fallback
// of another size has its glyphs drawn, measured and laid out scaled by the
// ratio of the two fonts' em sizes (SpriteFontMetrics::emSize: the maker
// and the face library record the face's pixel size, BMFont its info size)
// or, when either font does not say its em, of their line heights: the
// advance, offsets, kerning and drawn box scale; the texture rectangle stays
// the glyph's own. Behind a 24 px font, a 64 px one draws its glyphs at
// 24/64 of their pixels; fonts of the same em (or, without em, of the same
// line height) draw them exactly as they are. Their baseline sits on the
// font's baseline (the metrics chunk's; without one, the bottom of the line
// height), to the nearest pixel of the fallback. Fallbacks' own fallbacks
// are searched after them; a chain that leads back to a font it passed ends
// there. Ids naming no font, the font itself and repeats are left out; at
// most 16 are kept. A null list or count 0 clears the chain. Returns how
// many were kept (0 for an unknown id).
std::int32_t SetSpriteFontFallbacks(FontId id, const FontId* fallbacks, std::size_t count) noexcept;

// What a character that neither the font nor its fallbacks have becomes in
// UTF-8 text: 0 skips it (as the byte forms skip a byte without glyph);
// another code point draws that character's glyph from the chain instead.
// Until this is called, the font's own missing-character glyph is drawn
// where its maker gave one, else the character is skipped. Control
// characters (U+0000..U+001F, U+007F..U+009F) are always skipped. Returns 1,
// or 0 for an unknown id (nothing changes).
std::int32_t SetSpriteFontMissingGlyph(FontId id, char32_t codePoint) noexcept;

// The distinct characters of a UTF-8 text that neither the font nor its
// fallbacks have, in order of first appearance (control characters and
// malformed bytes are not counted): the check a game runs over its string
// tables. Writes at most capacity of them to out and returns how many there
// are; capacity 0 (out may be null) only counts. Takes time quadratic in
// the text's length; allocates nothing.
std::size_t GetSpriteFontMissingCharacters(FontId id, const char* utf8, char32_t* out, std::size_t capacity) noexcept;

// The same for characters the font (or the fallback that has them) cannot
// set right without a shaper it lacks: letters and marks of scripts that
// join, stack or reorder (Arabic, Devanagari and the other Indic scripts,
// Hebrew points, Thai marks, the joiners of emoji sequences...), unless a
// shaper is set that takes the font (one baked with its layout tables, or
// a face loaded at run time), or, for an Arabic letter, the font holds
// every presentation form the letter can take. Characters the chain lacks
// are GetSpriteFontMissingCharacters' to report.
std::size_t GetSpriteFontUnshapedCharacters(FontId id, const char* utf8, char32_t* out, std::size_t capacity) noexcept;

// Frees the font: its sprites on the platform, its tables, every cache
// entry made from it, all at once (and a library's, through its unload
// hook). Every table slot
// naming it empties, it leaves every fallback chain, and its handle names
// nothing afterwards (GetSpriteFont gives nullptr, drawing does nothing),
// until a later load happens to be given the same address. Returns 1, or 0
// when id names no font (an unknown id, a font unloaded before).
std::int32_t UnloadSpriteFont(FontId id) noexcept;

// Has UnloadSpriteFont call hook(id, user) for each id the font goes by (its
// table slots, then its handle) while its tables are still there, so that
// a library keeping what it made from a font (a shaper's faces) frees it
// at once. At most 8 hooks; false when they are taken.
bool AddSpriteFontUnloadHook(void (*hook)(FontId font, void* user), void* user) noexcept;

// Whether single lines (straight, turned, measured) and paths add the
// font's kerning pairs; on by default. Blocks follow TextBlock::kerning.
// A font without pairs draws the same either way. Returns 1, or 0 for an
// unknown id.
std::int32_t SetSpriteFontKerning(FontId id, bool on) noexcept;
