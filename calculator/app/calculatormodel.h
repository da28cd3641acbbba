// The calculator's state and recomputation without widgets: one position in longitude and
// latitude and in UTM easting, northing and zone on one of the 23 datums, a decimal date and an
// elevation, the field model that answers for them and the projection of their zone.
//
// The main window, the text report and kestrin-cli all read their results from this class:
// the declination, the grid convergence, the grid-magnetic angle, the declination's
// uncertainty and the MGRS reference are computed here and nowhere else. The window reads and
// writes its fields and calls one operation per user change; each operation runs the
// recomputation the change needs and answers what the window has to show again.
//
// Members carry the window's own names, so that the window's state reads as it always did.
// Angles are radians (east and north positive), lengths metres, the elevation km.
//
// The program asks one clock for the present (programClock()); tests set a fixed one, so that
// nothing depends on the day a test runs.
#pragma once

#include "fieldmodel/magnet.h"
#include "fieldmodel/modelchoice.h"
#include "geodesy/projection.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace kestrin {

// Where the program learns the present moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::time_t now() const = 0;
};

// A clock that stands at one moment (tests, reproducible runs).
class FixedClock : public Clock {
public:
    explicit FixedClock(std::time_t moment) : mMoment(moment) {}
    std::time_t now() const override { return mMoment; }

private:
    std::time_t mMoment;
};

// The clock the whole program asks: the system clock unless setProgramClock chose another.
const Clock& programClock();
// Makes `clock` the program's clock (not owned; it must outlive its use); nullptr restores the
// system clock.
void setProgramClock(const Clock* clock);

// The decimal date of a moment's local calendar day: 1900 + years since 1900 + day of the year
// (counted from 0) / 365, as a 32-bit float. The calculator's one rule for "today".
float decimalDateOf(std::time_t moment);

// Grid-magnetic angle, radians: declination minus convergence, what a magnetic bearing needs
// added to become a grid bearing, brought into (-pi, pi]. NaN when either input is NaN.
double gridMagneticAngle(double declinationRad, double convergenceRad);

// The declination's uncertainty, degrees (one standard deviation), from the published error
// model of WMM2025: sqrt(0.26^2 + (5417 nT / H)^2). NaN for every other model, for a model
// without results and where the horizontal intensity lies below 2000 nT (the blackout zones,
// where the compass warning stands instead).
double declinationUncertaintyDeg(const magnet1& model);

// The MGRS reference of a WGS 84 position (radians), 1 m precision (five digits each way,
// truncated as the standard prescribes), written as people write it: "10T ER 97168 20358";
// UPS in the polar regions ("Z AH 12345 67890"). Empty for a position outside the ranges.
std::string mgrsReference(double longitudeRad, double latitudeRad);

class CalculatorModel {
public:
    // The start state: datum 13 ("North American 1927") at longitude 0, latitude 0, elevation
    // 0, the date of the program clock's day and the model for it, already computed.
    explicit CalculatorModel(ModelSet models = ModelSet::Designed);
    // A position typed from scratch: the projection of its zone and the model that answers
    // for `date` in `models` (computed; ModelComputed tells whether it succeeded).
    CalculatorModel(double longitudeRad, double latitudeRad, double elevationKm, float date,
                    std::int32_t datum, ModelSet models = ModelSet::Designed);

    // State.
    std::int32_t Datum = 13;              // datum index 0..22
    std::unique_ptr<magnet1> Magnet;      // magnet1, magnet2, magnet_igrf14 or magnet_wmm2025
    ModelSet Models = ModelSet::Designed; // "Latest models for past dates"
    std::unique_ptr<utm> Projection;      // the zone of the current position
    double Longitude = 0.0;               // radians, east positive
    double Latitude = 0.0;                // radians, north positive
    double Easting = 0.0;                 // metres
    double Northing = 0.0;                // metres
    double Elevation = 0.0;               // km
    float DecimalDate = 0.0f;             // years; a day is (day of the year from 0) / 365
    std::time_t StartTime = 0;            // when the calculator started (program clock)
    std::int32_t Zone = 0;                // signed zone, negative south
    std::int32_t East = 0;                // 1: the world quarter lies east of Greenwich
    std::int32_t North = 1;               // 1: the world quarter lies north of the equator
    // True once a calculate of the current model succeeded.
    bool ModelComputed = false;
    char MessageText[64] = {}; // the model's failure message (at least kMessageBufferSize)

