// push and pull of an installation's mission layers (see teamtransfer.h).
#include "mission/store/teamtransfer.h"

#include "mission/modulestate.h"
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"
#include "mission/store/templatestore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace fenmap {

namespace {

// Throws instead of returning null, so every caller can go on with valid tables. The message names
// the database's location, or "(none)" when no database was given.
PostgisLayersPtr tablesOf(const std::shared_ptr<IncidentDatabase>& db) {
    PostgisLayersPtr tables = PostgisLayers::attach(db);
    if (!tables)
        throw TeamTransferError(
            QStringLiteral("The database %1 cannot hold the mission layers: it is not "
                           "PostgreSQL, its location asks for local layers, or PostGIS is not "
                           "installed in it (CREATE EXTENSION postgis).")
                .arg(db ? db->location().describe() : QStringLiteral("(none)")));
    return tables;
}

// The shapefile layers of the fixed layout in the folder, defaults first, then by name.
QStringList shapefileLayers(const QString& folder) {
    // Only .shp base names that PostgisLayers::isLayerName accepts are kept.
    QStringList layers;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList({QStringLiteral("*.shp")}, QDir::Files, QDir::Name))
        if (PostgisLayers::isLayerName(f.completeBaseName()))
            layers << f.completeBaseName();
    // The comparator only says that a "Default…" name comes before one that is not. Because the
    // sort is stable, each group keeps the name order that QDir::Name gave it.
    std::stable_sort(layers.begin(), layers.end(), [](const QString& a, const QString& b) {
        return a.startsWith(QLatin1String("Default")) && !b.startsWith(QLatin1String("Default"));
    });
    return layers;
}

// The files of a shapefile layer in a folder.
QStringList layerFiles(const QString& folder, const QString& layer) {
    QStringList files;
    // Only the files that exist are returned; for example, a layer with no .prj or index files
    // yields just its .shp, .shx and .dbf.
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx"}) {
        const QString path = QDir(folder).filePath(layer + QString::fromLatin1(ext));
        if (QFileInfo::exists(path))
            files << path;
    }
    return files;
}

// <installation>/GIS/Data, the GIS data folder of an installation.
QString gisDataFolderOf(const QString& installFolder) {
    return QDir(installFolder).filePath(QStringLiteral("GIS/Data"));
}

// <installation>/GIS/Data/Pre-Config, the template folder of an installation.
QString templateFolderOf(const QString& installFolder) {
    return QDir(installFolder).filePath(QStringLiteral("GIS/Data/Pre-Config"));
}

// A template of the table becomes two files named after it: names that could leave the
// folder or that a file system refuses are not pulled.
bool plainFileName(const QString& name) {
    // Rejects blank names, any "..", a leading dot, path separators, the characters Windows
    // forbids in file names, and control characters. For example, "Flood A" passes, while "../x"
    // and "a:b" are refused.
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")) ||
        name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The prefix keeps template counts apart from layer counts in the same returned list.
QString templateCount(const QString& name) {
    return QStringLiteral("template ") + name;
}

} // namespace

