// CalculatorModel: the calculator's state, its recomputation steps and the operation of each
// user change; the program clock, the decimal date of a day, the grid-magnetic angle, the
// declination's uncertainty and MGRS references.
#include "app/calculatormodel.h"

#include "geodesy/datums.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace kestrin {

namespace {

constexpr double RadToDeg = 57.29577951308232;
constexpr double DegToRad = 0.017453292519943295;
constexpr double Pi = 3.14159265358979323846;
constexpr double HalfPi = Pi / 2;
// MGRS is defined on WGS 84: "WGS 1984", the last datum of the list.
constexpr std::int32_t kWgs84Datum = kFallbackDatum;

class SystemClock : public Clock {
public:
    std::time_t now() const override { return std::time(nullptr); }
};

const SystemClock systemClock;
const Clock* currentClock = &systemClock;

} // namespace

const Clock& programClock() {
    return *currentClock;
}

void setProgramClock(const Clock* clock) {
    currentClock = clock ? clock : &systemClock;
}

float decimalDateOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    // 0.0027397260273972603 = 1 / 365
    return float(1900 + local.tm_year + local.tm_yday * 0.0027397260273972603);
}

double gridMagneticAngle(double declinationRad, double convergenceRad) {
    // Grid bearing = magnetic bearing + declination - convergence.
    double angle = declinationRad - convergenceRad;
    if (angle > Pi)
        angle -= 2 * Pi;
    else if (angle <= -Pi)
        angle += 2 * Pi;
    return angle;
}

double declinationUncertaintyDeg(const magnet1& model) {
    // The World Magnetic Model 2025 technical report gives the declination's uncertainty as
    // 0.26 degrees plus a part that grows where the horizontal field is weak: 5417 nT / H
    // (radians converted to degrees in the published figure), added as squares.
    if (familyOf(model) != ModelFamily::Wmm2025 || model.declination == kUndeterminedAngle)
        return std::nan("");
    const double h = model.horizontal;
    if (!(h >= kWarningHorizontalNt))
        return std::nan("");
    const double part = 5417.0 / h;
    return std::sqrt(0.26 * 0.26 + part * part);
}

std::string mgrsReference(double longitudeRad, double latitudeRad) {
    // Degrees rounded to 1e-10 (0.01 mm): a typed 30 or 9 degrees comes back from radians as
    // 29.999999999999996, which would put a zone or band edge on the wrong side.
    const double lat = std::round(latitudeRad * RadToDeg * 1e10) / 1e10;
    const double lon = std::round(longitudeRad * RadToDeg * 1e10) / 1e10;
    if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0))
        return {};
    try {
        int zone = 0;
        bool northp = false;
        double x = 0, y = 0;
        GeographicLib::UTMUPS::Forward(lat, lon, zone, northp, x, y);
        std::string packed;
        GeographicLib::MGRS::Forward(zone, northp, x, y, lat, 5, packed);
        // "10TER9716820358" -> "10T ER 97168 20358"; the polar "ZAH..." -> "Z AH ...".
        if (packed.size() < 13)
            return {};
        const std::size_t digits = packed.size() - 10;
        return packed.substr(0, digits - 2) + " " + packed.substr(digits - 2, 2) + " " +
               packed.substr(digits, 5) + " " + packed.substr(digits + 5, 5);
    } catch (const std::exception&) {
        return {};
    }
}

CalculatorModel::CalculatorModel(ModelSet models) : Models(models) {
    // The projection of the data model: datum 13 at longitude 0, latitude 0.
    Projection = std::make_unique<utm>(Datum, Longitude, Latitude);
    Forward();
    Zone = Projection->get_zone();
    StartTime = programClock().now();
    DecimalDate = StartDate();
    Magnet = makeModel(DecimalDate, float(Longitude), float(Latitude), float(Elevation),
                       MessageText, Models);
    ModelComputed = Magnet->calculate(MessageText);
}

CalculatorModel::CalculatorModel(double longitudeRad, double latitudeRad, double elevationKm,
                                 float date, std::int32_t datum, ModelSet models)
    : Datum(datum), Models(models), Longitude(longitudeRad), Latitude(latitudeRad),
      Elevation(elevationKm), DecimalDate(date) {
    Projection = std::make_unique<utm>(Datum, Longitude, Latitude);
    Forward();
    Zone = Projection->get_zone();
    East = Longitude > 0 ? 1 : 0;
    North = Latitude > 0 ? 1 : 0;
    StartTime = programClock().now();
    ReplaceModel();
}

double CalculatorModel::Declination() const {
    if (!ModelComputed || !Magnet || Magnet->declination == kUndeterminedAngle)
        return std::nan("");
    return double(Magnet->declination);
}

