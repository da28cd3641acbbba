// The batch calculator's datum field, UTM columns, inverse and shift lines and the report.
#include "app/cli/geodesy_columns.h"

#include "geodesy/datums.h"
#include "geodesy/projection.h"

#include <cmath>
#include <cstdio>

namespace kestrin::cli {
namespace {

// The same degree and radian factors as the field columns.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
constexpr char kInverseReason[] = "expected EASTING NORTHING ZONE [DATUM]";
constexpr char kShiftReason[] = "expected LON LAT ELEV_M";
constexpr char kReportReason[] = "expected LON LAT [DATE [ELEV_M [DATUM]]]";
// A prefix; the offending field is appended after it.
constexpr char kDatumReason[] = "datum outside 0 to 22: ";

} // namespace

// A numeric field must be a whole number from 0 up to kDatumCount: "13" and "13.0" give 13, while
// "13.5" or "-1" give nothing. A number out of range is never retried as a name.
std::optional<int> parseDatum(std::string_view field) {
    if (const auto value = parseNumber(field)) {
        if (!(*value >= 0.0 && *value < kDatumCount) || *value != std::floor(*value))
            return std::nullopt;
        return static_cast<int>(*value);
    }
    // A name as listed, compared without regard to case and spaces.
    const auto folded = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == ' ' || c == '\t')
                continue;
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return out;
    };
    const std::string wanted = folded(field);
    // Guards against empty text matching a name that folds to nothing.
    if (wanted.empty())
        return std::nullopt;
    // The first datum in index order whose folded name matches wins.
    for (int i = 0; i < kDatumCount; ++i) {
        if (folded(kDatums[i].name) == wanted)
            return i;
    }
    return std::nullopt;
}

GridColumns computeGrid(double longitudeDeg, double latitudeDeg, int datum) {
    const double lon = longitudeDeg * kRadPerDeg;
    const double lat = latitudeDeg * kRadPerDeg;
    // Built from the position itself, so the projection picks the zone that contains it; forward
    // writes easting and northing through its out-parameters.
    const utm projection(datum, lon, lat);
    GridColumns columns;
    columns.zone = projection.get_zone();
    projection.forward(lon, lat, columns.eastingM, columns.northingM);
    columns.convergenceDeg = projection.convergence(lon, lat) * kDegPerRad;
    return columns;
}

std::string formatGridColumns(const GridColumns& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %.4f %.4f %.6f", c.zone, c.eastingM, c.northingM,
                  c.convergenceDeg);
    return text;
}

LineResult processInverseLine(std::string_view line, int datum) {
    const auto fields = splitFields(line);
    if (fields.empty())
        return {true, ""};
    if (fields.size() < 3 || fields.size() > 4)
        return {false, std::string("error: ") + kInverseReason};
    double values[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto v = parseNumber(fields[i]);
        if (!v)
            return {false, "error: not a number: " + std::string(fields[i])};
        values[i] = *v;
    }
    // Zones as the calculator numbers them: 1 to 60, and 61 for +180 degrees.
    const double zone = values[2];
    // The zone must be whole, with a magnitude from 1 to 61; its sign chooses the hemisphere,
    // negative for south.
    if (!(std::fabs(zone) >= 1.0 && std::fabs(zone) <= 61.0) || zone != std::floor(zone))
        return {false, "error: zone outside 1 to 61 or -61 to -1: " + std::string(fields[2])};
    if (fields.size() == 4) {
        const auto d = parseDatum(fields[3]);
        if (!d)
            return {false, "error: " + std::string(kDatumReason) + std::string(fields[3])};
        datum = *d;
    }
    // A position on the zone's central meridian, in its hemisphere, selects that zone.
    const double magnitude = std::fabs(zone);
    // The central meridian is 6 * |zone| - 183 degrees; zone 16 gives -87. The latitude argument
    // is in radians, so ±0.5 is about ±28.6 degrees, inside the chosen hemisphere.
    const utm projection(datum, (6.0 * magnitude - 183.0) * kRadPerDeg, zone < 0 ? -0.5 : 0.5);
    double lon = 0, lat = 0;
    const ErrorText error = projection.inverse(values[0], values[1], lon, lat);
    // A set ErrorText from the inverse becomes the error line, with its message after "error: ".
    if (error)
        return {false, std::string("error: ") + error.c_str()};
    char text[96];
    std::snprintf(text, sizeof text, "%.10f %.10f", lon * kDegPerRad, lat * kDegPerRad);
    return {true, text};
}

