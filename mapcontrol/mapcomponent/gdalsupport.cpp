// GDAL/OGR helpers of the map component: layer opening, geometry and field conversion, and
// the logical fields of dBASE files.
#include "mapcomponent/gdalsupport.h"

#include "mapcomponent/geosbridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <chrono>
#include <cmath>
#include <list>
#include <mutex>

#include <sys/stat.h>

namespace fenmap::detail {

// Errors are silenced only while this object lives. Push and pop pair up, so nested instances
// restore each other's handler in order.
QuietErrors::QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
}

QuietErrors::~QuietErrors() {
    CPLPopErrorHandler();
}

// call_once registers the drivers once per process, even when several threads open data at the
// same time.
void ensureGdal() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// Used as the deleter of DatasetPtr; a null dataset is ignored.
void DatasetCloser::operator()(GDALDataset* ds) const {
    if (ds) {
        GDALClose(GDALDataset::ToHandle(ds));
    }
}

namespace {

// Each list ends in nullptr, as GDALDataset::Open expects of its allowed drivers. For CAD, each
// named driver is allowed.
const char* const kShapeDrivers[] = {"ESRI Shapefile", nullptr};
const char* const kCoverageDrivers[] = {"AVCBin", nullptr};
const char* const kCadDrivers[] = {"DXF", "DWG", "CAD", nullptr};

// An empty layer name means the first layer, which is how shapefile datasets and probes are
// opened.
OGRLayer* findLayer(GDALDataset* ds, const QString& name) {
    if (name.isEmpty()) {
        return ds->GetLayerCount() > 0 ? ds->GetLayer(0) : nullptr;
    }
    return ds->GetLayerByName(name.toUtf8().constData());
}

bool isPolygonal(OGRwkbGeometryType t) {
    // Flattening drops the Z and M flags, so 3D and measured types are classified like their 2D
    // forms.
    t = wkbFlatten(t);
    return t == wkbPolygon || t == wkbMultiPolygon || t == wkbCurvePolygon || t == wkbMultiSurface;
}

bool isLinear(OGRwkbGeometryType t) {
    t = wkbFlatten(t);
    return t == wkbLineString || t == wkbMultiLineString || t == wkbCircularString ||
           t == wkbCompoundCurve || t == wkbMultiCurve;
}

// Coordinates are read in one call with a stride of one double. z stays 0 for a 2D curve, and an
// empty curve still appends an empty part.
void appendCurve(const OGRSimpleCurve& curve, std::vector<Points>& parts) {
    const int n = curve.getNumPoints();
    std::vector<double> x(n), y(n), z(n, 0.0);
    if (n > 0) {
        curve.getPoints(x.data(), sizeof(double), y.data(), sizeof(double),
                        curve.Is3D() ? z.data() : nullptr, sizeof(double));
    }
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        pts.emplace_back(x[i], y[i], z[i]);
    }
    parts.emplace_back(std::move(pts));
}

void appendLinear(const OGRGeometry* g, std::vector<Points>& parts) {
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    if (t == wkbLineString) {
        appendCurve(*g->toLineString(), parts);
    } else if (t == wkbMultiLineString) {
        for (const OGRLineString* l : *g->toMultiLineString()) {
            appendCurve(*l, parts);
        }
    } else if (isLinear(t)) {
        // Curved types are linearised first. The type check stops the recursion when linearising
        // gives back the same type, which would otherwise loop forever.
        std::unique_ptr<OGRGeometry> linear(g->getLinearGeometry());
        if (linear && wkbFlatten(linear->getGeometryType()) != t) {
            appendLinear(linear.get(), parts);
        }
    }
}

void appendPolygonal(const OGRGeometry* g, std::vector<Points>& parts) {
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    if (t == wkbPolygon) {
        // Each ring, outer first and then its holes, becomes one part. A multipolygon's rings all
        // end up in the one list.
        for (const OGRLinearRing* ring : *g->toPolygon()) {
            appendCurve(*ring, parts);
        }
    } else if (t == wkbMultiPolygon) {
        for (const OGRPolygon* p : *g->toMultiPolygon()) {
            appendPolygonal(p, parts);
        }
    } else if (isPolygonal(t)) {
        std::unique_ptr<OGRGeometry> linear(g->getLinearGeometry());
        if (linear && wkbFlatten(linear->getGeometryType()) != t) {
            appendPolygonal(linear.get(), parts);
        }
    }
}

