// CoordSys on OGRSpatialReference: making systems from codes, WKT and .prj files, the
// catalogue, GeoTIFF parameters, ESRI unit spellings and conversion of coordinates and shapes.
#include "mapcomponent/coordsys.h"

#include "mapcomponent/gdalsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <ogr_spatialref.h>
#include <proj.h>

namespace fenmap {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

OGRSpatialReference* srsOf(const CoordSys& cs) {
    return static_cast<OGRSpatialReference*>(const_cast<void*>(cs.ogrHandle()));
}

// The name inside the first node `key["name"` of a WKT text, or the last one when `last`.
QString wktNodeName(const QString& wkt, const QString& key, bool last = false) {
    const QString open = key + "[\"";
    const qsizetype at = last ? wkt.lastIndexOf(open) : wkt.indexOf(open);
    if (at < 0) {
        return {};
    }
    const qsizetype from = at + open.size();
    const qsizetype to = wkt.indexOf('"', from);
    return to < 0 ? QString() : wkt.mid(from, to - from);
}

// GeoTIFF coordinate transformation codes (GeoTIFF 1.0, section 6.3.3.3) of the OGC WKT1
// projection names that GDAL uses (ogr_srs_api.h SRS_PT_*).
struct ProjectionCode {
    const char* wktName;
    int ctCode;
};
const ProjectionCode kProjectionCodes[] = {
    {"Transverse_Mercator", 1},
    {"Hotine_Oblique_Mercator", 3},
    {"Hotine_Oblique_Mercator_Azimuth_Center", 3},
    {"Hotine_Oblique_Mercator_Two_Point_Natural_Origin", 3},
    {"Laborde_Oblique_Mercator", 4},
    {"Mercator_1SP", 7},
    {"Mercator_2SP", 7},
    {"Lambert_Conformal_Conic_2SP", 8},
    {"Lambert_Conformal_Conic_2SP_Belgium", 8},
    {"Lambert_Conformal_Conic_1SP", 9},
    {"Lambert_Azimuthal_Equal_Area", 10},
    {"Albers_Conic_Equal_Area", 11},
    {"Azimuthal_Equidistant", 12},
    {"Equidistant_Conic", 13},
    {"Stereographic", 14},
    {"Polar_Stereographic", 15},
    {"Oblique_Stereographic", 16},
    {"Equirectangular", 17},
    {"Cassini_Soldner", 18},
    {"Gnomonic", 19},
    {"Miller_Cylindrical", 20},
    {"Orthographic", 21},
    {"Polyconic", 22},
    {"Robinson", 23},
    {"Sinusoidal", 24},
    {"VanDerGrinten", 25},
    {"New_Zealand_Map_Grid", 26},
    {"Transverse_Mercator_South_Orientated", 27},
};

// GeoTIFF projection parameter keys (GeoTIFF 1.0, section 6.2.3) with the OGC WKT1 parameter
// names that carry them, tried in order: a key stands for the same role in every projection
// (3080 is the longitude of the origin whether the projection calls it central_meridian or
// longitude_of_center), which is how GDAL's GeoTIFF writer maps them too.
struct ParameterKey {
    int key;
    const char* name;
    std::array<const char*, 4> wktNames;
};
const ParameterKey kParameterKeys[] = {
    {3078, "StandardParallel1", {"standard_parallel_1", nullptr, nullptr, nullptr}},
    {3079, "StandardParallel2", {"standard_parallel_2", nullptr, nullptr, nullptr}},
    {3080,
     "OriginLongitude",
     {"central_meridian", "longitude_of_origin", "longitude_of_center", nullptr}},
    {3081, "OriginLatitude", {"latitude_of_origin", "latitude_of_center", nullptr, nullptr}},
    {3082, "FalseEasting", {"false_easting", nullptr, nullptr, nullptr}},
    {3083, "FalseNorthing", {"false_northing", nullptr, nullptr, nullptr}},
    {3084,
     "FalseOriginLongitude",
     {"longitude_of_origin", "central_meridian", "longitude_of_center", nullptr}},
    {3085, "FalseOriginLatitude", {"latitude_of_origin", "latitude_of_center", nullptr, nullptr}},
    {3086, "FalseOriginEasting", {"false_easting", nullptr, nullptr, nullptr}},
    {3087, "FalseOriginNorthing", {"false_northing", nullptr, nullptr, nullptr}},
    {3088,
     "CenterLongitude",
     {"longitude_of_center", "central_meridian", "longitude_of_origin", nullptr}},
    {3089, "CenterLatitude", {"latitude_of_center", "latitude_of_origin", nullptr, nullptr}},
    {3090, "CenterEasting", {"false_easting", nullptr, nullptr, nullptr}},
    {3091, "CenterNorthing", {"false_northing", nullptr, nullptr, nullptr}},
    {3092, "ScaleFactorAtOrigin", {"scale_factor", nullptr, nullptr, nullptr}},
    {3093, "ScaleFactorAtCenter", {"scale_factor", nullptr, nullptr, nullptr}},
    {3094, "Azimuth", {"azimuth", "rectified_grid_angle", nullptr, nullptr}},
    {3095, "StraightVerticalPoleLongitude", {"central_meridian", nullptr, nullptr, nullptr}},
};
static_assert(std::size(kParameterKeys) == 18, "keys 3078 to 3095");

// Parameter keys of each projection type, in the order of the GeoTIFF projection
// definitions (GeoTIFF 1.0, section 6.2.3 and the ProjCoordTrans list of section 6.3.3.3).
struct ProjectionParameters {
    int ctCode;
    std::array<int, 6> keys; // 0 ends the list
};
const ProjectionParameters kProjectionParameters[] = {
    {1, {3081, 3080, 3092, 3082, 3083, 0}},     // Transverse Mercator
    {3, {3089, 3088, 3094, 3093, 3082, 3083}},  // Oblique Mercator
    {4, {3089, 3088, 3094, 3093, 3082, 3083}},  // Laborde Oblique Mercator
    {7, {3081, 3080, 3092, 3082, 3083, 0}},     // Mercator
    {8, {3078, 3079, 3085, 3084, 3086, 3087}},  // Lambert Conformal Conic 2SP
    {9, {3081, 3080, 3092, 3082, 3083, 0}},     // Lambert Conformal Conic 1SP
    {10, {3089, 3088, 3082, 3083, 0, 0}},       // Lambert Azimuthal Equal Area
    {11, {3078, 3079, 3081, 3080, 3082, 3083}}, // Albers
    {12, {3089, 3088, 3082, 3083, 0, 0}},       // Azimuthal Equidistant
    {13, {3078, 3079, 3089, 3088, 3082, 3083}}, // Equidistant Conic
    {14, {3089, 3088, 3092, 3082, 3083, 0}},    // Stereographic
    {15, {3081, 3095, 3092, 3082, 3083, 0}},    // Polar Stereographic
    {16, {3081, 3080, 3092, 3082, 3083, 0}},    // Oblique Stereographic
    {17, {3089, 3088, 3078, 3082, 3083, 0}},    // Equirectangular
    {18, {3081, 3088, 3082, 3083, 0, 0}},       // Cassini-Soldner
    {19, {3089, 3088, 3082, 3083, 0, 0}},       // Gnomonic
    {20, {3089, 3088, 3082, 3083, 0, 0}},       // Miller
    {21, {3089, 3088, 3082, 3083, 0, 0}},       // Orthographic
    {22, {3081, 3080, 3092, 3082, 3083, 0}},    // Polyconic
    {23, {3088, 3082, 3083, 0, 0, 0}},          // Robinson
    {24, {3088, 3082, 3083, 0, 0, 0}},          // Sinusoidal
    {25, {3088, 3082, 3083, 0, 0, 0}},          // Van der Grinten
    {26, {3081, 3080, 3082, 3083, 0, 0}},       // New Zealand Map Grid
    {27, {3081, 3080, 3092, 3082, 3083, 0}},    // Transverse Mercator, south oriented
};

// ESRI's spellings of unit names (the UNIT names ArcGIS writes into .prj files), for the units
// that PROJ's ESRI WKT writer names in its own words.
struct UnitSpelling {
    const char* proj;
    const char* esri;
};
const UnitSpelling kUnitSpellings[] = {
    {"metre", "Meter"},
    {"meter", "Meter"},
    {"foot", "Foot"},
    {"US survey foot", "Foot_US"},
    {"Clarke's foot", "Foot_Clarke"},
    {"Gold Coast foot", "Foot_Gold_Coast"},
    {"British foot (1936)", "Foot_British_1936"},
    {"kilometre", "Kilometer"},
    {"degree", "Degree"},
    {"radian", "Radian"},
    {"grad", "Grad"},
};

// ESRI unit names by size (metres or radians per unit), from ESRI's unit tables.
struct UnitFactor {
    bool linear;
    double factor;
    const char* esri;
};
const UnitFactor kUnitFactors[] = {
    {true, 1.0, "Meter"},
    {true, 0.3048, "Foot"},
    {true, 1200.0 / 3937.0, "Foot_US"},
    {true, 1000.0, "Kilometer"},
    {false, 0.0174532925199433, "Degree"},
    {false, 1.0, "Radian"},
};

// Rewrites the UNIT names of an ESRI WKT text into ESRI's spelling.
QString esriUnitSpelling(QString wkt) {
    for (const auto& u : kUnitSpellings) {
        wkt.replace(QStringLiteral("UNIT[\"") + QString::fromUtf8(u.proj) + "\",",
                    QStringLiteral("UNIT[\"") + QString::fromLatin1(u.esri) + "\",",
                    Qt::CaseInsensitive);
    }
    return wkt;
}

std::unique_ptr<OGRSpatialReference> newSrs() {
    auto srs = std::make_unique<OGRSpatialReference>();
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

// The code of a system read from WKT: its own authority code, or the code of the database
// entry PROJ finds equivalent: PROJ's confidence is 100 for an equivalent system of the same
// name, 90 for a similar name and 70 for an equivalent one under another name (an "unnamed"
// system read from a coverage's prj.adf); below 70 the systems differ.
int identifyCode(const OGRSpatialReference& srs) {
    const char* root = srs.IsProjected() ? "PROJCS" : "GEOGCS";
    if (const char* code = srs.GetAuthorityCode(root)) {
        return std::atoi(code);
    }
    if (const char* code = srs.GetAuthorityCode(nullptr)) {
        return std::atoi(code);
    }
    // The search goes through the whole database; layers of one source share their system,
    // so what it found is kept per WKT for the process.
    static std::mutex foundLock;
    static std::map<std::string, int> found;
    std::string wkt;
    {
        char* text = nullptr;
        if (srs.exportToWkt(&text) == OGRERR_NONE && text) {
            wkt = text;
        }
        CPLFree(text);
    }
    if (!wkt.empty()) {
        const std::lock_guard<std::mutex> lock(foundLock);
        if (const auto it = found.find(wkt); it != found.end()) {
            return it->second;
        }
    }
    int n = 0;
    int* confidence = nullptr;
    OGRSpatialReferenceH* matches = srs.FindMatches(nullptr, &n, &confidence);
    int result = 0;
    for (int i = 0; i < n && result == 0; ++i) {
        if (confidence[i] < 70) {
            break;
        }
        auto* m = OGRSpatialReference::FromHandle(matches[i]);
        const char* auth = m->GetAuthorityName(nullptr);
        const char* code = m->GetAuthorityCode(nullptr);
        if (auth && code && (EQUAL(auth, "EPSG") || EQUAL(auth, "ESRI"))) {
            result = std::atoi(code);
        }
    }
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    if (!wkt.empty()) {
        const std::lock_guard<std::mutex> lock(foundLock);
        found.emplace(wkt, result);
    }
    return result;
}

std::vector<CoordSys::Entry> listSystems(PJ_TYPE type) {
    std::vector<CoordSys::Entry> entries;
    PJ_CONTEXT* ctx = proj_context_create();
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    params->types = &type;
    params->typesCount = 1;
    params->allow_deprecated = 0;
    std::vector<int> epsgCodes;
    for (const char* auth : {"EPSG", "ESRI"}) {
        int n = 0;
        PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(ctx, auth, params, &n);
        std::vector<CoordSys::Entry> part;
        for (int i = 0; i < n; ++i) {
            bool numeric = false;
            const int code = QString::fromUtf8(list[i]->code).toInt(&numeric);
            if (!numeric || (list[i]->celestial_body_name &&
                             QString::fromUtf8(list[i]->celestial_body_name) != "Earth")) {
                continue;
            }
            // An ESRI code that EPSG also uses would be reached through EPSG by fromCode().
            if (std::binary_search(epsgCodes.begin(), epsgCodes.end(), code)) {
                continue;
            }
            part.push_back({QString::fromUtf8(list[i]->name), code, QString::fromUtf8(auth)});
        }
        proj_crs_info_list_destroy(list);
        std::sort(part.begin(), part.end(),
                  [](const auto& a, const auto& b) { return a.code < b.code; });
        if (epsgCodes.empty()) {
            for (const auto& e : part) {
                epsgCodes.push_back(e.code);
            }
        }
        entries.insert(entries.end(), part.begin(), part.end());
    }
    proj_get_crs_list_parameters_destroy(params);
    proj_context_destroy(ctx);
    return entries;
}

QStringList entryTexts(const std::vector<CoordSys::Entry>& entries) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& e : entries) {
        texts << e.name + "[" + QString::number(e.code) + "]";
    }
    return texts;
}

