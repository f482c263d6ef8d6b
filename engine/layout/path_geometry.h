// Path geometry for text along paths: circles, polylines and chains of cubic
// Bézier curves, validated and measured, with a cursor that answers "where
// is arc length s" for lengths that mostly grow from one question to the
// next. Worked in double; nothing is allocated.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "sprite_font.h"

namespace sprite_font_detail::path {


inline constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
inline double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }  // squares of floats never overflow a double

// A point of the path and the unit direction of travel there.
struct Sample {
    Vec point;
    Vec direction;
};

// ---------------------------------------------------------------------------
// Cubic Bézier curves, cut into pieces that are straight and evenly paced to
// within kPieceTolerance: both inner control points lie that close to the
// thirds of the chord, so the piece is its chord, run at constant speed,
// to that tolerance; its length is taken as the mean of chord and control
// polygon. Pieces come in order from a small stack, so walking a curve
// forward never allocates.

inline constexpr double kPieceTolerance = 0.25;  // pixels
// Each halving cuts a piece's deviation by four: 16 levels take a curve
// of 20000 pixels to the tolerance, and bound the pieces of any curve.
inline constexpr int kMaxDepth = 16;
// Curves longer than that (far off any screen) are held to a tolerance
// relative to their size, so their pieces stay few.
inline constexpr double kRelativeTolerance = 1e-6;

struct Cubic {
    Vec p[4];
};

inline void Split(const Cubic& c, Cubic* left, Cubic* right) {
    const Vec a = 0.5 * (c.p[0] + c.p[1]), b = 0.5 * (c.p[1] + c.p[2]), d = 0.5 * (c.p[2] + c.p[3]);
    const Vec ab = 0.5 * (a + b), bd = 0.5 * (b + d);
    const Vec mid = 0.5 * (ab + bd);
    *left = Cubic{{c.p[0], a, ab, mid}};
    *right = Cubic{{mid, bd, d, c.p[3]}};
}

inline double PolygonLength(const Cubic& c) {
    return Length(c.p[1] - c.p[0]) + Length(c.p[2] - c.p[1]) + Length(c.p[3] - c.p[2]);
}

inline bool IsFlat(const Cubic& c, double tolerance) {
    const Vec third = (1.0 / 3.0) * (c.p[3] - c.p[0]);
    const Vec one = c.p[1] - (c.p[0] + third);
    const Vec two = c.p[2] - (c.p[3] - third);
    const double t2 = tolerance * tolerance;
    return one.x * one.x + one.y * one.y <= t2 && two.x * two.x + two.y * two.y <= t2;
}

inline double PieceLength(const Cubic& c) { return 0.5 * (Length(c.p[3] - c.p[0]) + PolygonLength(c)); }

// Walks one curve's pieces in order.
class PieceWalk {
public:
    explicit PieceWalk(const Cubic& curve) {
        stack_[0] = {curve, 0};
        top_ = 1;
        const double relative = kRelativeTolerance * PolygonLength(curve);
        tolerance_ = relative > kPieceTolerance ? relative : kPieceTolerance;
    }
    // The next straight piece, or false at the curve's end.
    bool Next(Cubic* piece);

private:
    struct Entry {
        Cubic curve;
        int depth;
    };
    Entry stack_[kMaxDepth + 2];
    int top_ = 0;
    double tolerance_ = kPieceTolerance;
};

// A curve's whole length, for measuring a path: Gauss-Legendre quadrature
// of its speed, halved where two halves disagree with the whole; smooth
// curves settle at once, far cheaper than walking their pieces.
inline constexpr double kLengthTolerance = 1e-2;  // pixels per interval
inline constexpr int kMaxLengthDepth = 12;

inline double SpeedAt(const Cubic& c, double t) {
    const double u = 1.0 - t;
    const Vec d = (3.0 * u * u) * (c.p[1] - c.p[0]) + (6.0 * u * t) * (c.p[2] - c.p[1]) + (3.0 * t * t) * (c.p[3] - c.p[2]);
    return Length(d);
}

double GaussLength(const Cubic& c, double a, double b);

double CurveLength(const Cubic& curve);

// ---------------------------------------------------------------------------
// A validated path with a cursor that answers "where is arc length s" for
// lengths that mostly grow from one question to the next.

class PathWalk {
public:
    explicit PathWalk(const TextPath& path) noexcept : path_(path) {
        length_ = Measure();
        // Positions along a path longer than a float reaches could not be told apart.
        if (!(length_ <= static_cast<double>(std::numeric_limits<float>::max()))) length_ = 0.0;
    }

    double PathLength() const noexcept { return length_; }
    bool Closed() const noexcept { return path_.kind == TextPathCircle || path_.closed; }

    // s within [0, PathLength()].
    Sample At(double s) noexcept;

private:
    static bool Finite(TextPathPoint p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }
    Vec Point(std::size_t i) const noexcept {
        return Vec{static_cast<double>(path_.points[i].x), static_cast<double>(path_.points[i].y)};
    }
    std::size_t Segments() const noexcept {  // of a polyline, with the closing one
        return path_.closed ? path_.count : path_.count - 1;
    }
    Cubic Curve(std::size_t i) const noexcept {
        return Cubic{{Point(3 * i), Point(3 * i + 1), Point(3 * i + 2), Point(3 * i + 3)}};
    }

    double Measure() noexcept;

    Sample CircleAt(double s) const noexcept;

    // A length on a vertex belongs to the segment that starts there.
    Sample PolylineAt(double s) noexcept;

    Sample BezierAt(double s) noexcept;

    // The piece after the current one, into the next curve when this one
    // has no more; false at the end of the chain.
    bool NextPiece() noexcept;
    Sample PieceAt(double s) const noexcept;

    const TextPath& path_;
    double length_ = 0.0;
    // circle
    bool clockwise_ = true;
    double start_ = 0.0;
    // polyline and Bézier cursor
    std::size_t segment_ = 0;
    double segmentStart_ = 0.0;
    Vec lastDirection_{1.0, 0.0};
    std::size_t curve_ = 0;
    PieceWalk walk_{Cubic{}};
    bool walking_ = false;
    Cubic piece_{};
    double pieceStart_ = 0.0;
    double pieceLength_ = 0.0;
};

}  // namespace sprite_font_detail::path
