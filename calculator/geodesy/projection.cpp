// The projection classes geo, trans and utm: setup, forward and inverse series, convergence
// and reports.
#include "geodesy/projection.h"

#include "geodesy/datums.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace kestrin {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The calculator's own conversion factors between degrees and radians.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Footpoint iteration of the inverse: tolerance in radians and the highest
// pass counter before giving up (passes 0 to 6, seven in all).
constexpr double kFootpointTolerance = 1e-10;
constexpr int kLastFootpointPass = 6;

// Below this first eccentricity squared an ellipsoid counts as a sphere.
constexpr double kSphericalLimit = 0.00001;

int clampDatum(int index) {
    return (index >= 0 && index < kDatumCount) ? index : kFallbackDatum;
}

// z0 of the zone rule: trunc(longitude in degrees + 180). The conversion to
// int is only defined while the value fits, so a longitude beyond that (or
// not a number) is first wrapped into [-pi, pi]; what the wrap cannot turn
// into a number is taken as longitude 0.
int zoneBase(double longitude) {
    constexpr double kIntLimit = 2147483647.0;
    double degrees = longitude * kDegreesPerRadian + 180.0;
    if (!(std::fabs(degrees) < kIntLimit)) {
        degrees = wrap_longitude(longitude) * kDegreesPerRadian + 180.0;
        if (!(std::fabs(degrees) < kIntLimit)) {
            degrees = 180.0;
        }
    }
    return static_cast<int>(degrees);
}

// Appends `line` to the zero-terminated `text` without passing `capacity`.
void appendBounded(char* text, std::size_t capacity, const char* line) {
    if (capacity == 0) {
        return;
    }
    const std::size_t used = strnlen(text, capacity - 1);
    const std::size_t room = capacity - 1 - used;
    const std::size_t length = strnlen(line, room);
    std::memcpy(text + used, line, length);
    text[used + length] = '\0';
}

} // namespace

ErrorText::ErrorText(const char* message) {
    if (message != nullptr) {
        std::snprintf(mText.data(), mText.size(), "%s", message);
    }
}

double wrap_longitude(double x) {
    // One pass is enough for everything up to three half turns; beyond that
    // fmod removes the whole turns exactly and a second pass finishes.
    for (int pass = 0; pass < 5; ++pass) {
        const double magnitude = std::fabs(x);
        if (!(magnitude > kPi)) {
            break;
        }
        if (magnitude < 3.0 * kPi) {
            x -= std::copysign(kTwoPi, x);
        } else {
            x = std::fmod(x, kTwoPi);
        }
    }
    return x;
}

// ---------------------------------------------------------------- geo

geo::geo(int datum_index) : line_buffer{} {
    datum = clampDatum(datum_index);
    ellipsoid = kDatums[static_cast<std::size_t>(datum)].ellipsoid;
    const Ellipsoid& shape = kEllipsoids[static_cast<std::size_t>(ellipsoid)];
    semi_major = shape.a;
    semi_minor = shape.b;
}

void geo::append_line(char* text, std::size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(line_buffer, sizeof line_buffer, format, args);
    va_end(args);
    appendBounded(text, capacity, line_buffer);
}

void geo::append_datum_lines(char* text, std::size_t capacity) {
    const Datum& d = kDatums[static_cast<std::size_t>(datum)];
    append_line(text, capacity, "   Datum:     %s\n", d.name);
    append_line(text, capacity, "   Ellipsoid:     %s\n",
                kEllipsoids[static_cast<std::size_t>(ellipsoid)].name);
}

void geo::append_offset_line(char* text, std::size_t capacity) {
    const Datum& d = kDatums[static_cast<std::size_t>(datum)];
    append_line(text, capacity, "   Offset dx,dy and dz:     %6.1f,%6.1f,%6.1f\n",
                static_cast<double>(d.dx), static_cast<double>(d.dy), static_cast<double>(d.dz));
}