// The first point is repeated to close the ring: a 4-point square gives 5 points. Only x and y are
// written, and pts must hold at least one point for item(0).
std::unique_ptr<OGRLinearRing> ringOf(const Points& pts) {
    auto ring = std::make_unique<OGRLinearRing>();
    ring->setNumPoints(pts.count() + 1, FALSE);
    int i = 0;
    for (const Point& p : pts) {
        ring->setPoint(i++, p.x(), p.y());
    }
    ring->setPoint(i, pts.item(0).x(), pts.item(0).y());
    return ring;
}

// True when the shapefile's ".cpg" or its dBASE language byte (header byte 29) names the
// character set of its texts.
bool declaresEncoding(const QString& shpPath) {
    const QFileInfo shp(shpPath);
    const QDir dir = shp.dir();
    // QDir name filters match regardless of case unless CaseSensitive is set, so "ROADS.CPG" and
    // "roads.dbf" are both found.
    const QStringList sidecars = dir.entryList(
        {shp.completeBaseName() + QStringLiteral(".cpg"), shp.completeBaseName() + ".dbf"},
        QDir::Files);
    QString dbf;
    for (const QString& name : sidecars) {
        if (name.endsWith(QStringLiteral(".cpg"), Qt::CaseInsensitive)) {
            return true;
        }
        dbf = dir.filePath(name);
    }
    QFile file(dbf);
    if (dbf.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // Without a .dbf there is nothing to judge, so true means no ENCODING option is forced.
        return true; // nothing to decide on: leave it to the driver
    }
    const QByteArray head = file.read(30);
    // A language byte of 0 means no declaration, so false makes openLayer force Latin-1. A header
    // too short to hold byte 29 counts as declared.
    return head.size() < 30 || head[29] != 0;
}

} // namespace

namespace {

// Assumes the path ends in a 4-character ".shp". Entry 0 is the .shp, and entry i is the file with
// suffix i-1. A missing file keeps a default entry, so a sidecar that appears or disappears also
// changes the stamp. st_mtim is the POSIX nanosecond modification time.
FileStamp stampOf(const QString& shpPath) {
    FileStamp s;
    const QString base = shpPath.left(shpPath.size() - 4);
    const char* const suffixes[] = {".shx", ".SHX", ".dbf", ".DBF", ".prj", ".PRJ", ".cpg", ".CPG"};
    for (std::size_t i = 0; i < s.files.size(); ++i) {
        const QByteArray path = (i == 0 ? shpPath : base + suffixes[i - 1]).toLocal8Bit();
        struct stat st {};
        if (::stat(path.constData(), &st) == 0) {
            const long long ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
            s.files[i] = {1, static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                          ns};
            s.newestNs = std::max(s.newestNs, ns);
        }
    }
    return s;
}

// Wall-clock time, compared with file modification times in kSettledNs checks and with keep times
// in kKeptNs checks.
long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct KeptOpening {
    QString source;
    long long keptNs = 0;
    OpenedLayer opened;
};

// A modification this close before an opening could be followed, in the same clock tick of
// the file times, by one that leaves no trace in them.
constexpr long long kSettledNs = 100'000'000;
// An opening is kept for at most 5 s, and at most 4 are kept at once.
constexpr long long kKeptNs = 5'000'000'000;
constexpr std::size_t kMostKept = 4;

std::mutex& keptLock() {
    static std::mutex m;
    return m;
}

std::list<KeptOpening>& kept() {
    static std::list<KeptOpening> k;
    return k;
}

// Only shapefiles opened through a ".shp" path are cached, since only those can be stamped.
bool keepable(const GeoDataset& dataset) {
    return dataset.kind() == DatasetKind::Shapefile &&
           dataset.source().endsWith(QLatin1String(".shp"), Qt::CaseInsensitive);
}

// The kept opening of the file, when it is still valid; every stale one is closed.
std::optional<OpenedLayer> takeKept(const GeoDataset& dataset, bool drop) {
    std::list<KeptOpening> closing; // closed outside the lock
    std::optional<OpenedLayer> taken;
    {
        std::lock_guard<std::mutex> lock(keptLock());
        auto& k = kept();
        // Every entry for this source, and every entry older than 5 s, leaves the cache; each
        // opening is therefore handed out at most once. One is handed out only when it is fresh,
        // not for update, and its files are unchanged. Kept at t and asked for at t+6 s, it is
        // closed and the file is reopened.
        for (auto it = k.begin(); it != k.end();) {
            const bool old = nowNs() - it->keptNs > kKeptNs;
            if (it->source == dataset.source() || old) {
                if (!old && !drop && !taken && it->opened.stamp == stampOf(dataset.source())) {
                    taken = std::move(it->opened);
                }
                closing.splice(closing.end(), k, it++);
            } else {
                ++it;
            }
        }
    }
    return taken;
}

} // namespace

