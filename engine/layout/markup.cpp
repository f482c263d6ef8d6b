// Reading a tag, made once: the cursor and the markup's readers share it.
#include "markup.h"

namespace sprite_font_detail {

Tag ParseTag(const unsigned char* p, const unsigned char* end) noexcept {
    using markup::Match;
    constexpr Tag kText{TagKind::None, 0, 0};
    // A '[' as the last byte before end cannot start a tag, and p[1] would lie past end.
    if (p + 1 == end) return kText;
    const auto tag = [](TagKind kind, int length) { return Tag{kind, static_cast<std::uint8_t>(length), 0}; };
    // The letter after the bracket tells which tag it can be.
    switch (p[1]) {
        case '[': return tag(TagKind::Literal, 2);
        case 'w': if (const int n = Match(p, end, "[wave]")) return tag(TagKind::Wave, n); return kText;
        case 's':
            if (const int n = Match(p, end, "[s]")) return tag(TagKind::Strike, n);
            if (const int n = Match(p, end, "[shake]")) return tag(TagKind::Shake, n);
            return kText;
        case 'u': if (const int n = Match(p, end, "[u]")) return tag(TagKind::Underline, n); return kText;
        case 'p': if (const int n = Match(p, end, "[pulse]")) return tag(TagKind::Pulse, n); return kText;
        case 'i': {
            // A name of 1 to kMaxIconName bytes, none of them a space, a control or a bracket, then ']'.
            const int n = Match(p, end, "[icon=");
            // Names of 1 to kMaxIconName bytes are accepted. A space, control, 0 byte, '[' or end
            // stops the scan as text. For example "[icon=hp]" has n = 6 and finds ']' at length 2,
            // so the tag takes 9 bytes.
            for (int length = 0; n != 0 && length <= kMaxIconName; ++length) {
                const unsigned char* q = p + n + length;
                if (q == end || *q <= ' ' || *q == '[') break;
                // "[icon=]" has length 0 here and stays text.
                if (*q == ']') return length == 0 ? kText : tag(TagKind::Icon, n + length + 1);
            }
            return kText;
        }
        case '/': {
            // "[/" at end names no closing tag.
            if (p + 2 == end) return kText;
            int n = 0;
            TagKind kind = TagKind::None;
            switch (p[2]) {
                case 'c': n = Match(p, end, "[/color]"), kind = TagKind::ColorEnd; break;
                case 'a': n = Match(p, end, "[/alpha]"), kind = TagKind::AlphaEnd; break;
                case 'w': n = Match(p, end, "[/wave]"), kind = TagKind::WaveEnd; break;
                case 's':
                    n = Match(p, end, "[/s]"), kind = TagKind::StrikeEnd;
                    // "[/s]" fails on "[/shake]" at its fourth byte, so the shake form is tried
                    // only after it.
                    if (n == 0) n = Match(p, end, "[/shake]"), kind = TagKind::ShakeEnd;
                    break;
                case 'u': n = Match(p, end, "[/u]"), kind = TagKind::UnderlineEnd; break;
                case 'p': n = Match(p, end, "[/pulse]"), kind = TagKind::PulseEnd; break;
                default: break;
            }
            // An unknown letter after "[/" leaves n at 0, so it reads as text.
            return n != 0 ? tag(kind, n) : kText;
        }
        case 'c': {
            const int n = Match(p, end, "[color=#");
            if (n == 0) return kText;
            // Six hex digits (opaque) or eight (with alpha), then ']'.
            std::uint32_t rgba = 0;
            int digits = 0;
            // The loop reads at most 8 hex digits. A ninth digit leaves close on a non-']' byte,
            // which rejects the tag below.
            for (; digits < 8; ++digits) {
                const unsigned char* q = p + n + digits;
                // Input cut off inside the digits is text.
                if (q == end) return kText;
                const int d = markup::HexDigit(*q);
                if (d < 0) break;
                rgba = rgba << 4 | static_cast<std::uint32_t>(d);
            }
            const unsigned char* close = p + n + digits;
            if ((digits != 6 && digits != 8) || close == end || *close != ']') return kText;
            // Six digits get an opaque alpha byte: "#FF8000" becomes 0xFF8000FF.
            if (digits == 6) rgba = rgba << 8 | 0xFF;
            // RRGGBBAA as read; kept as the vertex bytes lie: red lowest.
            const std::uint32_t value = (rgba >> 24 & 0xFF) | (rgba >> 16 & 0xFF) << 8 | (rgba >> 8 & 0xFF) << 16 |
                                        (rgba & 0xFF) << 24;
            // Swapping the bytes of 0xFF8000FF gives 0xFF0080FF. "[color=#FF8000]" is 8 + 6 + 1 =
            // 15 bytes.
            return Tag{TagKind::Color, static_cast<std::uint8_t>(n + digits + 1), value};
        }
        case 'a': {
            const int n = Match(p, end, "[alpha=");
            if (n == 0) return kText;
            // 1 to 3 decimal digits; values past 255 count as 255.
            std::uint32_t value = 0;
            int digits = 0;
            // At most three digits are taken. "[alpha=1000]" leaves '0' where ']' must be, so it
            // is text.
            for (; digits < 3; ++digits) {
                const unsigned char* q = p + n + digits;
                if (q == end || *q < '0' || *q > '9') break;
                value = value * 10 + (*q - '0');
            }
            const unsigned char* close = p + n + digits;
            if (digits == 0 || close == end || *close != ']') return kText;
            // "[alpha=300]" clamps to 255 and takes 7 + 3 + 1 = 11 bytes. "[alpha=]" was already
            // rejected by digits == 0.
            return Tag{TagKind::Alpha, static_cast<std::uint8_t>(n + digits + 1), value > 255 ? 255u : value};
        }
        default: return kText;
    }
}

}  // namespace sprite_font_detail
