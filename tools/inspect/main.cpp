// spritefont_inspect: checks a packed font, prints its glyph table and
// renders specimens of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bmfont.h"
#include "code_page_names.h"
#include "command_line.h"
#include "file_io.h"
#include "font_check.h"
#include "specimen.h"
#if SPRITEFONT_INSPECT_SHAPING
#include <spritefont/sprite_font_shaping.h>
#endif

namespace {

// Printed whole on standard output by --help. The parser accepts both spellings it uses,
// --codepage and --code-page.
const char kUsage[] =
    "usage: spritefont_inspect FONT.sf3d [--table] [--kerning] [--codepage NAME]\n"
    "       spritefont_inspect FONT.sf3d --json\n"
    "       spritefont_inspect FONT.sf3d --extract-page N OUT.png\n"
    "       spritefont_inspect FONT.sf3d --specimen OUT.png --text TEXT\n"
    "                          [style options] [block options] [--utf8] [--nearest] [--shaping] [--codepage NAME]\n"
    "\n"
    "Checks the packed font: the magic, the atlas length against the file, that\n"
    "the atlas PNG decodes and has alpha, that the glyph records are ended,\n"
    "rectangles inside the atlas, duplicate codes, line heights of 0; then the\n"
    "chunks after the records: damage, kerning pairs naming codes without a\n"
    "glyph, a metrics line height of 0 or less, a code page the engine does not\n"
    "know; glyphs by code point (characters that are none, given twice, on a\n"
    "page the font lacks or past its page), pages that do not decode or come\n"
    "twice, kerning pairs of code points without a glyph, each with the byte\n"
    "where it starts. Prints a summary (and the metrics, when the font has\n"
    "them) on standard output and each problem on its own line on standard\n"
    "error.\n"
    "\n"
    "  --json             print every glyph (code point, page, the eight\n"
    "                     metrics), every kerning pair, the metrics, the pages\n"
    "                     and the problems as JSON on standard output instead\n"
    "  --extract-page N OUT.png  write page N (0 is the atlas) as it is stored\n"
    "  --table            print the glyph table (and the glyphs by code point,\n"
    "                     with their pages) and the list of chunks\n"
    "  --kerning          print the kerning pairs\n"
    "  --code-page NAME   windows-1252, windows-1250, windows-1251, windows-1253,\n"
    "                     latin-1 or latin-9: how the tables show characters and\n"
    "                     --utf8 converts text (default: the font's own code\n"
    "                     page, else windows-1252)\n"
    "  --specimen OUT.png draw TEXT with the engine on the 800 x 600 offscreen\n"
    "                     screen and write it, cropped, as a PNG\n"
    "  --text TEXT        the text; its bytes are character codes unless --utf8\n"
    "                     or the font has glyphs by code point (then UTF-8)\n"
    "  --text-file FILE   the text read from FILE (one final line feed dropped)\n"
    "  --utf8             TEXT is UTF-8, converted to the code page\n"
    "  --size S           style size (default 1)\n"
    "  --nearest          sample the atlas nearest, not bilinear (pixel fonts)\n"
    "  --shaping          shape the text with HarfBuzz from the layout tables of\n"
    "                     a font made with spritefont_make --shaping\n"
    "  --rotation R       style rotation in degrees (default 0)\n"
    "  --arc A            style arc in degrees (default 0)\n"
    "  --transparency T   style transparency, 0..255 (default 255)\n"
    "  --align-x F        style horizontal anchoring factor (default 0)\n"
    "  --align-y F        style vertical anchoring factor (default 0)\n"
    "  --max-length L     style length limit in pixels (default 0: none)\n"
    "  --background RRGGBB  colour behind the text (default FFFFFF, or 202020\n"
    "                     when the font's ink is light)\n"
    "  --color RRGGBB     tint the font's glyphs with this colour (default none)\n"
    "  --circle R         set the text round a circle of radius R, centred on\n"
    "                     its top (rotation, arc, anchoring and blocks do not apply)\n"
    "  --upright          with --circle: centred on the circle's bottom,\n"
    "                     reading left to right\n"
    "Block options (any of them draws TEXT as a block: line feeds break lines;\n"
    "--arc and --max-length then do not apply):\n"
    "  --wrap W           wrap lines at W pixels (default 0: only at line feeds)\n"
    "  --align A          start (default: left, right in a right-to-left\n"
    "                     paragraph), end, left, center, right or justify\n"
    "  --max-lines N      at most N lines, the last ending in an ellipsis\n"
    "  --line-spacing F   baseline to baseline, in font line heights (default 1)\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 no problems, 1 problems found, the file is no packed font\n"
    "or the work failed, 2 wrong command line.\n";

// Problems in the font and failed work exit 1.
int Usage(const std::string& message) { return CommandLineError("spritefont_inspect", message); }

}  // namespace