void geo::report(char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    std::snprintf(text, capacity, "\n%s PROJECTION PARAMETERS:\n\n", "Geodetic");
    append_datum_lines(text, capacity);
    append_line(text, capacity, "   Semi-Major Axis of Ellipsoid:     %lf meters\n", semi_major);
    append_line(text, capacity, "   Semi-Minor Axis of Ellipsoid:     %lf meters\n", semi_minor);
    append_line(text, capacity, "   Ellipsoid Flattening:     %lf\n",
                (semi_major - semi_minor) / semi_major);
    append_offset_line(text, capacity);
}

ErrorText geo::forward(double longitude, double latitude, double& x, double& y) const {
    x = longitude;
    y = latitude;
    return {};
}

ErrorText geo::inverse(double x, double y, double& longitude, double& latitude) const {
    longitude = x;
    latitude = y;
    return {};
}

int geo::projection_code() const {
    return 5;
}

void geo::parameters(std::array<double, 6>& values) const {
    values.fill(0.0);
}

double geo::convergence(double, double) const {
    return 0.0;
}
double geo::reserved_value_a() const {
    return 0.0;
}
double geo::reserved_value_b() const {
    return 0.0;
}
double geo::get_central_meridian() const {
    return 0.0;
}
double geo::get_origin_latitude() const {
    return 0.0;
}
double geo::get_scale_factor() const {
    return 0.0;
}
bool geo::outside_zone(double, double) const {
    return false;
}
int geo::get_zone() const {
    return 0;
}

// Standard Molodensky transformation (DMA TR 8350.2, 1997, section 7.4.1;
// R. E. Deakin, "The Standard and Abridged Molodensky Coordinate
// Transformation Formulae", 2004, eqs. 51-53), all terms at the source
// position and without iteration.
void geo::shift_from_datum(int source_datum, double& longitude, double& latitude,
                           double& elevation) const {
    const Datum& from = kDatums[static_cast<std::size_t>(clampDatum(source_datum))];
    const Datum& to = kDatums[static_cast<std::size_t>(datum)];

    // Geocentric translation from the source datum to this one, by way of
    // WGS 84: X(to) = X(from) + dx(from) - dx(to).
    const double dX = static_cast<double>(from.dx) - static_cast<double>(to.dx);
    const double dY = static_cast<double>(from.dy) - static_cast<double>(to.dy);
    const double dZ = static_cast<double>(from.dz) - static_cast<double>(to.dz);

    const double a = kEllipsoids[static_cast<std::size_t>(from.ellipsoid)].a;
    const double f = flattening(from.ellipsoid);
    const double da = semi_major - a;
    const double df = flattening(ellipsoid) - f;
    const double e2 = 2.0 * f - f * f;

    const double phi = latitude;
    const double lam = longitude;
    const double h = elevation * 1000.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sinLam = std::sin(lam);
    const double cosLam = std::cos(lam);

    const double w = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double n = a / w;                        // prime vertical radius
    const double m = a * (1.0 - e2) / (w * w * w); // meridian radius

    const double newLongitude = lam + (-dX * sinLam + dY * cosLam) / ((n + h) * cosPhi);
    const double newLatitude = phi + (-dX * sinPhi * cosLam - dY * sinPhi * sinLam + dZ * cosPhi +
                                      da * n * e2 * sinPhi * cosPhi / a +
                                      df * (m / (1.0 - f) + n * (1.0 - f)) * sinPhi * cosPhi) /
                                         (m + h);
    const double newHeight = h + dX * cosPhi * cosLam + dY * cosPhi * sinLam + dZ * sinPhi -
                             a * da / n + (1.0 - f) * n * df * sinPhi * sinPhi;

    longitude = newLongitude;
    latitude = newLatitude;
    elevation = newHeight * 0.001;
}

// ---------------------------------------------------------------- trans

trans::trans(int datum_index) : geo(datum_index) {}

trans::trans(int datum_index, double central_meridian, double origin_latitude, double scale,
             double easting_offset, double northing_offset)
    : geo(datum_index) {
    set_constants(central_meridian, origin_latitude, scale, easting_offset, northing_offset);
}