// Runs in two phases. First every layer and every template is read from the files, and any failure
// throws before the database is touched. Then all writes happen inside one writeTogether call,
// whose lambda throws on an occupied table when replace is off, or on a record with no shape.
QList<LayerCount> pushInstallation(const std::shared_ptr<IncidentDatabase>& db,
                                   const QString& installFolder, bool replace) {
    const PostgisLayersPtr tables = tablesOf(db);
    const QString folder = gisDataFolderOf(installFolder);
    if (!QFileInfo(folder).isDir())
        throw TeamTransferError(
            QStringLiteral("The installation %1 has no GIS data folder %2.")
                .arg(QDir::toNativeSeparators(installFolder), QDir::toNativeSeparators(folder)));
    // Read every layer first: an unreadable one stops the push before anything is written.
    struct Source {
        QString layer;
        std::vector<StoredRecord> records;
    };
    std::vector<Source> sources;
    for (const QString& layer : shapefileLayers(folder)) {
        if (!OpenLayer(folder, layer))
            throw TeamTransferError(QStringLiteral("The layer %1 in %2 cannot be read.")
                                        .arg(layer, QDir::toNativeSeparators(folder)));
        sources.push_back({layer, readStoredRecords(folder, layer)});
    }
    const QString templateFolder = templateFolderOf(installFolder);
    std::vector<std::pair<QString, std::vector<PostgisLayers::TemplateRow>>> templates;
    // Lines and polygons whose shape is null are left out without an error, unlike the layer
    // records, which stop the push.
    for (const QString& name : listMissionTemplates(templateFolder, nullptr)) {
        const std::optional<MissionTemplate> t = readMissionTemplate(templateFolder, nullptr, name);
        if (!t)
            throw TeamTransferError(QStringLiteral("The template %1 in %2 cannot be read.")
                                        .arg(name, QDir::toNativeSeparators(templateFolder)));
        std::vector<PostgisLayers::TemplateRow> rows;
        for (const TemplateShape& l : t->lines)
            if (l.shape)
                rows.push_back({kMissionLines, l.shape, l.name, l.color});
        for (const TemplateShape& p : t->polygons)
            if (p.shape)
                rows.push_back({kMissionPolygons, p.shape, p.name, p.color});
        templates.emplace_back(name, std::move(rows));
    }
    QList<LayerCount> counts;
    db->writeTogether([&] {
        // Clearing first means that if the lambda runs more than once, the counts describe only
        // the last run instead of being appended twice.
        counts.clear();
        for (const Source& s : sources) {
            // An occupied table stops the push unless replace is set; with replace it is emptied
            // before ensureLayer and the inserts.
            if (tables->count(s.layer) > 0) {
                if (!replace)
                    throw TeamTransferError(
                        QStringLiteral("The table of %1 already holds records; nothing was "
                                       "copied (--replace empties it first).")
                            .arg(s.layer));
                tables->clear(s.layer);
            }
            tables->ensureLayer(s.layer);
            qint64 n = 0;
            for (const StoredRecord& r : s.records) {
                if (!r.shape)
                    throw TeamTransferError(
                        QStringLiteral("A record of %1 has no shape; nothing was copied.")
                            .arg(s.layer));
                tables->insert(s.layer, *r.shape, r.fields, false);
                ++n;
            }
            counts.append({s.layer, n});
        }
        // Templates are handled the same way: an existing template of the same name is an error
        // without replace, and is removed first with it.
        for (const auto& [name, rows] : templates) {
            if (tables->templateRows(name)) {
                if (!replace)
                    throw TeamTransferError(
                        QStringLiteral("The team database already holds the template %1; "
                                       "nothing was copied (--replace overwrites it).")
                            .arg(name));
                tables->removeTemplate(name);
            }
            tables->appendTemplate(name, rows);
            counts.append({templateCount(name), static_cast<qint64>(rows.size())});
        }
    });
    return counts;
}

