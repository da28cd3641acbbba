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

// Room for degree 12: 12 x 14 Gauss coefficients.
inline constexpr int kMaxCoefficients = 168;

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

    std::string model_name; // "DGRF00" ... "DGRF95", "WMM2000"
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

    // Field components x, y, z at the inputs from `coefficients` up to `used_degree`.
    void synthesize_field();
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

} // namespace kestrin
