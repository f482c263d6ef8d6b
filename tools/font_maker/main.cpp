// spritefont_make: writes a packed font from a TrueType/OpenType face or
// from a BMFont font (text, XML or binary).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <new>
#include <cstdlib>
#include <string>
#include <vector>

#include "atlas_packer.h"
#include "bmfont.h"
#include "code_page_names.h"
#include "command_line.h"
#include "face_style.h"
#include "file_io.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>
#if SPRITEFONT_MAKE_FREETYPE
#include "demo_font.h"
#include "distance_field.h"
#include "truetype.h"
#endif

namespace {

using namespace font_maker;

// The whole text goes to stdout when the argument loop reaches --help, which then ends the run
// with status 0; an earlier argument that is already wrong fails first, and any arguments after
// --help are never looked at.
const char kUsage[] =
    "usage: spritefont_make [options] INPUT OUT.sf3d\n"
    "       spritefont_make --demo-font FACE.otf [OUT.sf3d]\n"
    "\n"
    "Writes a packed font (an RGBA PNG atlas and its glyph records) from INPUT:\n"
    "  - a TrueType or OpenType face (.ttf, .otf), rendered at --size pixels;\n"
    "  - a BMFont font in its text, XML or binary form (.fnt), whose pages\n"
    "    (PNG files beside it) are merged into one atlas.\n"
    "A BMFont font keeps every glyph by its character (UTF-8 text finds it),\n"
    "its pages, its kerning pairs and its missing-character glyph (id -1);\n"
    "the characters of the code page also fill the font's 256 byte slots (for\n"
    "byte texts), with a note for those it lacks. Its line height, baseline\n"
    "and code page go into the packed font too. A distance-field BMFont font\n"
    "keeps its field as the glyphs' coverage, marked as a field in the font's\n"
    "metrics (drawn plainly it looks blurred). A face gives the code page's\n"
    "characters, and with --chars or --chars-file more, by character.\n"
    "OUT is written only when the whole font is made. A run that takes more\n"
    "than a second shows its progress when its output is a terminal.\n"
    "\n"
    "  --code-page NAME     windows-1252 (default), windows-1250 (Central\n"
    "                       European), windows-1251 (Cyrillic), windows-1253\n"
    "                       (Greek), latin-1 or latin-9 (--codepage also works)\n"
    "  --fill RRGGBB        colour of the glyphs (default FFFFFF for faces; a\n"
    "                       BMFont font keeps its pages' colours unless given)\n"
    "  --no-kerning         leave the kerning pairs out\n"
    "  --packing grid|tight grid: equal cells in code order; tight (default):\n"
    "                       shelves, the smallest atlas\n"
    "  --compress HOW       how hard the PNG pages are compressed: fast (zlib\n"
    "                       level 1), default (level 7, one encoding), max (every\n"
    "                       row filter under two zlib strategies at level 9, the\n"
    "                       smallest kept: some 13 % smaller, dozens of times\n"
    "                       slower), or a zlib level 0..9. The same input and\n"
    "                       options always give the same bytes\n"
    "TrueType/OpenType only:\n"
    "  --size PX            pixel size (1..1024, default 32)\n"
    "  --face-index N       the face of a collection (.ttc, .otc), from 0\n"
    "                       (default 0)\n"
    "  --no-missing-glyph   leave out the face's .notdef, otherwise kept as the\n"
    "                       glyph drawn for characters the font lacks\n"
    "  --features LIST      OpenType features, in HarfBuzz's syntax, e.g.\n"
    "                       smcp,onum or liga=0: a character they turn into\n"
    "                       another glyph (small capitals) is drawn as it, and\n"
    "                       kerning is found with them; with --shaping the font\n"
    "                       keeps them for the run-time shaper\n"
    "  --variations LIST    a variable face's axis coordinates, e.g.\n"
    "                       wght=700,wdth=90: glyphs, advances, metrics and\n"
    "                       kerning at them (not with --shaping)\n"
    "  --chars RANGES       characters besides the code page's, e.g.\n"
    "                       U+0020-U+007E,U+3040-U+30FF,U+20AC\n"
    "  --chars-file FILE    every character of a UTF-8 text besides them (the\n"
    "                       strings a game ships, gathered in one file)\n"
    "  --page-size PX       pages at most PX a side (64..8192, default 2048),\n"
    "                       as many as the glyphs need, all of one size\n"
    "  --demo-font          the demonstration's font: FACE (TeX Gyre Chorus)\n"
    "                       drawn to its fixed metric table, in 64 x 64 cells\n"
    "                       in code order, compressed as max; takes no other\n"
    "                       option. Without OUT,\n"
    "                       prints how the face fits the table\n"
    "  --gradient TOP,BOTTOM  vertical gradient over the line, e.g. 2050C0,A01466\n"
    "  --outline PX         outline this many pixels wide (0..32)\n"
    "  --outline-colour RRGGBB  (default 000000)\n"
    "  --shadow DX,DY       shadow offset in pixels (-64..64 each)\n"
    "  --shadow-colour RRGGBB   (default 000000)\n"
    "  --shadow-opacity F   0..1 (default 0.5)\n"
    "  --distance-field sdf|msdf  store a signed distance field of each glyph\n"
    "                       (single- or multi-channel) instead of its coverage,\n"
    "                       for renderers that draw fields sharp at any size;\n"
    "                       no fill, gradient, outline or shadow with it\n"
    "  --range N            the field's range in texels (1..64, default 4)\n"
    "  --help               this text\n"
    "\n"
    "Exit status: 0 done, 1 the font could not be made, 2 wrong command line.\n";

// Every command-line mistake goes through here, and Run hands the value it returns straight back
// as the exit status.
int Usage(const std::string& message) { return CommandLineError("spritefont_make", message); }

// Progress on one line of the terminal, rewritten in place: only when both
// streams are a terminal (a script or a log gets nothing), only once the run
// has taken a second, at most ten times a second.
class TerminalProgress {
public:
    // Whether to show anything is decided once, here: both stdout and stderr must be terminals.
    // Redirecting either one silences the line for the whole run.
    TerminalProgress() : on_(isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1) {}
    ~TerminalProgress() { Finish(); }
    // Calls in the first second after construction print nothing. After that, a line is printed
    // unless one was printed less than 100 ms ago. For example, calls at 1.05 s and 1.12 s print
    // only the first.
    void operator()(const char* what, std::size_t done, std::size_t total) {
        if (!on_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1)) return;
        // A call with done == total is never held back by the 100 ms limit, so the final count
        // reaches the screen.
        if (shown_ && done != total && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        shown_ = true;
        // The carriage return goes back to the start of the same line. The escape sequence clears
        // whatever a longer earlier message left to the right of it.
        std::fprintf(stderr, "\rspritefont_make: %s %zu of %zu\033[K", what, done, total);
        std::fflush(stderr);
    }
    // The line ends before anything else is printed.
    void Finish() {
        // shown_ is reset so that the destructor, running after an explicit Finish, adds no second
        // newline.
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }
    // The function keeps a pointer to this object, so it may only be called while the object
    // lives; in Run, both live until Run returns.
    Progress Callback() {
        return [this](const char* what, std::size_t done, std::size_t total) { (*this)(what, done, total); };
    }

private:
    using Clock = std::chrono::steady_clock;
    // Fixed at construction; when false, every call returns at once.
    bool on_;
    // True while a progress line is on the screen without its closing newline.
    bool shown_ = false;
    // start_ is the moment of construction, which is what the one-second delay counts from. last_
    // is the moment of the latest line printed.
    Clock::time_point start_ = Clock::now(), last_{};
};

// The colour split into the channels the face styler takes.
bool ParseColour(const std::string& text, Rgb* out) {
    // The value is read as 0xRRGGBB, and each cast keeps only the low byte. For example, "2050C0"
    // gives r 0x20, g 0x50, b 0xC0.
    std::uint32_t v = 0;
    if (!ParseHexColour(text, &v)) return false;
    *out = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return true;
}

// "A,B" into its two halves.
bool SplitPair(const std::string& text, std::string* a, std::string* b) {
    // The split is at the first comma, and any further commas stay in the second half. For
    // example, "1,2,3" gives "1" and "2,3", which then fails when parsed as a number or colour.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    *a = text.substr(0, comma);
    *b = text.substr(comma + 1);
    return true;
}

// --distance-field and --range, kept apart from the face style: a field
// stores the shape only.
struct FieldRequest {
    // FieldOf casts this number to FieldKind exactly as it is.
    std::int32_t kind = 0;  // 0 none, 1 sdf, 2 msdf
    std::int32_t range = 4;
};

// Only --range and --distance-field come here. Any --distance-field value other than sdf or msdf
// sets the kind to none and fails. The two options may come in either order.
bool ParseFieldOption(const std::string& arg, const std::string& value, FieldRequest* field) {
    if (arg == "--range") return ParseInt(value, 1, 64, &field->range);
    field->kind = value == "sdf" ? 1 : value == "msdf" ? 2 : 0;
    return field->kind != 0;
}

#if SPRITEFONT_MAKE_FREETYPE
// Turns the command-line numbers into the options the face renderer takes.
FieldOptions FieldOf(const FieldRequest& field) { return {static_cast<FieldKind>(field.kind), field.range}; }

// Compares the style against a default-constructed Style. Only the fill, gradient, outline width
// and shadow offset count. So a --fill equal to the default fill, or a shadow or outline colour
// given on its own, does not count as styled.
bool StyledFace(const Style& s) {
    const Style plain;
    return s.fill.r != plain.fill.r || s.fill.g != plain.fill.g || s.fill.b != plain.fill.b || s.gradient ||
           s.outline != 0 || s.shadow;
}
#endif

// All arguments are parsed before anything is read. Then the combinations are checked, the input
// is read once and sorted by its content, and the font is made. Notes are printed next, and the
// output is written only if everything succeeded. Returns 0, 1, or the value of Usage.
int Run(int argc, char** argv) {
    std::int32_t codePage = CodePageWindows1252;
    // Tight by default: the smallest atlas, and the format allows any rectangles.
    Packing packing = Packing::Tight;
    // faceOnly remembers face options, refused later if the input is a BMFont font.
    std::vector<std::string> positional, faceOnly;
    Style style;
    FieldRequest field;
    // BMFont options are kept apart from the face Style. --no-kerning and --fill set both, because
    // they apply to either kind of input.
    BmOptions bmOptions;
    bool kerning = true;
    bool demoFont = false;
    bool shaping = false;
    std::vector<std::uint32_t> characters;  // besides the code page's
    std::int32_t pageSize = 0;              // 0: one atlas as before, unless characters are asked for
    sftools::Compression compression = sftools::Compression::Default();
    int options = 0;  // other than --demo-font, which takes none
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Not counted in options, so the check after the loop can tell --demo-font apart from
        // everything else.
        if (arg == "--demo-font") {
            demoFont = true;
            continue;
        }
        // Not counted in options either, so the --demo-font check tests kerning on its own.
        if (arg == "--no-kerning") {
            kerning = false;
            bmOptions.kerning = false;
            continue;
        }
        // Counted and recorded as face-only, so a BMFont input rejects it by name.
        if (arg == "--shaping") {
            shaping = true;
            faceOnly.push_back(arg);
            ++options;
            continue;
        }
        if (arg == "--no-missing-glyph") {
            faceOnly.push_back(arg);
            style.missingGlyph = false;
            ++options;
            continue;
        }
        // Anything not an option is a file name; "-" alone is one too.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        // Every option that takes a value. The name is checked before the value is taken, so a
        // misspelt final option reports "unknown" rather than "missing value".
        static const char* const kValueOptions[] = {
            "--codepage", "--code-page", "--packing", "--fill", "--size", "--gradient", "--outline",
            "--outline-colour", "--shadow", "--shadow-colour", "--shadow-opacity", "--distance-field", "--range",
            "--chars", "--chars-file", "--page-size", "--compress", "--face-index", "--features", "--variations"};
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) == std::end(kValueOptions))
            return Usage("unknown option " + arg);
        // The next argument is taken as the value even if it starts with "--". For example,
        // "--fill --size" tries to read "--size" as a colour and fails as a bad value.
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        const std::string value = argv[++i];
        ++options;
        bool ok = true;
        if (arg == "--codepage" || arg == "--code-page") {
            const auto cp = sftools::ParseCodePage(value);
            ok = cp.has_value();
            if (ok) codePage = *cp;
        } else if (arg == "--packing") {
            ok = value == "grid" || value == "tight";
            // Assigned even when the value is invalid; ok is then false, and the run stops before
            // the value is used.
            packing = value == "grid" ? Packing::Grid : Packing::Tight;
        } else if (arg == "--distance-field" || arg == "--range") {
            // --range is also face-only, since fields are only rendered from faces.
            faceOnly.push_back(arg);
            ok = ParseFieldOption(arg, value, &field);
        } else if (arg == "--fill") {
            std::uint32_t fill = 0;
            // The colour is parsed twice: once as a single number for BMFont fonts and once as
            // channels for faces. --fill is not face-only because BMFont pages are recoloured too.
            // For example, 2050C0 becomes 0xC05020 for the BMFont path.
            ok = ParseHexColour(value, &fill) && ParseColour(value, &style.fill);
            // Typed as RRGGBB; the toolkit takes colours as the engine does, 0xBBGGRR.
            if (ok) bmOptions.fill = SwapRedBlue(fill);
        } else if (arg == "--chars" || arg == "--chars-file") {
            faceOnly.push_back(arg);
            // With --chars, the text is the value itself; with --chars-file, it is replaced below
            // by the file's bytes.
            std::string why, text = value;
            if (arg == "--chars-file") {
                std::vector<std::uint8_t> bytes;
                // An unreadable characters file is treated as a command-line error, not as a
                // failure to make the font.
                if (!sftools::ReadFile(value, &bytes, &why)) return Usage(why);
                text.assign(bytes.begin(), bytes.end());
            }
            const auto more = arg == "--chars" ? sftools::ParseCharacterRanges(text, &why) : sftools::Utf8Characters(text, &why);
            if (!more) return Usage("bad value for " + arg + ": " + why);
            std::vector<std::uint32_t> merged;
            // set_union needs both lists in ascending order. With them so, repeated --chars and
            // --chars-file options add to each other instead of replacing. For example,
            // U+0041-U+0043 followed by U+0042,U+0044 gives 41, 42, 43, 44.
            std::set_union(characters.begin(), characters.end(), more->begin(), more->end(), std::back_inserter(merged));
            characters = std::move(merged);
        } else if (arg == "--compress") {
            if (value == "fast") compression = sftools::Compression::Fast();
            else if (value == "default") compression = sftools::Compression::Default();
            else if (value == "max") compression = sftools::Compression::Max();
            else {
                std::int32_t level = 0;
                // A bare number is accepted only in 0..9 and gives that zlib level.
                ok = ParseInt(value, 0, 9, &level);
                compression = {level, false};
            }
        } else if (arg == "--features" || arg == "--variations") {
            // Read by HarfBuzz when the face is made; a list it cannot read fails there, by name.
            faceOnly.push_back(arg);
            (arg == "--features" ? style.features : style.variations) = value;
        } else if (arg == "--face-index") {
            faceOnly.push_back(arg);
            ok = ParseInt(value, 0, 0x7FFF, &style.faceIndex);
        } else if (arg == "--page-size") {
            faceOnly.push_back(arg);
            // Left at 0 when not given.
            ok = ParseInt(value, 64, kMaxAtlasSide, &pageSize);
        } else if (arg == "--size" || arg == "--gradient" || arg == "--outline" ||
                   arg == "--outline-colour" || arg == "--shadow" || arg == "--shadow-colour" ||
                   arg == "--shadow-opacity") {
            faceOnly.push_back(arg);
            std::string a, b;
            if (arg == "--size") ok = ParseInt(value, 1, kMaxPixelSize, &style.pixelSize);
            else if (arg == "--gradient") {
                Rgb top, bottom;
                ok = SplitPair(value, &a, &b) && ParseColour(a, &top) && ParseColour(b, &bottom);
                if (ok) style.gradient = std::make_pair(top, bottom);
            } else if (arg == "--outline") ok = ParseInt(value, 0, kMaxOutline, &style.outline);
            else if (arg == "--outline-colour") ok = ParseColour(value, &style.outlineColour);
            else if (arg == "--shadow") {
                ok = SplitPair(value, &a, &b) && ParseInt(a, -kMaxShadowOffset, kMaxShadowOffset, &style.shadowDx) &&
                     ParseInt(b, -kMaxShadowOffset, kMaxShadowOffset, &style.shadowDy);
                // A bad offset leaves the shadow off, though the run then stops on the bad value
                // anyway.
                style.shadow = ok;
            } else if (arg == "--shadow-colour") ok = ParseColour(value, &style.shadowColour);
            else {
                char* end = nullptr;
                style.shadowOpacity = std::strtod(value.c_str(), &end);
                // The whole value must be consumed, so "0.5x" fails. "nan" parses, but it fails
                // both range comparisons and is rejected.
                ok = end != value.c_str() && *end == '\0' && style.shadowOpacity >= 0.0 && style.shadowOpacity <= 1.0;
            }
        } else {
            return Usage("unknown option " + arg);
        }
        if (!ok) return Usage("bad value for " + arg + ": " + value);
    }
    // Any other option, --no-kerning included, is refused alongside --demo-font.
    if (demoFont && (options > 0 || !kerning)) return Usage("--demo-font takes no other option");
    // With only a face named, the run reports how the face fits the table and writes nothing. In a
    // build without FreeType this block is empty, and the position-count check below rejects the
    // call.
    if (demoFont && positional.size() == 1) {
#if SPRITEFONT_MAKE_FREETYPE
        std::vector<std::uint8_t> face;
        std::string error;
        MakeStatus fit;
        // A read failure becomes a FaceUnusable status, so it ends with exit status 1 rather than
        // 2.
        if (!sftools::ReadFile(positional[0], &face, &error)) fit = Fail(MakeError::FaceUnusable, error);
        else fit = ReportDemoFontFit(face, stdout);
        if (fit.ok()) return 0;
        std::fprintf(stderr, "spritefont_make: %s: %s\n", positional[0].c_str(), fit.message.c_str());
        return 1;
#endif
    }
    // --demo-font with both a face and an output also continues from here, to make the font.
    if (positional.size() != 2) return Usage("give one input font and one output file");
    const std::string& input = positional[0];
    const std::string& output = positional[1];

    std::string error;
    // The whole input is read once: its content tells what it is, and FreeType
    // opens the face from these bytes.
    std::vector<std::uint8_t> bytes;
    if (!sftools::ReadFile(input, &bytes, &error)) {
        std::fprintf(stderr, "spritefont_make: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> notes;
    std::vector<std::uint8_t> block;
    MakeStatus status;
    // Created only after the input has been read, so the one-second delay does not include reading
    // the file.
    TerminalProgress progress;
    // The content decides, not the extension: .fnt is used for all three forms
    // and faces come as .ttf, .otf, .ttc or nothing.
    if (LooksLikeBmFont(bytes)) {
        if (demoFont) return Usage("--demo-font draws from a TrueType/OpenType face, not from a BMFont font");
        // Only the first face-only option given is named in the error.
        if (!faceOnly.empty()) return Usage(faceOnly.front() + " applies to TrueType/OpenType faces, not to BMFont fonts");
        // Set only now, because --code-page may come after other options.
        bmOptions.codePage = codePage;
        // Page files are named relative to the font file's folder.
        status = MakeBmFontBlock(bytes, PagesBeside(input), bmOptions, packing, compression, &block, &notes,
                                 progress.Callback());
    } else {
#if SPRITEFONT_MAKE_FREETYPE
        // Checked only for faces: a BMFont distance field is kept as it comes, without this
        // option.
        if (field.kind != 0 && StyledFace(style)) return Usage("--distance-field stores shapes only: no --fill, --gradient, --outline or --shadow with it");
        if (demoFont) {
            // Cells in code order, as the demonstration's font has always been
            // laid out, and compressed as it always was: the committed file is
            // these bytes.
            std::vector<GlyphImage> glyphs;
            status = RenderDemoFont(bytes, &glyphs);
            if (status.ok())
                status = BuildPackedFont(std::move(glyphs), Packing::Cells, &block, sftools::Compression::Max());
        } else {
            // Filled by MakeFaceBlock. The note below reads first as the tables' size in the face
            // and second as their size in the packed font.
            std::pair<std::size_t, std::size_t> tableBytes{};
            status = MakeFaceBlock(bytes, style, codePage, kerning, FieldOf(field), packing, &block, &notes, characters,
                                   pageSize, progress.Callback(), compression, shaping, &tableBytes);
            if (status.ok() && shaping)
                notes.push_back("note: the layout tables take " + std::to_string(tableBytes.second) + " bytes (" +
                                std::to_string(tableBytes.first) + " in the face)");
        }
#else
        std::fprintf(stderr, "spritefont_make: %s is not a BMFont file, and this build has no FreeType for "
                             "TrueType/OpenType faces\n", input.c_str());
        return 1;
#endif
    }
    // Closes the progress line so that the notes start at the beginning of a line.
    progress.Finish();
    // Notes are printed even when the font then fails: they may say why.
    for (const std::string& note : notes) std::fprintf(stderr, "spritefont_make: %s\n", note.c_str());
    if (!status.ok()) {
        std::fprintf(stderr, "spritefont_make: %s: %s\n", input.c_str(), status.message.c_str());
        return 1;
    }
    // Written only now, complete, through a temporary file renamed into place.
    if (!sftools::WriteFileAtomically(output, block, &error)) {
        std::fprintf(stderr, "spritefont_make: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Only std::bad_alloc is caught here; any other exception leaves main uncaught.
int main(int argc, char** argv) {
    // Memory runs out only for absurd inputs, since every size is checked
    // first; should it all the same, that is a failure to report, not a crash.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("spritefont_make: out of memory\n", stderr);
        return 1;
    }
}
