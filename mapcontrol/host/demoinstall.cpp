// fenmap-demo-install: prepares a demonstration installation folder for the host.
//
//   fenmap-demo-install DEST [--layers DIR]
//
// Writes DEST/GIS/Data/ with the shapefiles found in DIR (Natural Earth countries and states,
// copied) and the mission layers of the sample mission 1 (areas, routes, a point of interest
// and a label around the sample incident's trailhead, 121.76 W 45.33 N, on day 0), and
// DEST/GIS/Data/Pre-Config/. Existing layers are kept. It also writes DEST/default-session.ini,
// the host's first-start session: the Natural Earth layers under the sample mission's layers,
// WGS 84 / UTM zone 10N, zoomed to the sample incident, mission 1, day 0. The incident
// database itself is made by fenmap-demo-db.
#include "frame/installfolder.h"
#include "mission/store/missionlayers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

using namespace fenmap;

namespace {

PolygonPtr box(double lon, double lat, double w, double h) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + h}, {lon + w, lat + h}, {lon + w, lat}}});
}

Line path(std::initializer_list<Point> points) {
    return Line({Points(points)});
}

bool addRecord(const QString& folder, const QString& name, int kind, const Shape& shape,
               const MissionRecord& record, const CoordSysPtr& storage) {
    MapLayerPtr layer = OpenLayer(folder, name);
    if (!layer)
        layer = CreateMissionLayer(folder, name, kind, storage);
    return layer && appendMissionRecord(*layer, shape, record);
}

