// text_field: an editable name field on a line turned 8 degrees: typing,
// a caret, a selection drawn as the text turns, and clicks that place the
// caret on the character under them, all from SpriteFont's caret stops and
// hit tests.
//
//   text_field [FONT.sf3d] [--arabic] [--frames N] [--script] [--check] [--save FILE.png]
//
// Keys: letters type, Left/Right move the caret to the stop visually left
// or right of it (in mixed and right-to-left text too), Shift extends the
// selection, Home/End go to the text's start and end, Backspace/Delete
// remove the character (grapheme cluster) before/after the caret in text
// order; a click places the caret, a drag selects.
// --arabic starts the field with "Name: سارة" (the font needs Arabic and
// its presentation forms, e.g. DejaVu Sans made with --chars
// U+0020-U+007E,U+0600-U+06FF,U+FB50-U+FDFF,U+FE70-U+FEFF).
// --script plays a fixed input instead of waiting for a person (typing a
// name, selecting with the keyboard, clicking into the text; with --arabic:
// the arrows across the whole field and back, then mending the name's last
// letter); --check runs the script, reads the last frame back and exits 1
// unless the field holds the expected text, the caret and selection are
// where the input put them and both show (with --arabic: unless every
// arrow press moved the caret one stop further the way it points, on
// screen, and Backspace took the letter before the caret); --save writes
// that frame as PNG.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spritefont/png_codec.h>
#include <spritefont/sdl_renderer_screen.h>
#include <spritefont/sprite_font.h>

namespace {

constexpr int kWidth = 800, kHeight = 300;
constexpr int kTextX = 120, kTextY = 110;
constexpr float kTurn = 8.0f;
constexpr std::uint32_t kInk = 0xF0F0F0;  // 0xBBGGRR
constexpr SDL_Color kSelection{0x38, 0x70, 0xC8, 255};
constexpr SDL_Color kCaret{0xFF, 0xD0, 0x40, 255};

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The field: UTF-8 text, a caret and the selection's other end, both byte
// indices on character boundaries (caret stops give every boundary).
struct Field {
    FontId font = 0;
    float size = 1.0f;
    std::string text;
    std::uint32_t caret = 0, anchor = 0;
    bool dragging = false;
    // Where a direction changes, one index has two stops (one at the edge
    // of the character before it, one at the character after it): the
    // caret stands at the one the arrow reached. NaN: its index's first.
    float place = std::nanf("");