// The key of a pair of systems in the caches below.
QString transformKey(const CoordSys& from, const CoordSys& to) {
    return from.toWkt() + QChar(0) + to.toWkt();
}

// Transformations are costly to set up: PROJ searches its database for the best operation,
// tens of milliseconds for a pair across datums (storage system to UTM: 40 to 80 ms here),
// and a thread's PROJ context keeps nothing that another thread could use. So each pair is
// set up once for the process (SharedTransforms) and every thread converts with a copy of it
// (OGR's Clone, about 1 ms: it copies PROJ's chosen operations without searching again). The
// last few copies are kept per thread (TransformCache).
//
// The first transformation of a pair stays with the process and is used only to be copied,
// under the lock, never to convert: it belongs to the PROJ context of the thread that made it,
// which may have ended since, and copying does not use that context. It is never destroyed
// for the same reason. A handful of pairs meet in a session; past kMaxShared new pairs are
// set up per thread as before. The way back of a pair set up already is a copy of it run
// backwards (OGR's GetInverse), not a search of its own.
class SharedTransforms {
public:
    static SharedTransforms& instance() {
        static SharedTransforms* shared = new SharedTransforms();
        return *shared;
    }

    // A transformation from `from` to `to` for the calling thread; null when PROJ cannot make
    // one (or when `copy` is false: the pair is only set up). A pair being set up by another
    // thread is waited for, not set up twice.
    std::unique_ptr<OGRCoordinateTransformation> copyFor(const CoordSys& from, const CoordSys& to,
                                                         const QString& key, bool copy = true) {
        std::unique_lock<std::mutex> lock(mLock);
        auto it = mEntries.find(key);
        if (it == mEntries.end()) {
            if (mEntries.size() >= kMaxShared) {
                lock.unlock();
                return copy ? create(from, to) : nullptr;
            }
            // The way back of a pair already set up is its operation run backwards: a copy of
            // a millisecond where a search of the database costs tens (the host's start sets
            // up the map's system to and from the storage system).
            const auto back = mEntries.find(transformKey(to, from));
            if (back != mEntries.end() && back->second.ready && back->second.first) {
                std::unique_ptr<OGRCoordinateTransformation> made(back->second.first->GetInverse());
                if (made) {
                    it = mEntries.emplace(key, Entry{true, made.release()}).first;
                    return std::unique_ptr<OGRCoordinateTransformation>(
                        copy ? it->second.first->Clone() : nullptr);
                }
            }
            it = mEntries.emplace(key, Entry{}).first;
            lock.unlock();
            std::unique_ptr<OGRCoordinateTransformation> made = create(from, to);
            lock.lock();
            it->second.first = made.release();
            it->second.ready = true;
            mReady.notify_all();
        } else {
            mReady.wait(lock, [&it] { return it->second.ready; });
        }
        OGRCoordinateTransformation* first = it->second.first;
        return std::unique_ptr<OGRCoordinateTransformation>(first && copy ? first->Clone()
                                                                          : nullptr);
    }

private:
    static constexpr std::size_t kMaxShared = 64;