void keepOpened(const GeoDataset& dataset, OpenedLayer&& opened) {
    // Update openings are never kept, so a writer never shares a handle with readers.
    if (!opened.ds || !opened.layer || opened.updatable || !keepable(dataset)) {
        return;
    }
    // The files must be those it opened, and they must have been settled then.
    const std::optional<FileStamp>& at = opened.stamp;
    // The .shp must have existed when stamped, and the opening must come at least 100 ms after the
    // newest file change. A .dbf changed at 10.00 s and opened at 10.05 s is not kept.
    if (!at || at->files[0][0] == 0 || opened.openedNs - at->newestNs < kSettledNs ||
        !(*at == stampOf(dataset.source()))) {
        return;
    }
    KeptOpening entry{dataset.source(), nowNs(), std::move(opened)};
    std::list<KeptOpening> closing;
    std::lock_guard<std::mutex> lock(keptLock());
    auto& k = kept();
    // An older entry for the same file is replaced, and the newest goes to the front. Beyond 4,
    // the oldest are evicted. The lock is released before `closing` is destroyed, since it was
    // declared later, so the closes happen outside it.
    for (auto it = k.begin(); it != k.end();) {
        if (it->source == entry.source) {
            closing.splice(closing.end(), k, it++);
        } else {
            ++it;
        }
    }
    k.push_front(std::move(entry));
    while (k.size() > kMostKept) {
        closing.splice(closing.end(), k, std::prev(k.end()));
    }
}

std::optional<OpenedLayer> openLayer(const GeoDataset& dataset, bool forUpdate) {
    ensureGdal();
    QuietErrors quiet;
    // A kept opening is not reused when an updatable dataset is opened for update. An earlier
    // reader may have left filters, ignored fields or a read position, so all are reset.
    if (keepable(dataset)) {
        const bool update = forUpdate && dataset.updatable();
        if (auto taken = takeKept(dataset, update)) {
            OGRLayer* layer = taken->layer;
            layer->SetSpatialFilter(nullptr);
            layer->SetAttributeFilter(nullptr);
            layer->SetIgnoredFields(nullptr);
            layer->ResetReading();
            return taken;
        }
    }
    const char* const* drivers = kShapeDrivers;
    switch (dataset.kind()) {
    case DatasetKind::Shapefile:
        break;
    case DatasetKind::Coverage:
        drivers = kCoverageDrivers;
        // Coverages and CAD drawings are always opened read-only.
        forUpdate = false;
        break;
    default:
        drivers = kCadDrivers;
        forUpdate = false;
        break;
    }
    const QByteArray path = dataset.source().toUtf8();
    // A dBASE file that declares no character set (no ".cpg", language byte 0) was written
    // by the programs of its time in the Windows code page: read it as Latin-1, as the
    // shapefile convention has it, instead of as raw bytes that are no valid UTF-8.
    char** options = nullptr;
    if (dataset.kind() == DatasetKind::Shapefile && !declaresEncoding(dataset.source())) {
        options = CSLSetNameValue(options, "ENCODING", "ISO-8859-1");
    }
    OpenedLayer opened;
    // An update opening is tried first. If it fails, the read-only opening below is used, and
    // updatable stays false.
    if (forUpdate && dataset.updatable()) {
        opened.ds.reset(GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                          drivers, options, nullptr));
        opened.updatable = opened.ds != nullptr;
    }
    if (!opened.ds) {
        if (keepable(dataset)) {
            // The stamp is taken before opening, so a change made while GDAL opens the files makes
            // it differ in keepOpened's check.
            opened.stamp = stampOf(dataset.source());
            opened.openedNs = nowNs();
        }
        opened.ds.reset(GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                          drivers, options, nullptr));
    }
    CSLDestroy(options);
    if (!opened.ds) {
        return std::nullopt;
    }
    // A missing layer returns nullopt, and the dataset is closed by DatasetPtr.
    opened.layer = findLayer(opened.ds.get(), dataset.layerName());
    if (!opened.layer) {
        return std::nullopt;
    }
    if (dataset.kind() == DatasetKind::Shapefile) {
        // The driver reads the .prj when the first feature is read and looks it up in PROJ's
        // database, some 5 ms for every opening. Readers here never use the system the driver
        // gives the geometries (MapLayer makes the layer's own once per .prj text), so it is read
        // now without the look-up.
        const CPLString before = CPLGetThreadLocalConfigOption("USE_OSR_FIND_MATCHES", "");
        CPLSetThreadLocalConfigOption("USE_OSR_FIND_MATCHES", "NO");
        opened.layer->GetSpatialRef();
        CPLSetThreadLocalConfigOption("USE_OSR_FIND_MATCHES",
                                      before.empty() ? nullptr : before.c_str());
        const QFileInfo shp(dataset.source());
        // The .dbf is looked for in lower case, then upper case.
        const QString dbf = shp.path() + "/" + shp.completeBaseName() + ".dbf";
        const QStringList logical = dbaseLogicalFields(
            QFileInfo::exists(dbf) ? dbf : shp.path() + "/" + shp.completeBaseName() + ".DBF");
        const OGRFeatureDefn* defn = opened.layer->GetLayerDefn();
        // One flag per layer field: true only for a text field whose dBASE descriptor has type
        // 'L'. tableDescOf turns these into Boolean fields.
        opened.logical.resize(static_cast<std::size_t>(defn->GetFieldCount()));
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            opened.logical[i] =
                defn->GetFieldDefn(i)->GetType() == OFTString &&
                logical.contains(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()),
                                 Qt::CaseInsensitive);
        }
    }
    return opened;
}