void trans::set_constants(double central_meridian, double origin_latitude, double scale,
                          double easting_offset, double northing_offset) {
    k0 = scale;
    lon_center = central_meridian;
    lat_origin = origin_latitude;
    false_easting = easting_offset;
    false_northing = northing_offset;

    const double a = semi_major;
    const double b = semi_minor;
    es = 1.0 - (b * b) / (a * a);
    e = std::sqrt(es);
    // Meridian distance series, Snyder (3-21).
    e0 = 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es));
    e1 = 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es));
    e2 = 0.05859375 * es * es * (1.0 + 0.75 * es);
    e3 = es * es * es * (35.0 / 3072.0);
    ml0 = a * (e0 * lat_origin - e1 * std::sin(2.0 * lat_origin) + e2 * std::sin(4.0 * lat_origin) -
               e3 * std::sin(6.0 * lat_origin));
    esp = es / (1.0 - es);
    spherical = es < kSphericalLimit ? 1.0 : 0.0;
}

// Snyder (8-9) to (8-11). The multiple angles of the meridian distance come
// from one sine and cosine: sin 2p = 2 s c, cos 2p = c^2 - s^2,
// sin 4p = 2 sin 2p cos 2p, sin 6p = sin 2p (3 - 4 sin^2 2p).
ErrorText trans::forward(double longitude, double latitude, double& x, double& y) const {
    const double a = semi_major;
    const double dl = wrap_longitude(longitude - lon_center);
    const double s = std::sin(latitude);
    const double c = std::cos(latitude);

    const double al = c * dl;
    const double als = al * al;
    const double cc = esp * c * c;
    const double tq = s / c;
    const double t = tq * tq;
    const double con = 1.0 - es * s * s;
    const double n = a / std::sqrt(con);

    const double sin2 = 2.0 * s * c;
    const double cos2 = c * c - s * s;
    const double sin4 = 2.0 * sin2 * cos2;
    const double sin6 = sin2 * (3.0 - 4.0 * sin2 * sin2);
    const double ml = a * (e0 * latitude - e1 * sin2 + e2 * sin4 - e3 * sin6);

    x = k0 * n * al *
            (1.0 +
             als / 6.0 *
                 (1.0 - t + cc + als / 20.0 * (5.0 - 18.0 * t + t * t + 72.0 * cc - 58.0 * esp))) +
        false_easting;
    y = k0 * (ml - ml0 +
              n * tq *
                  (als * (0.5 + als / 24.0 *
                                    (5.0 - t + 9.0 * cc + 4.0 * cc * cc +
                                     als / 30.0 *
                                         (61.0 - 58.0 * t + t * t + 600.0 * cc - 330.0 * esp))))) +
        false_northing;
    return {};
}

