// Pre-configured map templates.
#include "tools/preconfig.h"

#include "mission/store/templatestore.h"
#include "tools/toolcontext.h"
#include "tools/toolfolders.h"

#include <QDir>

namespace fenmap {

namespace {

// The stored shape passes through unconverted when either system is missing or both are the same.
// The cast gives null when the shape is not a T, so a record of the wrong type loads as an object
// without a shape.
template <class T>
std::shared_ptr<T> toMap(const ShapePtr& stored, const CoordSysPtr& storage,
                         const CoordSysPtr& mapCoordSys) {
    if (!stored)
        return nullptr;
    if (!mapCoordSys || !storage || mapCoordSys->isSame(*storage))
        return std::dynamic_pointer_cast<T>(stored);
    return std::dynamic_pointer_cast<T>(mapCoordSys->convert(*stored, *storage));
}

// The shape in the storage system; null when it cannot be converted.
ShapePtr toStorage(const Shape& mapShape, const CoordSysPtr& storage,
                   const CoordSysPtr& mapCoordSys) {
    // With no conversion to make, the result is the shape's clone rather than the drawn object's
    // own pointer.
    if (!mapCoordSys || !storage || mapCoordSys->isSame(*storage))
        return mapShape.clone();
    return storage->convert(mapShape, *mapCoordSys);
}

} // namespace

QString templateNameProblem(const QString& name) {
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    // Examples: "North v2" is accepted, while "a..b", ".hidden" and "C:map" are refused.
    bool bad = name.contains(QStringLiteral("..")) || name.startsWith(QLatin1Char('.'));
    for (const QChar c : name)
        bad = bad || kForbidden.contains(c) || c.category() == QChar::Other_Control;
    if (!bad)
        return {};
    return QStringLiteral("\"%1\" cannot name a default map: the name may not contain / \\ : * ? "
                          "\" < > |, \"..\" or begin with a full stop.")
        .arg(name);
}

QStringList listTemplates(const ModuleState& state, const QString& preConfigFolder) {
    return listMissionTemplates(preConfigFolder, state.IncidentConnection);
}

QStringList savePreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                          const CoordSysPtr& mapCoordSys) {
    QStringList problems;
    const CoordSysPtr storage = state.StorageCoordSys;
    MissionTemplate shapes;
    // A shape that fails conversion is reported by name and left out; the remaining shapes are
    // still saved.
    const auto add = [&](std::vector<TemplateShape>& into, const Shape& shape,
                         const QString& shapeName, qint32 color) {
        ShapePtr stored = toStorage(shape, storage, mapCoordSys);
        if (!stored) {
            problems << QStringLiteral("The shape %1 could not be converted into the storage "
                                       "system.")
                            .arg(shapeName);
            return;
        }
        into.push_back({std::move(stored), shapeName, color});
    };
    // Only objects that have a shape are saved; shapeless lines and polygons are left out without
    // a problem message.
    for (const TrailPtr& t : *state.colDrawnLines)
        if (t->AreaLine())
            add(shapes.lines, *t->AreaLine(), t->TrailName(), t->AreaColor());
    for (const AreaPtr& a : *state.colDrawnPolygons)
        if (a->AreaPolygon())
            add(shapes.polygons, *a->AreaPolygon(), a->Areaname(), a->AreaColor());
    // The store is written even when every shape failed to convert, and its problems follow the
    // conversion problems in one list.
    problems << writeMissionTemplate(preConfigFolder, state.IncidentConnection, name, shapes,
                                     storage);
    return problems;
}

bool openPreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                   const CoordSysPtr& mapCoordSys, MessageSink& messages) {
    // The name is trimmed before it is checked, so " Base " opens the template "Base".
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    const QString problem = templateNameProblem(n);
    if (!problem.isEmpty()) {
        messages.showMessage(problem, MessageIcon::Error);
        return false;
    }
    const CoordSysPtr storage = state.StorageCoordSys;
    const std::optional<MissionTemplate> stored =
        readMissionTemplate(preConfigFolder, state.IncidentConnection, n);
    // A missing template returns false without a message here; loadPreConfig shows its generic
    // message for it.
    if (!stored)
        return false;
    for (const TemplateShape& r : stored->lines) {
        auto trail = std::make_shared<clsTrail>();
        // A record without a colour leaves the new object's default colour in place.
        if (r.color)
            trail->setAreaColor(*r.color);
        // The shape may be null when conversion fails or the record is of another shape type; the
        // object is added anyway, and the overlay skips objects without a shape.
        trail->setAreaLine(toMap<Line>(r.shape, storage, mapCoordSys));
        trail->setTrailName(r.name);
        state.colDrawnLines->add(std::move(trail));
    }
    for (const TemplateShape& r : stored->polygons) {
        auto area = std::make_shared<clsArea>();
        if (r.color)
            area->setAreaColor(*r.color);
        area->setAreaPolygon(toMap<Polygon>(r.shape, storage, mapCoordSys));
        area->setAreaname(r.name);
        state.colDrawnPolygons->add(std::move(area));
    }
    return true;
}

void createPreConfig(ToolContext& ctx) {
    // Without a text prompt the action behaves as if the user had cancelled.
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
    // Without the ToolFolders service nothing is saved, and that absence becomes the single
    // problem in the warning.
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
    // Without a folder the chooser is still shown, with an empty list.
    const QString folder = folders ? folders->preConfigFolder : QString();
    const QStringList templates =
        folder.isEmpty() ? QStringList() : listTemplates(ctx.state, folder);
    const std::optional<int> k =
        ctx.choices ? ctx.choices->chooseItem(kLoadPreConfigCaption, templates) : std::nullopt;
    if (!k)
        return;
    // An index outside the list counts as a failure; the short-circuit means openPreConfig is
    // never called with it.
    const bool opened =
        *k >= 0 && *k < templates.size() &&
        openPreConfig(ctx.state, folder, templates[*k], ctx.map.coordinateSystem(), ctx.messages);
    // The map is refreshed whether or not anything was opened, and before any message is shown.
    ctx.refresh();
    if (!opened)
        ctx.messages.showMessage(kPreConfigOpenFailed, MessageIcon::Error);
}

} // namespace fenmap
