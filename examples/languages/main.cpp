// languages: one line of a game's dialogue in thirteen languages, each set
// by one call, wrapped and justified. The main font (Latin, Greek, Cyrillic,
// Hebrew, Arabic with its presentation forms) has fallback fonts for
// Devanagari, Thai and CJK, so every line draws through the same call.
// Hebrew, Arabic and Persian read right to left: the engine orders them and
// sets their paragraphs and labels against the column's right edge, and
// joins Arabic letters through the main font's presentation forms. Fonts
// are made from faces with the maker:
//
//   languages --text > lines.txt        the strings the game ships
//   spritefont_make --size 16 --chars U+0020-U+017F,U+0370-U+03FF,U+0400-U+045F,U+0590-U+05FF,U+0600-U+06FF,U+200C-U+200F,U+2026,U+FB50-U+FDFF,U+FE70-U+FEFF DejaVuSans.ttf main.sf3d
//   spritefont_make --shaping --size 16 --chars U+0900-U+097F NotoSansDevanagari-Regular.ttf devanagari.sf3d
//   spritefont_make --shaping --size 16 --chars U+0E00-U+0E7F NotoSansThai-Regular.ttf thai.sf3d
//   spritefont_make --size 16 --chars-file lines.txt wqy-microhei.ttc cjk.sf3d
//   languages main.sf3d devanagari.sf3d thai.sf3d cjk.sf3d [--frames N] [--check] [--save FILE.png]
//
// The first font is the one every line is drawn with, the others its
// fallbacks in order (scripts/languages-fonts makes these four). The
// Devanagari and Thai fonts are baked with --shaping, and shaping is
// enabled, so their conjuncts, reordered vowels and stacked marks come out
// as the faces' own rules place them.
//
// Runs until the window is closed, or for N frames. --check exits 1 unless
// every line's characters are in the fonts and every line drew inside its
// column; --save writes the first frame as PNG.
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
#include <spritefont/sprite_font_shaping.h>

namespace {

// The renderer's screen is 800 x 600: thirteen languages fit it in fonts
// made at 16 pixels, with labels at three quarters of that.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kMaxFonts = 8;
constexpr int kLeft = 30, kTop = 8, kColumn = 740;
constexpr int kLabelAdvance = 13, kGap = 5;
constexpr float kLabelSize = 0.75f;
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
    {"עברית", "השער נעול עד שהפעמונים יצלצלו בחצות. קח את הפנס, ואל תביט לאחור."},
    {"العربية", "البوابة مغلقة حتى تدق الأجراس عند منتصف الليل. خذ الفانوس، ولا تنظر إلى الوراء."},
    {"فارسی", "دروازه تا وقتی ناقوس‌ها نیمه‌شب به صدا درنیایند بسته می‌ماند. فانوس را بردار و پشت سرت را نگاه نکن."},
    {"हिन्दी", "आधी रात को घंटियाँ बजने तक द्वार बंद रहेगा। लालटेन साथ ले लो, और पीछे मुड़कर मत देखना।"},
    {"ไทย", "ประตูจะถูกผนึกไว้จนกว่าระฆังจะดังตอนเที่ยงคืน จงถือตะเกียงไปด้วย และอย่าหันกลับไปมอง"},
};

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const char* paths[kMaxFonts] = {};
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
        else if (given < kMaxFonts) paths[given++] = argv[i];
        else given = kMaxFonts + 1;
    }
    if (given < 1 || given > kMaxFonts) {
        std::fprintf(stderr, "usage: languages MAIN.sf3d [FALLBACK.sf3d...] [--frames N] [--check] [--save FILE.png]\n"
                             "       languages --text\n"
                             "at most %d fonts\n", kMaxFonts);
        return 2;
    }
    std::vector<char> data[kMaxFonts];
    for (int k = 0; k < given; ++k) {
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
    FontId fonts[kMaxFonts] = {};
    for (int k = 0; k < given; ++k) {
        fonts[k] = LoadSpriteFontChecked(AutoId, data[k].data(), data[k].size(), nullptr);
        if (fonts[k] == 0) {
            std::fprintf(stderr, "languages: %s is not a sound packed font\n", paths[k]);
            return 1;
        }
    }
    const FontId main = fonts[0];
    // One call per line: what the main font lacks comes from the fallbacks,
    // the first that has it.
    SetSpriteFontFallbacks(main, fonts + 1, static_cast<std::size_t>(given - 1));
    // Devanagari conjuncts, Thai marks and Arabic ligatures as the faces' own
    // rules place them: the fonts were baked with --shaping.
    EnableSpriteFontShaping();

    int failures = 0;
    if (check) {
        for (const Line& line : kLines) {
            char32_t missing[8];
            const std::size_t count = GetSpriteFontMissingCharacters(main, line.text, missing, 8);
            if (count != 0) {
                std::fprintf(stderr, "languages: %zu characters of the %s line are in none of the fonts (first U+%04X)\n",
                             count, line.language, static_cast<unsigned>(missing[0]));
                ++failures;
            }
        }
    }

    TextBlock block;
    block.wrapWidth = kColumn;
    block.align = TextAlignJustify;  // a right-to-left paragraph's last line goes right
    // Labels keep the default alignment, the paragraph's start: the left
    // edge for left-to-right names, the right edge for right-to-left ones.
    TextBlock label;
    label.wrapWidth = kColumn;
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
            SetSpriteFontColor(main, kLabelTint);
            DrawSpriteText({.font = main, .text = line.language, .layout = {.kind = TextLayoutBlock, .block = label},
                            .size = kLabelSize, .x = kLeft, .y = y});
            y += kLabelAdvance;
            SetSpriteFontColor(main, kTextTint);
            DrawSpriteText({.font = main, .text = line.text, .layout = {.kind = TextLayoutBlock, .block = block},
                            .x = kLeft, .y = y});
            const TextExtent extent = MeasureSpriteText({.font = main, .text = line.text,
                                                              .layout = {.kind = TextLayoutBlock, .block = block}});
            if (check && frame == 0) {
                const TextBounds box = GetSpriteTextBounds({.font = main, .text = line.text,
                                                            .layout = {.kind = TextLayoutBlock, .block = block},
                                                            .x = kLeft, .y = y});
                if (!(box.right > box.left) || box.left < kLeft - 2 || box.right > kLeft + kColumn + 2 ||
                    box.bottom > kHeight) {
                    std::fprintf(stderr, "languages: the %s line drew outside its column\n", line.language);
                    ++failures;
                }
            }
            y += extent.height + kGap;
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
