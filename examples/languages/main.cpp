// languages: one line of a game's dialogue in eight languages, each set by
// one call, wrapped and justified. The Latin font (Latin, Greek, Cyrillic)
// has a CJK font as its fallback, so Japanese, Chinese and Korean draw
// through the same call. Fonts are made from faces with the maker:
//
//   languages --text > lines.txt        the strings the game ships
//   spritefont_make --size 20 --chars U+0020-U+017F,U+0370-U+03FF,U+0400-U+045F,U+2026 \
//       DejaVuSans.ttf latin.sf3d
//   spritefont_make --size 20 --chars-file lines.txt DroidSansFallbackFull.ttf cjk.sf3d
//   languages latin.sf3d cjk.sf3d [--frames N] [--check] [--save FILE.png]
//
// Runs until the window is closed, or for N frames. --check exits 1 unless
// every line's characters are in the two fonts and every line drew inside
// its column; --save writes the first frame as PNG.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <spritefont/png_codec.h>
#include <spritefont/sdl_renderer_screen.h>
#include <spritefont/sprite_font.h>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kLeft = 40, kTop = 14, kColumn = 720;
constexpr std::uint32_t kLabelTint = 0x80C8F0;  // 0xBBGGRR: warm gold
constexpr std::uint32_t kTextTint = 0xF4F0E8;

struct Line {
    const char* language;
    const char* text;
};

const Line kLines[] = {
    {"English", "The gate is sealed until the bells ring at midnight. Bring the lantern, and do not look back."},
    {"Deutsch", "Das Tor bleibt verschlossen, bis um Mitternacht die Glocken läuten. Nimm die Laterne mit."},
    {"Polski", "Brama pozostanie zamknięta, aż o północy zabrzmią dzwony. Weź latarnię i nie oglądaj się."},
    {"Русский", "Ворота заперты, пока в полночь не зазвонят колокола. Возьми фонарь и не оглядывайся."},
    {"Ελληνικά", "Η πύλη μένει κλειστή ώσπου να χτυπήσουν οι καμπάνες τα μεσάνυχτα. Πάρε το φανάρι."},
    {"日本語", "真夜中に鐘が鳴るまで、門は閉ざされたままだ。ランタンを持って、決して振り返るな。"},
    {"中文", "城门紧闭，直到午夜钟声响起。带上灯笼，千万不要回头看。"},
    {"한국어", "자정에 종이 울릴 때까지 문은 닫혀 있다. 등불을 들고, 절대 뒤돌아보지 마라."},
};

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const char* paths[2] = {nullptr, nullptr};
    int given = 0;
    long frames = -1;
    bool check = false;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            for (const Line& line : kLines) std::printf("%s\n%s\n", line.language, line.text);
            return 0;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else if (given < 2) paths[given++] = argv[i];
    }
    if (given != 2) {
        std::fprintf(stderr, "usage: languages LATIN.sf3d CJK.sf3d [--frames N] [--check] [--save FILE.png]\n"
                             "       languages --text\n");
        return 2;
    }
    std::vector<char> data[2];
    for (int k = 0; k < 2; ++k) {
        data[k] = ReadFile(paths[k]);
        if (data[k].empty()) {
            std::fprintf(stderr, "languages: cannot read %s\n", paths[k]);
            return 1;
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "languages: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("languages", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    // The screen on our renderer, ready for the engine and installed for it.
    SessionStatus status;
    auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "languages: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* const screen = session->screen.get();
    const FontId latin = LoadSpriteFont(AutoId, data[0].data(), data[0].size());
    const FontId cjk = LoadSpriteFont(AutoId, data[1].data(), data[1].size());
    // One call per line: what the Latin font lacks comes from the CJK font.
    SetSpriteFontFallbacks(latin, &cjk, 1);

    int failures = 0;
    if (check) {
        for (const Line& line : kLines) {
            char32_t missing[8];
            const std::size_t count = SpriteFontMissingCharacters(latin, line.text, missing, 8);
            if (count != 0) {
                std::fprintf(stderr, "languages: %zu characters of the %s line are in neither font (first U+%04X)\n",
                             count, line.language, static_cast<unsigned>(missing[0]));
                ++failures;
            }
        }
    }

    TextBlock block;
    block.wrapWidth = kColumn;
    block.align = TextAlignJustify;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        if (quit) break;
        SDL_SetRenderDrawColor(renderer, 0x14, 0x18, 0x20, 255);
        SDL_RenderClear(renderer);
        screen->BeginSprite3D();
        std::int32_t y = kTop;
        for (const Line& line : kLines) {
            SetSpriteFontColor(latin, kLabelTint);
            DrawSpriteFontTextUtf8(latin, kLeft, y, line.language, -1.0f, 0.7f);
            y += 17;
            SetSpriteFontColor(latin, kTextTint);
            DrawSpriteFontBlockUtf8(latin, kLeft, y, line.text, -1.0f, -1.0f, block);
            const TextBlockExtent extent = SpriteFontMeasureBlockUtf8(latin, line.text, -1.0f, block);
            if (check && frame == 0) {
                const TextBounds box = SpriteFontBlockBoundsUtf8(latin, kLeft, y, line.text, -1.0f, block);
                if (!(box.right > box.left) || box.left < kLeft - 2 || box.right > kLeft + kColumn + 2) {
                    std::fprintf(stderr, "languages: the %s line drew outside its column\n", line.language);
                    ++failures;
                }
            }
            y += extent.height + 6;
        }
        screen->EndSprite3D();
        if (frame == 0 && savePath != nullptr) {
            const std::vector<std::uint32_t> pixels = screen->ReadPixels();
            std::vector<std::uint8_t> png;
            std::ofstream out(savePath, std::ios::binary);
            if (pixels.empty() || !EncodePng(pixels.data(), kWidth, kHeight, false, png) ||
                !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
                std::fprintf(stderr, "languages: cannot write %s\n", savePath);
                ++failures;
            }
        }
        SDL_RenderPresent(renderer);
    }
    session.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