// The text is taken by value, so removing the byte-order mark and splitting leave the caller's
// bytes unchanged.
CoordSysPtr systemOfPrjText(QByteArray text) {
    if (text.startsWith("\xEF\xBB\xBF")) {
        text.remove(0, 3);
    }
    // Lines as CPLReadLine splits them: the end of the file ends the last line.
    QList<QByteArray> split = text.replace("\r\n", "\n").replace('\r', '\n').split('\n');
    if (!split.isEmpty() && split.back().isEmpty()) {
        split.removeLast();
    }
    CPLStringList lines;
    for (const QByteArray& line : split) {
        lines.AddString(line.constData());
    }
    QuietErrors quiet;
    OGRSpatialReference srs;
    // Traditional GIS order keeps x as easting or longitude, whatever axis order the system's
    // definition gives.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (lines.empty() || srs.importFromESRI(lines.List()) != OGRERR_NONE) {
        return nullptr;
    }
    // FindBestMatch may return a catalogued equivalent. That object is reference-counted and
    // released once CoordSys::fromOgr has returned.
    OGRSpatialReference* match = srs.FindBestMatch();
    CoordSysPtr cs = CoordSys::fromOgr(match ? match : &srs);
    if (match) {
        match->Release();
    }
    return cs;
}

// Shapefiles and coverages keep every feature. A CAD drawing holds all its kinds in one layer, so
// each CAD kind keeps only its own geometries, and a feature without geometry is dropped.
bool acceptsFeature(const GeoDataset& dataset, const OGRFeature& feature) {
    const DatasetKind kind = dataset.kind();
    if (kind == DatasetKind::Shapefile || kind == DatasetKind::Coverage) {
        return true;
    }
    const OGRGeometry* g = feature.GetGeometryRef();
    if (!g) {
        return false;
    }
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    switch (kind) {
    case DatasetKind::CadArea:
        return isPolygonal(t);
    case DatasetKind::CadLine:
        return isLinear(t);
    case DatasetKind::CadPoint:
    case DatasetKind::CadText: {
        if (t != wkbPoint && t != wkbMultiPoint) {
            return false;
        }
        // The DXF reader puts the string of TEXT and MTEXT entities into the field "Text".
        const int textField = feature.GetFieldIndex("Text");
        // A point whose "Text" field is missing, null or empty belongs to CadPoint; one with a
        // non-empty text belongs to CadText.
        const bool hasText = textField >= 0 && feature.IsFieldSetAndNotNull(textField) &&
                             feature.GetFieldAsString(textField)[0] != '\0';
        return hasText == (kind == DatasetKind::CadText);
    }
    default:
        return true;
    }
}

