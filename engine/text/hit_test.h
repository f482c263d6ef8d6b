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

// A line's band across the writing (from its bottom to its top, the point
// at 0), as its closing stop gives it: every stop of a line shares it.
struct HitBand {
    bool flat = false;  // a line of no height: no frame to measure in
    double low = 0.0, high = 0.0;
};

inline HitBand BandOf(const StopPoint& stop, double px, double py) noexcept {
    const double ux = double{stop.x1} - double{stop.x0}, uy = double{stop.y1} - double{stop.y0};
    const double length = std::hypot(ux, uy);
    if (!(length > 0.0) || !std::isfinite(length)) return HitBand{true};
    const double upX = ux / length, upY = uy / length;
    // Relative to the point, in double: far-apart floats keep their difference.
    const double bottom = (double{stop.x0} - px) * upX + (double{stop.y0} - py) * upY;
    const double top = (double{stop.x1} - px) * upX + (double{stop.y1} - py) * upY;
    return HitBand{false, std::min(bottom, top), std::max(bottom, top)};
}

// The squared distance from the point to the stop's line through it, along
// the writing (across its own segment), over the segment's squared length.
inline double AlongOf(const StopPoint& stop, double px, double py) noexcept {
    const double bx = double{stop.x0} - px, by = double{stop.y0} - py;
    const double ux = double{stop.x1} - double{stop.x0}, uy = double{stop.y1} - double{stop.y0};
    const double cross = by * ux - bx * uy;
    return cross * cross / (ux * ux + uy * uy);
}

// Whether the point lies on the side of the stop its character stands on
// (StopPoint::before): of two stops at one place, a click picks that one.
inline bool OnItsSide(const StopPoint& stop, double px, double py) noexcept {
    const double along = (px - double{stop.x0}) * (double{stop.y0} - double{stop.y1}) +
                         (py - double{stop.y0}) * (double{stop.x1} - double{stop.x0});
    return (along < 0.0) == stop.before;
}

// Whether band a lies nearer the point than band b, across (of two that
// hold it, the one whose middle is nearer).
inline bool NearerBand(const HitBand& a, const HitBand& b) noexcept {
    const auto outside = [](const HitBand& r) { return r.low > 0.0 ? r.low : (r.high < 0.0 ? -r.high : 0.0); };
    const double da = outside(a), db = outside(b);
    if (da != db) return da < db;
    return std::fabs(a.low + a.high) < std::fabs(b.low + b.high);  // twice each middle's distance
}

// Fed the stops in text order (a stop with lineEnd closes its line), picks
// the line whose band holds the point, else the nearest band (on a tie the
// earlier line), and on that line the stop nearest along it (the earlier on
// a tie). Lines of no height give no frame: the stops are then told apart
// by distance alone. A NaN point gives the first stop; no stops give 0.
class LineFirstHit {
public:
    LineFirstHit(double px, double py) noexcept : px_(px), py_(py) {}

    void Add(const StopPoint& stop) noexcept;  // verbs.cpp

    // A line whose band and chosen stop are known (a kept text's line).
    void Close(const HitBand& band, std::uint32_t index) noexcept {
        open_ = false;
        if (band.flat) flat_ = true;
        if (!best_ || NearerBand(band, bestBand_)) {
            best_ = true;
            bestBand_ = band;
            bestIndex_ = index;
        }
    }

    // The chosen stop's text index.
    std::uint32_t Index() const noexcept {
        if (!any_) return 0;
        if (flat_ || std::isnan(px_) || std::isnan(py_)) return nearestIndex_;
        if (open_ && !best_) return openIndex_;  // stops without a line end
        return bestIndex_;
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double px_, py_;
    bool any_ = false;
    bool flat_ = false;
    double nearest_ = kInfinity;
    std::uint32_t nearestIndex_ = 0;
    bool open_ = false;  // a line is being fed
    double openAlong_ = kInfinity;
    bool openSide_ = false;
    std::uint32_t openIndex_ = 0;
    bool best_ = false;
    HitBand bestBand_{};
    std::uint32_t bestIndex_ = 0;
};

}  // namespace sprite_font_detail