    struct Entry {
        bool ready = false;
        OGRCoordinateTransformation* first = nullptr; // never destroyed, see above
    };

    // Made from copies of the systems' OGR objects, so that the long search does not hold the
    // lock that every use of those objects takes.
    static std::unique_ptr<OGRCoordinateTransformation> create(const CoordSys& from,
                                                               const CoordSys& to) {
        std::unique_ptr<OGRSpatialReference> source, target;
        {
            const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
            source.reset(srsOf(from)->Clone());
            target.reset(srsOf(to)->Clone());
        }
        return std::unique_ptr<OGRCoordinateTransformation>(
            OGRCreateCoordinateTransformation(source.get(), target.get()));
    }

    std::mutex mLock;
    std::condition_variable mReady;
    std::map<QString, Entry> mEntries;
};

class TransformCache {
public:
    // The calling thread's cache.
    static TransformCache& local() {
        thread_local TransformCache cache;
        return cache;
    }

    OGRCoordinateTransformation* get(const CoordSys& from, const CoordSys& to) {
        const QString key = transformKey(from, to);
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
            if (it->key == key) {
                mEntries.splice(mEntries.begin(), mEntries, it);
                return mEntries.front().ct.get();
            }
        }
        std::unique_ptr<OGRCoordinateTransformation> ct =
            SharedTransforms::instance().copyFor(from, to, key);
        if (!ct) {
            return nullptr;
        }
        mEntries.push_front({key, std::move(ct)});
        if (mEntries.size() > 16) {
            mEntries.pop_back();
        }
        return mEntries.front().ct.get();
    }