// Every check is made before anything is written: occupied layers, template names, existing
// templates, folders. The tables are then written into staging folders, and finally moved in by
// rename, with the old files set aside so that a failure can put them back.
QList<LayerCount> pullInstallation(const std::shared_ptr<IncidentDatabase>& db,
                                   const QString& installFolder, bool replace) {
    const PostgisLayersPtr tables = tablesOf(db);
    const QString folder = gisDataFolderOf(installFolder);
    if (!QDir().mkpath(folder))
        throw TeamTransferError(QStringLiteral("The GIS data folder %1 cannot be made.")
                                    .arg(QDir::toNativeSeparators(folder)));
    // Every pulled layer and template is written in the geographic storage system.
    const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
    const QStringList layers = tables->layers();
    // A layer counts as occupied only if it opens and holds records. An empty or unreadable
    // existing layer is overwritten even without replace.
    for (const QString& layer : layers)
        if (!replace && OpenLayer(folder, layer) && !readStoredRecords(folder, layer).empty())
            throw TeamTransferError(
                QStringLiteral("The installation already holds records in %1; nothing was "
                               "written (--replace overwrites it).")
                    .arg(layer));
    const QString templateFolder = templateFolderOf(installFolder);
    const QStringList templates = tables->templateNames();
    const QStringList installed = listMissionTemplates(templateFolder, nullptr);
    // Each template name is checked before any file is made, so a bad name fails the pull with
    // nothing written.
    for (const QString& name : templates) {
        if (!plainFileName(name))
            throw TeamTransferError(QStringLiteral("The template \"%1\" cannot name a file; "
                                                   "nothing was written.")
                                        .arg(name));
        if (!replace && installed.contains(name))
            throw TeamTransferError(
                QStringLiteral("The installation already holds the template %1; nothing was "
                               "written (--replace overwrites it).")
                    .arg(name));
    }
    if (!templates.isEmpty() && !QDir().mkpath(templateFolder))
        throw TeamTransferError(QStringLiteral("The template folder %1 cannot be made.")
                                    .arg(QDir::toNativeSeparators(templateFolder)));

    // Everything is written beside the folder first (same file system, so it moves by rename).
    QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".fenmap-pull-XXXXXX")));
    if (!staging.isValid())
        throw TeamTransferError(QStringLiteral("No temporary folder can be made in %1.")
                                    .arg(QDir::toNativeSeparators(folder)));
    QList<LayerCount> counts;
    for (const QString& layer : layers) {
        const MapLayerPtr out =
            CreateMissionLayer(staging.path(), layer, PostgisLayers::kindOf(layer), storage);
        if (!out)
            throw TeamTransferError(
                QStringLiteral("The layer %1 could not be created.").arg(layer));
        qint64 n = 0;
        for (const StoredRecord& r : tables->records(layer)) {
            if (!r.shape || !appendMissionRecord(*out, *r.shape, r.fields))
                throw TeamTransferError(
                    QStringLiteral("A record of %1 (IDRec %2) could not be written; nothing was "
                                   "changed in the installation.")
                        .arg(layer)
                        .arg(r.fields.idRec.value_or(0)));
            ++n;
        }
        counts.append({layer, n});
    }
    // Templates are written beside the template folder, as their own pair of layers.
    std::optional<QTemporaryDir> templateStaging;
    if (!templates.isEmpty()) {
        templateStaging.emplace(
            QDir(templateFolder).filePath(QStringLiteral(".fenmap-pull-XXXXXX")));
        if (!templateStaging->isValid())
            throw TeamTransferError(QStringLiteral("No temporary folder can be made in %1.")
                                        .arg(QDir::toNativeSeparators(templateFolder)));
    }
    for (const QString& name : templates) {
        MissionTemplate t;
        // A template that disappeared after templateNames() is written as an empty one. Rows of
        // kind kMissionPolygons become polygons, and every other kind becomes lines.
        for (const PostgisLayers::TemplateRow& r :
             tables->templateRows(name).value_or(std::vector<PostgisLayers::TemplateRow>{}))
            (r.kind == kMissionPolygons ? t.polygons : t.lines)
                .push_back({r.shape, r.name, r.color});
        const QStringList problems =
            writeMissionTemplate(templateStaging->path(), nullptr, name, t, storage);
        if (!problems.isEmpty())
            throw TeamTransferError(
                QStringLiteral("The template %1 could not be written (%2); nothing was changed "
                               "in the installation.")
                    .arg(name, problems.join(QLatin1Char(' '))));
        counts.append(
            {templateCount(name), static_cast<qint64>(t.lines.size() + t.polygons.size())});
    }

    // Move in: the old files of each layer go aside first and come back if a move fails.
    QTemporaryDir aside(QDir(folder).filePath(QStringLiteral(".fenmap-old-XXXXXX")));
    if (!aside.isValid())
        throw TeamTransferError(QStringLiteral("No temporary folder can be made in %1.")
                                    .arg(QDir::toNativeSeparators(folder)));
    QList<QPair<QString, QString>> moved; // from, to: undone in reverse on a failure
    // Only renames that succeed are recorded, so the undo reverses exactly what moved.
    const auto move = [&](const QString& from, const QString& to) {
        if (!QFile::rename(from, to))
            return false;
        moved.append({from, to});
        return true;
    };
    // Because of the `ok &&` short circuit, no rename is tried after the first one fails; the
    // loops still run to their end without effect.
    bool ok = true;
    for (const QString& layer : layers) {
        // The old files go aside before the fresh ones come in because QFile::rename fails when
        // the target name already exists.
        for (const QString& old : layerFiles(folder, layer))
            ok = ok && move(old, QDir(aside.path()).filePath(QFileInfo(old).fileName()));
        for (const QString& fresh : layerFiles(staging.path(), layer))
            ok = ok && move(fresh, QDir(folder).filePath(QFileInfo(fresh).fileName()));
    }
    // A subfolder of its own keeps old template files apart from old layer files of the same name.
    const QString templatesAside = QDir(aside.path()).filePath(QStringLiteral("Pre-Config"));
    ok = ok && (templates.isEmpty() || QDir().mkpath(templatesAside));
    for (const QString& name : templates) {
        // Each template is a pair of layers, the name followed by "ln" and by "ply".
        for (const QString& layer : {name + QStringLiteral("ln"), name + QStringLiteral("ply")}) {
            for (const QString& old : layerFiles(templateFolder, layer))
                ok = ok && move(old, QDir(templatesAside).filePath(QFileInfo(old).fileName()));
            for (const QString& fresh : layerFiles(templateStaging->path(), layer))
                ok = ok && move(fresh, QDir(templateFolder).filePath(QFileInfo(fresh).fileName()));
        }
    }
    if (!ok) {
        // Undone in reverse, so fresh files leave the real folders before the old ones come back
        // under the same names. Failures during this undo are not checked.
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            QFile::rename(it->second, it->first);
        throw TeamTransferError(QStringLiteral("The layers could not be moved into %1; the "
                                               "installation is as it was.")
                                    .arg(QDir::toNativeSeparators(folder)));
    }
    return counts;
}

} // namespace fenmap