    // Results of the current state.

    // The decimal date of the day the calculator started (what Today sets).
    float StartDate() const { return decimalDateOf(StartTime); }
    // Declination, radians; NaN while no model result is known or it is undetermined.
    double Declination() const;
    // Grid convergence at the position, radians, positive where grid north lies east of true
    // north; NaN without a projection.
    double Convergence() const;
    // gridMagneticAngle of the declination and the convergence.
    double GridMagneticAngle() const;
    // Annual change of the declination, radians per year; NaN while the declination is.
    double DeclinationChange() const;
    CompassCaution Caution() const;
    // declinationUncertaintyDeg of the current model; NaN without results.
    double DeclinationUncertaintyDeg() const;
    // The MGRS reference of the position moved to WGS 84 by the datum shift of Datum.
    std::string MgrsReference() const;

    // Steps of the recomputation.
    void RebuildProjection(); // a new utm for Datum at the current position
    void RunModel();          // the model's inputs from the position, then calculate
    void ModelToDate();       // the model follows DecimalDate (replaced if another family)
    void ReplaceModel();      // a model of the family for DecimalDate, computed
    void Forward();           // Easting and Northing from the position
    // Rebuilds the projection when the position left its zone and takes its zone; true then.
    bool FollowZone();
    // After Longitude or Latitude changed: zone check, forward projection, model. True when
    // the zone changed.
    bool GeographicUpdate();

    // One operation per user change. Each takes the value the window read from its field.

    // A typed longitude or latitude (radians). False, with the grid position cleared, when the
    // value lies outside -180..180 (-90..90) degrees; else GeographicUpdate. `zoneChanged`
    // tells whether the zone changed.
    bool SetLongitude(double longitudeRad, bool& zoneChanged);
    bool SetLatitude(double latitudeRad, bool& zoneChanged);
    // The grid position without widgets: Easting and Northing to zero.
    void ClearGrid();
    // The geographic position without widgets: longitude, latitude and zone to zero.
    void ClearGeographic();

    enum class EastingOutcome {
        InZone,   // the position moved within the zone; the model ran
        NextZone, // a stepped easting followed the position into the next zone
        LeftZone, // a typed easting left the zone: the geographic position is unknown
    };
    // A new easting (metres); `stepped` when it came from the kilometre arrows.
    EastingOutcome SetEasting(double eastingM, bool stepped);
    // A new northing (metres); true when the position moved into another zone.
    bool SetNorthing(double northingM);

    struct ZoneOutcome {
        bool steppedOverZero = false; // a typed 0 became the other hemisphere's zone 1
        bool outOfRange = false;      // beyond +/-60: the geographic position was cleared
        bool quarterChanged = false;  // the world quarter follows the zone
    };
    // A typed zone (signed): the position goes to the zone's western edge at the grid
    // position held, read again in the new zone.
    ZoneOutcome SetZone(std::int32_t zone);
    // A typed date: false (DecimalDate 0, no results) outside 1900.0..2030.0.
    bool SetDate(float date);
    // A typed elevation (km): false (Elevation 0, no results) outside -1..600 km.
    bool SetElevation(double elevationKm);
    // Another datum: the position is shifted from the old datum and projected again.
    void SetDatum(std::int32_t datum);
    // A chosen world quarter (0 South America, 1 Africa/Australia, 2 North America, 3
    // Europa/Asia): the position is mirrored into it. True when the zone changed.
    bool SetQuarter(int index);
    // The models a user asked for; true when results are to be shown again (a date in range).
    bool SetModelSet(ModelSet set);
    // The position of a pixel of one of the four world-quarter maps (180 x 240 degrees at
    // 3 pixels a degree), held within the globe.
    void PositionAtPixel(bool westMap, bool northMap, int x, int y);
    // The start position was set (Longitude, Latitude and possibly Elevation, DecimalDate,
    // Datum): projection, model and world quarter follow. True when the projection was rebuilt
    // (zone or datum changed).
    bool Activate();
};

} // namespace kestrin
