// chat: a chat log whose lines arrive while it runs, in any script, with
// emoji. A small baked font holds Latin, Greek, Cyrillic and Arabic (whose
// letters join through the presentation forms of the font a text is drawn
// with); everything else comes from faces loaded at run time behind it
// (SpriteFont::face): the colour emoji face first, then Noto Sans CJK, then
// faces for the scripts CJK lacks. Emoji sequences (families, flags, skin
// tones) join into one glyph through the shaper. A glyph is rasterised the
// first time it is drawn; the CJK face's page memory is kept small, so a
// long log of distinct characters evicts glyphs not drawn lately and draws
// them again when they come back.
//
//   spritefont_make --size 20 --chars U+0020-U+024F,U+0370-U+03FF,U+0400-U+04FF,U+0600-U+06FF,U+200C-U+200F,U+2010-U+2027,U+2030-U+205E,U+20A0-U+20BF,U+FB50-U+FDFF,U+FE70-U+FEFF DejaVuSans.ttf latin.sf3d
//   chat latin.sf3d NotoSansCJK-Regular.ttc NotoSansArabic-Regular.ttf NotoSansDevanagari-Regular.ttf
//        NotoSansThai-Regular.ttf --emoji NotoColorEmoji.ttf
//        [--input FILE] [--every N] [--frames N] [--check] [--save FILE.png]
//
// (scripts/chat-font makes latin.sf3d.) The first font is baked; the others
// are faces, fallbacks in the order given after the emoji face. A face the
// library refuses stops the program, except the --emoji face: that one is
// reported and left out, and emoji draw as the baked font's
// missing-character box.
//
// Messages come from a list built in (eleven languages), then from
// --input: one message per line, "name<TAB>text". One arrives every N
// frames (--every, 40 by default); the newest stands at the bottom and the
// log scrolls up. Runs until the window is closed, or for --frames frames.
// --check exits 1 unless every message arrived, every character of every
// message is in the chain (emoji excused when there is no emoji face), every
// message drew inside its column, the face fonts' pages stayed within their
// budgets, and the last frame drawn again comes out the same; --save writes
// the last frame as PNG. At exit one line tells what each face did.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spritefont/png_codec.h>
#include <spritefont/sdl_renderer_screen.h>
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

constexpr int kWidth = 720, kHeight = 640;
constexpr int kLeft = 16, kColumn = 688;
constexpr int kHeader = 40, kBottom = kHeight - 12, kGap = 8;
constexpr int kMaxFaces = 8;
struct FaceBudget {
    std::int32_t pageSize;
    std::size_t bytes;
};
// Faces are made at the baked font's size, so their glyphs need no scaling.
constexpr float kPixelSize = 20.0f;
// The first face (CJK): four 512-texel pages hold some 1,500 glyphs at 20
// pixels; a busy log goes past that, and the least recently drawn make
// room. The faces behind it draw a few dozen glyphs each, and each makes
// its first page at load, so theirs are small.
constexpr FaceBudget kFirstFace{512, 4u << 20};
constexpr FaceBudget kLaterFace{256, 1u << 20};
// Messages that scrolled far out of sight are let go.
constexpr std::size_t kKeep = 200;
constexpr std::uint32_t kTextTint = 0xFFFFFF;  // white, so colour glyphs keep their own colours
constexpr std::uint32_t kHeaderTint = 0xB0A8A0;  // 0xBBGGRR

struct Message {
    std::string name, text;
};

const Message kScript[] = {
    {"Alice", "Anyone up for the raid tonight? We still need a healer 👍"},
    {"美咲", "参加します！回復役は任せてください。東京サーバーからです🇯🇵"},
    {"王磊", "我也来，十分钟后在城门集合。记得带上药水和卷轴。"},
    {"지훈", "좋아요, 저도 갈게요! 방패는 제가 들게요."},
    {"Дмитрий", "Я возьму зелья и свитки телепортации. Выходим через пять минут."},
    {"Ελένη", "Καλή τύχη σε όλους! Τα λέμε στην πύλη του κάστρου."},
    {"ليلى", "مرحبا بالجميع! سأنضم إليكم بعد قليل."},
    {"प्रिया", "नमस्ते दोस्तों! मैं भी आ रही हूँ।"},
    {"สมชาย", "สวัสดีครับ ผมพร้อมแล้ว รอที่ประตูนะ"},
    {"Alice", "Great, everyone is here 🎉 Photo from last week: 👨‍👩‍👧"},
    {"Bruno", "Ça marche, j'arrive — et n'oubliez pas les clés [du donjon] !"},
    {"Marta", "¡Vamos! Llevo las pociones de maná 🧪"},
    {"美咲", "じゃあ20時に集合ね😄"},
    {"지훈", "다들 화이팅! 🎉"},
};

