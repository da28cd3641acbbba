// DataConnection on GDAL/OGR: connecting to a folder, coverage or CAD source, listing and
// finding its datasets, and reading coordinate systems from .prj files.
#include "mapcomponent/dataconnection.h"

#include "mapcomponent/gdalsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <ogr_spatialref.h>

namespace fenmap {

using detail::QuietErrors;

namespace {

// A file or folder in `folder` whose name equals `name` ignoring case (an exact match wins);
// empty when there is none.
QString findEntry(const QString& folder, const QString& name, QDir::Filters filters) {
    // A name holding a '/' would name a path rather than an entry of this folder, so it is refused
    // here, and an empty name matches nothing.
    if (name.isEmpty() || name.contains('/')) {
        return {};
    }
    QDir dir(folder);
    // An exact-case hit is tried first. With Dirs in the filters, an exact folder is accepted, or
    // any exact entry when Files is also allowed. With Files alone, the entry must be a regular
    // file.
    if (dir.exists(name)) {
        const QFileInfo exact(dir.filePath(name));
        if ((filters & QDir::Dirs) ? exact.isDir() || (filters & QDir::Files) : exact.isFile()) {
            return exact.filePath();
        }
    }
    // Hidden is added so that dot-files can be matched too, and NoDotAndDotDot keeps "." and ".."
    // out of the listing. When several entries differ only in case, the first in listing order
    // wins.
    const QStringList entries = dir.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

// Swaps only the last suffix of the file name and finds the sibling ignoring case. For example,
// "/d/roads.v2.shp" with ".dbf" looks for "roads.v2.dbf" and also accepts "ROADS.V2.DBF".
QString siblingWithSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    return findEntry(info.path(), info.completeBaseName() + suffix, QDir::Files);
}

// Checks that the three files of a shapefile agree before GDAL reads them, so a damaged set
// is refused at look-up rather than failing part-way through a record set (ESRI Shapefile
// Technical Description, July 1998: the main file's header gives its length in 16-bit words
// at byte 24, big-endian; the index holds one 8-byte record per shape after its 100-byte
// header; the dBASE header gives the record count at byte 4, little-endian).
bool shapefileConsistent(const QString& shpPath) {
    QFile shp(shpPath);
    // A file shorter than the fixed 100-byte header is refused before anything is read.
    if (!shp.open(QIODevice::ReadOnly) || shp.size() < 100) {
        return false;
    }
    const QByteArray header = shp.read(100);
    if (header.size() < 100 || qFromBigEndian<qint32>(header.constData()) != 9994) {
        return false;
    }
    // The declared length is in 16-bit words and is widened before doubling, so large values
    // cannot overflow 32 bits. A declared 50 words is 100 bytes, a header-only file. A main file
    // longer than declared is accepted; only a shorter one is refused.
    const qint64 declared =
        2 * static_cast<qint64>(qFromBigEndian<qint32>(header.constData() + 24));
    if (declared < 100 || shp.size() < declared) {
        return false; // truncated main file
    }
    const QString shxPath = siblingWithSuffix(shpPath, ".shx");
    QFile shx(shxPath);
    // The index must be a header plus whole 8-byte records. A 124-byte .shx holds 3 records; a
    // 126-byte one is refused.
    if (shxPath.isEmpty() || !shx.open(QIODevice::ReadOnly) || shx.size() < 100 ||
        (shx.size() - 100) % 8 != 0) {
        return false;
    }
    const qint64 records = (shx.size() - 100) / 8;
    if (records > 0) {
        // The last index record must point inside the main file.
        shx.seek(shx.size() - 8);
        const QByteArray last = shx.read(8);
        // Offset and content length are in 16-bit words too. The 8-byte record header plus its
        // content must end within the main file. For example, offset 50 (byte 100) and length 10
        // (20 bytes) need a .shp of at least 128 bytes.
        const qint64 offset = 2 * static_cast<qint64>(qFromBigEndian<qint32>(last.constData()));
        const qint64 length = 2 * static_cast<qint64>(qFromBigEndian<qint32>(last.constData() + 4));
        if (offset < 100 || offset + 8 + length > shp.size()) {
            return false;
        }
    }
    const QString dbfPath = siblingWithSuffix(shpPath, ".dbf");
    // A missing .dbf is allowed, but one that is present must open and agree with the index.
    if (!dbfPath.isEmpty()) {
        QFile dbf(dbfPath);
        if (!dbf.open(QIODevice::ReadOnly)) {
            return false;
        }
        // dBASE header: record count (32 bits) at byte 4, header length at 8 and record
        // length at 10 (16 bits each), all little-endian.
        const QByteArray h = dbf.read(32);
        if (h.size() < 32) {
            return false;
        }
        const quint64 count = qFromLittleEndian<quint32>(h.constData() + 4);
        const quint64 headerLength = qFromLittleEndian<quint16>(h.constData() + 8);
        const quint64 recordLength = qFromLittleEndian<quint16>(h.constData() + 10);
        // More attribute records than shapes are accepted; only fewer are refused.
        if (count < static_cast<quint64>(records)) {
            return false; // fewer attribute records than shapes
        }
        // The minimum of 33 covers the 32-byte header plus its terminator byte. The fields are
        // read unsigned into 64 bits, so count * recordLength cannot overflow. Example: count 10,
        // record length 20 and header length 65 need a .dbf of at least 265 bytes.
        if (headerLength < 33 || recordLength < 1 ||
            headerLength + count * recordLength > static_cast<quint64>(dbf.size())) {
            return false; // a header that its file does not hold
        }
    }
    return true;
}

// Maps a shape kind to its flat OGR type and adds the Z flag when asked. Any other kind gives
// wkbUnknown, which addGeoDataset refuses.
OGRwkbGeometryType wkbTypeOf(ShapeType type, bool hasZ) {
    OGRwkbGeometryType t = wkbUnknown;
    switch (type) {
    case ShapeType::Point:
        t = wkbPoint;
        break;
    case ShapeType::Line:
        t = wkbLineString;
        break;
    case ShapeType::Polygon:
        t = wkbPolygon;
        break;
    case ShapeType::MultiPoint:
        t = wkbMultiPoint;
        break;
    default:
        return wkbUnknown;
    }
    return hasZ ? OGR_GT_SetZ(t) : t;
}

} // namespace

// Changing the text drops the connection at once. mFolder and mKind keep their old values until
// the next connect(), but the look-ups check mConnected first.
void DataConnection::setDatabase(const QString& database) {
    mDatabase = database;
    mConnected = false;
}

bool DataConnection::connect() {
    // State is reset first, so any failure below leaves the connection down with no folder.
    // Backslashes become slashes so Windows-style paths work, and without a prefix the kind is
    // Shapefile.
    mConnected = false;
    mFolder.clear();
    QString text = mDatabase.trimmed();
    text.replace('\\', '/');
    mKind = DatasetKind::Shapefile;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        // A '[' without a closing ']' gives an empty prefix and so UnknownPrefix. The prefix is
        // lower-cased, so "[CadLine]" and "[cadline]" both match.
        const QString prefix = close < 0 ? QString() : text.mid(1, close - 1).toLower();
        if (prefix == "arc") {
            mKind = DatasetKind::Coverage;
        } else if (prefix == "cadarea") {
            mKind = DatasetKind::CadArea;
        } else if (prefix == "cadline") {
            mKind = DatasetKind::CadLine;
        } else if (prefix == "cadpoint") {
            mKind = DatasetKind::CadPoint;
        } else if (prefix == "cadtext") {
            mKind = DatasetKind::CadText;
        } else {
            mError = ConnectError::UnknownPrefix;
            return false;
        }
        // Only the text after ']' names the folder, trimmed again: "[arc] /data/cov/" gives
        // "/data/cov/".
        text = text.mid(close + 1).trimmed();
    }
    // Trailing slashes are chopped, but a lone "/" is kept so the root stays a folder: "/data//"
    // becomes "/data".
    while (text.size() > 1 && text.endsWith('/')) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        mError = ConnectError::NoDatabase;
        return false;
    }
    const QFileInfo info(text);
    if (!info.isDir() || !info.isReadable()) {
        mError = ConnectError::FolderMissing;
        return false;
    }
    // A coverage workspace must hold an "info" folder, found ignoring case.
    if (mKind == DatasetKind::Coverage && findEntry(text, "info", QDir::Dirs).isEmpty()) {
        mError = ConnectError::NotAWorkspace;
        return false;
    }
    // The folder is stored only once every check has passed.
    mFolder = text;
    mError = ConnectError::None;
    mConnected = true;
    return true;
}

