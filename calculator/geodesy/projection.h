// Geodetic positions, Transverse Mercator and UTM on the calculator's datums.
//
// Three classes: `geo` carries the datum and its ellipsoid and moves positions
// between datums, `trans` adds the ellipsoidal Transverse Mercator series and
// `utm` fixes the zone, scale and false origin of the UTM system. Angles are
// radians (east and north positive), grid values and axes metres, all in
// double precision. None of the per-point operations throws or allocates.
#pragma once

#include <array>
#include <cstddef>

namespace kestrin {

/// Size of the text a caller hands to `report`: every report fits in it.
inline constexpr std::size_t kReportCapacity = 1024;

/// The failure text of `forward` and `inverse`: empty on success. It is a
/// value the caller owns; creating and copying it never allocates.
class ErrorText {
public:
    ErrorText() = default;
    /// Keeps at most 63 characters of `message`.
    explicit ErrorText(const char* message);

    bool empty() const { return mText[0] == '\0'; }
    /// True when an operation failed.
    explicit operator bool() const { return !empty(); }
    const char* c_str() const { return mText.data(); }

private:
    std::array<char, 64> mText{};
};

/// The text of the only failure: the footpoint latitude of `inverse` did not
/// settle within seven passes.
inline constexpr const char* kLatitudeFailedToConverge = "Latitude failed to converge";

/// Brings a longitude with |x| > pi into [-pi, pi] by removing whole turns
/// toward zero, in at most five passes; NaN stays NaN, an infinite value
/// becomes NaN, every finite value ends in range.
double wrap_longitude(double x);

/// A position on one of the datums (index 0..22). Base of the projections.
class geo {
public:
    /// `datum_index` outside 0..22 is taken as 22, "WGS 1984".
    explicit geo(int datum_index);
    virtual ~geo() = default;

    // The table of operations, in this order.

    /// Writes the parameter report into `text`, which holds `capacity`
    /// characters (at least kReportCapacity for the full report); never writes
    /// past it and always ends it with a terminating zero when capacity > 0.
    virtual void report(char* text, std::size_t capacity);
    /// Position to grid. `geo` hands the position back unchanged.
    virtual ErrorText forward(double longitude, double latitude, double& x, double& y) const;
    /// Grid to position. `geo` hands the values back unchanged.
    virtual ErrorText inverse(double x, double y, double& longitude, double& latitude) const;
    /// 5 for `geo`, 4 for `trans`, 0 for `utm`.
    virtual int projection_code() const;
    /// Six parameter values; all zero for `geo`.
    virtual void parameters(std::array<double, 6>& values) const;
    /// Grid convergence in radians at a position; 0 for `geo` and `trans`.
    virtual double convergence(double longitude, double latitude) const;
    /// Two reserved slots of the table; both answer 0.0 in every class.
    virtual double reserved_value_a() const;
    virtual double reserved_value_b() const;
    /// Central meridian in radians; 0 for `geo`.
    virtual double get_central_meridian() const;
    /// Latitude of origin in radians; 0 for `geo`.
    virtual double get_origin_latitude() const;
    /// Scale factor at the central meridian; 0 for `geo`.
    virtual double get_scale_factor() const;
    /// True when a position lies outside the object's zone or hemisphere;
    /// always false for `geo` and `trans`.
    virtual bool outside_zone(double longitude, double latitude) const;
    /// Signed zone (negative south); 0 for `geo` and `trans`.
    virtual int get_zone() const;

    /// Moves a position from `source_datum` (0..22, otherwise "WGS 1984") onto
    /// this object's datum with the standard Molodensky formulas, every term
    /// taken at the source position. Longitude and latitude in radians,
    /// elevation in kilometres above the ellipsoid; all three are replaced.
    void shift_from_datum(int source_datum, double& longitude, double& latitude,
                          double& elevation) const;

