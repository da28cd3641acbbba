// Pre-configured map templates.
#include "tools/preconfig.h"

#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "tools/toolcontext.h"
#include "tools/toolfolders.h"

#include <QDir>

namespace fenmap {

namespace {

const QString kLineSuffix = QStringLiteral("ln");
const QString kPolygonSuffix = QStringLiteral("ply");

// Makes sure the template layer exists (with its ".prj"); false when it can be neither found
// nor created.
bool ensureLayer(const QString& folder, const QString& layer, int kind,
                 const CoordSysPtr& storage) {
    if (LayerExists(folder, layer))
        return true;
    return CreateMissionLayer(folder, layer, kind, storage) != nullptr;
}

template <class T>
std::shared_ptr<T> toMap(const ShapePtr& stored, const CoordSysPtr& storage,
                         const CoordSysPtr& mapCoordSys) {
    if (!stored)
        return nullptr;
    if (!mapCoordSys || !storage || mapCoordSys->isSame(*storage))
        return std::dynamic_pointer_cast<T>(stored);
    return std::dynamic_pointer_cast<T>(mapCoordSys->convert(*stored, *storage));
}

// One record of a template. Templates also come from other programs (ogr2ogr, a GIS), whose
// layers may lack "Name" or "Color" or hold an empty value there: such a record has no name
// and keeps its object's default colour.
struct TemplateRecord {
    ShapePtr shape;
    QString name;
    std::optional<qint32> color;
};

TemplateRecord readTemplateRecord(Recordset& rs) {
    TemplateRecord r;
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

} // namespace

QString templateNameProblem(const QString& name) {
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    bool bad = name.contains(QStringLiteral("..")) || name.startsWith(QLatin1Char('.'));
    for (const QChar c : name)
        bad = bad || kForbidden.contains(c) || c.category() == QChar::Other_Control;
    if (!bad)
        return {};
    return QStringLiteral("\"%1\" cannot name a default map: the name may not contain / \\ : * ? "
                          "\" < > |, \"..\" or begin with a full stop.")
        .arg(name);
}

QStringList listTemplates(const QString& preConfigFolder) {
    QStringList names;
    const QStringList files =
        QDir(preConfigFolder).entryList({QStringLiteral("*ln.shp")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        names << file.left(file.size() - 6);
    return names;
}

QStringList savePreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                          const CoordSysPtr& mapCoordSys) {
    QStringList problems;
    const CoordSysPtr storage = state.StorageCoordSys;
    QDir().mkpath(preConfigFolder);
    auto save = [&](const QString& suffix, int kind, auto&& forEachShape) {
        const QString layer = name + suffix;
        if (!ensureLayer(preConfigFolder, layer, kind, storage)) {
            problems << QStringLiteral("The layer %1 could not be created.").arg(layer);
            return;
        }
        forEachShape([&](const Shape& shape, const QString& shapeName, qint32 color) {
            MissionRecord record;
            record.name = shapeName;
            record.color = color;
            const RecordWriteResult r =
                WriteMissionRecord(preConfigFolder, layer, shape, mapCoordSys, storage, record);
            if (!r.written())
                problems << recordWriteProblem(layer, r.status);
        });
        if (storage)
            storage->exportToPrj(QDir(preConfigFolder).filePath(layer + QStringLiteral(".prj")));
    };
    save(kLineSuffix, kMissionLines, [&](auto&& write) {
        for (const TrailPtr& t : *state.colDrawnLines)
            if (t->AreaLine())
                write(*t->AreaLine(), t->TrailName(), t->AreaColor());
    });
    save(kPolygonSuffix, kMissionPolygons, [&](auto&& write) {
        for (const AreaPtr& a : *state.colDrawnPolygons)
            if (a->AreaPolygon())
                write(*a->AreaPolygon(), a->Areaname(), a->AreaColor());
    });
    return problems;
}

bool openPreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                   const CoordSysPtr& mapCoordSys, MessageSink& messages) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    const QString problem = templateNameProblem(n);
    if (!problem.isEmpty()) {
        messages.showMessage(problem, MessageIcon::Error);
        return false;
    }
    const CoordSysPtr storage = state.StorageCoordSys;
    bool result = false;
    if (MapLayerPtr lines = OpenLayer(preConfigFolder, n + kLineSuffix)) {
        result = true;
        for (RecordsetPtr rs = lines->records(); rs && !rs->eof(); rs->moveNext()) {
            const TemplateRecord r = readTemplateRecord(*rs);
            auto trail = std::make_shared<clsTrail>();
            if (r.color)
                trail->setAreaColor(*r.color);
            trail->setAreaLine(toMap<Line>(r.shape, storage, mapCoordSys));
            trail->setTrailName(r.name);
            state.colDrawnLines->add(std::move(trail));
        }
    }
    if (MapLayerPtr polygons = OpenLayer(preConfigFolder, n + kPolygonSuffix)) {
        result = true;
        for (RecordsetPtr rs = polygons->records(); rs && !rs->eof(); rs->moveNext()) {
            const TemplateRecord r = readTemplateRecord(*rs);
            auto area = std::make_shared<clsArea>();
            if (r.color)
                area->setAreaColor(*r.color);
            area->setAreaPolygon(toMap<Polygon>(r.shape, storage, mapCoordSys));
            area->setAreaname(r.name);
            state.colDrawnPolygons->add(std::move(area));
        }
    }
    return result;
}

void createPreConfig(ToolContext& ctx) {
    const std::optional<QString> typed =
        ctx.texts ? ctx.texts->askText(kCreatePreConfigCaption, kCreatePreConfigCaption)
                  : std::nullopt;
    const QString name = typed.value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    const QString problem = templateNameProblem(name);
    if (!problem.isEmpty()) {
        ctx.messages.showMessage(problem, MessageIcon::Error);
        return;
    }
    const ToolFolders* folders = ctx.service<ToolFolders>();
    const QStringList problems =
        folders
            ? savePreConfig(ctx.state, folders->preConfigFolder, name, ctx.map.coordinateSystem())
            : QStringList{QStringLiteral("No template folder is known.")};
    if (!problems.isEmpty())
        ctx.messages.showMessage(QStringLiteral("The default map %1 was not saved completely. %2")
                                     .arg(name, problems.join(QLatin1Char(' '))),
                                 MessageIcon::Warning);
}

void loadPreConfig(ToolContext& ctx) {
    const ToolFolders* folders = ctx.service<ToolFolders>();
    const QString folder = folders ? folders->preConfigFolder : QString();
    const QStringList templates = folder.isEmpty() ? QStringList() : listTemplates(folder);
    const std::optional<int> k =
        ctx.choices ? ctx.choices->chooseItem(kLoadPreConfigCaption, templates) : std::nullopt;
    if (!k)
        return;
    const bool opened =
        *k >= 0 && *k < templates.size() &&
        openPreConfig(ctx.state, folder, templates[*k], ctx.map.coordinateSystem(), ctx.messages);
    ctx.refresh();
    if (!opened)
        ctx.messages.showMessage(kPreConfigOpenFailed, MessageIcon::Error);
}

} // namespace fenmap