// Names take one of these, by a hash of the name: the same person keeps
// the same colour.
const char* const kNameColours[] = {"#F0A050", "#70C0F0", "#A0E070", "#F07090", "#C0A0F0", "#F0D060"};

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "name<TAB>text" lines; a line without a tab has no sender and is left
// out, as are empty lines. Returns how many were left out.
std::size_t ReadMessages(const std::vector<char>& data, std::vector<Message>& out) {
    std::size_t skipped = 0;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = start;
        while (end < data.size() && data[end] != '\n') ++end;
        std::string line(data.begin() + static_cast<std::ptrdiff_t>(start), data.begin() + static_cast<std::ptrdiff_t>(end));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            ++skipped;
            continue;
        }
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return skipped;
}

// What people type is text, never markup: every '[' becomes "[[".
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '[') out += '[';
    }
    return out;
}

const char* NameColour(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return kNameColours[hash % std::size(kNameColours)];
}

// Emoji and the characters that join or modify them: what an emoji face
// would draw.
bool IsEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One message in the log, laid out once.
struct Entry {
    SpriteTextHandle text;
    std::int32_t height;
};

}  // namespace

int main(int argc, char** argv) {
    const char* paths[kMaxFaces + 1] = {};
    int given = 0;
    const char* emojiPath = nullptr;
    const char* inputPath = nullptr;
    long frames = -1, every = 40;
    bool check = false;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) every = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc) inputPath = argv[++i];
        else if (std::strcmp(argv[i], "--emoji") == 0 && i + 1 < argc) emojiPath = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else if (given < kMaxFaces + 1) paths[given++] = argv[i];
        else given = kMaxFaces + 2;
    }
    if (given < 1 || given > kMaxFaces + 1 || every < 1 || frames == 0 || frames < -1) {
        std::fprintf(stderr, "usage: chat LATIN.sf3d [FACE...] [--emoji FACE] [--input FILE] [--every N] [--frames N]\n"
                             "            [--check] [--save FILE.png]\n"
                             "at most %d faces besides the emoji face; --every and --frames at least 1\n", kMaxFaces);
        return 2;
    }

    std::vector<Message> messages(std::begin(kScript), std::end(kScript));
    if (inputPath != nullptr) {
        std::ifstream probe(inputPath, std::ios::binary);
        if (!probe) {
            std::fprintf(stderr, "chat: cannot read %s\n", inputPath);
            return 1;
        }
        const std::size_t skipped = ReadMessages(ReadFile(inputPath), messages);
        if (skipped != 0)
            std::fprintf(stderr, "chat: %s: left out %zu line(s) without \"name<TAB>\"\n", inputPath, skipped);
    }
    const std::vector<char> latinData = ReadFile(paths[0]);
    if (latinData.empty()) {
        std::fprintf(stderr, "chat: cannot read %s\n", paths[0]);
        return 1;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "chat: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("chat", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SessionStatus status;
    auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "chat: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* const screen = session->screen.get();

    const FontId latin = LoadSpriteFontChecked(AutoId, latinData.data(), latinData.size(), nullptr);
    if (latin == 0) {
        std::fprintf(stderr, "chat: %s is not a sound packed font\n", paths[0]);
        return 1;
    }
    FontId faces[kMaxFaces + 1] = {};
    const char* faceNames[kMaxFaces + 1] = {};
    FaceBudget budgets[kMaxFaces + 1] = {};
    int faceCount = 0;
    auto optionsFor = [](const FaceBudget& budget) {
        FaceOptions options;
        options.pixelSize = kPixelSize;
        options.pageSize = budget.pageSize;
        options.budgetBytes = budget.bytes;
        return options;
    };
    for (int k = 1; k < given; ++k) {
        budgets[faceCount] = faceCount == 0 ? kFirstFace : kLaterFace;
        const FontId face = LoadSpriteFontFace(AutoId, paths[k], optionsFor(budgets[faceCount]));
        if (face == 0) {
            std::fprintf(stderr, "chat: %s: %s\n", paths[k], GetSpriteFontFaceError());
            return 1;
        }
        faceNames[faceCount] = BaseName(paths[k]);
        faces[faceCount++] = face;
    }
    // The emoji face stands first behind the baked font, so symbols that
    // CJK faces also draw (hearts, suns, arrows) come in colour. A face the
    // library refuses leaves the log to go on without emoji.
    bool haveEmoji = false;
    if (emojiPath != nullptr) {
        budgets[faceCount] = faceCount == 0 ? kFirstFace : kLaterFace;
        const FontId face = LoadSpriteFontFace(AutoId, emojiPath, optionsFor(budgets[faceCount]));
        if (face == 0) {
            std::fprintf(stderr, "chat: emoji face left out: %s: %s\n", emojiPath, GetSpriteFontFaceError());
        } else {
            faceNames[faceCount] = BaseName(emojiPath);
            faces[faceCount++] = face;
            haveEmoji = true;
        }
    }
    FontId chain[kMaxFaces + 1] = {};
    int links = 0;
    if (haveEmoji) chain[links++] = faces[faceCount - 1];
    for (int k = 0; k < faceCount - (haveEmoji ? 1 : 0); ++k) chain[links++] = faces[k];
    SetSpriteFontFallbacks(latin, chain, static_cast<std::size_t>(links));
    // Where a font carries its layout tables, Arabic joins and Devanagari
    // forms its conjuncts as the face's rules say.
    EnableSpriteFontShaping();

    TextStyle style;
    style.markup = true;  // names are coloured by a tag; the text itself is escaped
    style.tint = kTextTint;
    SpriteTextLayout layout;
    layout.kind = TextLayoutBlock;
    layout.block.wrapWidth = kColumn;

    int failures = 0;
    bool emojiExcused = false;
    std::deque<Entry> log;
    std::size_t arrived = 0;
    float scroll = 0.0f;  // pixels the log still has to rise after the last arrival

    // A message joins the log: laid out once, checked once (outside drawing:
    // bounds place the glyphs they measure).
    auto post = [&](const Message& message) {
        const std::string marked = std::string("[color=") + NameColour(message.name) + "]" + Escaped(message.name) +
                                   "[/color]: " + Escaped(message.text);
        const SpriteTextHandle text = CreateSpriteText(latin, marked.c_str(), layout);
        if (text == 0) {
            std::fprintf(stderr, "chat: no memory for a message\n");
            ++failures;
            return;
        }
        const TextExtent extent = MeasureSpriteText({.style = &style, .kept = text});
        log.push_back({text, extent.height});
        scroll += static_cast<float>(extent.height + kGap);
        while (log.size() > kKeep) {
            DestroySpriteText(log.front().text);
            log.pop_front();
        }
        if (!check) return;
        const std::string plain = message.name + ": " + message.text;
        char32_t missing[16];
        const std::size_t count = GetSpriteFontMissingCharacters(latin, plain.c_str(), missing, 16);
        std::size_t counted = 0;
        for (std::size_t k = 0; k < std::min<std::size_t>(count, 16); ++k) {
            if (!haveEmoji && IsEmoji(missing[k])) {
                emojiExcused = true;
                continue;
            }
            if (counted++ == 0)
                std::fprintf(stderr, "chat: %s's message has characters in none of the fonts (first U+%04X)\n",
                             message.name.c_str(), static_cast<unsigned>(missing[k]));
        }
        if (counted != 0 || count > 16) ++failures;
        // Not a failure: how a script without its shaper looks is the
        // fonts' matter, but it should not pass unseen.
        char32_t unshaped[1];
        if (GetSpriteFontUnshapedCharacters(latin, plain.c_str(), unshaped, 1) != 0)
            std::fprintf(stderr, "chat: note: %s's message draws unshaped from U+%04X on\n", message.name.c_str(),
                         static_cast<unsigned>(unshaped[0]));
        // Escaping works when the marked text takes exactly the room of the
        // plain one: no bracket of the message was read as a tag.
        TextCall raw;
        raw.font = latin;
        raw.text = plain.c_str();
        raw.layout = layout;
        TextStyle noMarkup = style;
        noMarkup.markup = false;
        raw.style = &noMarkup;
        const TextExtent rawExtent = MeasureSpriteText(raw);
        if (rawExtent.width != extent.width || rawExtent.height != extent.height) {
            std::fprintf(stderr, "chat: %s's message measures %dx%d with its name's tag, %dx%d without\n",
                         message.name.c_str(), extent.width, extent.height, rawExtent.width, rawExtent.height);
            ++failures;
        }
        const TextBounds box = GetSpriteTextBounds({.style = &style, .x = kLeft, .y = 0, .kept = text});
        if (!(box.right > box.left) || box.left < kLeft - 2 || box.right > kLeft + kColumn + 2 || box.top < -kGap ||
            box.bottom > static_cast<float>(extent.height + kGap)) {
            std::fprintf(stderr, "chat: %s's message drew outside its column (%.0f,%.0f)-(%.0f,%.0f)\n",
                         message.name.c_str(), static_cast<double>(box.left), static_cast<double>(box.top),
                         static_cast<double>(box.right), static_cast<double>(box.bottom));
            ++failures;
        }
    };

    auto draw = [&]() {
        SDL_SetRenderDrawColor(renderer, 0x18, 0x1A, 0x20, 255);
        SDL_RenderClear(renderer);
        screen->BeginSprite3D();
        // Newest at the bottom; older ones above it until the header.
        std::int32_t y = kBottom + static_cast<std::int32_t>(scroll);
        for (auto it = log.rbegin(); it != log.rend() && y > kHeader; ++it) {
            y -= it->height;
            DrawSpriteText({.style = &style, .x = kLeft, .y = y, .kept = it->text});
            y -= kGap;
        }
        screen->EndSprite3D();
        // The header covers what scrolled under it.
        SDL_SetRenderDrawColor(renderer, 0x28, 0x2C, 0x36, 255);
        const SDL_Rect bar{0, 0, kWidth, kHeader - 6};
        SDL_RenderFillRect(renderer, &bar);
        screen->BeginSprite3D();
        char title[64];
        std::snprintf(title, sizeof title, "#lobby  ·  %zu messages", arrived);
        SetSpriteFontColor(latin, kHeaderTint);
        DrawSpriteText({.font = latin, .text = title, .x = kLeft, .y = 8});
        screen->EndSprite3D();
    };

    std::vector<std::uint32_t> last;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        if (quit) break;
        // The log rises into place over a few frames after each arrival.
        scroll = scroll < 1.0f ? 0.0f : scroll * 0.7f;
        if (frame % every == 0 && arrived < messages.size()) post(messages[arrived++]);
        draw();
        if (frame == frames - 1 && (check || savePath != nullptr)) last = screen->ReadPixels();
        screen->Flip();  // presents, and tells the faces a frame went by
    }
    if (frames < 0 && (check || savePath != nullptr)) {
        draw();
        last = screen->ReadPixels();
    }

    if (check) {
        if (emojiExcused) std::fprintf(stderr, "chat: no emoji face: emoji were not required\n");
        if (arrived < messages.size()) {
            std::fprintf(stderr, "chat: %zu of %zu messages arrived; give more --frames\n", arrived, messages.size());
            ++failures;
        }
        // The frame drawn again from glyphs already on pages: a glyph whose
        // room was taken while the frame still needed it would differ.
        draw();
        const std::vector<std::uint32_t> again = screen->ReadPixels();
        if (last.empty() || again != last) {
            std::fprintf(stderr, "chat: the last frame drew differently the second time\n");
            ++failures;
        }
        for (int k = 0; k < faceCount; ++k) {
            const FaceStats stats = GetSpriteFontFaceStats(faces[k]);
            const std::uint64_t side = static_cast<std::uint64_t>(budgets[k].pageSize);
            const std::uint64_t bytes = stats.pages * side * side * 4;
            if (bytes > budgets[k].bytes) {
                std::fprintf(stderr, "chat: %s holds %llu bytes of pages, over its budget of %zu\n", faceNames[k],
                             static_cast<unsigned long long>(bytes), budgets[k].bytes);
                ++failures;
            }
        }
    }
    if (savePath != nullptr) {
        std::vector<std::uint8_t> png;
        std::ofstream out(savePath, std::ios::binary);
        if (last.empty() || !EncodePng(last.data(), kWidth, kHeight, false, png) ||
            !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
            std::fprintf(stderr, "chat: cannot write %s\n", savePath);
            ++failures;
        }
    }

    std::printf("chat: faces:");
    for (int k = 0; k < faceCount; ++k) {
        const FaceStats stats = GetSpriteFontFaceStats(faces[k]);
        std::printf("%s %s rasterised %llu evicted %llu uploaded %llu B resident %u pages %u", k ? ";" : "",
                    faceNames[k], static_cast<unsigned long long>(stats.rasterised),
                    static_cast<unsigned long long>(stats.evicted),
                    static_cast<unsigned long long>(stats.bytesUploaded), stats.resident, stats.pages);
    }
    std::printf("\n");

    for (const Entry& entry : log) DestroySpriteText(entry.text);
    session.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