private:
    struct Item {
        QString key;
        std::unique_ptr<OGRCoordinateTransformation> ct;
    };
    std::list<Item> mEntries;
};

bool transformInPlace(OGRCoordinateTransformation* ct, std::vector<double>& x,
                      std::vector<double>& y) {
    if (x.empty()) {
        return true;
    }
    std::vector<int> ok(x.size(), 0);
    if (!ct->Transform(x.size(), x.data(), y.data(), nullptr, ok.data())) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!ok[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
            return false;
        }
    }
    return true;
}

bool convertParts(OGRCoordinateTransformation* ct, std::vector<Points>& parts) {
    std::vector<double> x, y;
    for (const Points& part : parts) {
        for (const Point& p : part) {
            x.push_back(p.x());
            y.push_back(p.y());
        }
    }
    if (!transformInPlace(ct, x, y)) {
        return false;
    }
    std::size_t i = 0;
    for (Points& part : parts) {
        for (Point& p : part.points()) {
            p.setX(x[i]);
            p.setY(y[i]);
            ++i;
        }
    }
    return true;
}

} // namespace

void CoordSys::SrsDeleter::operator()(void* p) const {
    delete static_cast<OGRSpatialReference*>(p);
}

CoordSys::~CoordSys() = default;

CoordSysPtr CoordSys::fromOgr(const void* handle) {
    const auto* in = static_cast<const OGRSpatialReference*>(handle);
    detail::QuietErrors quiet;
    std::unique_ptr<OGRSpatialReference> srs;
    {
        const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
        if (!in || !(in->IsProjected() || in->IsGeographic()) || in->IsCompound()) {
            return nullptr;
        }
        srs.reset(in->Clone());
    }
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    std::shared_ptr<CoordSys> cs(new CoordSys());
    cs->mProjected = srs->IsProjected();
    cs->mName = QString::fromUtf8(srs->GetName() ? srs->GetName() : "");
    cs->mCode = identifyCode(*srs);

    char* text = nullptr;
    const char* esriOptions[] = {"FORMAT=WKT1_ESRI", nullptr};
    if (srs->exportToWkt(&text, esriOptions) == OGRERR_NONE && text) {
        cs->mEsriWkt = esriUnitSpelling(QString::fromUtf8(text));
    }
    CPLFree(text);
    text = nullptr;
    const char* wkt2Options[] = {"FORMAT=WKT2_2019", nullptr};
    if (srs->exportToWkt(&text, wkt2Options) == OGRERR_NONE && text) {
        cs->mWkt = QString::fromUtf8(text);
    }
    CPLFree(text);
    if (cs->mEsriWkt.isEmpty() || cs->mWkt.isEmpty()) {
        return nullptr;
    }

    // ESRI spellings come from the ESRI WKT: the last UNIT node is the system's own unit.
    cs->mUnitName = wktNodeName(cs->mEsriWkt, "UNIT", true);
    // Common units are named by size, since a prj.adf says "METERS" and PROJ may say "metre".
    const double factor = cs->mProjected ? srs->GetLinearUnits() : srs->GetAngularUnits();
    for (const auto& u : kUnitFactors) {
        if (u.linear == cs->mProjected && std::abs(factor - u.factor) <= 1e-12 * u.factor) {
            cs->mUnitName = QString::fromLatin1(u.esri);
        }
    }
    cs->mGeographicName = wktNodeName(cs->mEsriWkt, "GEOGCS");
    cs->mDatumName = wktNodeName(cs->mEsriWkt, "DATUM");
    cs->mSpheroidName = wktNodeName(cs->mEsriWkt, "SPHEROID");
    cs->mSemiMajor = srs->GetSemiMajor();
    cs->mInvFlattening = srs->GetInvFlattening();
    if (cs->mProjected) {
        cs->mUnitFactor = srs->GetLinearUnits();
        cs->mProjectionName = wktNodeName(cs->mEsriWkt, "PROJECTION");
        const char* method = srs->GetAttrValue("PROJECTION");
        for (const auto& pc : kProjectionCodes) {
            if (method && EQUAL(method, pc.wktName)) {
                cs->mProjectionType = pc.ctCode;
            }
        }
    } else {
        cs->mUnitFactor = srs->GetAngularUnits();
    }
    cs->mSrs.reset(srs.release());
    return cs;
}

