// load_report FONT.sf3d: loads a packed font file through the checked load
// on an offscreen session and prints its report; the same font cut in half
// must be refused and leave its slot empty.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <spritefont/platform.h>
#include <spritefont/session.h>
#include <spritefont/sprite_font.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: load_report FONT.sf3d\n", stderr);
        return 2;
    }
    SessionStatus status;
    const auto session = StartOffscreenSession(SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "load_report: %s\n", status.Message().c_str());
        return 1;
    }
    SpriteFontLoadReport report;
    const FontId font = LoadSpriteFontFile(1, argv[1], &report);
    std::printf("%s: %s; %u glyph records, %u pages, %u chunks, atlas %d x %d\n", argv[1], report.message,
                report.glyphRecords, report.pages, report.chunks, report.atlasWidth, report.atlasHeight);
    if (font == 0 || !report.decoded || report.atlasWidth <= 0) return 1;

    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const FontId cut = LoadSpriteFontChecked(2, bytes.data(), bytes.size() / 2, &report);
    std::printf("cut in half: %s (byte %zu)\n", report.message, report.offset);
    return cut == 0 && report.fault != LoadFaultNone && GetSpriteFont(2) == nullptr ? 0 : 1;
}
