// Data connections of the map component, on GDAL/OGR.
//
// The database text of a connection names what it reaches:
//   a folder                      shapefiles in it; dataset names are file names without ".shp"
//   "[arc]" + folder              ArcInfo binary coverages below the folder (it must hold
//                                 "info/"); datasets "cover.pat" (polygons, or label points of
//                                 a coverage without polygons), "cover.aat" (arcs),
//                                 "cover.tat"/"cover.txt" (annotation), "cover.pat<sub>" and
//                                 "cover.tat<sub>" (region and text subclasses); node and route
//                                 tables (.nat, .rat) have no layer in GDAL and are not found
//   "[CADArea]" + folder          a CAD drawing (DXF, and DWG where GDAL reads it) named by its
//   "[CADLine]" + folder          file name ("site.dxf"), giving only its areas, lines, points
//   "[CADPoint]" + folder         (without text) or texts
//   "[CADText]" + folder
// Prefixes are matched ignoring case; folders may end in "/" or "\\" or not. Connecting and
// look-ups answer false or null on failure and never throw.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/records.h"
#include "mapcomponent/shapes.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace fenmap {

// Why the last connect() failed.
enum class ConnectError : int {
    None = 0,
    NoDatabase = 1,    // the database text is empty
    FolderMissing = 2, // the folder does not exist or cannot be read
    NotAWorkspace = 3, // an "[arc]" folder without "info/"
    UnknownPrefix = 4, // a "[...]" prefix that is not one of the above
};

// What kind of source a dataset reads.
enum class DatasetKind : int { Shapefile, Coverage, CadArea, CadLine, CadPoint, CadText };

// A dataset found or added through a connection: enough to open record sets on it.
class GeoDataset {
public:
    QString name() const { return mName; }
    ShapeType shapeType() const { return mShapeType; }
    DatasetKind kind() const { return mKind; }
    // The file or folder GDAL opens, and the OGR layer name inside it.
    QString source() const { return mSource; }
    QString layerName() const { return mLayerName; }
    // True when the records can be written (a shapefile in a writable folder).
    bool updatable() const { return mUpdatable; }
    bool hasZ() const { return mHasZ; }

    // Internal: datasets are made by DataConnection.
    GeoDataset(QString name, ShapeType type, DatasetKind kind, QString source, QString layerName,
               bool updatable, bool hasZ)
        : mName(std::move(name)), mShapeType(type), mKind(kind), mSource(std::move(source)),
          mLayerName(std::move(layerName)), mUpdatable(updatable), mHasZ(hasZ) {}

private:
    QString mName;
    ShapeType mShapeType;
    DatasetKind mKind;
    QString mSource;
    QString mLayerName;
    bool mUpdatable;
    bool mHasZ;
};
using GeoDatasetPtr = std::shared_ptr<const GeoDataset>;

class DataConnection {
public:
    DataConnection() = default;
    explicit DataConnection(const QString& database) : mDatabase(database) {}

    QString database() const { return mDatabase; }
    void setDatabase(const QString& database); // also disconnects
    // Connects to the database; true on success. The reason of a failure is connectError().
    bool connect();
    void disconnect() { mConnected = false; }
    bool connected() const { return mConnected; }
    ConnectError connectError() const { return mError; }
    int connectErrorNumber() const { return static_cast<int>(mError); }

    // Names of the datasets the connection reaches (shapefiles without ".shp"; coverage
    // tables "cover.pat" ...; CAD drawings by file name). Empty when not connected.
    QStringList geoDatasetNames() const;
    // A dataset by name (shapefile names ignoring case and a trailing ".shp"); null when not
    // connected, absent or unreadable (a truncated .shp, a missing .shx).
    GeoDatasetPtr findGeoDataset(const QString& name) const;
    // Creates a shapefile of the given shape kind (Point, Line, Polygon or MultiPoint) with
    // the table's fields, and, when a system is given, its ".prj". The name is trimmed of
    // blanks. Fails (null) when not connected to a shapefile folder, for an empty name, a
    // file that already exists, or fields the format cannot hold. Boolean fields are stored
    // as dBASE logical fields. Texts are stored in UTF-8, declared by a ".cpg" beside the
    // file; shapefiles of other programs are read in the character set their ".cpg" or
    // dBASE language byte declares (Latin-1 when neither does).
    GeoDatasetPtr addGeoDataset(const QString& name, ShapeType shapeType, const TableDesc& table,
                                const CoordSys* coordSys = nullptr, bool hasZ = false);

    // The coordinate system of a ".prj" file in the connection's folder (by file name or full
    // path), and of an ArcInfo "prj.adf"; null when absent or unreadable.
    CoordSysPtr findCoordinateSystem(const QString& prjFileName) const;
    CoordSysPtr findArcInfoCoordinateSystem(const QString& prjAdfFileName) const;

    // The connection's folder (without prefix and trailing separator).
    QString folder() const { return mFolder; }

private:
    QString resolve(const QString& fileName) const;
    QString mDatabase;
    QString mFolder;
    DatasetKind mKind = DatasetKind::Shapefile;
    bool mConnected = false;
    ConnectError mError = ConnectError::None;
};

} // namespace fenmap