// Collections and unknown types give Null.
ShapeType shapeTypeOf(OGRwkbGeometryType type) {
    const OGRwkbGeometryType t = wkbFlatten(type);
    if (t == wkbPoint) {
        return ShapeType::Point;
    }
    if (t == wkbMultiPoint) {
        return ShapeType::MultiPoint;
    }
    if (isLinear(t)) {
        return ShapeType::Line;
    }
    if (isPolygonal(t)) {
        return ShapeType::Polygon;
    }
    return ShapeType::Null;
}

FieldType fieldTypeOf(const OGRFieldDefn& defn) {
    switch (defn.GetType()) {
    case OFTInteger:
        // An integer with the boolean subtype is Boolean. Date-times are read as Date, and any
        // other type, such as a list or binary field, as String.
        return defn.GetSubType() == OFSTBoolean ? FieldType::Boolean : FieldType::Long;
    case OFTInteger64:
        return FieldType::Long;
    case OFTReal:
        return FieldType::Double;
    case OFTDate:
    case OFTDateTime:
        return FieldType::Date;
    default:
        return FieldType::String;
    }
}

TableDesc tableDescOf(const OGRFeatureDefn& defn, const std::vector<bool>& logical) {
    TableDesc table;
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const OGRFieldDefn* f = defn.GetFieldDefn(i);
        // logical may be shorter than the field list, empty for non-shapefile layers; fields
        // beyond its end are not logical.
        const bool isLogical = static_cast<std::size_t>(i) < logical.size() && logical[i];
        table.add({QString::fromUtf8(f->GetNameRef()),
                   isLogical ? FieldType::Boolean : fieldTypeOf(*f), f->GetWidth(),
                   f->GetPrecision()});
    }
    return table;
}

// dBASE III file header (dBASE III Plus reference, "Database file structure"): bytes 8-9 hold
// the header length; 32-byte field descriptors follow from byte 32 up to the 0x0D terminator,
// each with the name in bytes 0-10 (zero padded) and the type letter in byte 11.
namespace {
template <typename Visit> bool forEachDbaseField(QFile& file, Visit visit) {
    const QByteArray head = file.read(32);
    if (head.size() < 32) {
        return false;
    }
    // The header length is little-endian. Only descriptors wholly inside the header are visited: a
    // length of 97 visits bytes 32 and 64, since 96 + 32 exceeds 97.
    const int headerLength =
        static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    for (qint64 at = 32; at + 32 <= headerLength; at += 32) {
        if (!file.seek(at)) {
            return false;
        }
        const QByteArray d = file.read(32);
        if (d.size() < 32 || d[0] == '\x0d') {
            break;
        }
        // The name is at most 11 bytes and ends at the first zero byte, read as Latin-1. The walk
        // fails only on a short header or a failed seek; a short descriptor just ends it.
        const QString name = QString::fromLatin1(d.constData(), qstrnlen(d.constData(), 11));
        visit(at, name, d[11]);
    }
    return true;
}
} // namespace

QStringList dbaseLogicalFields(const QString& dbfPath) {
    QStringList names;
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return names;
    }
    // Both cases of the type letter count. A file that cannot be opened gives no names.
    forEachDbaseField(file, [&](qint64, const QString& name, char type) {
        if (type == 'L' || type == 'l') {
            names << name;
        }
    });
    return names;
}

bool markDbaseLogicalFields(const QString& dbfPath, const QStringList& names) {
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    std::vector<qint64> typeBytes;
    // Positions are gathered first and written afterwards, so writing does not disturb the
    // descriptor walk. Each matching descriptor gets an 'L' in its type byte, byte 11.
    const bool ok = forEachDbaseField(file, [&](qint64 at, const QString& name, char) {
        if (names.contains(name, Qt::CaseInsensitive)) {
            typeBytes.push_back(at + 11);
        }
    });
    for (qint64 at : typeBytes) {
        if (!file.seek(at) || file.write("L", 1) != 1) {
            return false;
        }
    }
    // True only when the walk succeeded and the number of matched descriptors equals the number of
    // names. A name given twice, or one not found, gives false even though matches were written.
    return ok && static_cast<int>(typeBytes.size()) == names.size();
}