double CalculatorModel::Convergence() const {
    return Projection ? Projection->convergence(Longitude, Latitude) : std::nan("");
}

double CalculatorModel::GridMagneticAngle() const {
    return gridMagneticAngle(Declination(), Convergence());
}

double CalculatorModel::DeclinationChange() const {
    if (std::isnan(Declination()))
        return std::nan("");
    return double(Magnet->declination_change());
}

CompassCaution CalculatorModel::Caution() const {
    if (!ModelComputed || !Magnet)
        return CompassCaution::None;
    return compassCaution(Magnet->horizontal);
}

double CalculatorModel::DeclinationUncertaintyDeg() const {
    if (!ModelComputed || !Magnet)
        return std::nan("");
    return declinationUncertaintyDeg(*Magnet);
}

std::string CalculatorModel::MgrsReference() const {
    if (!(Longitude >= -Pi && Longitude <= Pi && Latitude >= -HalfPi && Latitude <= HalfPi))
        return {};
    double lon = Longitude, lat = Latitude, elevation = Elevation;
    if (Datum != kWgs84Datum) {
        const geo wgs84(kWgs84Datum);
        wgs84.shift_from_datum(Datum, lon, lat, elevation);
        // A shift may carry the position over the antimeridian or a pole.
        lon = wrap_longitude(lon);
        lat = std::clamp(lat, -HalfPi, HalfPi);
    }
    return mgrsReference(lon, lat);
}

void CalculatorModel::RebuildProjection() {
    Projection = std::make_unique<utm>(Datum, Longitude, Latitude);
}

void CalculatorModel::RunModel() {
    Magnet->longitude = static_cast<float>(Longitude);
    Magnet->latitude = static_cast<float>(Latitude);
    Magnet->elevation = static_cast<float>(Elevation);
    if (Magnet->calculate(MessageText))
        ModelComputed = true;
}

void CalculatorModel::ModelToDate() {
    Magnet->date = DecimalDate;
    if (familyOf(*Magnet) != modelFamilyFor(DecimalDate, Models) || !Magnet->calculate(MessageText))
        ReplaceModel();
    else
        ModelComputed = true;
}

void CalculatorModel::ReplaceModel() {
    Magnet = makeModel(DecimalDate, float(Longitude), float(Latitude), float(Elevation),
                       MessageText, Models);
    // The constructor's own calculate reports nothing; asking again with the same inputs tells
    // whether the new model has outputs.
    ModelComputed = Magnet->calculate(MessageText);
}

void CalculatorModel::Forward() {
    Projection->forward(Longitude, Latitude, Easting, Northing);
}

bool CalculatorModel::FollowZone() {
    if (!Projection->outside_zone(Longitude, Latitude))
        return false;
    RebuildProjection();
    Zone = Projection->get_zone();
    return true;
}

bool CalculatorModel::GeographicUpdate() {
    const bool zoneChanged = FollowZone();
    Forward();
    RunModel();
    return zoneChanged;
}

bool CalculatorModel::SetLongitude(double longitudeRad, bool& zoneChanged) {
    Longitude = longitudeRad;
    zoneChanged = false;
    if (!(Longitude >= -Pi && Longitude <= Pi)) {
        ClearGrid();
        return false;
    }
    zoneChanged = GeographicUpdate();
    return true;
}

bool CalculatorModel::SetLatitude(double latitudeRad, bool& zoneChanged) {
    Latitude = latitudeRad;
    zoneChanged = false;
    if (!(Latitude >= -HalfPi && Latitude <= HalfPi)) {
        ClearGrid();
        return false;
    }
    zoneChanged = GeographicUpdate();
    return true;
}

void CalculatorModel::ClearGrid() {
    Easting = 0;
    Northing = 0;
}

void CalculatorModel::ClearGeographic() {
    Longitude = 0;
    Latitude = 0;
    Zone = 0;
}

CalculatorModel::EastingOutcome CalculatorModel::SetEasting(double eastingM, bool stepped) {
    Easting = eastingM;
    Projection->inverse(Easting, Northing, Longitude, Latitude);
    if (Projection->outside_zone(Longitude, Latitude)) {
        if (!stepped)
            return EastingOutcome::LeftZone;
        RebuildProjection();
        Forward();
        Zone = Projection->get_zone();
        RunModel();
        return EastingOutcome::NextZone;
    }
    Zone = Projection->get_zone();
    RunModel();
    return EastingOutcome::InZone;
}

