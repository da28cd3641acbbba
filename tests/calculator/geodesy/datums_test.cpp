// The datum and ellipsoid tables and their lookups.

#include "geodesy/datums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kestrin {
namespace {

TEST(DatumTables, EveryDatumNamesAnEllipsoidOfTheTableAndNamesFitTheirFields) {
    for (const Datum& datum : kDatums) {
        EXPECT_NE(findEllipsoid(datum.ellipsoid), nullptr) << datum.name;
        EXPECT_LE(std::strlen(datum.name), 31u) << datum.name;
    }
    for (const Ellipsoid& ellipsoid : kEllipsoids) {
        EXPECT_LE(std::strlen(ellipsoid.name), 31u) << ellipsoid.name;
        EXPECT_GE(ellipsoid.a, ellipsoid.b) << ellipsoid.name;
    }
}

// Rows the calculator depends on elsewhere: the default datum, the fallback
// datum, the one fractional shift, and the two ellipsoids whose figures
// differ from other published values for the same name.
TEST(DatumTables, RowsTheCalculatorRelyOn) {
    const Datum* nad27 = findDatum(kDefaultDatum);
    ASSERT_NE(nad27, nullptr);
    EXPECT_STREQ(nad27->name, "North American 1927");
    EXPECT_STREQ(findEllipsoid(nad27->ellipsoid)->name, "Clarke 1866");
    EXPECT_EQ(nad27->dx, -8.0f);
    EXPECT_EQ(nad27->dy, 160.0f);
    EXPECT_EQ(nad27->dz, 176.0f);

    const Datum* wgs84 = findDatum(kFallbackDatum);
    ASSERT_NE(wgs84, nullptr);
    EXPECT_STREQ(wgs84->name, "WGS 1984");
    EXPECT_STREQ(findEllipsoid(wgs84->ellipsoid)->name, "WGS 84");

    EXPECT_EQ(findDatum(21)->dz, -4.5f); // "WGS 1972"

    EXPECT_STREQ(findEllipsoid(13)->name, "Walbeck");
    EXPECT_EQ(findEllipsoid(13)->b, 6356752.314245);
    EXPECT_EQ(findEllipsoid(3)->a, 6378157.5); // "International 1967"
}

TEST(DatumTables, LookupsAnswerNothingOutsideTheTables) {
    for (int index : {-1, kDatumCount, 1000, -2147483647 - 1}) {
        EXPECT_EQ(findDatum(index), nullptr) << index;
    }
    for (int index : {-1, kEllipsoidCount}) {
        EXPECT_EQ(findEllipsoid(index), nullptr) << index;
        EXPECT_TRUE(std::isnan(flattening(index))) << index;
    }
}

// Flattening from the stored axes: Clarke 1866 1/294.978698 (the axes give
// 1/294.9786982), GRS 1980 1/298.257222 to the precision of its stored b, and
// the sphere 0.
TEST(DatumTables, FlatteningComesFromTheAxes) {
    EXPECT_NEAR(1.0 / flattening(0), 294.9786982, 1e-6);
    EXPECT_NEAR(1.0 / flattening(8), 298.257222, 1e-5);
    EXPECT_EQ(flattening(21), 0.0);
}

} // namespace
} // namespace kestrin