QVariant dbaseLogicalValue(const char* text) {
    // Only the first character decides. A blank, '?' or null text gives an invalid QVariant, a
    // null value.
    switch (text ? text[0] : '\0') {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return QVariant(true);
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return QVariant(false);
    default:
        return {};
    }
}

QString layerEncoding(OGRLayer& layer) {
    const char* encoding = layer.GetMetadataItem("SOURCE_ENCODING", "SHAPEFILE");
    // Empty when the layer does not report a source encoding in the SHAPEFILE metadata domain.
    return encoding ? QString::fromLatin1(encoding) : QString();
}

namespace {
// The bytes of `text` in `encoding`; nullopt when a character has no form there (the
// recoding stands a '?' in its place, which the way back then does not match).
std::optional<QByteArray> encoded(const QString& text, const QByteArray& encoding) {
    const QByteArray utf8 = text.toUtf8();
    // An empty encoding or UTF-8 needs no recoding, so the UTF-8 bytes are returned as they are.
    if (encoding.isEmpty() || encoding.compare(CPL_ENC_UTF8, Qt::CaseInsensitive) == 0 ||
        encoding.compare("UTF8", Qt::CaseInsensitive) == 0) {
        return utf8;
    }
    QuietErrors quiet;
    char* out = CPLRecode(utf8.constData(), CPL_ENC_UTF8, encoding.constData());
    char* back = CPLRecode(out, encoding.constData(), CPL_ENC_UTF8);
    std::optional<QByteArray> result;
    // A character with no form in the target set becomes '?' and so fails the round trip; only an
    // exact round trip is accepted.
    if (utf8 == QByteArray(back)) {
        result = QByteArray(out);
    }
    CPLFree(out);
    CPLFree(back);
    return result;
}
} // namespace

std::optional<QString> storableText(const QString& text, const QString& encoding, int widthBytes,
                                    QString& problem) {
    const QByteArray enc = encoding.toLatin1();
    std::optional<QByteArray> bytes = encoded(text, enc);
    if (!bytes) {
        // When the whole text cannot be stored, each character is tried alone to name the first
        // one that cannot be encoded.
        for (const uint c : text.toUcs4()) {
            if (!encoded(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), enc)) {
                problem =
                    QStringLiteral("The character %1 cannot be stored in a file of the "
                                   "character set %2.")
                        .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), encoding);
                break;
            }
        }
        return std::nullopt;
    }
    // A width of zero or less means no limit, and a text that fits is returned unchanged with
    // problem untouched.
    if (widthBytes <= 0 || bytes->size() <= widthBytes) {
        return text;
    }
    // Whole characters only: drop code points from the end until the rest fits.
    QList<uint> points = text.toUcs4();
    QString kept;
    // Whole code points are removed from the end until the rest fits. "Müller" is 7 bytes in
    // UTF-8, so for a width of 6 "Mülle" is kept. If nothing fits, the result is empty.
    while (!points.isEmpty()) {
        points.removeLast();
        kept =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        const std::optional<QByteArray> b = encoded(kept, enc);
        if (b && b->size() <= widthBytes) {
            break;
        }
    }
    problem = QStringLiteral("The text \"%1\" takes %2 bytes; the field holds %3, so only \"%4\" "
                             "is kept.")
                  .arg(text)
                  .arg(bytes->size())
                  .arg(widthBytes)
                  .arg(kept);
    return kept;
}

ShapePtr shapeFromOgr(const OGRGeometry* g) {
    // Null and empty geometries give null. A 2D point gets z 0.
    if (!g || g->IsEmpty()) {
        return nullptr;
    }
    const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    if (t == wkbPoint) {
        const OGRPoint* p = g->toPoint();
        return std::make_shared<Point>(p->getX(), p->getY(), p->Is3D() ? p->getZ() : 0.0);
    }
    if (t == wkbMultiPoint) {
        auto pts = std::make_shared<Points>();
        for (const OGRPoint* p : *g->toMultiPoint()) {
            pts->add(Point(p->getX(), p->getY(), p->Is3D() ? p->getZ() : 0.0));
        }
        return pts;
    }
    if (isLinear(t)) {
        auto line = std::make_shared<Line>();
        appendLinear(g, line->parts());
        return line;
    }
    if (isPolygonal(t)) {
        auto poly = std::make_shared<Polygon>();
        appendPolygonal(g, poly->parts());
        return poly;
    }
    // For a collection, the first part that converts decides the result; later parts are not read.
    if (t == wkbGeometryCollection) {
        // Collections (from CAD blocks) are read by their first kind of part.
        for (const OGRGeometry* part : *g->toGeometryCollection()) {
            if (ShapePtr s = shapeFromOgr(part)) {
                return s;
            }
        }
    }
    return nullptr;
}

