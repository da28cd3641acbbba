// GPX export of mission objects and GPX import through GDAL.
#include "gps/missiongpx.h"

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <memory>

namespace fenmap {

namespace {

// Converts the vertices in place into WGS 84 degrees. A null mapSystem or an empty list succeeds
// without changing anything. xs and ys must be the same length.
bool toWgs84(const CoordSys* mapSystem, std::vector<double>& xs, std::vector<double>& ys) {
    if (!mapSystem || xs.empty()) {
        return true;
    }
    // The geographic system 4326 is created once and shared by every later call. If it cannot be
    // created, every conversion fails.
    static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    return wgs84 && wgs84->convertCoordinates(xs.data(), ys.data(), xs.size(), *mapSystem);
}

// These are the layer names of GDAL's GPX driver, in the order importGpx copies them and freeStem
// checks them.
constexpr const char* kGpxLayers[] = {"waypoints", "routes", "tracks"};

// A stem for the shapefiles of one import that no file of the folder uses yet: the GPX file's
// own name, else that name with "_2", "_3" ... Handhelds give every log the same name
// ("Current.gpx"), so two teams' files must never land on each other's layers, nor on those of
// an earlier session that the map may still show.
QString freeStem(const QDir& folder, const QString& base) {
    // For example, with "Current_routes.dbf" present, n 1 is taken and the answer is "Current_2".
    // A stem counts as taken if any of the three layers has any of the five files, even a layer
    // the import will not write.
    for (int n = 1;; ++n) {
        const QString stem = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
        bool taken = false;
        for (const char* layer : kGpxLayers) {
            const QString name = stem + QLatin1Char('_') + QString::fromLatin1(layer);
            for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
                taken = taken || QFileInfo::exists(folder.filePath(name + QLatin1String(ext)));
        }
        if (!taken)
            return stem;
    }
}

} // namespace

bool missionGpx(const ModuleState& state, const CoordSys* mapSystem,
                const MissionGpxContent& content, GpxDocument& doc, QString& error) {
    // The document is built in a local and moved into doc only at the end, so on a conversion
    // failure doc keeps its earlier content.
    GpxDocument out;
    if (content.pointsOfInterest && state.colPointsOfInterest) {
        for (const PntIntPtr& p : *state.colPointsOfInterest) {
            // Entries that are null or have no map point are skipped, and the export goes on.
            if (!p || !p->MapPnt) {
                continue;
            }
            std::vector<double> xs{p->MapPnt->x()};
            std::vector<double> ys{p->MapPnt->y()};
            if (!toWgs84(mapSystem, xs, ys)) {
                error = QStringLiteral("point of interest %1 cannot be converted").arg(p->PntName);
                return false;
            }
            GpxPoint w;
            w.lonDeg = xs[0];
            w.latDeg = ys[0];
            w.name = p->PntName.toStdString();
            out.waypoints.push_back(w);
        }
    }
    if (content.routes && state.colMissionRoutes) {
        for (const TrailPtr& t : *state.colMissionRoutes) {
            if (!t || !t->AreaLine()) {
                continue;
            }
            // Each part of a route's line becomes its own <rte> named after the route, so a route
            // of three parts gives three routes with the same name.
            for (const Points& part : t->AreaLine()->parts()) {
                std::vector<double> xs;
                std::vector<double> ys;
                for (const Point& p : part) {
                    xs.push_back(p.x());
                    ys.push_back(p.y());
                }
                if (!toWgs84(mapSystem, xs, ys)) {
                    error = QStringLiteral("route %1 cannot be converted").arg(t->TrailName());
                    return false;
                }
                GpxPath r;
                r.name = t->TrailName().toStdString();
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    GpxPoint p;
                    p.lonDeg = xs[i];
                    p.latDeg = ys[i];
                    r.points.push_back(p);
                }
                out.routes.push_back(std::move(r));
            }
        }
    }
    // Track points carry only lonDeg and latDeg, taken as they stand without toWgs84. Time and
    // elevation stay NaN, so each <trkpt> is self-closing.
    if (content.track && !state.GPSTrackPoints.empty()) {
        GpxPath track;
        track.name = "GPS track";
        for (const GpsTrackPoint& f : state.GPSTrackPoints) {
            GpxPoint p;
            p.lonDeg = f.lonDeg;
            p.latDeg = f.latDeg;
            track.points.push_back(p);
        }
        out.tracks.push_back(std::move(track));
    }
    doc = std::move(out);
    return true;
}

bool writeMissionGpx(const QString& path, const ModuleState& state, const CoordSys* mapSystem,
                     const MissionGpxContent& content, QString& error) {
    GpxDocument doc;
    // Errors from missionGpx pass through unchanged, and the file is then not touched.
    if (!missionGpx(state, mapSystem, content, doc, error)) {
        return false;
    }
    std::string writeError;
    if (!writeFileWhole(path.toStdString(), gpxText(doc), writeError)) {
        error = QString::fromStdString(writeError);
        return false;
    }
    return true;
}

bool importGpx(const QString& gpxPath, const QString& folder, QStringList& shapefiles,
               QString& error) {
    GDALAllRegister();
    // The allowed-driver list limits Open to the GPX driver, so other vector files fail with the
    // message below.
    const char* const gpxOnly[] = {"GPX", nullptr};
    std::unique_ptr<GDALDataset> src(GDALDataset::Open(gpxPath.toUtf8().constData(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, gpxOnly,
                                                       nullptr, nullptr));
    if (!src) {
        error = QStringLiteral("%1 is not a GPX file GDAL can read").arg(gpxPath);
        return false;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QString base = freeStem(QDir(folder), QFileInfo(gpxPath).completeBaseName());
    QStringList written;
    for (const char* name : kGpxLayers) {
        OGRLayer* layer = src->GetLayerByName(name);
        // Layers that are missing or have no features produce no shapefile.
        if (!layer || layer->GetFeatureCount(TRUE) <= 0) {
            continue;
        }
        const QString target = QDir(folder).filePath(
            base + QLatin1Char('_') + QString::fromLatin1(name) + QStringLiteral(".shp"));
        // ogr2ogr -f "ESRI Shapefile" target source layer: routes and tracks become lines,
        // waypoints points, each with the GPX attributes that fit a dBASE table.
        const QByteArray layerName(name);
        // The arguments are as on the command line: output format, overwrite of an existing
        // target, and the one layer name to copy.
        char* args[] = {const_cast<char*>("-f"), const_cast<char*>("ESRI Shapefile"),
                        const_cast<char*>("-overwrite"), const_cast<char*>(layerName.constData()),
                        nullptr};
        GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(args, nullptr);
        GDALDatasetH srcHandle = GDALDataset::ToHandle(src.get());
        int usageError = 0;
        GDALDatasetH out = GDALVectorTranslate(target.toUtf8().constData(), nullptr, 1, &srcHandle,
                                               options, &usageError);
        // The options are released before the result is checked, so they are freed on both paths.
        GDALVectorTranslateOptionsFree(options);
        if (!out || usageError) {
            error = QStringLiteral("cannot write %1").arg(target);
            if (out) {
                GDALClose(out);
            }
            return false;
        }
        GDALClose(out);
        written << target;
    }
    // shapefiles is set only after every layer has been copied. A failure returns earlier and
    // leaves it as it was.
    shapefiles = written;
    return true;
}

} // namespace fenmap
