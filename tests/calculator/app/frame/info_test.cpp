// The text of Help > Info for a real projection and both kinds of model.
#include "fieldmodel/magnet.h"
#include "geodesy/projection.h"
#include "app/frame/report.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrin {
namespace {

constexpr double degree = 0.017453292519943295;

TEST(Info, NorthAmerican1927Zone16WithEitherModel) {
    // Datum 13 is "North American 1927"; 90 degrees west lies in zone 16.
    utm projection(13, -90 * degree, 45 * degree);
    // The report is written into a zeroed buffer of kReportCapacity characters, and report() is
    // given that size so it can bound the text.
    char report[kReportCapacity] = {};
    projection.report(report, sizeof report);

    // 90 degrees west lies in zone 16, whose central meridian is -87 degrees, so this text checks
    // both the zone choice and the Clarke 1866 ellipsoid figures of datum 13.
    const std::string expectedReport =
        "\n"
        "UNIVERSAL TRANSVERSE MERCATOR (UTM) PROJECTION PARAMETERS:\n"
        "\n"
        "   Datum:     North American 1927\n"
        "   Ellipsoid:     Clarke 1866\n"
        "   Offset dx,dy and dz:       -8.0, 160.0, 176.0\n"
        "   Zone:      16\n"
        "   Semi-Major Axis of Ellipsoid:     6378206.400000 meters\n"
        "   Semi-Minor Axis of Ellipsoid:     6356583.800000 meters\n"
        "   Ellipsoid Flattening:     0.003390\n"
        "   Scale Factor at C. Meridian:      0.999600\n"
        "   Longitude of Central Meridian:     -87.000000 degrees\n";

    char message[kMessageBufferSize] = {};
    // The models take float radians, made from the same double angles the projection was given.
    const float lon = float(-90 * degree);
    const float lat = float(45 * degree);
    struct Case {
        std::unique_ptr<magnet1> model;
        const char* line;
    };
    // Each case pairs a model with the line projectionInfoText should append, built from that
    // model's model_name.
    Case cases[2];
    cases[0] = {std::make_unique<magnet2>(2001.5f, lon, lat, 0.0f, message),
                "   Magenetic model: WMM2000\n"};
    cases[1] = {std::make_unique<magnet1>(1987.25f, lon, lat, 0.0f, message),
                "   Magenetic model: DGRF85\n"};
    // Both cases share one projection report, so only the last line differs.
    for (const Case& c : cases)
        EXPECT_EQ(projectionInfoText(report, c.model->model_name), expectedReport + c.line);
}

} // namespace
} // namespace kestrin