QStringList DataConnection::geoDatasetNames() const {
    QStringList names;
    if (!mConnected) {
        return names;
    }
    QDir dir(mFolder);
    switch (mKind) {
    case DatasetKind::Shapefile:
        // Shapefiles are listed in name order, with the ".shp" dropped whatever its case:
        // "Roads.SHP" gives "Roads". The .shx and .dbf are not checked here, so a listed name can
        // still be refused by findGeoDataset.
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            if (f.endsWith(".shp", Qt::CaseInsensitive)) {
                names << f.left(f.size() - 4);
            }
        }
        break;
    case DatasetKind::Coverage:
        // Each subfolder except "info" is a cover, and its names are lower-cased. Both txt.adf and
        // tx6.adf give "tat", and the contains() test keeps it once. A cover "Roads" with aat.adf
        // and tx6.adf lists "roads.aat" and "roads.tat".
        for (const QString& cover : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (cover.compare("info", Qt::CaseInsensitive) == 0) {
                continue;
            }
            const QString coverPath = dir.filePath(cover);
            // The table files and the dataset names they give.
            const std::pair<const char*, const char*> tables[] = {
                {"aat.adf", "aat"}, {"pat.adf", "pat"}, {"txt.adf", "tat"}, {"tx6.adf", "tat"}};
            for (const auto& [file, table] : tables) {
                const QString name = cover.toLower() + "." + QString::fromLatin1(table);
                if (!names.contains(name) &&
                    !findEntry(coverPath, QString::fromLatin1(file), QDir::Files).isEmpty()) {
                    names << name;
                }
            }
        }
        break;
    default:
        // All four CAD kinds list the same drawings, named with their suffix.
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            if (f.endsWith(".dxf", Qt::CaseInsensitive) ||
                f.endsWith(".dwg", Qt::CaseInsensitive)) {
                names << f;
            }
        }
        break;
    }
    return names;
}