// FROM and TO were already checked by parseArguments. Lines take exactly three fields, with the
// same longitude, latitude and elevation ranges as field lines but no date.
LineResult processShiftLine(std::string_view line, int from, int to) {
    const auto fields = splitFields(line);
    if (fields.empty())
        return {true, ""};
    if (fields.size() != 3)
        return {false, std::string("error: ") + kShiftReason};
    double values[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto v = parseNumber(fields[i]);
        if (!v)
            return {false, "error: not a number: " + std::string(fields[i])};
        values[i] = *v;
    }
    if (!(values[0] >= -180.0 && values[0] <= 180.0))
        return {false, "error: longitude outside -180 to 180"};
    if (!(values[1] >= -90.0 && values[1] <= 90.0))
        return {false, "error: latitude outside -90 to 90"};
    if (!(values[2] >= kMinElevationM && values[2] <= kMaxElevationM))
        return {false, "error: elevation outside -1000 to 600000 m"};
    const geo target(to);
    double lon = values[0] * kRadPerDeg, lat = values[1] * kRadPerDeg;
    double elevationKm = values[2] / 1000.0;
    // Changes lon, lat and elevationKm in place from datum `from` to the target's datum; the
    // height is handled in km and written back in metres.
    target.shift_from_datum(from, lon, lat, elevationKm);
    char text[128];
    std::snprintf(text, sizeof text, "%.10f %.10f %.4f", lon * kDegPerRad, lat * kDegPerRad,
                  elevationKm * 1000.0);
    return {true, text};
}

// Between two and five arguments are accepted. A missing DATE or ELEV_M is filled with the text
// "2000" or "0", so parsePosition applies the same range checks as to a typed line.
std::optional<std::string> reportFor(std::span<const std::string_view> arguments, int datum,
                                     std::string& error) {
    if (arguments.size() < 2 || arguments.size() > 5) {
        error = kReportReason;
        return std::nullopt;
    }
    // LON LAT [DATE [ELEV_M]] follow the rules of a field line.
    const std::size_t positionFields = arguments.size() > 4 ? 4 : arguments.size();
    for (std::size_t i = 0; i < positionFields; ++i) {
        if (!parseNumber(arguments[i])) {
            error = "not a number: " + std::string(arguments[i]);
            return std::nullopt;
        }
    }
    std::string_view fields[4] = {arguments[0], arguments[1], "2000", "0"};
    for (std::size_t i = 2; i < positionFields; ++i)
        fields[i] = arguments[i];
    const auto position = parsePosition(fields, error);
    if (!position)
        return std::nullopt;
    // A fifth argument overrides the --datum datum.
    if (arguments.size() == 5) {
        const auto d = parseDatum(arguments[4]);
        if (!d) {
            error = kDatumReason + std::string(arguments[4]);
            return std::nullopt;
        }
        datum = *d;
    }
    const double lon = position->longitudeDeg * kRadPerDeg;
    const double lat = position->latitudeDeg * kRadPerDeg;
    utm projection(datum, lon, lat);
    // The projection writes its report into a fixed buffer of kReportCapacity bytes, which is then
    // copied into the returned string.
    char text[kReportCapacity];
    projection.report(text, sizeof text);
    return std::string(text);
}

} // namespace kestrin::cli