// Runs in a fixed order. It parses the arguments, rejects combinations that do not fit, reads the
// text file and then the font into the same buffer, and names common non-font files. It then runs
// the check and prints either JSON or the summary, the problems and any tables. Last it extracts a
// page and draws a specimen. The status is 0 or 1 from the check unless some step fails first.
int main(int argc, char** argv) {
    // Each stays empty until given; fontPath is the single argument that does not start with two
    // dashes.
    std::string fontPath, specimenPath, text, textFile;
    // An empty --text is allowed (it then draws nothing, which is reported).
    bool table = false, kerningTable = false, haveText = false, codePageGiven = false;
    bool blockArc = false;  // --arc or --max-length, which blocks do not take
    bool json = false;
    bool shaping = false;
    // -1 means no page was asked for; ParseInt holds a given page to 0..255, so only the default
    // is negative.
    std::int32_t extractPage = -1;
    std::string extractPath;
    // The name of the last option seen that only changes the picture, kept so that the error can
    // name it; empty when none was given.
    std::string styleOption;
    // Collects everything RenderSpecimen needs. Its defaults (size 1, transparency 255, code page
    // 1252, background FFFFFF) are the ones the usage text gives.
    inspect::SpecimenStyle style;
    // Starts at 1 to skip the program name; options that take values move i past them.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only options after --help are ignored; a bad option before it has already returned
        // through Usage.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Flags first; every other option takes a value.
        if (arg == "--table") {
            table = true;
            continue;
        }
        if (arg == "--kerning") {
            kerningTable = true;
            continue;
        }
        if (arg == "--json") {
            json = true;
            continue;
        }
        // Takes two values, so argv[i + 2] must exist. With argc 4 and i 2, 4 >= 4 fails, since
        // argv[3] is the last argument.
        if (arg == "--extract-page") {
            if (i + 2 >= argc) return Usage("--extract-page takes a page number and a file");
            if (!ParseInt(argv[i + 1], 0, 255, &extractPage)) return Usage(std::string("bad page number ") + argv[i + 1]);
            extractPath = argv[i + 2];
            i += 2;
            continue;
        }
        if (arg == "--utf8") {
            style.utf8 = true;
            continue;
        }
        if (arg == "--upright") {
            style.upright = true;
            continue;
        }
        if (arg == "--nearest") {
            style.nearest = true;
            continue;
        }
        if (arg == "--shaping") {
            shaping = true;
            continue;
        }
        // A single dash is not an option here, so "-x" is taken as the font path; -h was caught
        // above. Values such as "-5" after --rotation never reach this test, because the value
        // branch below consumes them.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!fontPath.empty()) return Usage("give one font");
            fontPath = arg;
            continue;
        }
        // Must name exactly the options handled in the chain below. One missing here is refused as
        // unknown; one listed here but not handled falls through to the final branch.
        static const char* const kValueOptions[] = {
            "--codepage", "--code-page", "--specimen", "--text", "--size", "--rotation", "--arc", "--transparency",
            "--align-x", "--align-y", "--max-length", "--background", "--color", "--wrap", "--align", "--max-lines",
            "--circle", "--text-file", "--line-spacing"};
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) == std::end(kValueOptions))
            return Usage("unknown option " + arg);
        // With the option as the last argument there is nothing to read at argv[i + 1].
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        const std::string value = argv[++i];
        // Options that only shape the picture mean nothing without one.
        if (arg != "--codepage" && arg != "--code-page" && arg != "--specimen" && arg != "--text" && arg != "--text-file")
            styleOption = arg;
        bool ok = true;
        // An unknown name leaves ok false, so the command line is refused before codePageGiven
        // matters.
        if (arg == "--codepage" || arg == "--code-page") {
            const auto cp = sftools::ParseCodePage(value);
            ok = cp.has_value();
            if (ok) style.codePage = *cp;
            codePageGiven = ok;
        } else if (arg == "--specimen") specimenPath = value;
        else if (arg == "--text") text = value, haveText = true;
        else if (arg == "--text-file") textFile = value, haveText = true;
        else if (arg == "--size") ok = ParseFloat(value, &style.size);
        else if (arg == "--rotation") ok = ParseFloat(value, &style.rotation);
        else if (arg == "--arc") {
            // Marked so that an arc together with any block option is refused after the loop.
            ok = ParseFloat(value, &style.arc);
            blockArc = true;
        }
        // The engine takes any value; outside 0..255 is surely a typing error here.
        else if (arg == "--transparency") ok = ParseFloat(value, &style.transparency) && style.transparency >= 0 && style.transparency <= 255;
        else if (arg == "--align-x") ok = ParseFloat(value, &style.alignX);
        else if (arg == "--align-y") ok = ParseFloat(value, &style.alignY);
        else if (arg == "--max-length") {
            // A negative length limit is refused; 0 means no limit.
            ok = ParseFloat(value, &style.maxLength) && style.maxLength >= 0;
            blockArc = true;
        }
        else if (arg == "--circle") ok = ParseFloat(value, &style.circle) && style.circle > 0 && style.circle < 1e6f;
        else if (arg == "--background") {
            // The command line reads RRGGBB, but the style holds 0xBBGGRR like every colour the
            // engine takes. SwapRedBlue reorders the value, so FF8000 becomes 0x0080FF.
            ok = ParseHexColour(value, &style.background);
            style.background = SwapRedBlue(style.background);
            style.backgroundGiven = true;
        } else if (arg == "--color") {
            // Same byte swap as the background; tinted tells RenderSpecimen to call
            // SetSpriteFontColor at all.
            ok = ParseHexColour(value, &style.color);
            style.color = SwapRedBlue(style.color);
            style.tinted = true;
        } else if (arg == "--wrap") {
            // Any block option switches the specimen to a block layout; widths and line counts are
            // held to 0..1048576.
            ok = ParseInt(value, 0, 1 << 20, &style.block.wrapWidth);
            style.asBlock = true;
        } else if (arg == "--max-lines") {
            ok = ParseInt(value, 0, 1 << 20, &style.block.maxLines);
            style.asBlock = true;
        } else if (arg == "--line-spacing") {
            // Spacing must be positive; 0 or less is refused.
            ok = ParseFloat(value, &style.block.lineSpacing) && style.block.lineSpacing > 0;
            style.asBlock = true;
        } else if (arg == "--align") {
            // Compared as the text is given, so "Center" is not a name here.
            const std::pair<const char*, TextAlign> kAligns[] = {
                {"left", TextAlignLeft}, {"center", TextAlignCenter}, {"right", TextAlignRight}, {"justify", TextAlignJustify},
                {"start", TextAlignStart}, {"end", TextAlignEnd}};
            // Stays false unless some name matches, so an unknown alignment ends in the error
            // below.
            ok = false;
            for (const auto& [name, align] : kAligns)
                if (value == name) {
                    ok = true;
                    style.block.align = align;
                }
            style.asBlock = true;
        } else return Usage("unknown option " + arg);
        // One message serves every value that failed to parse or fell outside its range.
        if (!ok) return Usage("bad value for " + arg + ": " + value);
    }
    // --specimen and --text only make sense together.
    if (fontPath.empty()) return Usage("give a packed font to inspect");
    // Either half of --specimen and --text alone is refused in both directions.
    if (specimenPath.empty() && haveText) return Usage("--text needs --specimen OUT.png");
    if (!specimenPath.empty() && !haveText) return Usage("--specimen needs --text TEXT");
    // --circle refuses 0 and below, so 0 here means it was not given.
    if (style.upright && style.circle == 0.0f) return Usage("--upright needs --circle R");
    // Checked after the loop so that the order of --arc and --wrap on the command line does not
    // matter.
    if (style.asBlock && blockArc) return Usage("--arc and --max-length apply to one line, not to a block (--wrap, --align, --max-lines)");
    if (specimenPath.empty() && !styleOption.empty()) return Usage(styleOption + " applies to --specimen only");
    if (specimenPath.empty() && style.utf8) return Usage("--utf8 applies to --specimen only");
    if (specimenPath.empty() && shaping) return Usage("--shaping applies to --specimen only");