// Snyder (3-21) inverted by fixed-point iteration, then (8-17) and (8-18).
//
// The three multiple-angle sines of a pass are folded into one polynomial:
// with u = sin^2 p,
//   e1 sin 2p - e2 sin 4p + e3 sin 6p
//   = 2 sin p cos p (e1 - 2 e2 + 3 e3 + (4 e2 - 16 e3) u + 16 e3 u^2),
// from sin 4p = 2 sin 2p cos 2p, sin 6p = sin 2p (3 - 4 sin^2 2p).
// Each pass needs sin and cos of the new footpoint latitude. After the first
// pass the steps are small (a few thousandths of a radian, then shrinking by
// a factor of about 200 per pass), so the pair is carried forward by the
// rotation sin(p + d) = s cos d + c sin d, cos(p + d) = c cos d - s sin d with
// the Taylor series of sin d and cos d, cut where the first omitted term is
// below 1e-17. Larger steps (only from far outside the projection's domain)
// take the library functions.
ErrorText trans::inverse(double x, double y, double& longitude, double& latitude) const {
    constexpr double kShortSeriesLimit = 1e-3;
    constexpr double kRotationLimit = 0.05;
    const double a = semi_major;
    const double xp = x - false_easting;
    const double yp = y - false_northing;
    // The factor 2 of 2 sin p cos p and the division by e0 go into the
    // polynomial's coefficients, the divisions by e0 and a k0 become products
    // with their reciprocals, and the sum is grouped so that the terms not
    // waiting for sin^2 p run alongside it. The target con / e0 takes
    // the series before the current latitude is subtracted, as the plain
    // (con + series) / e0 - p does, so that a series below the target's
    // last digit vanishes there as well.
    const double inverseE0 = 1.0 / e0;
    const double inverseAK0 = 1.0 / (a * k0);
    const double q0 = 2.0 * (e1 - 2.0 * e2 + 3.0 * e3) * inverseE0;
    const double q1 = 2.0 * (4.0 * e2 - 16.0 * e3) * inverseE0;
    const double q2 = 2.0 * (16.0 * e3) * inverseE0;
    const double xScaled = xp * inverseAK0;
    const double inverseOneMinusEs = 1.0 / (1.0 - es);

    const double con0 = ml0 / a + yp * inverseAK0;
    const double target = con0 * inverseE0;
    double phi = con0;
    double s = std::sin(phi);
    double c = std::cos(phi);
    for (int pass = 0;; ++pass) {
        const double u = s * s;
        const double w = s * c;
        const double dphi = ((target + w * q0) + (w * u) * (q1 + u * q2)) - phi;
        phi += dphi;
        const double step = std::fabs(dphi);
        if (step <= kShortSeriesLimit) {
            const double d2 = dphi * dphi;
            const double sinD = dphi - dphi * d2 * (1.0 / 6.0);
            const double cosD = 1.0 - d2 * (0.5 - d2 * (1.0 / 24.0));
            const double rotated = s * cosD + c * sinD;
            c = c * cosD - s * sinD;
            s = rotated;
        } else if (step <= kRotationLimit) {
            const double d2 = dphi * dphi;
            const double sinD = dphi * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
            const double cosD =
                1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0)));
            const double rotated = s * cosD + c * sinD;
            c = c * cosD - s * sinD;
            s = rotated;
        } else {
            s = std::sin(phi);
            c = std::cos(phi);
        }
        if (step <= kFootpointTolerance) {
            break;
        }
        if (pass >= kLastFootpointPass) {
            return ErrorText(kLatitudeFailedToConverge);
        }
    }

    if (std::fabs(phi) >= kPi / 2.0) {
        latitude = yp >= 0.0 ? kPi / 2.0 : -kPi / 2.0;
        longitude = lon_center;
        return {};
    }

    // With n = a / sqrt(con) and r = n (1 - es) / con: d = x' sqrt(con) / (a k0)
    // and n / r = con / (1 - es), so only 1 / cos p is divided on the way out.
    const double secant = 1.0 / c;
    const double tp = s * secant;
    const double cc = esp * c * c;
    const double cs = cc * cc;
    const double t = tp * tp;
    const double ts = t * t;
    const double con = 1.0 - es * s * s;
    const double d = xScaled * std::sqrt(con);
    const double ds = d * d;

    const double newLatitude =
        phi -
        (tp * ds * con * inverseOneMinusEs) *
            (0.5 -
             ds / 24.0 *
                 (5.0 + 3.0 * t + 10.0 * cc - 4.0 * cs - 9.0 * esp -
                  ds / 30.0 * (61.0 + 90.0 * t + 298.0 * cc + 45.0 * ts - 252.0 * esp - 3.0 * cs)));
    const double newLongitude = wrap_longitude(
        lon_center +
        d *
            (1.0 -
             ds / 6.0 *
                 (1.0 + 2.0 * t + cc -
                  ds / 20.0 * (5.0 - 2.0 * cc + 28.0 * t - 3.0 * cs + 8.0 * esp + 24.0 * ts))) *
            secant);

    latitude = newLatitude;
    longitude = newLongitude;
    return {};
}

void trans::report(char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    std::snprintf(text, capacity, "\n%s PROJECTION PARAMETERS:\n\n", "TRANSVERSE MERCATOR (TM)");
    append_datum_lines(text, capacity);
    append_line(text, capacity, "   Semi-Major Axis of Ellipsoid:     %lf meters\n", semi_major);
    append_line(text, capacity, "   Semi-Minor Axis of Ellipsoid:     %lf meters\n", semi_minor);
    append_line(text, capacity, "   Ellipsoid Flattening:     %lf\n",
                (semi_major - semi_minor) / semi_major);
    append_offset_line(text, capacity);
    append_line(text, capacity, "   %s %lf\n", "Scale Factor at C. Meridian:     ", k0);
    append_line(text, capacity, "   Longitude of Central Meridian:     %lf degrees\n",
                lon_center * kDegreesPerRadian);
    append_line(text, capacity, "   Latitude of Origin:     %lf degrees\n",
                lat_origin * kDegreesPerRadian);
    append_line(text, capacity, "   False Easting:      %lf meters \n", false_easting);
    append_line(text, capacity, "   False Northing:     %lf meters \n", false_northing);
}

