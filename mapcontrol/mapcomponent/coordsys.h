// Coordinate systems of the map component, on PROJ (through GDAL's OGRSpatialReference).
//
// A system is made from a numeric code of PROJ's database (EPSG first, then ESRI: 4008,
// 4326, 32210, 32201-32260, 32301-32360, 102100 ...), from WKT (OGC or ESRI), from a ".prj"
// file or from an ArcInfo coverage's "prj.adf". Names of units, datums and spheroids are
// spelt as ESRI's WKT spells them ("Meter", "Foot", "Foot_US", "Degree", "D_WGS_1972",
// "Clarke_1866"), because callers compare the unit name with "Meter".
// Geographic systems always take x = longitude and y = latitude in degrees (of their unit).
// Factories answer null on an unknown code or unreadable input; nothing here throws.
#pragma once

#include "mapcomponent/shapes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace fenmap {

class CoordSys;
using CoordSysPtr = std::shared_ptr<const CoordSys>;

// GeoTIFF projection parameter keys (GeoTIFF 1.0 specification, section 6.2.3), by which a
// projection's parameters are read with CoordSys::parameter().
enum class ProjParm : int {
    StdParallel1 = 3078,
    StdParallel2 = 3079,
    NatOriginLong = 3080,
    NatOriginLat = 3081,
    FalseEasting = 3082,
    FalseNorthing = 3083,
    FalseOriginLong = 3084,
    FalseOriginLat = 3085,
    FalseOriginEasting = 3086,
    FalseOriginNorthing = 3087,
    CenterLong = 3088,
    CenterLat = 3089,
    CenterEasting = 3090,
    CenterNorthing = 3091,
    ScaleAtNatOrigin = 3092,
    ScaleAtCenter = 3093,
    AzimuthAngle = 3094,
    StraightVertPoleLong = 3095,
};

class CoordSys {
public:
    // An entry of the catalogue of systems: the database name and its numeric code.
    struct Entry {
        QString name;
        int code = 0;
        QString authority; // "EPSG" or "ESRI"
    };

    // Any projected or geographic system by code (EPSG numbering first, then ESRI's own
    // codes); null when the code is unknown or names something else (a vertical system).
    static CoordSysPtr fromCode(int code);
    // The same, but null unless the system is of the asked kind.
    static CoordSysPtr projected(int code);
    static CoordSysPtr geographic(int code);
    // From WKT (OGC WKT1, WKT2 or ESRI WKT); null for anything else (garbage, empty text).
    static CoordSysPtr fromWkt(const QString& wkt);
    // From a ".prj" file holding ESRI or OGC WKT; null when unreadable or not a system.
    static CoordSysPtr fromPrjFile(const QString& path);
    // From an ArcInfo "prj.adf" (the keyword form: Projection UTM, Zone 34, Datum WGS84 ...);
    // null when unreadable.
    static CoordSysPtr fromArcInfoPrj(const QString& path);

    // All projected and all geographic 2-D systems of the database (EPSG, then ESRI codes
    // that EPSG lacks), non-deprecated, in code order. Built once and cached.
    static const std::vector<Entry>& projectedSystems();
    static const std::vector<Entry>& geographicSystems();
    // The same as list texts: name, "[", code, "]".
    static QStringList projectedSystemNames();
    static QStringList geographicSystemNames();

    // GeoTIFF name of a parameter key ("FalseEasting" for 3082); empty for an unknown key.
    static QString parameterKeyName(int key);
    // The parameter entries a projection type uses, each as "moParm_" + key name + "[" + key
    // + "]", in the order of the GeoTIFF projection definition; empty for an unknown type.
    static QStringList parameterNames(int projectionType);