CoordSysPtr CoordSys::fromCode(int code) {
    if (code <= 0) {
        return nullptr;
    }
    // Systems never change once made, so the ones made from codes are shared: the pointer
    // feedback asks for the UTM system of the zone under the pointer on every move.
    static std::mutex mutex;
    static std::map<int, CoordSysPtr> made;
    {
        std::lock_guard lock(mutex);
        if (auto it = made.find(code); it != made.end()) {
            return it->second;
        }
    }
    CoordSysPtr cs = makeFromCode(code);
    if (cs) {
        std::lock_guard lock(mutex);
        if (made.size() >= 256) {
            made.clear();
        }
        made.emplace(code, cs);
    }
    return cs;
}

CoordSysPtr CoordSys::makeFromCode(int code) {
    detail::QuietErrors quiet;
    auto srs = newSrs();
    if (srs->importFromEPSG(code) != OGRERR_NONE) {
        srs = newSrs();
        const QByteArray esri = "ESRI:" + QByteArray::number(code);
        if (srs->SetFromUserInput(esri.constData(),
                                  OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS) !=
            OGRERR_NONE) {
            return nullptr;
        }
    }
    return fromOgr(srs.get());
}

CoordSysPtr CoordSys::projected(int code) {
    CoordSysPtr cs = fromCode(code);
    return cs && cs->isProjected() ? cs : nullptr;
}