int trans::projection_code() const {
    return 4;
}

void trans::parameters(std::array<double, 6>& values) const {
    values = {lon_center,
              lat_origin,
              k0,
              0.0,
              lon_center * kDegreesPerRadian,
              lat_origin * kDegreesPerRadian};
}

double trans::get_central_meridian() const {
    return lon_center;
}
double trans::get_origin_latitude() const {
    return lat_origin;
}
double trans::get_scale_factor() const {
    return k0;
}

// ---------------------------------------------------------------- utm

utm::utm(int datum_index, double longitude, double latitude) : trans(datum_index) {
    setup_zone(longitude, latitude);
}

void utm::setup_zone(double longitude, double latitude) {
    const int z0 = zoneBase(longitude);
    zone = z0 / 6 + 1;
    if (!(latitude >= 0.0)) {
        zone = -(z0 / 6 + 1);
    }
    const double centralMeridian = (6.0 * std::abs(zone) - 183.0) * kRadiansPerDegree;
    set_constants(centralMeridian, 0.0, 0.9996, 500000.0, zone < 0 ? 10000000.0 : 0.0);
}

void utm::report(char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    std::snprintf(text, capacity, "\n%s PROJECTION PARAMETERS:\n\n",
                  "UNIVERSAL TRANSVERSE MERCATOR (UTM)");
    append_datum_lines(text, capacity);
    append_offset_line(text, capacity);
    append_line(text, capacity, "   Zone:      %d\n", zone);
    append_line(text, capacity, "   Semi-Major Axis of Ellipsoid:     %lf meters\n", semi_major);
    append_line(text, capacity, "   Semi-Minor Axis of Ellipsoid:     %lf meters\n", semi_minor);
    append_line(text, capacity, "   Ellipsoid Flattening:     %lf\n",
                (semi_major - semi_minor) / semi_major);
    append_line(text, capacity, "   %s %lf\n", "Scale Factor at C. Meridian:     ", k0);
    append_line(text, capacity, "   Longitude of Central Meridian:     %lf degrees\n",
                lon_center * kDegreesPerRadian);
}

int utm::projection_code() const {
    return 0;
}

void utm::parameters(std::array<double, 6>& values) const {
    values = {lon_center, lat_origin, 0.0, 0.0, 0.0, 0.0};
}

// The first two terms of the series for the grid convergence in the longitude
// difference. The second term is the calculator's own: the difference in
// thousandths of a degree, cubed, times N and the factor 3 + 3 eta2 + eta2^2,
// over 3600. The calculator's convergence figures depend on it, so it stays.
// The longitude difference keeps its sign: west of the central meridian grid north lies west of
// true north in the northern hemisphere (and east of it in the southern), so the convergence
// changes sign there. Taken as an absolute value it would be wrong by twice its size on that
// side, and so would the grid-magnetic angle derived from it; the cubed term keeps the sign.
double utm::convergence(double longitude, double latitude) const {
    const double dl = longitude - lon_center;
    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double c2 = c * c;
    const double eta2 = esp * c2;
    const double n = semi_major / std::sqrt(1.0 - es * s * s);
    const double q = dl * kDegreesPerRadian * 0.001;
    return dl * s + q * q * q * n * s * c2 * (3.0 + 3.0 * eta2 + eta2 * eta2) / 3600.0;
}

bool utm::outside_zone(double longitude, double latitude) const {
    const int z0 = zoneBase(longitude);
    return z0 / 6 + 1 != std::abs(zone) || (latitude < 0.0 && zone > 0) ||
           (latitude >= 0.0 && zone < 0);
}

int utm::get_zone() const {
    return zone;
}

} // namespace kestrin
