// outline_walker.h - FreeType's outline walk into the distance-field
// builder's contours, shared by the maker and the run-time face library.
#pragma once

#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "distance_field.h"

namespace font_maker {

// Contours of edges in pixels; FT_Outline_Decompose(&outline, &kFuncs, &walker).
struct OutlineWalker {
    // Receives the contours; it must point at a live outline for the whole walk.
    FieldOutline* out;
    FieldPoint at{0, 0};
    // FreeType coordinates are 26.6 fixed point, so dividing by 64 gives pixels: x = 96 becomes
    // 1.5.
    static FieldPoint Of(const FT_Vector* v) { return {static_cast<double>(v->x) / 64.0, static_cast<double>(v->y) / 64.0}; }
    void Edge(std::vector<FieldPoint> points) {
        // An edge that comes before any move opens a contour first, so back() below is valid.
        if (out->contours.empty()) out->contours.emplace_back();
        // The pen is read from points before they are moved away.
        at = points.back();
        out->contours.back().push_back(std::move(points));
    }
    static int Move(const FT_Vector* to, void* user) {
        auto* w = static_cast<OutlineWalker*>(user);
        w->out->contours.emplace_back();
        w->at = Of(to);
        // Returning 0 lets the walk go on; a nonzero value would stop it.
        return 0;
    }
    static int Line(const FT_Vector* to, void* user) {
        auto* w = static_cast<OutlineWalker*>(user);
        w->Edge({w->at, Of(to)});
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* w = static_cast<OutlineWalker*>(user);
        w->Edge({w->at, Of(control), Of(to)});
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* w = static_cast<OutlineWalker*>(user);
        w->Edge({w->at, Of(c1), Of(c2), Of(to)});
        return 0;
    }
    // Shift and delta are zero, so the callbacks get the outline's coordinates unscaled.
    static constexpr FT_Outline_Funcs kFuncs{&Move, &Line, &Conic, &Cubic, 0, 0};
};

}  // namespace font_maker