CoordSysPtr CoordSys::geographic(int code) {
    CoordSysPtr cs = fromCode(code);
    return cs && !cs->isProjected() ? cs : nullptr;
}

CoordSysPtr CoordSys::fromWkt(const QString& wkt) {
    const QByteArray text = wkt.trimmed().toUtf8();
    if (text.isEmpty()) {
        return nullptr;
    }
    detail::QuietErrors quiet;
    auto srs = newSrs();
    // importFromWkt recognises ESRI WKT too and maps its names to the OGC ones.
    if (srs->importFromWkt(text.constData()) != OGRERR_NONE) {
        return nullptr;
    }
    return fromOgr(srs.get());
}

CoordSysPtr CoordSys::fromPrjFile(const QString& path) {
    QFile file(path);
    // A .prj is one line of WKT; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) {
        return nullptr;
    }
    return fromWkt(QString::fromUtf8(file.readAll()));
}

CoordSysPtr CoordSys::fromArcInfoPrj(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) {
        return nullptr;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().startsWith("PROJCS") || text.trimmed().startsWith("GEOGCS")) {
        return fromWkt(text);
    }
    detail::QuietErrors quiet;
    // importFromESRI reads the keyword form of ArcInfo projection files (Projection, Zone,
    // Datum, Units, Spheroid, Parameters), one keyword per line.
    CPLStringList lines;
    for (const QString& line : text.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts)) {
        lines.AddString(line.toUtf8().constData());
    }
    if (lines.empty()) {
        return nullptr;
    }
    auto srs = newSrs();
    if (srs->importFromESRI(lines.List()) != OGRERR_NONE) {
        return nullptr;
    }
    return fromOgr(srs.get());
}