GeoDatasetPtr DataConnection::findGeoDataset(const QString& name) const {
    if (!mConnected) {
        return nullptr;
    }
    QString wanted = name.trimmed();
    if (wanted.isEmpty()) {
        return nullptr;
    }
    // GDAL error messages stay silent for the whole look-up, including the opening below.
    QuietErrors quiet;
    switch (mKind) {
    case DatasetKind::Shapefile: {
        // A trailing ".shp" in any case is dropped, so "roads.SHP" and "roads" find the same
        // files.
        if (wanted.endsWith(".shp", Qt::CaseInsensitive)) {
            wanted.chop(4);
        }
        const QString shp = findEntry(mFolder, wanted + ".shp", QDir::Files);
        if (shp.isEmpty() || !shapefileConsistent(shp)) {
            return nullptr;
        }
        const QString dbf = siblingWithSuffix(shp, ".dbf");
        const QString shx = siblingWithSuffix(shp, ".shx");
        // The dataset is updatable only when the .shp and .shx are writable, and the .dbf too when
        // there is one.
        const bool writable = QFileInfo(shp).isWritable() && QFileInfo(shx).isWritable() &&
                              (dbf.isEmpty() || QFileInfo(dbf).isWritable());
        // The probe has no layer name, so openLayer takes the file's first layer.
        GeoDataset probe(wanted, ShapeType::Null, DatasetKind::Shapefile, shp, QString(), writable,
                         false);
        auto opened = detail::openLayer(probe, false);
        if (!opened) {
            return nullptr;
        }
        const OGRwkbGeometryType t = opened->layer->GetGeomType();
        // The name comes from the file as it is on disk, not as asked: asking for "ROADS" may give
        // "roads".
        auto found = std::make_shared<GeoDataset>(
            QFileInfo(shp).completeBaseName(), detail::shapeTypeOf(t), DatasetKind::Shapefile, shp,
            QString::fromUtf8(opened->layer->GetName()), writable, wkbHasZ(t) != 0);
        // Whoever asked for the dataset usually reads it next (a layer being added).
        detail::keepOpened(*found, std::move(*opened));
        return found;
    }
    case DatasetKind::Coverage: {
        // The last dot splits cover from table, so "my.cover.pat" means cover "my.cover" and table
        // "pat". No dot, or a leading dot as in ".pat", gives null.
        const qsizetype dot = wanted.lastIndexOf('.');
        if (dot <= 0) {
            return nullptr;
        }
        const QString table = wanted.mid(dot + 1).toLower();
        const QString cover = findEntry(mFolder, wanted.left(dot), QDir::Dirs);
        if (cover.isEmpty()) {
            return nullptr;
        }
        // Attribute tables of a coverage and the layer GDAL's AVCBin reader gives for each:
        // polygons (or, in a point coverage, label points) for the polygon/point table, arcs
        // for the arc table, annotation for the text table; a table named with a subclass
        // ("roads.patflood", "roads.tatstreets") gives that region or text subclass.
        QStringList layers;
        QString prefixes;
        QString subclass;
        QString tableFile = table + ".adf";
        if (table == "pat") {
            layers = {"PAL", "LAB"};
        } else if (table == "aat") {
            layers = {"ARC"};
        } else if (table == "tat" || table == "txt") {
            layers = {"TXT", "TX6"};
            tableFile = "txt.adf";
        } else if (table.size() > 3 && table.startsWith("pat")) {
            prefixes = "RPL";
            subclass = table.mid(3);
        } else if (table.size() > 3 && table.startsWith("tat")) {
            prefixes = "TX6";
            subclass = table.mid(3);
        } else {
            return nullptr;
        }
        // Without a subclass, the table's file must exist. "tat" also accepts a cover that holds
        // only tx6.adf.
        if (subclass.isEmpty() && findEntry(cover, tableFile, QDir::Files).isEmpty() &&
            !(table == "tat" && !findEntry(cover, "tx6.adf", QDir::Files).isEmpty())) {
            return nullptr;
        }
        // The whole cover folder is opened, and the first layer openLayer picks is not used; the
        // wanted layers are looked up by name below.
        GeoDataset whole(wanted.toLower(), ShapeType::Null, DatasetKind::Coverage, cover, QString(),
                         false, false);
        auto opened = detail::openLayer(whole, false);
        if (!opened) {
            return nullptr;
        }
        if (!subclass.isEmpty()) {
            for (int i = 0; i < opened->ds->GetLayerCount(); ++i) {
                const QString name = QString::fromUtf8(opened->ds->GetLayer(i)->GetName());
                if (name.startsWith(prefixes, Qt::CaseInsensitive) &&
                    name.endsWith(subclass, Qt::CaseInsensitive)) {
                    layers << name;
                }
            }
        }
        for (const QString& layerName : layers) {
            OGRLayer* layer = opened->ds->GetLayerByName(layerName.toUtf8().constData());
            // An empty PAL layer is skipped, so a point coverage falls through to LAB. Its
            // "cover.pat" then gives a point dataset of label points.
            if (!layer || (layerName == "PAL" && layer->GetFeatureCount(TRUE) == 0)) {
                continue;
            }
            // Coverage datasets are never updatable and are not kept open, since only shapefiles
            // can be kept.
            return std::make_shared<GeoDataset>(
                wanted.toLower(), detail::shapeTypeOf(layer->GetGeomType()), DatasetKind::Coverage,
                cover, layerName, false, false);
        }
        return nullptr;
    }
    default: {
        // A drawing is found by its full file name, ignoring case.
        const QString file = findEntry(mFolder, wanted, QDir::Files);
        if (file.isEmpty()) {
            return nullptr;
        }
        GeoDataset probe(wanted, ShapeType::Null, mKind, file, QString(), false, false);
        auto opened = detail::openLayer(probe, false);
        if (!opened) {
            return nullptr;
        }
        // The shape type comes from the kind, not from the layer. CadPoint and CadText are both
        // Point.
        const ShapeType type = mKind == DatasetKind::CadArea   ? ShapeType::Polygon
                               : mKind == DatasetKind::CadLine ? ShapeType::Line
                                                               : ShapeType::Point;
        return std::make_shared<GeoDataset>(QFileInfo(file).fileName(), type, mKind, file,
                                            QString::fromUtf8(opened->layer->GetName()), false,
                                            wkbHasZ(opened->layer->GetGeomType()) != 0);
    }
    }
}

