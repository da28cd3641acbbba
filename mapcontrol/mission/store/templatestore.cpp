// Templates in the template folder's shapefiles or in the team database's templates table.
#include "mission/store/templatestore.h"

#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"

#include <QDir>
#include <QFile>

namespace fenmap {

namespace {

// Suffixes that turn a template name into its two layer names, so the template "Fire" is stored as
// the layers "Fireln" and "Fireply".
const QString kLineSuffix = QStringLiteral("ln");
const QString kPolygonSuffix = QStringLiteral("ply");

// A missing Shape, Name or Color field leaves that member empty. The colour is kept only when it
// reads as an integer from 0 to 0xFFFFFF: an empty value, text, -1 or 16777216 leaves it unset.
TemplateShape readShape(Recordset& rs) {
    TemplateShape r;
    if (Field* shape = rs.field(QStringLiteral("Shape")))
        r.shape = shape->shape();
    if (Field* name = rs.field(QStringLiteral("Name")))
        r.name = name->value().toString();
    if (Field* color = rs.field(QStringLiteral("Color"))) {
        bool ok = false;
        const qint64 value = color->value().toLongLong(&ok);
        if (ok && value >= 0 && value <= 0xFFFFFF)
            r.color = static_cast<qint32>(value);
    }
    return r;
}

// Returns whether the layer opened, not whether it held records. An opened layer with no records
// still returns true, so a template that has only one of its two layers can still be read.
bool readLayer(const QString& folder, const QString& layer, std::vector<TemplateShape>& out) {
    const MapLayerPtr opened = OpenLayer(folder, layer);
    if (!opened)
        return false;
    for (RecordsetPtr rs = opened->records(); rs && !rs->eof(); rs->moveNext())
        out.push_back(readShape(*rs));
    return true;
}

void writeLayer(const QString& folder, const QString& layer, int kind,
                const std::vector<TemplateShape>& shapes, const CoordSysPtr& storage,
                QStringList& problems) {
    // The layer is created only when it does not exist, so writing to an existing template appends
    // to the shapes already there. A failed creation adds one problem and skips every shape of
    // this layer.
    if (!LayerExists(folder, layer) && !CreateMissionLayer(folder, layer, kind, storage)) {
        problems << QStringLiteral("The layer %1 could not be created.").arg(layer);
        return;
    }
    for (const TemplateShape& s : shapes) {
        // A shape without geometry is skipped without adding a problem. A failed record adds its
        // own problem, and the shapes after it are still written.
        if (!s.shape)
            continue;
        MissionRecord record;
        record.name = s.name;
        record.color = s.color.value_or(0);
        const RecordWriteResult r =
            WriteMissionRecord(folder, layer, *s.shape, storage, storage, record);
        if (!r.written())
            problems << recordWriteProblem(layer, r.status);
    }
    // The ".prj" is written after the records whenever a storage system is given, replacing any
    // earlier one.
    if (storage)
        storage->exportToPrj(QDir(folder).filePath(layer + QStringLiteral(".prj")));
}

// Lines come first and polygons second, each row tagged with its kind. Shapes without geometry are
// dropped, and a missing colour stays missing instead of becoming 0.
std::vector<PostgisLayers::TemplateRow> rowsOf(const MissionTemplate& t) {
    std::vector<PostgisLayers::TemplateRow> rows;
    const auto add = [&](const std::vector<TemplateShape>& shapes, int kind) {
        for (const TemplateShape& s : shapes)
            if (s.shape)
                rows.push_back({kind, s.shape, s.name, s.color});
    };
    add(t.lines, kMissionLines);
    add(t.polygons, kMissionPolygons);
    return rows;
}

} // namespace

QStringList listMissionTemplates(const QString& folder,
                                 const std::shared_ptr<IncidentDatabase>& db) {
    try {
        // When attach yields tables, they alone answer. A database error returns an empty list and
        // does not fall back to the folder.
        if (const PostgisLayersPtr tables = PostgisLayers::attach(db))
            return tables->templateNames();
    } catch (const IncidentDbError&) {
        return {};
    }
    QStringList names;
    // Only the line layer's file marks a template here. Chopping 6 characters removes "ln.shp", so
    // "Fireln.shp" gives "Fire", and QDir::Name keeps the list sorted.
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*ln.shp")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        names << file.left(file.size() - 6);
    return names;
}

std::optional<MissionTemplate> readMissionTemplate(const QString& folder,
                                                   const std::shared_ptr<IncidentDatabase>& db,
                                                   const QString& name) {
    try {
        if (const PostgisLayersPtr tables = PostgisLayers::attach(db)) {
            const auto rows = tables->templateRows(name);
            // A null result means there is no such template. Any row whose kind is not polygons
            // goes into the lines.
            if (!rows)
                return std::nullopt;
            MissionTemplate t;
            for (const PostgisLayers::TemplateRow& r : *rows)
                (r.kind == kMissionPolygons ? t.polygons : t.lines)
                    .push_back({r.shape, r.name, r.color});
            return t;
        }
    } catch (const IncidentDbError&) {
        return std::nullopt;
    }
    MissionTemplate t;
    // Both layers are read even when the first fails; the template counts as found when either of
    // them opened.
    const bool lines = readLayer(folder, name + kLineSuffix, t.lines);
    const bool polygons = readLayer(folder, name + kPolygonSuffix, t.polygons);
    if (!lines && !polygons)
        return std::nullopt;
    return t;
}

QStringList writeMissionTemplate(const QString& folder, const std::shared_ptr<IncidentDatabase>& db,
                                 const QString& name, const MissionTemplate& shapes,
                                 const CoordSysPtr& storageCoordSys) {
    try {
        if (const PostgisLayersPtr tables = PostgisLayers::attach(db)) {
            // The whole append is one call. Any IncidentDbError becomes a single problem sentence
            // naming the template.
            tables->appendTemplate(name, rowsOf(shapes));
            return {};
        }
    } catch (const IncidentDbError& e) {
        return {QStringLiteral("The template %1 was not written: %2").arg(name, e.message())};
    }
    QStringList problems;
    // The result of mkpath is not checked.
    QDir().mkpath(folder);
    writeLayer(folder, name + kLineSuffix, kMissionLines, shapes.lines, storageCoordSys, problems);
    writeLayer(folder, name + kPolygonSuffix, kMissionPolygons, shapes.polygons, storageCoordSys,
               problems);
    return problems;
}

bool deleteMissionTemplate(const QString& folder, const std::shared_ptr<IncidentDatabase>& db,
                           const QString& name) {
    try {
        if (const PostgisLayersPtr tables = PostgisLayers::attach(db))
            return tables->removeTemplate(name);
    } catch (const IncidentDbError&) {
        return false;
    }
    bool removed = false;
    const QDir dir(folder);
    // Each layer that exists has whichever of its eight companion files are present removed.
    for (const QString& layer : {name + kLineSuffix, name + kPolygonSuffix}) {
        if (!LayerExists(folder, layer))
            continue;
        bool ok = true;
        for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx"}) {
            const QString path = dir.filePath(layer + QLatin1String(ext));
            if (QFile::exists(path))
                ok = QFile::remove(path) && ok;
        }
        // A layer counts only when every file present was removed. The result is true when at
        // least one of the two layers was removed completely.
        removed = removed || ok;
    }
    return removed;
}

} // namespace fenmap