const std::vector<CoordSys::Entry>& CoordSys::projectedSystems() {
    static const std::vector<Entry> list = listSystems(PJ_TYPE_PROJECTED_CRS);
    return list;
}

const std::vector<CoordSys::Entry>& CoordSys::geographicSystems() {
    static const std::vector<Entry> list = listSystems(PJ_TYPE_GEOGRAPHIC_2D_CRS);
    return list;
}

QStringList CoordSys::projectedSystemNames() {
    return entryTexts(projectedSystems());
}

QStringList CoordSys::geographicSystemNames() {
    return entryTexts(geographicSystems());
}

QString CoordSys::parameterKeyName(int key) {
    for (const auto& p : kParameterKeys) {
        if (p.key == key) {
            return QString::fromLatin1(p.name);
        }
    }
    return {};
}

QStringList CoordSys::parameterNames(int projectionType) {
    QStringList names;
    for (const auto& pp : kProjectionParameters) {
        if (pp.ctCode != projectionType) {
            continue;
        }
        for (int key : pp.keys) {
            if (key != 0) {
                names << "moParm_" + parameterKeyName(key) + "[" + QString::number(key) + "]";
            }
        }
    }
    return names;
}

CoordSysPtr CoordSys::geographicSystem() const {
    if (!mProjected) {
        // A copy sharing nothing mutable: CoordSys objects never change after creation.
        return fromOgr(mSrs.get());
    }
    detail::QuietErrors quiet;
    const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
    std::unique_ptr<OGRSpatialReference> geog(srsOf(*this)->CloneGeogCS());
    return geog ? fromOgr(geog.get()) : nullptr;
}

double CoordSys::parameter(int key) const {
    if (!mProjected) {
        return 0.0;
    }
    const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
    const OGRSpatialReference* srs = srsOf(*this);
    for (const auto& p : kParameterKeys) {
        if (p.key != key) {
            continue;
        }
        for (const char* wktName : p.wktNames) {
            if (!wktName) {
                break;
            }
            OGRErr err = OGRERR_NONE;
            const double v = srs->GetProjParm(wktName, 0.0, &err);
            if (err == OGRERR_NONE) {
                return v;
            }
        }
    }
    return kNaN;
}

bool CoordSys::exportToPrj(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(mEsriWkt.toUtf8());
    return file.commit();
}

std::optional<std::array<double, 4>> CoordSys::areaOfUseDegrees() const {
    const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
    const auto* srs = static_cast<const OGRSpatialReference*>(mSrs.get());
    double west = 0, south = 0, east = 0, north = 0;
    const char* name = nullptr;
    if (!srs || !srs->GetAreaOfUse(&west, &south, &east, &north, &name) || !(west >= -180.0) ||
        !(east <= 180.0) || !(south >= -90.0) || !(north <= 90.0))
        return std::nullopt;
    return std::array<double, 4>{west, south, east, north};
}

