// Path geometry, made once: paths are walked by the placer and by kept texts.
#include "path_geometry.h"

namespace sprite_font_detail::path {

// Adaptive Gauss-Legendre over the parameter: each interval's quadrature is compared with the sum
// of its two halves. When they agree within kLengthTolerance plus a part in 1e-9 of the interval,
// or the interval is kMaxLengthDepth halvings deep, the halves are added to the total; otherwise
// both are queued for splitting.
double CurveLength(const Cubic& curve) {
    struct Interval {
        double a, b, whole;
        int depth;
    };
    Interval stack[kMaxLengthDepth + 2];
    int top = 0;
    stack[top++] = {0.0, 1.0, GaussLength(curve, 0.0, 1.0), 0};
    double total = 0.0;
    while (top > 0) {
        const Interval in = stack[--top];
        const double mid = 0.5 * (in.a + in.b);
        const double left = GaussLength(curve, in.a, mid), right = GaussLength(curve, mid, in.b);
        // A relative bound too, for curves far larger than any screen.
        if (in.depth >= kMaxLengthDepth || std::fabs(left + right - in.whole) <= kLengthTolerance + 1e-9 * in.whole) {
            total += left + right;
            continue;
        }
        // The left half is pushed last so it is taken next, depth first. Each level then leaves at
        // most one pending right half, which keeps the stack within kMaxLengthDepth + 2 entries.
        stack[top++] = {mid, in.b, right, in.depth + 1};
        stack[top++] = {in.a, mid, left, in.depth + 1};
    }
    return total;
}

// Maps [a, b] onto [-1, 1] through mid and half and sums weighted speeds at mirrored points. For a
// = 0, b = 1 the first pair is sampled at t = 0.5 ∓ 0.5 · 0.1834 ≈ 0.408 and 0.592, and the sum is
// scaled by half = 0.5.
double GaussLength(const Cubic& c, double a, double b) {
    // 8 points: abscissae and weights on [-1, 1], symmetric pairs.
    static constexpr double kX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                     0.9602898564975363};
    static constexpr double kW[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                     0.1012285362903763};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) sum += kW[i] * (SpeedAt(c, mid - half * kX[i]) + SpeedAt(c, mid + half * kX[i]));
    return sum * half;
}

// The constructor seeds the whole curve at depth 0. Pieces that are flat, or kMaxDepth halvings
// deep, are returned; others are split, with the left half pushed last so pieces come out from the
// curve's start to its end.
bool PieceWalk::Next(Cubic* piece) {
    while (top_ > 0) {
        const Entry entry = stack_[--top_];
        if (entry.depth >= kMaxDepth || IsFlat(entry.curve, tolerance_)) {
            *piece = entry.curve;
            return true;
        }
        Cubic left, right;
        Split(entry.curve, &left, &right);
        stack_[top_++] = {right, entry.depth + 1};
        stack_[top_++] = {left, entry.depth + 1};
    }
    return false;
}

Sample PathWalk::At(double s) noexcept {
    switch (path_.kind) {
        case TextPathCircle:
            return CircleAt(s);
        case TextPathPolyline:
            return PolylineAt(s);
        case TextPathBezier:
            return BezierAt(s);
    }
    // Returned only for a kind outside the three handled above.
    return Sample{{0, 0}, {1, 0}};
}

// Returns 0 for any invalid or non-finite path, which the constructor treats as nothing to walk.
// For a circle it also sets clockwise_ and start_, which CircleAt reads, so it must run before At.
double PathWalk::Measure() noexcept {
    switch (path_.kind) {
        case TextPathCircle: {
            if (!std::isfinite(path_.centerX) || !std::isfinite(path_.centerY) || !std::isfinite(path_.startAngle) ||
                !std::isfinite(path_.radius) || !(path_.radius > 0.0f))
                return 0.0;
            const double start = static_cast<double>(path_.startAngle) * (kPi / 180.0);
            // Upright: the lower half runs the other way round, so it reads left to right.
            clockwise_ = path_.upright ? !(std::sin(start) > 1e-9) : path_.clockwise;
            start_ = start;
            return 2.0 * kPi * static_cast<double>(path_.radius);
        }
        case TextPathPolyline: {
            if (path_.points == nullptr || path_.count < 2) return 0.0;
            double total = 0.0;
            for (std::size_t i = 0; i < path_.count; ++i)
                if (!Finite(path_.points[i])) return 0.0;
            for (std::size_t i = 0; i < Segments(); ++i)
                total += Length(Point((i + 1) % path_.count) - Point(i));
            return std::isfinite(total) ? total : 0.0;
        }
        case TextPathBezier: {
            if (path_.points == nullptr || path_.count < 4) return 0.0;
            // Points beyond the last full curve are ignored. With 6 points, (6 - 1) / 3 * 3 + 1 =
            // 4, so one curve is measured; with 7 points, all 7 are used for two curves.
            const std::size_t used = (path_.count - 1) / 3 * 3 + 1;
            for (std::size_t i = 0; i < used; ++i)
                if (!Finite(path_.points[i])) return 0.0;
            double total = 0.0;
            for (std::size_t i = 0; i < used / 3; ++i) total += CurveLength(Curve(i));
            return std::isfinite(total) ? total : 0.0;
        }
    }
    return 0.0;
}