#if SPRITEFONT_INSPECT_SHAPING
    // Turned on only once the command line is known to be good, and before the font is loaded for
    // drawing.
    if (shaping) EnableSpriteFontShaping();
#else
    if (shaping) return Usage("--shaping needs HarfBuzz, which this build has not");
#endif
    // A circle draws one line along its path, so no block option may come with it.
    if (style.circle > 0.0f && style.asBlock) return Usage("--circle sets one line, not a block");
    if (json && (table || kerningTable || !specimenPath.empty()))
        return Usage("--json prints everything on its own; no --table, --kerning or --specimen with it");

    // Holds the text file's bytes first and the font's afterwards. The text is copied out at 246
    // before the font overwrites the buffer.
    std::vector<std::uint8_t> block;
    std::string error;
    if (!textFile.empty()) {
        // A text file's last line ends in a line feed that draws no line.
        if (!sftools::ReadFile(textFile, &block, &error, std::size_t{1} << 20)) {
            std::fprintf(stderr, "spritefont_inspect: %s\n", error.c_str());
            return 1;
        }
        // Only one final line feed is dropped, so "a\n\n" keeps one empty last line.
        if (!block.empty() && block.back() == '\n') block.pop_back();
        text.assign(block.begin(), block.end());
    }
    if (!sftools::ReadFile(fontPath, &block, &error)) {
        std::fprintf(stderr, "spritefont_inspect: %s\n", error.c_str());
        return 1;
    }
    // What people mistake for a packed font gets its name, not a list of
    // faults it was never meant to pass.
    if (std::memcmp(block.data(), sftools::kMagic, std::min(block.size(), sizeof sftools::kMagic)) != 0) {
        // Only as many bytes as the file has are compared. An empty or shorter file that matches
        // so far goes on to the check instead of being named here.
        const char* what = nullptr;
        // The four-byte tags are the sfnt headers of a TrueType face (0x00010000), a CFF OpenType
        // face (OTTO), an Apple TrueType face (true) and a font collection (ttcf).
        if (font_maker::LooksLikeBmFont(block)) what = "a BMFont descriptor";
        else if (block.size() >= 4 && (std::memcmp(block.data(), "\0\x01\0\0", 4) == 0 ||
                                       std::memcmp(block.data(), "OTTO", 4) == 0 ||
                                       std::memcmp(block.data(), "true", 4) == 0 ||
                                       std::memcmp(block.data(), "ttcf", 4) == 0))
            what = "a TrueType/OpenType face";
        // Anything unrecognised falls through to the full check, which lists its faults.
        if (what != nullptr) {
            std::fprintf(stderr, "spritefont_inspect: %s is %s, not a packed font; make one with "
                                 "spritefont_make %s OUT.sf3d\n", fontPath.c_str(), what, fontPath.c_str());
            return 1;
        }
    }
    // The check always runs: a table or a picture of a broken font should come
    // with what is wrong with it.
    const inspect::FontReport report = inspect::CheckFont(block);
    // Characters are named, and UTF-8 converted, in the font's own code page unless told otherwise.
    if (!codePageGiven) style.codePage = inspect::FontCodePage(report, CodePageWindows1252);
    // A font with glyphs by code point is for UTF-8 text: its bytes mean nothing else.
    if (report.codePointCount != 0) style.utf8 = true;
    // JSON goes to standard output alone; the summary, notes and problem lines below are not
    // printed in this mode.
    if (json) {
        std::fputs(inspect::FontJson(report, style.codePage).c_str(), stdout);
        return report.problems.empty() ? 0 : 1;
    }
    // The summary is built piece by piece on one line and ended by its problem count, e.g.
    // "f.sf3d: 96 glyph records, atlas 256 x 128, 1 problem".
    std::printf("%s: %zu glyph records", fontPath.c_str(), report.records.size());
    if (!report.glyphs.empty()) std::printf(", %zu by code point", report.codePointCount);
    // Shown only when the font records a face glyph count, as fonts with index-only glyphs do.
    if (report.faceGlyphs != 0)
        std::printf(", %zu by glyph index alone (of %u in the face)", report.indexGlyphs.size(), report.faceGlyphs);
    if (!report.layoutTables.empty()) std::printf(", %zu layout tables", report.layoutTables.size());
    if (report.atlasDecoded) std::printf(", atlas %d x %d", report.atlasWidth, report.atlasHeight);
    // Page 0 is the atlas, so a count is shown only when there are further pages.
    if (report.pages.size() > 1) std::printf(", %zu pages", report.pages.size());
    if (!report.kerning.empty())
        std::printf(", %zu kerning pair%s", report.kerning.size(), report.kerning.size() == 1 ? "" : "s");
    if (report.problems.empty()) std::printf(", no problems\n");
    else std::printf(", %zu problem%s\n", report.problems.size(), report.problems.size() == 1 ? "" : "s");
    // The summary and notes on standard output, the problems on standard error,
    // so that a table piped to a file stays clean.
    if (report.metrics) std::printf("%s\n", inspect::MetricsLine(report).c_str());
    for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
    for (const inspect::Issue& issue : report.problems)
        std::fprintf(stderr, "%s: %s\n", fontPath.c_str(), issue.text.c_str());
    // All three tables go to standard output, after the summary and the notes.
    if (table) {
        std::fputs(inspect::GlyphTable(report, style.codePage).c_str(), stdout);
        std::fputs(inspect::CodePointTable(report).c_str(), stdout);
        std::fputs(inspect::ChunkList(report).c_str(), stdout);
    }
    if (kerningTable) std::fputs(inspect::KerningTable(report, style.codePage).c_str(), stdout);

    // A specimen of a font with problems is still drawn, but the status says 1.
    int result = report.problems.empty() ? 0 : 1;
    // Pages are found by their stored index, not by their position in the list. The bytes are
    // copied out unchanged, without decoding.
    if (extractPage >= 0) {
        const auto page = std::find_if(report.pages.begin(), report.pages.end(), [&](const inspect::FontReport::PageEntry& p) {
            return p.index == static_cast<std::uint32_t>(extractPage);
        });
        if (page == report.pages.end()) {
            // Reports how many pages the font has so that a wrong number can be corrected.
            std::fprintf(stderr, "spritefont_inspect: %s has no page %d (it has %zu)\n", fontPath.c_str(), extractPage,
                         report.pages.size());
            return 1;
        }
        const std::vector<std::uint8_t> png(block.begin() + static_cast<std::ptrdiff_t>(page->offset),
                                            block.begin() + static_cast<std::ptrdiff_t>(page->offset + page->length));
        // An atomic write means a failed write does not leave a half-written OUT.png behind.
        if (!sftools::WriteFileAtomically(extractPath, png, &error)) {
            std::fprintf(stderr, "spritefont_inspect: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", extractPath.c_str());
    }
    // Drawn even when the check found problems; the exit status still reports them.
    if (!specimenPath.empty()) {
        std::vector<std::uint8_t> png;
        std::vector<std::string> warnings;
        // Nothing is written unless the whole picture was made.
        const bool drawn = inspect::RenderSpecimen(block, text, style, &png, &warnings, &error) &&
                           sftools::WriteFileAtomically(specimenPath, png, &error);
        // Warnings are printed even when drawing failed, ahead of the error that ended it.
        for (const std::string& w : warnings) std::fprintf(stderr, "spritefont_inspect: warning: %s\n", w.c_str());
        if (!drawn) {
            std::fprintf(stderr, "spritefont_inspect: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", specimenPath.c_str());
    }
    // Extracting a page or writing a specimen does not change the status: a font with problems
    // still exits 1.
    return result;
}