bool CoordSys::isSame(const CoordSys& other) const {
    if (this == &other) {
        return true;
    }
    if (mCode != 0 && mCode == other.mCode) {
        return true;
    }
    detail::QuietErrors quiet;
    const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
    return srsOf(*this)->IsSame(srsOf(other)) != 0;
}

bool CoordSys::convertCoordinates(double* x, double* y, std::size_t n, const CoordSys& from) const {
    detail::QuietErrors quiet;
    OGRCoordinateTransformation* ct = TransformCache::local().get(from, *this);
    if (!ct) {
        return false;
    }
    std::vector<double> xs(x, x + n), ys(y, y + n);
    if (!transformInPlace(ct, xs, ys)) {
        return false;
    }
    std::copy(xs.begin(), xs.end(), x);
    std::copy(ys.begin(), ys.end(), y);
    return true;
}

ShapePtr CoordSys::convert(const Shape& shape, const CoordSys& from) const {
    detail::QuietErrors quiet;
    OGRCoordinateTransformation* ct = TransformCache::local().get(from, *this);
    if (!ct) {
        return nullptr;
    }
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        const auto& p = static_cast<const Point&>(shape);
        std::vector<double> x{p.x()}, y{p.y()};
        if (!transformInPlace(ct, x, y)) {
            return nullptr;
        }
        return std::make_shared<Point>(x[0], y[0], p.z());
    }
    case ShapeType::MultiPoint: {
        std::vector<Points> parts{static_cast<const Points&>(shape)};
        if (!convertParts(ct, parts)) {
            return nullptr;
        }
        return std::make_shared<Points>(std::move(parts.front()));
    }
    case ShapeType::Line: {
        auto line = std::make_shared<Line>(static_cast<const Line&>(shape));
        return convertParts(ct, line->parts()) ? line : nullptr;
    }
    case ShapeType::Polygon: {
        auto poly = std::make_shared<Polygon>(static_cast<const Polygon&>(shape));
        return convertParts(ct, poly->parts()) ? poly : nullptr;
    }
    case ShapeType::Ellipse: {
        auto poly = static_cast<const Ellipse&>(shape).toPolygon();
        return convertParts(ct, poly->parts()) ? poly : nullptr;
    }
    case ShapeType::Rectangle: {
        const auto& r = static_cast<const Rectangle&>(shape);
        if (r.isEmpty()) {
            return nullptr;
        }
        // A projected edge bends; 16 steps per edge bound the curved outline closely enough
        // for extents (the map frames what it shows with it).
        constexpr int kSteps = 16;
        Points ring;
        for (int i = 0; i < kSteps; ++i) {
            const double t = double(i) / kSteps;
            ring.add(r.left() + t * r.width(), r.bottom());
            ring.add(r.right(), r.bottom() + t * r.height());
            ring.add(r.right() - t * r.width(), r.top());
            ring.add(r.left(), r.top() - t * r.height());
        }
        std::vector<Points> parts{ring};
        if (!convertParts(ct, parts)) {
            return nullptr;
        }
        return std::make_shared<Rectangle>(parts.front().extent());
    }
    case ShapeType::Null:
        break;
    }
    return nullptr;
}

void CoordSys::prepareConversion(const CoordSys& from, const CoordSys& to) {
    detail::QuietErrors quiet;
    SharedTransforms::instance().copyFor(from, to, transformKey(from, to), false);
}

PointPtr CoordSys::convertPoint(const Point& p, const CoordSys& from) const {
    return std::static_pointer_cast<Point>(convert(p, from));
}

LinePtr CoordSys::convertLine(const Line& line, const CoordSys& from) const {
    return std::static_pointer_cast<Line>(convert(line, from));
}

PolygonPtr CoordSys::convertPolygon(const Polygon& polygon, const CoordSys& from) const {
    return std::static_pointer_cast<Polygon>(convert(polygon, from));
}

} // namespace fenmap