    int datum_index() const { return datum; }
    int ellipsoid_index() const { return ellipsoid; }

protected:
    /// Formats one line into `line_buffer` and appends it to `text`.
    void append_line(char* text, std::size_t capacity, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    /// Report lines 2, 3, 6, 7, 8 and 4 (datum, ellipsoid, axes, flattening,
    /// offsets), shared by the three reports.
    void append_datum_lines(char* text, std::size_t capacity);
    void append_offset_line(char* text, std::size_t capacity);

    double semi_major;     // a of the datum's ellipsoid, metres
    double semi_minor;     // b of the datum's ellipsoid, metres
    char line_buffer[256]; // scratch line while a report is composed
    int ellipsoid;         // index into the ellipsoid table
    int datum;             // index into the datum table
};

/// Ellipsoidal Transverse Mercator (USGS Professional Paper 1395, Snyder 1987,
/// "Map Projections: A Working Manual", eqs. 8-9 to 8-18 and 3-21).
class trans : public geo {
public:
    /// A Transverse Mercator on `datum_index` with central meridian and
    /// latitude of origin in radians, central scale `scale` and false origin
    /// in metres.
    trans(int datum_index, double central_meridian, double origin_latitude, double scale,
          double easting_offset, double northing_offset);

    void report(char* text, std::size_t capacity) override;
    /// Never fails; a NaN or infinite input gives NaN grid values.
    ErrorText forward(double longitude, double latitude, double& x, double& y) const override;
    /// Fails with "Latitude failed to converge" (outputs untouched) when the
    /// footpoint latitude does not settle in seven passes, as with a NaN or
    /// infinite northing. A northing beyond the quadrant of the meridian gives
    /// the pole on the central meridian.
    ErrorText inverse(double x, double y, double& longitude, double& latitude) const override;
    int projection_code() const override;
    void parameters(std::array<double, 6>& values) const override;
    double get_central_meridian() const override;
    double get_origin_latitude() const override;
    double get_scale_factor() const override;

protected:
    /// For `utm`, which sets the constants itself through `set_constants`.
    explicit trans(int datum_index);
    /// Stores the projection's origin and derives the series constants.
    void set_constants(double central_meridian, double origin_latitude, double scale,
                       double easting_offset, double northing_offset);

    double k0 = 0.0;
    double lat_origin = 0.0;
    double e0 = 0.0, e1 = 0.0, e2 = 0.0, e3 = 0.0;
    double e = 0.0;
    double es = 0.0;
    double esp = 0.0;
    double ml0 = 0.0;
    double false_northing = 0.0;
    double false_easting = 0.0;
    double spherical = 0.0;
    double lon_center = 0.0;
};

/// Universal Transverse Mercator: zones of 6 degrees, scale 0.9996, false
/// easting 500 km, false northing 10000 km south of the equator.
class utm : public trans {
public:
    /// The projection on `datum_index` (outside 0..22: "WGS 1984") whose zone
    /// holds the position (radians).
    utm(int datum_index, double longitude, double latitude);

    /// Chooses the zone of a position and sets every constant. The zone is
    /// trunc(longitude in degrees + 180) / 6 + 1, negative when the latitude
    /// is not >= 0 (the equator counts as north); +180 degrees gives zone 61.
    /// A longitude too large for a zone number is wrapped first, and one that
    /// is no number at all (NaN, infinite) is taken as 0.
    void setup_zone(double longitude, double latitude);

    void report(char* text, std::size_t capacity) override;
    int projection_code() const override;
    void parameters(std::array<double, 6>& values) const override;
    /// Grid convergence in radians: the angle from true north to grid north,
    /// positive where grid north lies east of true north (east of the central
    /// meridian in the northern hemisphere, west of it in the southern).
    double convergence(double longitude, double latitude) const override;
    bool outside_zone(double longitude, double latitude) const override;
    int get_zone() const override;

protected:
    int zone = 0;
};

} // namespace kestrin
