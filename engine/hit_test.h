// Where a click lands among the caret stops of a text of several lines:
// on the line it is level with, then at the stop nearest along that line.
// Measuring to the nearest stop alone lets a click beside a short line fall
// on a longer neighbour whose stops reach nearer. Each stop's segment runs
// from its line's bottom to its top, so the stops carry their line's frame,
// turned or not, and nothing here knows how they were laid out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game_emit.h"

namespace sprite_font_detail {

// Fed the stops in text order (a stop with lineEnd closes its line), picks
// the line whose band (from its stops' bottom to their top, across the
// writing) holds the point, else the line whose band lies nearest (of two
// that hold it, the one whose middle is nearer; on a tie the earlier), and
// on that line the stop nearest along it (the earlier on a tie). Lines of
// no height give no frame: their stops are then told apart by distance
// alone. A NaN point gives the first stop; no stops give 0.
class LineFirstHit {
public:
    LineFirstHit(double px, double py) noexcept : px_(px), py_(py) {}

    void Add(const StopPoint& stop) noexcept {
        // Relative to the point, in double: far-apart floats keep their difference.
        const double bx = double{stop.x0} - px_, by = double{stop.y0} - py_;
        const double tx = double{stop.x1} - px_, ty = double{stop.y1} - py_;
        if (!any_) {
            any_ = true;
            nearestIndex_ = stop.textIndex;
        }
        const double d2 = bx * bx + by * by;
        if (d2 < nearest_) {
            nearest_ = d2;
            nearestIndex_ = stop.textIndex;
        }
        if (!open_.any) {
            // The line's frame from its first stop: up, from bottom to top, and along, a quarter turn from it.
            const double ux = double{stop.x1} - double{stop.x0}, uy = double{stop.y1} - double{stop.y0};
            const double length = std::hypot(ux, uy);
            if (!(length > 0.0) || !std::isfinite(length)) flat_ = true;
            open_ = Row{true, ux / length, uy / length, kInfinity, -kInfinity, kInfinity, stop.textIndex};
        }
        const double bottom = bx * open_.upX + by * open_.upY, top = tx * open_.upX + ty * open_.upY;
        open_.low = std::min({open_.low, bottom, top});
        open_.high = std::max({open_.high, bottom, top});
        const double along = std::fabs(by * open_.upX - bx * open_.upY);
        if (along < open_.along) {
            open_.along = along;
            open_.index = stop.textIndex;
        }
        if (stop.lineEnd) {
            if (!best_.any || Better(open_, best_)) best_ = open_;
            open_.any = false;
        }
    }

    // The chosen stop's text index.
    std::uint32_t Index() const noexcept {
        if (!any_) return 0;
        if (flat_) return nearestIndex_;
        if (open_.any && (!best_.any || Better(open_, best_))) return open_.index;
        return best_.index;
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    struct Row {
        bool any = false;
        double upX = 0.0, upY = 0.0;  // unit vector from the line's bottom to its top
        double low = kInfinity, high = -kInfinity;  // the band, across, with the point at 0
        double along = kInfinity;     // the nearest stop's distance along the line
        std::uint32_t index = 0;      // that stop's
    };

    // Whether line a lies nearer the point than line b, across.
    static bool Better(const Row& a, const Row& b) noexcept {
        const double da = Outside(a), db = Outside(b);
        if (da != db) return da < db;
        return std::fabs(a.low + a.high) < std::fabs(b.low + b.high);  // twice each middle's distance
    }
    static double Outside(const Row& r) noexcept { return r.low > 0.0 ? r.low : (r.high < 0.0 ? -r.high : 0.0); }

    double px_, py_;
    bool any_ = false;
    bool flat_ = false;        // a line without height: no frame to measure in
    double nearest_ = kInfinity;
    std::uint32_t nearestIndex_ = 0;
    Row open_;                 // the line being fed
    Row best_;                 // the best closed line
};

}  // namespace sprite_font_detail