// The angle moves s / r radians from start_: r = 10 and s = 15.7 turn about 1.57 rad. The
// direction is the derivative of (cos, sin), negated for the other way round.
Sample PathWalk::CircleAt(double s) const noexcept {
    const double r = static_cast<double>(path_.radius);
    const double turned = s / r;
    const double angle = clockwise_ ? start_ + turned : start_ - turned;
    const double c = std::cos(angle), sn = std::sin(angle);
    const Vec point{static_cast<double>(path_.centerX) + r * c, static_cast<double>(path_.centerY) + r * sn};
    return clockwise_ ? Sample{point, {-sn, c}} : Sample{point, {sn, -c}};
}

Sample PathWalk::PolylineAt(double s) noexcept {
    // Going back rewinds the cursor to the first segment; growing lengths resume where the last
    // call stopped.
    if (s < segmentStart_) segment_ = 0, segmentStart_ = 0.0;
    const std::size_t last = Segments() - 1;
    for (;;) {
        const Vec a = Point(segment_), b = Point((segment_ + 1) % path_.count);
        const double length = Length(b - a);
        // The last segment takes every length past its start, so an s beyond the end extends along
        // it. Zero-length segments before it are stepped over.
        if (segment_ < last && s >= segmentStart_ + length) {
            segmentStart_ += length;
            ++segment_;
            continue;
        }
        if (length > 0.0) {
            const Vec direction = (1.0 / length) * (b - a);
            lastDirection_ = direction;
            return Sample{a + (s - segmentStart_) * direction, direction};
        }
        // A last segment of no length: the way the path came.
        return Sample{a, lastDirection_};
    }
}

Sample PathWalk::BezierAt(double s) noexcept {
    // On the first call, or when s falls behind the current piece, the walk restarts at curve 0.
    // Because pieceLength_ is 0 there, NextPiece starts the first piece at length 0.
    if (!walking_ || s < pieceStart_) {
        curve_ = 0;
        walk_ = PieceWalk(Curve(0));
        walking_ = true;
        pieceStart_ = 0.0;
        pieceLength_ = 0.0;
        NextPiece();
    }
    // Piece lengths are estimates (PieceLength), so their sum may differ slightly from the
    // measured CurveLength total.
    while (s > pieceStart_ + pieceLength_ && NextPiece()) {
    }
    return PieceAt(s);  // past the very end: on the last piece, clamped
}

bool PathWalk::NextPiece() noexcept {
    Cubic next;
    while (!walk_.Next(&next)) {
        // (count - 1) / 3 is the number of curves, matching Measure's choice of used points.
        if (curve_ + 1 >= (path_.count - 1) / 3) return false;
        ++curve_;
        walk_ = PieceWalk(Curve(curve_));
    }
    // The old piece's length is added before it is replaced, so pieceStart_ stays the running sum
    // of the pieces already passed.
    pieceStart_ += pieceLength_;
    piece_ = next;
    pieceLength_ = PieceLength(next);
    return true;
}

Sample PathWalk::PieceAt(double s) const noexcept {
    const Vec a = piece_.p[0], b = piece_.p[3];
    // A piece of zero length is sampled at its start; f is clamped so lengths off either end stay
    // on the piece.
    double f = pieceLength_ > 0.0 ? (s - pieceStart_) / pieceLength_ : 0.0;
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    // The piece is near enough its chord at constant pace: the point
    // moves along it; the direction is the curve's own there.
    const double u = 1.0 - f;
    const Vec d = (3.0 * u * u) * (piece_.p[1] - a) + (6.0 * u * f) * (piece_.p[2] - piece_.p[1]) +
                  (3.0 * f * f) * (b - piece_.p[2]);
    const double length = Length(d);
    const Vec chord = b - a;
    const double chordLength = Length(chord);
    Vec direction{1.0, 0.0};
    // The direction falls back to the chord where the derivative vanishes, and to (1, 0) when the
    // chord is also zero.
    if (length > 0.0)
        direction = (1.0 / length) * d;
    else if (chordLength > 0.0)
        direction = (1.0 / chordLength) * chord;
    const double t = f;  // evenly paced: arc fraction is the parameter
    const Vec point = (u * u * u) * a + (3.0 * u * u * t) * piece_.p[1] + (3.0 * u * t * t) * piece_.p[2] +
                      (t * t * t) * b;
    return Sample{point, direction};
}

}  // namespace sprite_font_detail::path
