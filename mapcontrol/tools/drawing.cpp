// The four drawing tools (see drawing.h).
#include "tools/drawing.h"

#include "dialogs/numbertext.h"
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "tools/numberformat.h"
#include "tools/toolfolders.h"
#include "tools/utmzones.h"

#include <cmath>
#include <limits>

namespace fenmap {

namespace {

// Throws an IncidentDbError of kind Connection when no connection is open, so a caller does not
// test for null. The throw ends the whole action through reportingDatabaseErrors.
IncidentDatabase& database(ToolContext& ctx) {
    if (!ctx.state.IncidentConnection)
        throw IncidentDbError(IncidentDbError::Kind::Connection,
                              QStringLiteral("No incident database is open. Nothing was stored."));
    return *ctx.state.IncidentConnection;
}

// Asks the colour chooser with 0 as its argument. When no chooser is provided, or it gives no
// value, the new object's colour is 0.
qint32 chooseColor(ToolContext& ctx) {
    return ctx.colors ? ctx.colors->chooseColor(0).value_or(0) : 0;
}

// The GIS data folder comes from the ToolFolders service. It is an empty string when that service
// was not provided.
QString dataFolder(ToolContext& ctx) {
    const ToolFolders* folders = ctx.service<ToolFolders>();
    return folders ? folders->gisDataFolder : QString();
}

// Stores a layer record and its database row together (WriteMissionRecordWithRow): `insert`
// inserts the row and returns the id it took, which becomes the record's IDRec. Returns the
// id, or nullopt when nothing was stored; `layerProblem` receives the reason a record could
// not be written (the row is then not stored either), the database's failures are shown here.
// `key` receives where the record is.
template <class Insert>
std::optional<int> storeTogether(ToolContext& ctx, const QString& layer, const Shape& shape,
                                 const MissionRecord& record, Insert&& insert,
                                 RecordWriteStatus* layerProblem, RecordKey* key) {
    // The lambda only adapts `insert` to the int-returning callback. The map's coordinate system
    // and the storage coordinate system both go in, so the record can be written in the storage
    // system.
    const RowRecordResult stored =
        WriteMissionRecordWithRow(ctx.state.IncidentConnection.get(), dataFolder(ctx), layer, shape,
                                  ctx.map.coordinateSystem(), ctx.state.StorageCoordSys, record,
                                  [&]() -> int { return insert(); });
    // A layer failure is only passed out through `layerProblem`, and the caller words its own
    // message. Nothing is shown here, so the planner sees exactly one message.
    if (stored.layerStatus != RecordWriteStatus::Written) {
        *layerProblem = stored.layerStatus;
        return std::nullopt;
    }
    // The layer record was written but the row got no id. `layerProblem` stays at the caller's
    // Written, so the caller's `else if` adds no second message to this one.
    if (!stored.id) {
        QString text = stored.rowProblem;
        if (!stored.warning.isEmpty())
            text += QLatin1Char(' ') + stored.warning;
        ctx.messages.showMessage(text, MessageIcon::Error);
        return std::nullopt;
    }
    // A warning can accompany a successful store. It is shown with the warning icon, and the id is
    // still returned.
    if (!stored.warning.isEmpty())
        ctx.messages.showMessage(stored.warning, MessageIcon::Warning);
    *key = stored.key;
    return stored.id;
}

// The size of a new area in square kilometres, or nullopt (and a message) when the polygon
// cannot be measured: storing a size of 0 would make its density meaningless.
std::optional<double> measuredAreaKm2(ToolContext& ctx, const Polygon& polygon) {
    // `km2 > 0` is false for NaN, for 0 and for a negative value. All three refuse the area, so a
    // size of 0 never reaches the database or a density.
    const double km2 = areaKm2(polygon, ctx.map.coordinateSystem());
    if (km2 > 0)
        return km2;
    ctx.messages.showMessage(QStringLiteral("The size of this area could not be measured (it "
                                            "has no surface, or lies outside the map's "
                                            "coordinate system). Nothing was stored."),
                             MessageIcon::Error);
    return std::nullopt;
}

// For example, ("area", "North", "the layer is locked.") gives: The area "North" was not stored:
// the layer is locked. It stays on the map until the control closes.
QString notStored(const QString& what, const QString& name, const QString& problem) {
    return QStringLiteral("The %1 \"%2\" was not stored: %3 It stays on the map until the "
                          "control closes.")
        .arg(what, name, problem);
}

} // namespace

// Without a map system, the polygon's own area is taken as square metres. For example, 2,500,000
// becomes 2.5 km². A non-finite area gives NaN, so measuredAreaKm2 rejects it.
double areaKm2(const Polygon& polygon, const CoordSysPtr& mapCs) {
    const double m2 = mapCs ? areaInOwnZoneM2(polygon, *mapCs) : polygon.area();
    return std::isfinite(m2) ? m2 / 1e6 : std::numeric_limits<double>::quiet_NaN();
}

// Unlike the area, a non-finite length gives 0 rather than NaN. For example, 1500 m becomes 1.5.
double lengthKm(const Line& line, const CoordSysPtr& mapCs) {
    const double m = mapCs ? lengthInOwnZoneM(line, *mapCs) : line.length();
    return std::isfinite(m) ? m / 1000.0 : 0.0;
}

PolygonPtr bufferRoute(const Line& line, double totalWidthKm, const CoordSysPtr& mapCs) {
    // Half the total width, in metres, on each side of the line. For example, 0.5 km gives 250 m
    // on each side.
    const double halfM = totalWidthKm * 1000.0 / 2.0;
    if (!mapCs)
        return line.buffer(halfM);
    // If no UTM zone is found, or the line cannot be converted into it, the result is an empty
    // polygon rather than null.
    const CoordSysPtr zone = utmCoordSysOf(line, *mapCs);
    const LinePtr utm = zone ? zone->convertLine(line, *mapCs) : nullptr;
    if (!utm)
        return std::make_shared<Polygon>();
    const PolygonPtr buffered = utm->buffer(halfM);
    // An empty buffer is not converted back. A failed conversion back also ends as an empty
    // polygon.
    PolygonPtr back = buffered->isEmpty() ? nullptr : mapCs->convertPolygon(*buffered, *zone);
    return back ? back : std::make_shared<Polygon>();
}

void DefaultArea(ToolContext& ctx, const PolygonPtr& polygon) {
    if (!polygon || polygon->isEmpty())
        return;
    RecordDialogs* dialogs = ctx.service<RecordDialogs>();
    // The area is measured before any dialog, so the dialog can show its size. An area that cannot
    // be measured stops here with the message from measuredAreaKm2, and no dialog is shown.
    const std::optional<double> size = measuredAreaKm2(ctx, *polygon);
    if (!size)
        return;
    DTAreaModel dt(ctx.state.IncidentConnection.get());
    dt.setText(QStringLiteral("txtSize"), plainText(*size));
    if (dialogs)
        dialogs->showDTArea(dt);
    // When the dialog did not set UpdateArea, the polygon is dropped with no message and no
    // object.
    if (!dt.UpdateArea)
        return;

    auto area = std::make_shared<clsArea>();
    area->setAreaColor(chooseColor(ctx));
    area->setAreaname(dt.text(QStringLiteral("txtAreaName")));
    area->setAreaPolygon(polygon);
    area->Visible = true;

    const DefaultAreaInput input = dt.areaInput();
    MissionRecord record;
    record.name = area->Areaname();
    record.color = area->AreaColor();
    record.day = ctx.state.DayID;
    RecordWriteStatus problem = RecordWriteStatus::Written;
    const QString layer = QStringLiteral("DefaultAreas");
    // Called only for its throw. With no database, the action ends before any record is written,
    // and the area is not added to the collection.
    database(ctx); // no database: nothing is stored
    const auto id = storeTogether(
        ctx, layer, *polygon, record, [&] { return int(database(ctx).insertDefaultArea(input)); },
        &problem, &area->Record);
    if (id) {
        // The id is narrowed to qint16 for the area's AreaID.
        area->setAreaID(static_cast<qint16>(*id));
    } else if (problem != RecordWriteStatus::Written) {
        ctx.messages.showMessage(kDefaultAreaNotStored, MessageIcon::Error);
    }
    // The area joins the collection whether it was stored or not, so it stays visible for this
    // session.
    ctx.state.colDefaultAreas->add(area);
    ctx.refresh();
}

void DefaultTrail(ToolContext& ctx, const LinePtr& line) {
    if (!line || line->isEmpty())
        return;
    RecordDialogs* dialogs = ctx.service<RecordDialogs>();
    DTDataModel dt(ctx.state.IncidentConnection.get());
    dt.setText(QStringLiteral("txtLength"),
               plainText(lengthKm(*line, ctx.map.coordinateSystem())).trimmed());
    if (dialogs)
        dialogs->showDTData(dt);
    // Unlike DefaultArea, a dialog that was not confirmed shows an error message before the line
    // is dropped.
    if (!dt.UpdateTrail) {
        ctx.messages.showMessage(kDefaultTrailCancelled, MessageIcon::Error);
        return;
    }

    auto route = std::make_shared<clsTrail>();
    route->setAreaColor(chooseColor(ctx));
    route->setTrailName(dt.text(QStringLiteral("txtTrailName")));
    route->setAreaLine(line);
    // Each elevation text goes through numberOr0 and is then narrowed to float.
    route->StartElevation =
        static_cast<float>(numberOr0(dt.text(QStringLiteral("txtStartElevation"))));
    route->EndElevation = static_cast<float>(numberOr0(dt.text(QStringLiteral("txtEndElevation"))));
    route->DescElevation =
        static_cast<float>(numberOr0(dt.text(QStringLiteral("txtDescentElevation"))));
    route->AscElevation =
        static_cast<float>(numberOr0(dt.text(QStringLiteral("txtAscentElevation"))));
    route->Visible = true;

    const DefaultRouteInput input = dt.routeInput();
    MissionRecord record;
    record.name = route->TrailName();
    record.color = route->AreaColor();
    record.day = ctx.state.DayID;
    RecordWriteStatus problem = RecordWriteStatus::Written;
    const QString layer = QStringLiteral("DefaultTrails");
    database(ctx); // no database: nothing is stored
    const auto id = storeTogether(
        ctx, layer, *line, record, [&] { return int(database(ctx).insertDefaultRoute(input)); },
        &problem, &route->Record);
    if (id) {
        route->setTrailId(*id);
    } else if (problem != RecordWriteStatus::Written) {
        ctx.messages.showMessage(kDefaultTrailNotStored, MessageIcon::Error);
    }
    ctx.state.colDefaultRoutes->add(route);
    ctx.refresh();
}

void AddTrail(ToolContext& ctx, const LinePtr& line) {
    if (!line || line->isEmpty())
        return;
    auto route = std::make_shared<clsTrail>();
    route->setAreaColor(chooseColor(ctx));
    route->setAreaLine(line);
    route->Visible = true;

    // The number and id the route will take, for the dialog; the insert allocates its own.
    IncidentDatabase& db = database(ctx);
    const int number = db.nextRouteNumber(ctx.state.MissionID);
    const int id = db.nextRouteId();
    // A negative number or id means the route table could not be read. The route is still added to
    // the mission routes, with no name, no record and no row.
    if (number < 0 || id < 0) {
        ctx.messages.showMessage(kTrailTableUnreachable, MessageIcon::Error);
        ctx.state.colMissionRoutes->add(route);
        ctx.refresh();
        return;
    }

    TrailDataModel dialog;
    dialog.setText(QStringLiteral("txtLineNo"), QString::number(number));
    dialog.setText(
        QStringLiteral("txtLength"),
        formatNumber(lengthKm(*line, ctx.map.coordinateSystem()), QStringLiteral("##########.0")));
    if (RecordDialogs* dialogs = ctx.service<RecordDialogs>())
        dialogs->showTrailData(dialog);
    // Nothing was added yet, so the route object is simply dropped.
    if (!dialog.ForwardProcess) {
        // Cancelled: no route, no record, no row.
        ctx.refresh();
        return;
    }

    route->setTrailName(dialog.text(QStringLiteral("txtTrailName")));
    route->StartElevation =
        static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtStartElevation"))));
    route->EndElevation =
        static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtEndElevation"))));
    route->AscElevation =
        static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtAscentElevation"))));
    route->DescElevation =
        static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtDescentElevation"))));

    MissionRecord record;
    record.name = route->TrailName();
    record.color = route->AreaColor();
    record.day = ctx.state.DayID;
    record.desc = QStringLiteral("Trail");
    // Mission routes go to the mission's "ln" layer, and mission areas go to its "ply" layer.
    const QString layer = missionLayerName(ctx.state.MissionID, QStringLiteral("ln"));
    const MissionRouteInput input = dialog.routeInput();
    RecordWriteStatus problem = RecordWriteStatus::Written;
    // Only the routeId of the insert's result becomes the record's IDRec.
    const auto stored = storeTogether(
        ctx, layer, *line, record,
        [&] { return int(database(ctx).insertMissionRoute(ctx.state.MissionID, input).routeId); },
        &problem, &route->Record);
    if (stored)
        route->setTrailId(*stored);
    if (!stored && problem != RecordWriteStatus::Written)
        ctx.messages.showMessage(notStored(QStringLiteral("route"), route->TrailName(),
                                           recordWriteProblem(layer, problem)),
                                 MessageIcon::Error);
    ctx.state.colMissionRoutes->add(route);
    ctx.refresh();
}

void AddArea(ToolContext& ctx, const PolygonPtr& polygon) {
    if (!polygon || polygon->isEmpty())
        return;
    // There are three steps in order: the shading dialog, the measurement, then the area dialog.
    // Leaving at any step refreshes the map and creates nothing.
    RecordDialogs* dialogs = ctx.service<RecordDialogs>();
    ShadingModel shading;
    if (dialogs)
        dialogs->showShading(shading);
    if (!shading.ForwardPro) {
        ctx.refresh();
        return;
    }

    const std::optional<double> measured = measuredAreaKm2(ctx, *polygon);
    if (!measured) {
        ctx.refresh();
        return;
    }
    AreaDataModel dialog;
    dialog.setText(QStringLiteral("txtMission"), QString::number(ctx.state.MissionID));
    dialog.setText(QStringLiteral("txtAreaSize"), plainText(*measured));
    if (dialogs)
        dialogs->showAreaData(dialog);
    if (!dialog.ProcessContinue) {
        ctx.refresh();
        return;
    }

    auto area = std::make_shared<clsArea>();
    area->setAreaColor(chooseColor(ctx));
    area->setAreaname(dialog.text(QStringLiteral("txtAreaName")));
    area->setAreaPolygon(polygon);
    area->Visible = true;
    area->ShadeBool = shading.shadingOn();
    // With shading off, the value and colour are stored as 0. The record copies these same fields.
    area->ShadeValue = area->ShadeBool ? shading.ValueByte : quint8(0);
    area->ShadeColor = area->ShadeBool ? shading.ColorByte : quint8(0);
    area->POA = static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtPOAEval1"))));
    // The size is read back from the dialog's text, not from `measured`, so an edited size counts.
    // For example, POA 0.3 over 1.5 km² gives a PDEN of 0.2.
    const float size = static_cast<float>(numberOr0(dialog.text(QStringLiteral("txtAreaSize"))));
    // An area of no size has no density.
    area->PDEN = size > 0 ? area->POA / size : 0.0f;

    MissionRecord record;
    record.name = area->Areaname();
    record.color = area->AreaColor();
    record.day = ctx.state.DayID;
    record.desc = QStringLiteral("Area");
    record.shadeType = area->ShadeValue;
    record.shadeColor = area->ShadeColor;
    record.shading = area->ShadeBool;
    const QString layer = missionLayerName(ctx.state.MissionID, QStringLiteral("ply"));
    const MissionAreaInput input = dialog.areaInput();
    RecordWriteStatus problem = RecordWriteStatus::Written;
    const auto id = storeTogether(
        ctx, layer, *polygon, record,
        [&] { return int(database(ctx).insertMissionArea(ctx.state.MissionID, input)); }, &problem,
        &area->Record);
    if (id) {
        area->setAreaID(static_cast<qint16>(*id));
        // The row and the record are stored: the area joins the map whatever the POD query
        // does.
        try {
            // The query uses the new id. It runs only after the row and the record are stored, so
            // its failure only warns.
            area->POD =
                database(ctx).probabilityOfDetection(ctx.state.MissionID, static_cast<qint16>(*id));
        } catch (const IncidentDbError& e) {
            ctx.messages.showMessage(
                QStringLiteral("The area \"%1\" was stored, but its probability of detection "
                               "could not be read, so its POD and POS show 0: %2")
                    .arg(area->Areaname(), e.message()),
                MessageIcon::Warning);
        }
    } else if (problem != RecordWriteStatus::Written) {
        ctx.messages.showMessage(
            notStored(QStringLiteral("area"), area->Areaname(), recordWriteProblem(layer, problem)),
            MessageIcon::Error);
    }
    // This runs on every path, including when nothing was stored. For example, POA 0.3 and POD 0.5
    // give a POS of 0.15.
    area->POS = area->POA * area->POD;
    ctx.state.colMissionAreas->add(area);
    ctx.refresh();
}

namespace {
// A failure of the incident database ends the action with the database's own message (which
// says whether anything was stored); what the action did before stays.
template <class Action> ToolAction reportingDatabaseErrors(Action action) {
    // The click is ignored, and the result is always Continue. Only IncidentDbError is caught; any
    // other exception passes on to the caller.
    return [action](ToolContext& ctx, const ToolClick&) {
        try {
            action(ctx);
        } catch (const IncidentDbError& e) {
            ctx.messages.showMessage(e.message(), MessageIcon::Error);
            // The refresh shows anything the action added to a collection before the throw.
            ctx.refresh();
        }
        return ToolResult::Continue;
    };
}
} // namespace

void registerDrawingTools(ToolRegistry& registry) {
    // Each tool tracks its shape first and hands it to the action. An abandoned tracking yields a
    // null or empty shape, which the action ignores.
    registry.add(QStringLiteral("DefaultArea"), reportingDatabaseErrors([](ToolContext& ctx) {
                     DefaultArea(ctx, ctx.tracker.trackPolygon());
                 }));
    registry.add(QStringLiteral("DefaultTrail"), reportingDatabaseErrors([](ToolContext& ctx) {
                     DefaultTrail(ctx, ctx.tracker.trackLine());
                 }));
    registry.add(QStringLiteral("AddTrail"), reportingDatabaseErrors([](ToolContext& ctx) {
                     AddTrail(ctx, ctx.tracker.trackLine());
                 }));
    registry.add(QStringLiteral("AddArea"), reportingDatabaseErrors([](ToolContext& ctx) {
                     AddArea(ctx, ctx.tracker.trackPolygon());
                 }));
}

} // namespace fenmap