// The first-start session of the host (the format the host reads: a MissionID, DayID,
// CoordSys, Extent and a Layers array, top layer first).
bool writeFirstSession(const QString& dest, const QString& gis) {
    QSettings s(QDir(dest).filePath(QStringLiteral("default-session.ini")), QSettings::IniFormat);
    s.clear();
    s.setValue(QStringLiteral("MissionID"), 1);
    s.setValue(QStringLiteral("DayID"), 0);
    s.setValue(QStringLiteral("CoordSys"), QStringLiteral("EPSG:32610"));
    // The incident's surroundings (121.83 to 121.69 W, 45.295 to 45.37 N) in UTM zone 10N.
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    const CoordSysPtr wgs84 = CoordSys::fromCode(4326);
    const PointPtr sw = utm ? utm->convertPoint(Point(-121.83, 45.295), *wgs84) : nullptr;
    const PointPtr ne = utm ? utm->convertPoint(Point(-121.69, 45.37), *wgs84) : nullptr;
    if (sw && ne)
        s.setValue(QStringLiteral("Extent"), QVariantList{sw->x(), ne->y(), ne->x(), sw->y()});
    QStringList files;
    for (const char* name : {"Mission1pnt.shp", "Mission1ln.shp", "Mission1ply.shp",
                             "states_provinces.shp", "countries.shp"}) {
        const QString file = QDir(gis).filePath(QString::fromLatin1(name));
        if (QFile::exists(file))
            files << QFileInfo(file).absoluteFilePath();
    }
    s.beginWriteArray(QStringLiteral("Layers"), static_cast<int>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("File"), files[i]);
        s.setValue(QStringLiteral("Visible"), true);
        // Quiet background fills (colours with red in the low byte): land in a pale sand,
        // states as outlines only, so the mission's colours stand out.
        const QString name = QFileInfo(files[i]).completeBaseName();
        if (name == QLatin1String("countries") || name == QLatin1String("states_provinces")) {
            const bool states = name == QLatin1String("states_provinces");
            s.setValue(QStringLiteral("SymbolType"), 2);
            s.setValue(QStringLiteral("Color"), states ? 0x000000 : 0xDCEBF2);
            s.setValue(QStringLiteral("Style"), states ? 1 : 0);
            s.setValue(QStringLiteral("Outline"), true);
            s.setValue(QStringLiteral("OutlineColor"), states ? 0x707070 : 0xA0A0A0);
            s.setValue(QStringLiteral("Size"), 1);
        }
    }
    s.endArray();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        err << "usage: fenmap-demo-install DEST [--layers DIR]\n";
        return 2;
    }
    const QString dest = args[1];
    const QString layersDir = args.indexOf(QStringLiteral("--layers")) > 0
                                  ? args.value(args.indexOf(QStringLiteral("--layers")) + 1)
                                  : QString();
    const QString gis = gisDataFolderOf(dest);
    if (!QDir().mkpath(preConfigFolderOf(dest))) {
        err << "fenmap-demo-install: cannot create " << gis << "\n";
        return 1;
    }
    if (!layersDir.isEmpty()) {
        const QDir source(layersDir);
        for (const QFileInfo& f : source.entryInfoList(QDir::Files)) {
            const QString target = QDir(gis).filePath(f.fileName());
            if (!QFile::exists(target))
                QFile::copy(f.absoluteFilePath(), target);
        }
    }
    if (LayerExists(gis, QStringLiteral("Mission1ply")))
        return writeFirstSession(dest, gis) ? 0 : 1; // layers already prepared

    const CoordSysPtr storage = CoordSys::geographic(4008);
    const double lon = -121.76, lat = 45.33;
    bool ok = true;
    // Every record carries its key (IDRec): the sample database's ids for the mission areas
    // (1 and 2 of mission 1, created first by fenmap-demo-db) and routes (0 and 1), so their
    // POA and POD come back from their rows; negative keys for objects without a row.
    // Mission areas as the sample database names them, and a free polygon.
    ok &=
        addRecord(gis, "Mission1ply", kMissionPolygons, *box(lon - 0.02, lat + 0.005, 0.03, 0.015),
                  {"North ridge", 0x0000C0, 1, "Area", 0, 1, 2, true}, storage);
    ok &=
        addRecord(gis, "Mission1ply", kMissionPolygons, *box(lon + 0.012, lat - 0.02, 0.025, 0.02),
                  {"Zigzag creek drainage", 0xC00000, 2, "Area", 0, {}, {}, false}, storage);
    ok &= addRecord(gis, "Mission1ply", kMissionPolygons,
                    *box(lon - 0.004, lat - 0.004, 0.006, 0.005),
                    {"", 0x008000, -1, "GPoly", 0, {}, {}, {}}, storage);
    // Mission routes and a drawn line.
    ok &= addRecord(gis, "Mission1ln", kMissionLines,
                    path({{lon, lat}, {lon - 0.006, lat + 0.008}, {lon - 0.012, lat + 0.016}}),
                    {"Ridge trail", 0x0000FF, 0, "Trail", 0, {}, {}, {}}, storage);
    ok &= addRecord(gis, "Mission1ln", kMissionLines,
                    path({{lon, lat}, {lon + 0.01, lat - 0.006}, {lon + 0.025, lat - 0.01}}),
                    {"Creek path", 0xFF0000, 1, "Trail", 0, {}, {}, {}}, storage);
    ok &= addRecord(gis, "Mission1ln", kMissionLines,
                    path({{lon - 0.01, lat - 0.01}, {lon + 0.01, lat - 0.012}}),
                    {"", 0x404040, -1, "GLine", 0, {}, {}, {}}, storage);
    // A point of interest and a label.
    ok &= addRecord(gis, "Mission1pnt", kMissionPoints, Point(lon, lat),
                    {"PI", 0x00A0FF, -1, "Trailhead", 0, {}, {}, {}}, storage);
    ok &= addRecord(gis, "Mission1pnt", kMissionPoints, Point(lon + 0.002, lat + 0.002),
                    {"Command post", 0x000000, -2, "Command post", 0, {}, {}, {}}, storage);
    // Default areas and routes, as the sample database names them.
    ok &=
        addRecord(gis, "DefaultAreas", kMissionPolygons, *box(lon + 0.03, lat + 0.01, 0.01, 0.008),
                  {"Campground loop", 0x808000, 0, "", 0, {}, {}, {}}, storage);
    ok &=
        addRecord(gis, "DefaultAreas", kMissionPolygons, *box(lon - 0.05, lat - 0.02, 0.02, 0.015),
                  {"Lake shore", 0x808000, 1, "", 0, {}, {}, {}}, storage);
    ok &= addRecord(gis, "DefaultTrails", kMissionLines,
                    path({{lon + 0.05, lat + 0.05}, {lon + 0.04, lat}, {lon + 0.045, lat - 0.05}}),
                    {"Forest road 2618", 0x008080, 0, "", 0, {}, {}, {}}, storage);
    if (!ok) {
        err << "fenmap-demo-install: the mission layers could not be written in " << gis << "\n";
        return 1;
    }
    if (!writeFirstSession(dest, gis)) {
        err << "fenmap-demo-install: the first-start session could not be written in " << dest
            << "\n";
        return 1;
    }
    return 0;
}
