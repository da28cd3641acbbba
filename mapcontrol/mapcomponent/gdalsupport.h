// Internal: GDAL/OGR helpers shared by the connection, layer and record set code.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/records.h"
#include "mapcomponent/shapes.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace fenmap::detail {

// Silences GDAL's error printing for the scope (the error handler stack is per thread).
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

// Registers GDAL's drivers once.
void ensureGdal();

struct DatasetCloser {
    void operator()(GDALDataset* ds) const;
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Opens the vector source of a dataset (for update when asked and possible; `updatable`
// tells which), and finds its OGR layer. Null when the source cannot be read.
// The files of a shapefile as stat() saw them: per file (.shp, then each sidecar in upper and
// lower case) whether it exists, its inode, size and modification time in nanoseconds.
struct FileStamp {
    std::array<std::array<long long, 4>, 9> files{};
    long long newestNs = 0;
    bool operator==(const FileStamp& o) const { return files == o.files; }
};

struct OpenedLayer {
    DatasetPtr ds;
    OGRLayer* layer = nullptr;
    bool updatable = false;
    // Per OGR field: a dBASE logical field ('L'), which GDAL reads as a one-character text.
    std::vector<bool> logical;
    // A read-only shapefile's files just before it was opened, and when (system clock, ns);
    // see keepOpened().
    std::optional<FileStamp> stamp;
    long long openedNs = 0;
};
// A read-only opening of a shapefile is taken over from the last reader that gave it back
// with keepOpened() when the files are still those it opened (see keepOpened); its read
// position, filters and ignored fields are reset. An opening for update drops a kept one.
std::optional<OpenedLayer> openLayer(const GeoDataset& dataset, bool forUpdate);

// Keeps a read-only opening of a shapefile for the next openLayer() of the same file, so that
// adding a layer (found, its system read, drawn) opens the file once: each opening reads the
// whole .shx and parses the .prj again. Kept only while the .shp, .shx, .dbf, .prj and .cpg
// are the files it opened (inode, size and modification time, as stat() saw them just before
// the opening), only for a few seconds, and only when none of them had been modified just
// before the opening: file times advance by a clock tick, so a write in the tick of an
// earlier one would not show. Other kinds of source and openings for update are closed. A few
// files are kept at most.
void keepOpened(const GeoDataset& dataset, OpenedLayer&& opened);

// The system a shapefile's .prj `text` gives, made as the shapefile driver makes it: ESRI WKT
// (or the keyword form of older files), then the best match in PROJ's database, so that a file
// that spells out "GCS_North_American_1983" is known as EPSG 4269 with its official name. Null
// when the text gives none.
CoordSysPtr systemOfPrjText(QByteArray text);

// True when the feature belongs to the dataset (the CAD kinds keep one kind of geometry).
bool acceptsFeature(const GeoDataset& dataset, const OGRFeature& feature);

ShapeType shapeTypeOf(OGRwkbGeometryType type);
FieldType fieldTypeOf(const OGRFieldDefn& defn);
TableDesc tableDescOf(const OGRFeatureDefn& defn, const std::vector<bool>& logical);

// Names of the logical ('L') fields of a dBASE file; empty when unreadable.
QStringList dbaseLogicalFields(const QString& dbfPath);
// Marks the named fields of a new, still empty dBASE file as logical; false on failure.
bool markDbaseLogicalFields(const QString& dbfPath, const QStringList& names);
// The value of a logical field's text: T/t/Y/y true, F/f/N/n false, anything else null.
QVariant dbaseLogicalValue(const char* text);

// The character set a layer's texts are stored in (GDAL's name, "UTF-8", "ISO-8859-1",
// "CP1251"...): what its ".cpg" or dBASE language byte declares; empty when GDAL reads the
// texts as they are.
QString layerEncoding(OGRLayer& layer);

// What a text field of `widthBytes` bytes (0: no limit) in a layer of `encoding` keeps of
// `text`. Texts that the encoding cannot hold answer nullopt with `problem` naming the
// first character it lacks; texts longer than the field are cut after the last whole
// character that fits (never inside one), with `problem` saying so.
std::optional<QString> storableText(const QString& text, const QString& encoding, int widthBytes,
                                    QString& problem);

// A new shape from an OGR geometry; null for a missing or empty geometry.
ShapePtr shapeFromOgr(const OGRGeometry* g);
// A new OGR geometry of the layer's kind from a shape; null when the shape does not fit the
// layer (a line into a polygon layer) or is empty.
std::unique_ptr<OGRGeometry> shapeToOgr(const Shape& shape, OGRwkbGeometryType layerType);

// The lock held by every use of a coordinate system's OGRSpatialReference (CoordSys's
// handle): the map draws in a thread of its own while the window's thread converts, and GDAL
// does not let two threads use one OGRSpatialReference at once, not even through its const
// calls (it makes and keeps its PROJ object when first asked). Recursive, so a locked call may
// reach another.
std::recursive_mutex& srsLock();

} // namespace fenmap::detail