    std::vector<CaretStop> Stops() const {
        std::vector<CaretStop> stops(GetSpriteTextCaretStops({.font = font, .text = text.c_str(), .size = size,
                                                              .x = kTextX, .y = kTextY}, nullptr, 0));
        GetSpriteTextCaretStops({.font = font, .text = text.c_str(), .size = size, .x = kTextX, .y = kTextY},
                                 stops.data(), stops.size());
        return stops;
    }
    // The boundary before or after the caret in text order: the nearest
    // stop's index on that side. Stops stand only between grapheme
    // clusters, so this never splits a letter from its marks.
    std::uint32_t Step(int direction) const {
        std::uint32_t at = caret;
        for (const CaretStop& stop : Stops()) {
            const std::uint32_t i = stop.textIndex;
            if (direction < 0 && i < caret && (at == caret || i > at)) at = i;
            if (direction > 0 && i > caret && (at == caret || i < at)) at = i;
        }
        return at;
    }
    // The boundary visually left (direction < 0) or right of the caret:
    // the nearest stop on that side along the line, whatever its index.
    // In right-to-left and mixed text, text order and screen order differ.
    // The caret's stop: the one at its place, else its index's first.
    const CaretStop* CaretAt(const std::vector<CaretStop>& stops) const {
        const CaretStop* first = nullptr;
        for (const CaretStop& stop : stops) {
            if (stop.textIndex != caret) continue;
            if (first == nullptr) first = &stop;
            if (std::fabs(Along(stop) - place) <= 0.5f) return &stop;
        }
        return first;
    }
    // The stop visually left (direction < 0) or right of the caret: the
    // nearest on that side along the line, whatever its index. In
    // right-to-left and mixed text, text order and screen order differ.
    const CaretStop* StepOnScreen(const std::vector<CaretStop>& stops, int direction) const {
        const CaretStop* at = CaretAt(stops);
        if (at == nullptr) return nullptr;
        const float here = Along(*at);
        const CaretStop* best = nullptr;
        float bestD = 0.0f;
        for (const CaretStop& stop : stops) {
            // Half a pixel: two indices at one place (where runs of the two
            // directions meet) count as one stop, which the arrow steps past.
            const float d = (Along(stop) - here) * static_cast<float>(direction);
            if (d > 0.5f && (best == nullptr || d < bestD)) best = &stop, bestD = d;
        }
        return best;
    }
    void Arrow(int direction, bool extend) {
        const std::vector<CaretStop> stops = Stops();
        if (const CaretStop* to = StepOnScreen(stops, direction)) {
            Move(to->textIndex, extend);
            place = Along(*to);
        }
    }
    // Where a stop stands along the line, in pixels, left to right on
    // screen: its middle measured across its segment, which stands
    // upright to the writing on a line turned any way.
    static float Along(const CaretStop& stop) {
        const float ux = stop.x1 - stop.x0, uy = stop.y1 - stop.y0;
        const float length = std::sqrt(ux * ux + uy * uy);
        if (!(length > 0.0f)) return 0.5f * (stop.x0 + stop.x1);
        return (0.5f * (stop.x0 + stop.x1) * -uy + 0.5f * (stop.y0 + stop.y1) * ux) / length;
    }
    void Move(std::uint32_t to, bool extend) {
        caret = to;
        place = std::nanf("");
        if (!extend) anchor = to;
    }
    bool EraseSelection() {
        if (caret == anchor) return false;
        const std::uint32_t from = std::min(caret, anchor), to = std::max(caret, anchor);
        text.erase(from, to - from);
        caret = anchor = from;
        return true;
    }
    void Handle(const SDL_Event& event) {
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0 ||
                           (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_SHIFT) != 0);
        switch (event.type) {
            case SDL_TEXTINPUT:
                EraseSelection();
                text.insert(caret, event.text.text);
                caret = anchor = caret + static_cast<std::uint32_t>(std::strlen(event.text.text));
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_LEFT: Arrow(-1, shift); break;
                    case SDLK_RIGHT: Arrow(1, shift); break;
                    case SDLK_HOME: Move(0, shift); break;
                    case SDLK_END: Move(static_cast<std::uint32_t>(text.size()), shift); break;
                    case SDLK_BACKSPACE:
                        if (!EraseSelection()) {
                            const std::uint32_t from = Step(-1);
                            text.erase(from, caret - from);
                            caret = anchor = from;
                        }
                        break;
                    case SDLK_DELETE:
                        if (!EraseSelection()) text.erase(caret, Step(1) - caret);
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN: {
                const std::uint32_t hit = HitTestSpriteText({.font = font, .text = text.c_str(), .size = size,
                                                             .x = kTextX, .y = kTextY},
                                                             static_cast<float>(event.button.x),
                                                             static_cast<float>(event.button.y));
                Move(hit, shift);
                dragging = true;
                break;
            }
            case SDL_MOUSEMOTION:
                if (dragging)
                    caret = HitTestSpriteText({.font = font, .text = text.c_str(), .size = size, .x = kTextX,
                                               .y = kTextY}, static_cast<float>(event.motion.x),
                                               static_cast<float>(event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP: dragging = false; break;
            default: break;
        }
    }
};

// The name --arabic starts with: a Latin label, then an Arabic name read
// right to left, so the arrows cross a change of direction.
const char kArabicName[] = "Name: \u0633\u0627\u0631\u0629";  // سارة
const char kArabicMended[] = "Name: \u0633\u0627\u0631";   // its last letter taken

// The fixed input of --script, one step a frame.
std::vector<SDL_Event> Script(const Field& field, bool arabic) {
    std::vector<SDL_Event> events;
    const auto key = [&](SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        events.push_back(e);
    };
    if (arabic) {
        // From the end, Left past every stop and once more, Right the same
        // way back; then End, Backspace (the name's last letter, ة) and ة
        // typed again.
        const std::size_t stops = field.Stops().size();
        for (std::size_t i = 0; i <= stops; ++i) key(SDLK_LEFT);
        for (std::size_t i = 0; i <= stops; ++i) key(SDLK_RIGHT);
        key(SDLK_END), key(SDLK_BACKSPACE);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, "\u0629", sizeof e.text.text - 1);
        events.push_back(e);
        return events;
    }
    for (const char* word : {"Ysolde", " ", "the", " ", "Brvae"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, word, sizeof e.text.text - 1);
        events.push_back(e);
    }
    // Mend "Brvae": two characters back, delete "va", type "av".
    key(SDLK_LEFT), key(SDLK_LEFT), key(SDLK_BACKSPACE), key(SDLK_DELETE);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, "av", sizeof e.text.text - 1);
    events.push_back(e);
    // Select "the" with the keyboard: Home, six right, then three with Shift.
    key(SDLK_HOME);
    for (int i = 0; i < 7; ++i) key(SDLK_RIGHT);
    for (int i = 0; i < 3; ++i) key(SDLK_RIGHT, KMOD_SHIFT);
    return events;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fontPath = DEFAULT_FONT;
    long frames = -1;
    bool script = false, check = false, arabic = false;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--script") == 0) script = true;
        else if (std::strcmp(argv[i], "--check") == 0) check = script = true;
        else if (std::strcmp(argv[i], "--arabic") == 0) arabic = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else fontPath = argv[i];
    }
    const std::vector<char> fontData = ReadFile(fontPath);
    if (fontData.empty()) {
        std::fprintf(stderr, "text_field: cannot read %s\n", fontPath);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "text_field: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("text_field", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SessionStatus status;
    auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "text_field: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* const screen = session->screen.get();
    const FontId id = LoadSpriteFont(1, fontData.data(), fontData.size());
    SpriteFontMetrics metrics{};
    GetSpriteFontMetrics(id, &metrics);
    // About 40 pixels a line, whatever the font's own size.
    const float size = metrics.lineHeight > 0 ? 40.0f / static_cast<float>(metrics.lineHeight) : 1.0f;
    SetSpriteFontStyle(id, StyleRotation, kTurn);
    SetSpriteFontColor(id, kInk);
    SDL_StartTextInput();

    Field field;
    field.font = id;
    field.size = size;
    if (arabic) {
        char32_t missing[4];
        if (GetSpriteFontMissingCharacters(id, kArabicName, missing, 4) != 0) {
            std::fprintf(stderr, "text_field: %s lacks U+%04X of the Arabic name\n", fontPath,
                         static_cast<unsigned>(missing[0]));
            if (check) return 1;
        }
        field.text = kArabicName;
        field.caret = field.anchor = static_cast<std::uint32_t>(field.text.size());
    }
    std::vector<SDL_Event> steps = script ? Script(field, arabic) : std::vector<SDL_Event>{};
    // --arabic --check: how the arrows moved the caret on screen, and the
    // text Backspace left.
    int arrowFaults = 0, leftMoves = 0, rightMoves = 0;
    std::string afterBackspace;
    const auto caretAlong = [&field] {
        const std::vector<CaretStop> stops = field.Stops();
        const CaretStop* at = field.CaretAt(stops);
        return at != nullptr ? Field::Along(*at) : std::nanf("");
    };
    std::size_t step = 0;
    if (script && frames < 0) frames = static_cast<long>(steps.size()) + 3;
    bool clicked = false;
    std::uint32_t clickWanted = 0;
    int selectionInk = 0, caretInk = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) {
            quit |= event.type == SDL_QUIT;
            if (!script) field.Handle(event);
        }
        if (quit) break;
        if (step < steps.size()) {
            const SDL_Event& e = steps[step++];
            const bool arrow = e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT);
            const float before = caretAlong();
            field.Handle(e);
            if (arabic && arrow) {
                // Each press moves the caret the way the arrow points, or
                // leaves it at the field's end on that side.
                const float direction = e.key.keysym.sym == SDLK_LEFT ? -1.0f : 1.0f;
                const float moved = (caretAlong() - before) * direction;
                if (moved > 0.5f) {
                    ++(direction < 0 ? leftMoves : rightMoves);
                } else {
                    for (const CaretStop& stop : field.Stops())
                        if ((Field::Along(stop) - before) * direction > 0.5f) {
                            ++arrowFaults;
                            std::fprintf(stderr, "text_field: %s at %.1f went %.1f pixels, not to the stop at %.1f\n",
                                         direction < 0 ? "Left" : "Right", static_cast<double>(before),
                                         static_cast<double>(moved * direction),
                                         static_cast<double>(Field::Along(stop)));
                            break;
                        }
                }
            }
            if (arabic && e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) afterBackspace = field.text;
        } else if (script && !arabic && !clicked) {
            // A click on the left half of the 'B' of "Brave" puts the caret before it.
            clickWanted = static_cast<std::uint32_t>(field.text.find('B'));
            const std::vector<CaretStop> stops = field.Stops();
            for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
                if (stops[i].textIndex != clickWanted) continue;
                // A quarter of the way from its caret to the next, half way up the line.
                const CaretStop& a = stops[i];
                const CaretStop& b = stops[i + 1];
                const float x = 0.75f * 0.5f * (a.x0 + a.x1) + 0.25f * 0.5f * (b.x0 + b.x1);
                const float y = 0.75f * 0.5f * (a.y0 + a.y1) + 0.25f * 0.5f * (b.y0 + b.y1);
                SDL_Event e{};
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.x = static_cast<int>(x);
                e.button.y = static_cast<int>(y);
                const std::uint32_t before = field.caret, anchor = field.anchor;
                field.Handle(e);
                field.dragging = false;
                // Keep the keyboard's selection on screen: the click is checked, then undone.
                clicked = field.caret == clickWanted;
                field.caret = before, field.anchor = anchor;
            }
            if (!clicked) clicked = true, clickWanted = ~0u;
        }

        SDL_SetRenderDrawColor(renderer, 26, 30, 40, 255);
        SDL_RenderClear(renderer);
        // The selection, turned with the text: one quad per character.
        std::vector<SelectionQuad> quads(GetSpriteTextSelection({.font = id, .text = field.text.c_str(),
                                                                 .size = size, .x = kTextX, .y = kTextY},
                                                                 field.caret, field.anchor, nullptr, 0));
        GetSpriteTextSelection({.font = id, .text = field.text.c_str(), .size = size, .x = kTextX, .y = kTextY},
                                field.caret, field.anchor, quads.data(), quads.size());
        std::vector<SDL_Vertex> vertices;
        for (const SelectionQuad& q : quads) {
            for (int corner : {0, 1, 2, 1, 3, 2})
                vertices.push_back(SDL_Vertex{{q.x[corner], q.y[corner]}, kSelection, {0, 0}});
        }
        if (!vertices.empty())
            SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        screen->BeginSprite3D();
        DrawSpriteText({.font = id, .text = field.text.c_str(), .size = size, .x = kTextX, .y = kTextY});
        screen->EndSprite3D();
        // The caret: its stop's segment, three pixels wide.
        const std::vector<CaretStop> caretStops = field.Stops();
        if (const CaretStop* stop = field.CaretAt(caretStops)) {
            SDL_SetRenderDrawColor(renderer, kCaret.r, kCaret.g, kCaret.b, 255);
            for (int dx = -1; dx <= 1; ++dx)
                SDL_RenderDrawLineF(renderer, stop->x0 + static_cast<float>(dx), stop->y0,
                                    stop->x1 + static_cast<float>(dx), stop->y1);
        }

        const bool last = frames >= 0 && frame + 1 == frames;
        if ((check || savePath) && last) {
            const std::vector<std::uint32_t> pixels = screen->ReadPixels();
            for (const std::uint32_t pixel : pixels) {
                const std::uint32_t p = pixel & 0xFFFFFF;
                selectionInk += p == 0x3870C8;
                caretInk += p == 0xFFD040;
            }
            std::vector<std::uint8_t> png;
            if (savePath && !pixels.empty() && EncodePng(pixels.data(), kWidth, kHeight, false, png))
                std::ofstream(savePath, std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        SDL_RenderPresent(renderer);
    }

    session.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (check && arabic) {
        // The Right sweep starts at the far left (a Left press that stayed
        // found nothing further left) and must stop at every place a stop
        // stands; indices sharing a place count once.
        std::vector<float> places;
        for (const CaretStop& stop : field.Stops()) places.push_back(Field::Along(stop));
        std::sort(places.begin(), places.end());
        int distinct = places.empty() ? 0 : 1;
        for (std::size_t i = 1; i < places.size(); ++i) distinct += places[i] - places[i - 1] > 0.5f;
        const bool moves = distinct > 1 && leftMoves > 0 && rightMoves == distinct - 1;
        const bool text = afterBackspace == kArabicMended && field.text == kArabicName;
        std::printf("text_field: \"%s\", %d Left and %d Right moves over %d places, %d faults, "
                    "Backspace left \"%s\", %d pixels of caret\n",
                    field.text.c_str(), leftMoves, rightMoves, distinct, arrowFaults, afterBackspace.c_str(), caretInk);
        return moves && arrowFaults == 0 && text && caretInk > 40 ? 0 : 1;
    }
    if (check) {
        const bool text = field.text == "Ysolde the Brave";
        const bool selection = std::min(field.caret, field.anchor) == 7 && std::max(field.caret, field.anchor) == 10;
        std::printf("text_field: \"%s\", selection %u..%u, click %s, %d pixels of selection, %d of caret\n",
                    field.text.c_str(), field.anchor, field.caret, clicked && clickWanted != ~0u ? "landed" : "missed",
                    selectionInk, caretInk);
        return text && selection && clicked && clickWanted != ~0u && selectionInk > 300 && caretInk > 40 ? 0 : 1;
    }
    return 0;
}
