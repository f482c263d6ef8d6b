// sprite_font_paths.h - text along a path: a circle, a polyline or a chain
// of cubic Bézier curves.
//
// Each glyph sits with the middle of its advance on the path at the pen's
// arc length, turned to the path's direction there, its baseline on the
// path: the font's baseline from its metrics chunk, else its line height
// (the bottom of the line on the path). Kerning applies when the font has
// it. The glyph's box turns rigidly about that point (nothing of the
// single-line rounding rules applies; only the display point and the box's
// zoom become whole pixels), and each glyph carries a
// turn of its own, as in rotated text: a platform that takes no quads gets
// a rotation per glyph. StyleRotation, StyleArc, the anchor factors and
// StyleMaxLength play no part. Path geometry is worked in double; arc length
// of curves comes from adaptive subdivision, within 0.25 pixel over a path.
// Left-to-right text without a shaper allocates nothing; right-to-left or
// shaped text uses the working memory sprite_font.h describes.
//
// Threads: the drawing thread (sprite_font.h); GetTextPathLength, which
// reads only its path, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_blocks.h"
#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"

struct TextPathPoint {
    float x, y;
};

enum TextPathKind : std::int32_t {
    TextPathCircle,    // centre, radius, startAngle, clockwise, upright
    TextPathPolyline,  // points[0..count): straight segments between them
    TextPathBezier,    // points: start, then control, control, end per curve (count = 3n + 1; extra points ignored)
};

// A path; the points stay the caller's and are read during each call only.
// A circle is always closed. A closed polyline joins its last point to its
// first; a closed Bézier chain should end where it starts (positions wrap,
// nothing joins it).
struct TextPath {
    TextPathKind kind = TextPathCircle;
    float centerX = 0.0f, centerY = 0.0f;
    float radius = 0.0f;
    float startAngle = 0.0f;  // degrees: where the path begins; 0 right of the centre, 90 below it
    bool clockwise = true;    // clockwise on the screen: the glyphs' tops face outwards
    // Reading left to right wherever the text is: when the begin point lies
    // below the centre the text runs counter-clockwise (tops facing the
    // centre), else clockwise; clockwise is then ignored.
    bool upright = false;
    const TextPathPoint* points = nullptr;
    std::size_t count = 0;
    bool closed = false;

    static constexpr TextPath Circle(float centerX, float centerY, float radius, float startAngle,
                                     bool clockwise = true, bool upright = false) noexcept {
        TextPath path;
        path.kind = TextPathCircle;
        path.centerX = centerX, path.centerY = centerY, path.radius = radius, path.startAngle = startAngle;
        path.clockwise = clockwise, path.upright = upright;
        return path;
    }
    static constexpr TextPath Polyline(const TextPathPoint* points, std::size_t count, bool closed = false) noexcept {
        TextPath path;
        path.kind = TextPathPolyline, path.points = points, path.count = count, path.closed = closed;
        return path;
    }
    static constexpr TextPath Bezier(const TextPathPoint* points, std::size_t count, bool closed = false) noexcept {
        TextPath path;
        path.kind = TextPathBezier, path.points = points, path.count = count, path.closed = closed;
        return path;
    }
};

// The path's length in pixels. 0 for a path that cannot carry text: a
// radius of 0 or less, fewer than two points (four for a Bézier chain), a
// path of no length or longer than the largest float, and any coordinate,
// radius or angle that is NaN or infinite (one such point makes the whole
// path unusable).
float GetTextPathLength(const TextPath& path) noexcept;

// The arc length text takes along a path is MeasureSpriteText's length:
// its advances and kerning at the size.

// DrawSpriteText of a path layout draws text along the path.
// SpriteTextLayout::pathOffset moves it along the path (pixels, in the
// path's direction). pathAlign: TextAlignLeft begins the text at the path's
// begin point, TextAlignRight ends it at the path's end, TextAlignCenter
// centres it on the middle of an open path; on a closed path (a circle)
// centre and end refer to the begin point, which the text then is centred on
// or ends at. TextAlignJustify spreads the glyphs evenly over the whole path
// (their gaps grow, or shrink when the text is longer). On an open path a
// glyph whose advance does not lie wholly on the path is not drawn; on a
// closed one positions wrap round. A path of no length (see GetTextPathLength),
// a NaN or infinite offset, an infinite size, an unknown id, a null text or
// no platform or 3D sprite draw nothing. UTF-8 text walks code points, as
// every UTF-8 call does (a font without glyphs by code point reads them
// through the code page asked for; CodePageFontDefault: its own).
