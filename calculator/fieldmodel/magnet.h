// The field model classes magnet1, magnet2, magnet_igrf14 and magnet_wmm2025.
#pragma once

// Main-field models of the Earth's magnetic field: spherical-harmonic synthesis of built-in
// Gauss coefficient sets at one point and one decimal date, giving the field components,
// intensities, inclination and declination.
//
// Everything here is single precision: the stored coefficients, the inputs, the outputs and
// every intermediate of the synthesis. Angles are radians, heights kilometres above the
// ellipsoid, field values nanotesla, dates decimal years. Nothing is allocated by
// `calculate`, nothing throws.
//
// magnet1: reference-field sets 1900.0 ... 2000.0 (IGRF-8), linear interpolation between the
//          two sets that bracket the date; one object covers one five-year slot [E, E + 5].
// magnet2: World Magnetic Model 2000, main field extrapolated from 2000.0 with its secular
//          variation; covers [2000.0, 2005.0].
// magnet_igrf14:  IGRF fourteenth generation (1900.0 ... 2025.0, degree 13 from 2000), linear
//                 interpolation within one five-year slot [E, E + 5], E = 1900 ... 2020.
// magnet_wmm2025: World Magnetic Model 2025 (degree 12), extrapolated from 2025.0 with its
//                 secular variation; covers [2025.0, 2030.0].
// magnet1 and magnet2 take a point from geodetic to geocentric coordinates on the ellipsoid of
// 6378.160 km and 6356.775 km that they were built with; the two current models use WGS 84,
// the ellipsoid they were published for. Which model answers for a date is chosen in
// modelchoice.h.

#include <cstdint>
#include <string>

namespace kestrin {

// Smallest size of a message buffer: the longer failure text,
// "Elevation out of range, try again.\n", has 35 characters and the terminating zero.
inline constexpr int kMessageBufferSize = 36;

// Written by `calculate` into the caller's buffer when a limit is broken.
inline constexpr char kElevationMessage[] = "Elevation out of range, try again.\n";
inline constexpr char kDateMessage[] = "Date out of range, try again.\n";
static_assert(sizeof(kElevationMessage) == kMessageBufferSize);

// Value of `inclination` and `declination` when the angle cannot be determined (no field,
// or no horizontal field).
inline constexpr float kUndeterminedAngle = 57238.484375f;

// Room for degree 13: 13 x 15 Gauss coefficients.
inline constexpr int kMaxCoefficients = 195;

class magnet1 {
public:
    // Picks the five-year slot E = 5 x trunc(date x 0.2) of `date`, copies the sets of E and
    // E + 5, sets the limits and the name, and runs `calculate` once (a failure message goes
    // to `message_buffer`). Meant for 1900 <= date < 2000; a date outside (or NaN) takes the
    // nearest slot, 1900 or 1995, whose date check then decides.
    // longitude, latitude: radians, east and north positive; elevation: km above the ellipsoid.
    // message_buffer: at least kMessageBufferSize bytes, kept by the object.
    magnet1(float date, float longitude, float latitude, float elevation, char* message_buffer);

    // Virtual because the owner replaces one model by the other through a magnet1 pointer.
    virtual ~magnet1() = default;

    // Checks the elevation (first) and the date, then brings the coefficients to `date` and
    // recomputes every output from `longitude`, `latitude`, `elevation` and `date`. Returns
    // false when a limit is broken: the message is then written into `message_buffer` (at
    // least kMessageBufferSize bytes) and no output and no coefficient changes. A NaN
    // elevation or date fails its check; NaN or infinite coordinates give NaN outputs.
    bool calculate(char* message_buffer);

    // Brings `coefficients` to `date` and sets `used_degree`: interpolation between the two
    // sets of the slot.
    virtual void adjust_coefficients();

    // Rate of change of the declination at the current inputs, radians per year, from the
    // model's own secular variation: the difference of the slot's two sets over five years
    // for an interpolating model, the published secular variation for an extrapolating one.
    // Meant after a successful `calculate`; NaN where the declination cannot be determined
    // (no horizontal field) or an input is not finite. Allocates nothing, changes nothing.
    float declination_change() const;

    // "DGRF00" ... "DGRF95", "WMM2000", "IGRF14-1900" ... "IGRF14-2020", "WMM2025"
    std::string model_name;
    float base_epoch = 0.0f;
    float min_date = 0.0f;
    float max_date = 0.0f; // equal to min_date: the slot then ends at max_date + 5
    float min_elevation = 0.0f;
    float max_elevation = 0.0f;
    std::int32_t first_degree = 0;
    std::int32_t second_degree = 0;
    std::int32_t used_degree = 0;
    float date = 0.0f;        // decimal year
    float elevation = 0.0f;   // km above the ellipsoid
    float latitude = 0.0f;    // geodetic, radians, north positive
    float longitude = 0.0f;   // radians, east positive
    float x = 0.0f;           // north component, nT
    float y = 0.0f;           // east component, nT
    float z = 0.0f;           // vertical component, down positive, nT
    float inclination = 0.0f; // radians, positive down
    float declination = 0.0f; // radians, positive east of true north
    float horizontal = 0.0f;  // nT
    float total = 0.0f;       // nT
    float coefficients[kMaxCoefficients] = {};
    float first_set[kMaxCoefficients] = {};
    float second_set[kMaxCoefficients] = {};
    char* message_buffer = nullptr; // the caller's buffer given at construction

protected:
    // For derived models: members keep their defaults, nothing is computed.
    struct Unset {};
    explicit magnet1(Unset) {}

    // Squares of the equatorial and polar radii of the ellipsoid of the geodetic-to-geocentric
    // step, km^2.
    float ellipsoid_a2 = 40680924.0f; // 6378.160 km squared
    float ellipsoid_b2 = 40408588.0f; // 6356.775 km squared

    // Field components x, y, z at the inputs from `coefficients` up to `used_degree`.
    void synthesize_field();
    // Components north, east and down in the geodetic frame of the series of `set` (degree
    // `degree`) at the current inputs, nT (or nT per year for a set of rates).
    void field_of(const float* set, int degree, float& north, float& east, float& down) const;
    // Intensities and angles from x, y, z.
    void derive_elements();
};

class magnet2 : public magnet1 {
public:
    // Copies the WMM2000 main field and secular variation, sets the limits and the name, and
    // runs `calculate` once. Units as for magnet1.
    magnet2(float date, float longitude, float latitude, float elevation, char* message_buffer);

    // Main field plus (date - 2000.0) times the secular variation for degrees 1 to 8;
    // degrees 9 to 12 stay as at 2000.0.
    void adjust_coefficients() override;
};

// IGRF-14: picks the slot E = 5 x trunc(date x 0.2), held within 1900 ... 2020, copies the
// sets of E and E + 5 (to degree 10 up to 1995, 13 from 2000), sets the limits, the name
// "IGRF14-" and the four digits of E, and runs `calculate` once. Accepts [E, E + 5] like
// magnet1 and interpolates linearly; WGS 84. Units as for magnet1.
class magnet_igrf14 : public magnet1 {
public:
    magnet_igrf14(float date, float longitude, float latitude, float elevation,
                  char* message_buffer);
    void adjust_coefficients() override;
};

// World Magnetic Model 2025: main field plus (date - 2025.0) times the secular variation, both
// to degree 12; accepts [2025.0, 2030.0]; name "WMM2025"; WGS 84. Units as for magnet1.
class magnet_wmm2025 : public magnet1 {
public:
    magnet_wmm2025(float date, float longitude, float latitude, float elevation,
                   char* message_buffer);
    void adjust_coefficients() override;
};

} // namespace kestrin