GeoDatasetPtr DataConnection::addGeoDataset(const QString& name, ShapeType shapeType,
                                            const TableDesc& table, const CoordSys* coordSys,
                                            bool hasZ) {
    const QString trimmed = name.trimmed();
    if (!mConnected || mKind != DatasetKind::Shapefile || trimmed.isEmpty() ||
        trimmed.contains('/') || trimmed.contains('\\')) {
        return nullptr;
    }
    const OGRwkbGeometryType geomType = wkbTypeOf(shapeType, hasZ);
    if (geomType == wkbUnknown) {
        return nullptr;
    }
    // An existing .shp, .shx or .dbf of that name, in any case, refuses the call, so no file is
    // overwritten.
    for (const char* suffix : {".shp", ".shx", ".dbf"}) {
        if (!findEntry(mFolder, trimmed + suffix, QDir::Files).isEmpty()) {
            return nullptr;
        }
    }
    // Drivers are registered only by ensureGdal, so it must run before the driver manager is
    // asked.
    detail::ensureGdal();
    QuietErrors quiet;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver) {
        return nullptr;
    }
    const QByteArray path = QDir(mFolder).filePath(trimmed + ".shp").toUtf8();
    bool ok = false;
    QStringList logical;
    {
        // The dataset lives only in this block. Leaving it closes the files, which must happen
        // before the .dbf type bytes are patched and before findGeoDataset opens the new file.
        detail::DatasetPtr ds(driver->Create(path.constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds) {
            return nullptr;
        }
        // CreateLayer takes a non-const pointer but only clones the system.
        auto* srs =
            coordSys ? static_cast<OGRSpatialReference*>(const_cast<void*>(coordSys->ogrHandle()))
                     : nullptr;
        // New files hold their texts in UTF-8 and say so in a ".cpg", so that names in any
        // script survive; the default of the driver (Latin-1) turns them into question marks.
        char** options = CSLSetNameValue(nullptr, "ENCODING", "UTF-8");
        OGRLayer* layer = nullptr;
        {
            // srsLock serialises this use of a spatial reference with other holders of the lock;
            // it is recursive, so a thread already holding it can enter.
            const std::lock_guard<std::recursive_mutex> lock(detail::srsLock());
            layer = ds->CreateLayer(trimmed.toUtf8().constData(), srs, geomType, options);
        }
        CSLDestroy(options);
        ok = layer != nullptr;
        // ok is part of the loop condition, so the first failing field ends the loop. The default
        // branch sets it false, and its continue therefore leaves the loop.
        for (int i = 0; ok && i < table.fieldCount(); ++i) {
            const FieldDesc f = table.field(i);
            OGRFieldType type = OFTString;
            switch (f.type) {
            case FieldType::Long:
                type = OFTInteger;
                break;
            case FieldType::Boolean:
                // Made as a one-character text and marked logical once the file is closed.
                type = OFTString;
                logical << f.name;
                break;
            case FieldType::Double:
                type = OFTReal;
                break;
            case FieldType::Date:
                type = OFTDate;
                break;
            case FieldType::String:
                type = OFTString;
                break;
            default:
                ok = false; // shape types are not attribute fields
                continue;
            }
            OGRFieldDefn defn(f.name.toUtf8().constData(), type);
            if (f.type == FieldType::Boolean) {
                // Booleans get width 1 for their single character. Other fields get a width only
                // when a positive length is given, and Date keeps the driver's width.
                defn.SetWidth(1);
            } else if (f.length > 0 &&
                       (type == OFTString || type == OFTInteger || type == OFTReal)) {
                defn.SetWidth(f.length);
            }
            if (type == OFTReal && f.precision > 0) {
                defn.SetPrecision(f.precision);
            }
            // No approximation: a name longer than dBASE's 10 characters is refused rather
            // than silently cut, so that the caller's field names stay valid.
            ok = f.name.size() <= 10 && !f.name.isEmpty() &&
                 layer->CreateField(&defn, FALSE) == OGRERR_NONE;
        }
    }
    // Marking succeeds only when every Boolean name was found among the .dbf's field descriptors.
    ok = ok && (logical.isEmpty() ||
                detail::markDbaseLogicalFields(QDir(mFolder).filePath(trimmed + ".dbf"), logical));
    if (!ok) {
        // On any failure, the driver is asked to delete what it made, so no half-built shapefile
        // is left behind.
        driver->Delete(path.constData());
        return nullptr;
    }
    if (coordSys) {
        // The .prj is written only once the shapefile itself has been made and checked.
        coordSys->exportToPrj(QDir(mFolder).filePath(trimmed + ".prj"));
    }
    // The result goes through the same checks as any look-up, and its opening may be kept for the
    // first read.
    return findGeoDataset(trimmed);
}