bool CalculatorModel::SetNorthing(double northingM) {
    Northing = northingM;
    Projection->inverse(Easting, Northing, Longitude, Latitude);
    bool zoneChanged = false;
    if (Projection->outside_zone(Longitude, Latitude)) {
        RebuildProjection();
        Zone = Projection->get_zone();
        Forward();
        zoneChanged = true;
    }
    RunModel();
    return zoneChanged;
}

CalculatorModel::ZoneOutcome CalculatorModel::SetZone(std::int32_t zone) {
    ZoneOutcome outcome;
    const std::int32_t old = Zone;
    Zone = zone;
    if (Zone == 0) {
        // Zone 0 does not exist: it is stepped over toward the other hemisphere's zone 1.
        Zone = old > 0 ? -1 : (old < 0 ? 1 : 0);
        outcome.steppedOverZero = true;
    }
    if (Zone < -60 || Zone > 60) {
        ClearGeographic();
        outcome.outOfRange = true;
        return outcome;
    }
    // The zone's western edge, moved 0.0001 rad east into the zone.
    Longitude = (std::abs(Zone) - 31) * 6 * DegToRad + 0.0001;
    if ((Latitude < 0 && Zone > 0) || (Latitude > 0 && Zone < 0))
        Latitude = -Latitude;
    if ((East && Zone >= -30 && Zone <= 30) || (!East && (Zone > 30 || Zone < -30))) {
        East = !East;
        outcome.quarterChanged = true;
    }
    if ((North && Zone < 0) || (!North && Zone > 0)) {
        North = !North;
        outcome.quarterChanged = true;
    }
    RebuildProjection();
    // The grid position stays and is read again in the new zone.
    Projection->inverse(Easting, Northing, Longitude, Latitude);
    RunModel();
    return outcome;
}

bool CalculatorModel::SetDate(float date) {
    DecimalDate = date;
    if (!(DecimalDate >= kFirstModelDate && DecimalDate <= kLastModelDate)) {
        DecimalDate = 0.0f;
        return false;
    }
    ModelToDate();
    return true;
}

bool CalculatorModel::SetElevation(double elevationKm) {
    Elevation = elevationKm;
    if (!(Elevation >= -1.0 && Elevation <= 600.0)) {
        Elevation = 0.0;
        return false;
    }
    RunModel();
    return true;
}

void CalculatorModel::SetDatum(std::int32_t datum) {
    const std::int32_t old = Datum;
    Datum = datum;
    RebuildProjection();
    Projection->shift_from_datum(old, Longitude, Latitude, Elevation);
    Forward();
}

bool CalculatorModel::SetQuarter(int index) {
    East = index % 2;
    North = index / 2;
    if ((East && Longitude < 0) || (!East && Longitude > 0))
        Longitude = -Longitude;
    if ((North && Latitude < 0) || (!North && Latitude > 0))
        Latitude = -Latitude;
    const bool zoneChanged = FollowZone();
    Forward();
    RunModel();
    return zoneChanged;
}

bool CalculatorModel::SetModelSet(ModelSet set) {
    Models = set;
    if (!(DecimalDate >= kFirstModelDate && DecimalDate <= kLastModelDate))
        return false; // the results stay empty until a date in range is entered
    Magnet->longitude = static_cast<float>(Longitude);
    Magnet->latitude = static_cast<float>(Latitude);
    Magnet->elevation = static_cast<float>(Elevation);
    ModelToDate();
    return true;
}

void CalculatorModel::PositionAtPixel(bool westMap, bool northMap, int x, int y) {
    const double lonDeg = westMap ? -(540 - x) / 3.0 : x / 3.0;
    const double latDeg = northMap ? (240 - y) / 3.0 : -y / 3.0;
    Longitude = std::clamp(lonDeg * DegToRad, -Pi, Pi);
    Latitude = std::clamp(latDeg * DegToRad, -HalfPi, HalfPi);
}

bool CalculatorModel::Activate() {
    bool rebuilt = false;
    if (Projection->outside_zone(Longitude, Latitude) || Projection->datum_index() != Datum) {
        RebuildProjection();
        Zone = Projection->get_zone();
        rebuilt = true;
    }
    Forward();
    RunModel();
    // The start position may bring its own date (the saved settings); the model follows it, so
    // that the declination shown belongs to the date shown.
    if (Magnet->date != DecimalDate) {
        if (DecimalDate >= kFirstModelDate && DecimalDate <= kLastModelDate)
            ModelToDate();
        else
            ModelComputed = false; // no model answers for the date shown
    }
    North = Latitude > 0 ? 1 : 0;
    East = Longitude > 0 ? 1 : 0;
    return rebuilt;
}

} // namespace kestrin