std::unique_ptr<OGRGeometry> shapeToOgr(const Shape& shape, OGRwkbGeometryType layerType) {
    if (shape.isEmpty()) {
        return nullptr;
    }
    // The layer's type decides what may be written. A shape of another kind gives null, and a
    // single point is wrapped for a multipoint layer.
    const ShapeType want = shapeTypeOf(layerType);
    const bool is3D = wkbHasZ(layerType);
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        if (want != ShapeType::Point && want != ShapeType::MultiPoint) {
            return nullptr;
        }
        const auto& p = static_cast<const Point&>(shape);
        auto pt = is3D ? std::make_unique<OGRPoint>(p.x(), p.y(), p.z())
                       : std::make_unique<OGRPoint>(p.x(), p.y());
        if (want == ShapeType::MultiPoint) {
            auto mp = std::make_unique<OGRMultiPoint>();
            mp->addGeometryDirectly(pt.release());
            return mp;
        }
        return pt;
    }
    case ShapeType::MultiPoint: {
        if (want != ShapeType::MultiPoint) {
            return nullptr;
        }
        auto mp = std::make_unique<OGRMultiPoint>();
        for (const Point& p : static_cast<const Points&>(shape)) {
            mp->addGeometryDirectly(is3D ? new OGRPoint(p.x(), p.y(), p.z())
                                         : new OGRPoint(p.x(), p.y()));
        }
        return mp;
    }
    case ShapeType::Line: {
        if (want != ShapeType::Line) {
            return nullptr;
        }
        auto ml = std::make_unique<OGRMultiLineString>();
        for (const Points& part : static_cast<const Line&>(shape).parts()) {
            // Parts with fewer than 2 points are skipped; when every part is skipped, the result
            // is null.
            if (part.count() < 2) {
                continue;
            }
            auto ls = std::make_unique<OGRLineString>();
            ls->setNumPoints(part.count(), FALSE);
            int i = 0;
            for (const Point& p : part) {
                if (is3D) {
                    ls->setPoint(i++, p.x(), p.y(), p.z());
                } else {
                    ls->setPoint(i++, p.x(), p.y());
                }
            }
            ml->addGeometryDirectly(ls.release());
        }
        if (ml->getNumGeometries() == 0) {
            return nullptr;
        }
        // A single part is returned as a plain line string, cloned out of the multi-line; several
        // parts stay a multi-line string.
        if (ml->getNumGeometries() == 1) {
            return std::unique_ptr<OGRGeometry>(ml->getGeometryRef(0)->clone());
        }
        return ml;
    }
    case ShapeType::Polygon:
    case ShapeType::Rectangle:
    case ShapeType::Ellipse: {
        if (want != ShapeType::Polygon) {
            return nullptr;
        }
        PolygonPtr holder;
        const Polygon* poly = nullptr;
        if (shape.shapeType() == ShapeType::Polygon) {
            poly = &static_cast<const Polygon&>(shape);
        } else {
            // Rectangles and ellipses are first made into a polygon by a zero buffer.
            holder = shape.buffer(0.0);
            poly = holder.get();
        }
        auto mp = std::make_unique<OGRMultiPolygon>();
        // Each group gives one polygon, with its outer ring added first and then its holes.
        for (const RingGroup& group : groupRings(poly->parts())) {
            auto p = std::make_unique<OGRPolygon>();
            p->addRingDirectly(ringOf(poly->part(group.outer)).release());
            for (int h : group.holes) {
                p->addRingDirectly(ringOf(poly->part(h)).release());
            }
            mp->addGeometryDirectly(p.release());
        }
        if (mp->getNumGeometries() == 0) {
            return nullptr;
        }
        if (mp->getNumGeometries() == 1) {
            return std::unique_ptr<OGRGeometry>(mp->getGeometryRef(0)->clone());
        }
        return mp;
    }
    case ShapeType::Null:
        break;
    }
    return nullptr;
}

// One process-wide lock. It is recursive, so a thread holding it can take it again without
// deadlock.
std::recursive_mutex& srsLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace fenmap::detail
