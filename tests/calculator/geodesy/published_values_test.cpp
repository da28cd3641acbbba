// The ellipsoid and datum tables against values published elsewhere, so that a mistyped axis
// or shift cannot pass: every ellipsoid against PROJ's named ellipsoid of the same figure, every
// datum shift against the DMA/NIMA Molodensky parameters (NIMA TR8350.2, 3rd edition, Appendix
// B, as the EPSG dataset records them; each row names its EPSG transformation, which the test
// also reads from PROJ's database). Where the calculator's tables keep another figure on
// purpose, the row lists the published value beside the kept one; any other difference fails.

#include "geodesy/datums.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace kestrin {
namespace {

struct ContextDeleter {
    void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};
struct PjDeleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};

// PROJ's named ellipsoid for each table entry ("cs2cs -le") or the EPSG dataset's ellipsoid,
// and the axes kept on purpose where they differ from it.
struct PublishedEllipsoid {
    int index;
    const char* proj; // PROJ +ellps name, or "EPSG:code" of the EPSG dataset
    // Kept on purpose: NaN where the table must equal PROJ's figure within 1 mm.
    double keptA, keptB;
    const char* why;
};

constexpr double None = std::numeric_limits<double>::quiet_NaN();

const PublishedEllipsoid Ellipsoids[] = {
    {0, "clrk66", None, None, nullptr},
    // Clarke 1880 (RGS), 1/f = 293.465, as DMA TR8350.2 lists it; PROJ's clrk80 is the
    // modified figure 1/f = 293.4663.
    {1, "EPSG:7012", None, None, nullptr},
    {2, "bessel", None, None, nullptr},
    {3, "new_intl", None, None, nullptr},
    {4, "intl", None, None, nullptr},
    {5, "WGS72", None, None, nullptr},
    {6, "evrst30", None, None, nullptr},
    {7, "WGS66", None, None, nullptr},
    {8, "GRS80", None, None, nullptr},
    {9, "WGS84", None, None, nullptr},
    {10, "airy", None, None, nullptr},
    {11, "evrst48", None, None, nullptr},
    // PROJ: b = 6356034.446
    {12, "mod_airy", 6377340.189, 6356034.448, "Modified Airy keeps b = 6356034.448"},
    // PROJ: a = 6376896.0, b = 6355834.8467
    {13, "walbeck", 6378137.0, 6356752.314245, "Walbeck carries the WGS 84 axes"},
    {14, "SEasia", None, None, nullptr},
    {15, "aust_SA", None, None, nullptr},
    {16, "krass", None, None, nullptr},
    {17, "hough", None, None, nullptr},
    {18, "fschr60", None, None, nullptr},
    {19, "fschr68", None, None, nullptr},
    {20, "aust_SA", None, None, nullptr},
    {21, "sphere", None, None, nullptr},
};
static_assert(std::size(Ellipsoids) == kEllipsoidCount);

TEST(PublishedValues, EveryEllipsoidMatchesPROJsNamedEllipsoid) {
    std::unique_ptr<PJ_CONTEXT, ContextDeleter> ctx(proj_context_create());
    for (const PublishedEllipsoid& p : Ellipsoids) {
        const Ellipsoid& e = kEllipsoids[std::size_t(p.index)];
        const std::string name = p.proj;
        std::unique_ptr<PJ, PjDeleter> ellipsoid;
        if (name.starts_with("EPSG:")) {
            ellipsoid.reset(proj_create_from_database(ctx.get(), "EPSG", name.substr(5).c_str(),
                                                      PJ_CATEGORY_ELLIPSOID, 0, nullptr));
        } else {
            const std::string definition = "+proj=longlat +type=crs +ellps=" + name;
            std::unique_ptr<PJ, PjDeleter> crs(proj_create(ctx.get(), definition.c_str()));
            ASSERT_NE(crs, nullptr) << definition;
            ellipsoid.reset(proj_get_ellipsoid(ctx.get(), crs.get()));
        }
        ASSERT_NE(ellipsoid, nullptr) << name;
        double a = 0, b = 0, invf = 0;
        int computed = 0;
        ASSERT_TRUE(
            proj_ellipsoid_get_parameters(ctx.get(), ellipsoid.get(), &a, &b, &computed, &invf));
        if (std::isnan(p.keptA)) {
            EXPECT_NEAR(e.a, a, 1e-3) << e.name << " against " << p.proj;
            EXPECT_NEAR(e.b, b, 1e-3) << e.name << " against " << p.proj;
        } else {
            // The kept figure stands, and it does differ from PROJ's.
            EXPECT_EQ(e.a, p.keptA) << p.why;
            EXPECT_EQ(e.b, p.keptB) << p.why;
            EXPECT_FALSE(std::fabs(e.a - a) < 1e-3 && std::fabs(e.b - b) < 1e-3) << p.why;
        }
    }
}