QString DataConnection::resolve(const QString& fileName) const {
    // Backslashes become slashes before the absolute test, so Windows-style paths are judged like
    // others.
    QString name = fileName.trimmed();
    name.replace('\\', '/');
    if (name.isEmpty()) {
        return {};
    }
    // An absolute path is accepted even when not connected, and even outside the folder, as long
    // as it is a file.
    if (QFileInfo(name).isAbsolute()) {
        return QFileInfo(name).isFile() ? name : QString();
    }
    if (!mConnected) {
        return {};
    }
    // A relative path with folders is joined as given, so its case must match exactly. A bare file
    // name is found ignoring case.
    if (name.contains('/')) {
        const QString path = QDir(mFolder).filePath(name);
        return QFileInfo(path).isFile() ? path : QString();
    }
    return findEntry(mFolder, name, QDir::Files);
}

CoordSysPtr DataConnection::findCoordinateSystem(const QString& prjFileName) const {
    const QString path = resolve(prjFileName);
    return path.isEmpty() ? nullptr : CoordSys::fromPrjFile(path);
}

CoordSysPtr DataConnection::findArcInfoCoordinateSystem(const QString& prjAdfFileName) const {
    const QString path = resolve(prjAdfFileName);
    return path.isEmpty() ? nullptr : CoordSys::fromArcInfoPrj(path);
}

} // namespace fenmap