    bool isProjected() const { return mProjected; }
    // The system's name as the database or the WKT names it ("WGS 72 / UTM zone 10N").
    QString name() const { return mName; }
    // The numeric code (EPSG or ESRI) found for the system; 0 for a custom one.
    int typeCode() const { return mCode; }
    // Linear unit of a projected system or angular unit of a geographic one, ESRI spelling.
    QString unitName() const { return mUnitName; }
    // Metres (projected) or radians (geographic) per unit.
    double unitFactor() const { return mUnitFactor; }
    // ESRI projection name ("Transverse_Mercator") and GeoTIFF coordinate transformation code
    // (1 for Transverse Mercator); empty and 0 for a geographic system or an unknown method.
    QString projectionName() const { return mProjectionName; }
    int projectionType() const { return mProjectionType; }
    // Names of the geographic system, its datum and its spheroid (ESRI spelling).
    QString geographicName() const { return mGeographicName; }
    QString datumName() const { return mDatumName; }
    QString spheroidName() const { return mSpheroidName; }
    double semiMajorAxisM() const { return mSemiMajor; }
    double inverseFlattening() const { return mInvFlattening; }
    // The geographic system underlying this one (itself for a geographic system).
    CoordSysPtr geographicSystem() const;
    // A projection parameter by GeoTIFF key (ProjParm): angles in degrees, false easting and
    // northing in the system's unit, scale factors as ratios. NaN when the projection does
    // not use the parameter; 0 for any parameter of a geographic system.
    double parameter(int key) const;
    double parameter(ProjParm key) const { return parameter(static_cast<int>(key)); }

    QString toEsriWkt() const { return mEsriWkt; }
    QString toWkt() const { return mWkt; } // WKT2:2019
    // Writes the ESRI WKT into a ".prj" file (one line, no line end, as ArcGIS writes it);
    // false when the file cannot be written.
    bool exportToPrj(const QString& path) const;
    // True when both describe the same system (same code, or equivalent definitions).
    bool isSame(const CoordSys& other) const;
    // Where the system is meant to be used, as the EPSG registry (through PROJ) records it:
    // {west, south, east, north} in degrees of longitude and latitude, west greater than
    // east for an area across the 180th meridian. Nullopt when none is recorded.
    std::optional<std::array<double, 4>> areaOfUseDegrees() const;

    // The shape converted from the system `from` into this one: a new shape of the same
    // type, except an ellipse, which becomes a polygon. Rectangles have their edges
    // densified so the result bounds the converted area. Null on failure (a point outside
    // the domain of the projection).
    ShapePtr convert(const Shape& shape, const CoordSys& from) const;
    // Typed forms of convert(); null on failure.
    PointPtr convertPoint(const Point& p, const CoordSys& from) const;
    LinePtr convertLine(const Line& line, const CoordSys& from) const;
    PolygonPtr convertPolygon(const Polygon& polygon, const CoordSys& from) const;
    // In-place conversion of raw coordinates (x, y arrays of n values); false when any point
    // fails, in which case the arrays are left unchanged.
    bool convertCoordinates(double* x, double* y, std::size_t n, const CoordSys& from) const;
    // Sets up the conversion from `from` into `to` for the process: PROJ's search for the
    // operation (tens of milliseconds across datums) is made once, and conversions between the
    // two in any thread start from it afterwards. A program that knows which systems it will
    // meet calls this from a thread of its own ahead of time; a conversion that comes while
    // the set-up runs waits for it. Conversions do the same set-up themselves when needed.
    static void prepareConversion(const CoordSys& from, const CoordSys& to);

    // Internal: build from an OGRSpatialReference handle (takes a clone).
    static CoordSysPtr fromOgr(const void* ogrSpatialReference);
    // Internal: the OGRSpatialReference handle (owned by this object).
    const void* ogrHandle() const { return mSrs.get(); }

    ~CoordSys();

private:
    CoordSys() = default;
    static CoordSysPtr makeFromCode(int code);
    struct SrsDeleter {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, SrsDeleter> mSrs;
    bool mProjected = false;
    QString mName;
    int mCode = 0;
    QString mUnitName;
    double mUnitFactor = 1.0;
    QString mProjectionName;
    int mProjectionType = 0;
    QString mGeographicName;
    QString mDatumName;
    QString mSpheroidName;
    double mSemiMajor = 0.0;
    double mInvFlattening = 0.0;
    QString mEsriWkt;
    QString mWkt;
};

} // namespace fenmap