// DMA/NIMA TR8350.2 Molodensky parameters, local datum to WGS 84, metres, with the EPSG
// transformation that records them.
struct PublishedShift {
    int index;
    int epsg; // EPSG coordinate operation code
    double dx, dy, dz;
    const char* why; // non-null where the table keeps another shift on purpose
};

const PublishedShift Shifts[] = {
    {0, 1100, -166, -15, 204, "Adindan keeps -162, -12, 206 (an earlier mean solution)"},
    {1, 1113, -143, -90, -294, nullptr},
    {2, 1122, -160, -6, -302, "Arc 1960 keeps -160, -8, -300 (an earlier mean solution)"},
    {3, 1108, -133, -48, 148, nullptr},
    {4, 1109, -134, -48, 149, nullptr},
    {5, 15802, -104, -129, 239, nullptr},
    {6, 1128, -136, -108, -292, nullptr},
    {7, 1133, -87, -98, -121, nullptr},
    {8, 15752, -86, -98, -119, nullptr},
    {9, 1151, 84, -22, 209, nullptr},
    {10, 0, -156, -271, -189, nullptr}, // TR8350.2 "Hong Kong 1963"; no EPSG record
    {11, 1152, -637, -549, -203, "Hu Tzu Shan keeps -634, -549, -201 (an earlier solution)"},
    {12, 1156, 295, 736, 257, "Indian keeps 289, 734, 257 (an earlier India-Nepal solution)"},
    {13, 1173, -8, 160, 176, nullptr},
    {14, 1188, 0, 0, 0, nullptr},
    {15, 1256, -346, -1, 224, nullptr},
    {16, 1195, 375, -111, 431, nullptr},
    {17, 1254, 28, -130, -95, "Pulkovo 1942 keeps 27, -135, -89 (an earlier solution)"},
    {18, 1201, -288, 175, -376, nullptr},
    {19, 1864, -57, 1, -41, nullptr},
    {20, 1231, -148, 507, 685, "Tokyo keeps -128, 481, 664"},
    {21, 1237, 0, 0, 4.5, "WGS 1972 keeps dz = -4.5, the opposite sign"},
    {22, 0, 0, 0, 0, nullptr}, // WGS 84 itself
};
static_assert(std::size(Shifts) == kDatumCount);

TEST(PublishedValues, EveryDatumShiftMatchesTheDmaTable) {
    std::unique_ptr<PJ_CONTEXT, ContextDeleter> ctx(proj_context_create());
    for (const PublishedShift& p : Shifts) {
        const Datum& d = kDatums[std::size_t(p.index)];
        if (p.epsg != 0) {
            // The row is the EPSG dataset's record of the published figures.
            std::unique_ptr<PJ, PjDeleter> op(
                proj_create_from_database(ctx.get(), "EPSG", std::to_string(p.epsg).c_str(),
                                          PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr));
            ASSERT_NE(op, nullptr) << "EPSG:" << p.epsg;
            double values[7] = {};
            ASSERT_TRUE(proj_coordoperation_get_towgs84_values(ctx.get(), op.get(), values, 7, 0))
                << "EPSG:" << p.epsg;
            EXPECT_EQ(values[0], p.dx) << "EPSG:" << p.epsg;
            EXPECT_EQ(values[1], p.dy) << "EPSG:" << p.epsg;
            EXPECT_EQ(values[2], p.dz) << "EPSG:" << p.epsg;
        }
        const bool same = double(d.dx) == p.dx && double(d.dy) == p.dy && double(d.dz) == p.dz;
        if (p.why)
            EXPECT_FALSE(same) << d.name << ": " << p.why;
        else
            EXPECT_TRUE(same) << d.name << " keeps " << d.dx << ", " << d.dy << ", " << d.dz
                              << "; published " << p.dx << ", " << p.dy << ", " << p.dz;
    }
}

} // namespace
} // namespace kestrin
