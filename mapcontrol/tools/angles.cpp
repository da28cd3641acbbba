// The angle routines of the map tools.
#include "tools/angles.h"

#include <cmath>
#include <numbers>

namespace fenmap {

using std::numbers::pi;

// Works on absolute differences and picks the quadrant from the signs of the offsets: q = p + (-1,
// 1) gives pi - atan(1) = 3 pi/4. Points on an axis fall through to the later branches, and equal
// points match none and stay 0.
double GetLineAngle(const Point& p, const Point& q) {
    const double dx = std::abs(q.x() - p.x());
    const double dy = std::abs(q.y() - p.y());
    if (!(std::isfinite(dx) && std::isfinite(dy)))
        return 0;
    double angle = 0;
    if (q.x() > p.x() && q.y() > p.y())
        angle = std::atan(dy / dx);
    else if (q.x() < p.x() && q.y() > p.y())
        angle = pi - std::atan(dy / dx);
    else if (q.x() < p.x() && q.y() < p.y())
        angle = pi + std::atan(dy / dx);
    else if (q.x() > p.x() && q.y() < p.y())
        angle = 3 * pi / 2 + std::atan(dx / dy);
    else if (dx == 0 && q.y() > p.y())
        angle = pi / 2;
    else if (dx == 0 && q.y() < p.y())
        angle = 3 * pi / 2;
    else if (dy == 0 && q.x() < p.x())
        angle = pi;
    // Rounding can carry 2 pi - tiny to exactly 2 pi; that is the direction 0.
    return angle < 2 * pi ? angle : 0;
}

// Follows the same pattern as GetLineAngle, clockwise from north and in degrees: dx 1, dy -1 gives
// 90 + 45 = 135. Due north (dx 0, dy > 0) matches no branch and keeps the 0 it started with.
double GetBearing(const Point& p, const Point& q) {
    const double dx = q.x() - p.x();
    const double dy = q.y() - p.y();
    if (!(std::isfinite(dx) && std::isfinite(dy)))
        return 0;
    constexpr double deg = 180 / pi;
    double bearing = 0;
    if (dx > 0 && dy > 0)
        bearing = std::atan(dx / dy) * deg;
    else if (dx > 0 && dy < 0)
        bearing = 90 + std::atan(-dy / dx) * deg;
    else if (dx < 0 && dy < 0)
        bearing = 180 + std::atan(dx / dy) * deg;
    else if (dx < 0 && dy > 0)
        bearing = 270 + std::atan(dy / -dx) * deg;
    else if (dx == 0 && dy < 0)
        bearing = 180;
    else if (dx > 0 && dy == 0)
        bearing = 90;
    else if (dx < 0 && dy == 0)
        bearing = 270;
    // A result rounded up to exactly 360 wraps to 0, as with 2 pi above.
    return bearing < 360 ? bearing : 0;
}

LinePtr MakeSectorRay(const Point& origin, float length, float angleDeg) {
    if (!(std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::isfinite(length) &&
          std::isfinite(angleDeg)))
        return nullptr;
    // fmod keeps the sign, so -30 stays -30 and becomes 330 after adding 360.
    double a = std::fmod(static_cast<double>(angleDeg), 360.0);
    if (a < 0)
        a += 360;
    if (a >= 360) // fmod of a tiny negative value plus 360
        a -= 360;
    const double l = length;
    double ex = 0;
    double ey = 0;
    // The exact axis cases avoid cos(pi/2) leaving a tiny non-zero offset.
    if (a == 0) {
        ex = l;
    } else if (a == 90) {
        ey = l;
    } else if (a == 180) {
        ex = -l;
    } else if (a == 270) {
        ey = -l;
    } else {
        const double r = a * pi / 180;
        ex = l * std::cos(r);
        ey = l * std::sin(r);
    }
    auto line = std::make_shared<Line>();
    line->addPart(Points{origin, Point(origin.x() + ex, origin.y() + ey)});
    return line;
}

} // namespace fenmap
