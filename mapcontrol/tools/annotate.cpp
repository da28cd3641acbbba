// Points of interest, text labels, drawn lines and polygons, and "New Overlay".
#include "tools/annotate.h"

#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "tools/toolcontext.h"
#include "tools/tooldispatch.h"
#include "tools/toolfolders.h"

#include <cmath>

namespace fenmap {

namespace {

// The colour from the colour service, or 0 when there is no service or it gives no value.
qint32 chosenColor(ToolContext& ctx) {
    return ctx.colors ? ctx.colors->chooseColor(0).value_or(0) : 0;
}

// nullopt both when there is no text service and when its prompt gives no text; the caption serves
// as both title and prompt.
std::optional<QString> askText(ToolContext& ctx, const QString& caption) {
    if (!ctx.texts)
        return std::nullopt;
    return ctx.texts->askText(caption, caption);
}

// Stores the record in the mission layer `suffix` of the GIS data folder; says so when it
// could not be stored (the object stays in memory for this session). Answers where the record
// is, so that Delete can take it out again.
RecordKey storeRecord(ToolContext& ctx, const QString& suffix, const Shape& shape,
                      MissionRecord record) {
    // The day is stamped before writing, so the record comes back with this day.
    record.day = ctx.state.DayID;
    const QString layer = missionLayerName(ctx.state.MissionID, suffix);
    const ToolFolders* folders = ctx.service<ToolFolders>();
    const RecordWriteResult result =
        folders ? WriteMissionRecord(folders->gisDataFolder, layer, shape,
                                     ctx.map.coordinateSystem(), ctx.state.StorageCoordSys, record)
                : RecordWriteResult{};
    // Without a ToolFolders service nothing is written, and the default result drives both the
    // message and the key.
    if (!result.written())
        ctx.messages.showMessage(recordWriteProblem(layer, result.status), MessageIcon::Warning);
    return result.key(layer);
}

ToolResult pointI(ToolContext& ctx, const ToolClick& click) {
    const Point at = ctx.toMapPoint(click.x, click.y);
    // A cancelled prompt gives an empty name, which is accepted.
    const QString name = askText(ctx, kPointNameCaption).value_or(QString());
    const QString tooLong =
        textTooLong(QStringLiteral("The name of a point of interest"), name, kPointNameMax);
    // Checked before the point is made, so a refused name leaves nothing behind.
    if (!tooLong.isEmpty()) {
        ctx.messages.showMessage(tooLong, MessageIcon::Warning);
        return ToolResult::Continue;
    }
    auto point = std::make_shared<clsPntInt>();
    point->MapPnt = std::make_shared<Point>(at);
    point->PntName = name;
    point->PntColor = chosenColor(ctx);
    ctx.state.colPointsOfInterest->add(point);
    MissionRecord record;
    record.name = QStringLiteral("PI");
    record.color = point->PntColor;
    record.desc = name;
    point->Record = storeRecord(ctx, QStringLiteral("pnt"), *point->MapPnt, record);
    ctx.refresh();
    return ToolResult::Continue;
}

ToolResult addText(ToolContext& ctx, const ToolClick& click) {
    // Created before the prompt but added to the collection only after the checks pass, so a
    // refused text leaves nothing.
    auto label = std::make_shared<clsPntInt>();
    label->MapPnt = std::make_shared<Point>(ctx.toMapPoint(click.x, click.y));
    label->PntColor = chosenColor(ctx);
    const QString text = askText(ctx, kLabelCaption).value_or(QString());
    QString refused = textTooLong(QStringLiteral("A label"), text, kLabelTextMax);
    // "PI" in Name marks a point of interest: such a label would come back as one.
    if (text == QLatin1String("PI"))
        refused = QStringLiteral("A label cannot read \"PI\": that name marks points of interest.");
    if (!refused.isEmpty()) {
        ctx.messages.showMessage(refused, MessageIcon::Warning);
        return ToolResult::Continue;
    }
    label->PntName = text;
    ctx.state.colTextLabels->add(label);
    MissionRecord record;
    record.name = text;
    record.color = label->PntColor;
    // Desc gets the first kPointNameMax (20) characters of a text of up to 60.
    record.desc = text.left(kPointNameMax);
    label->Record = storeRecord(ctx, QStringLiteral("pnt"), *label->MapPnt, record);
    ctx.refresh();
    return ToolResult::Continue;
}

ToolResult addArc(ToolContext& ctx, const ToolClick&) {
    LinePtr line = ctx.tracker.trackLine();
    if (!line || line->isEmpty()) // abandoned tracking
        return ToolResult::Continue;
    // The trail keeps the tracked line, and storeRecord's key is kept with it.
    auto trail = std::make_shared<clsTrail>();
    trail->setAreaLine(line);
    trail->setAreaColor(chosenColor(ctx));
    ctx.state.colDrawnLines->add(trail);
    MissionRecord record;
    record.color = trail->AreaColor();
    record.desc = QStringLiteral("GLine");
    trail->Record = storeRecord(ctx, QStringLiteral("ln"), *line, record);
    ctx.refresh();
    return ToolResult::Continue;
}

// Works like addArc but for a tracked polygon, stored in the "ply" layer.
ToolResult addPoly(ToolContext& ctx, const ToolClick&) {
    PolygonPtr polygon = ctx.tracker.trackPolygon();
    if (!polygon || polygon->isEmpty())
        return ToolResult::Continue;
    auto area = std::make_shared<clsArea>();
    area->setAreaPolygon(polygon);
    area->setAreaColor(chosenColor(ctx));
    ctx.state.colDrawnPolygons->add(area);
    MissionRecord record;
    record.color = area->AreaColor();
    record.desc = QStringLiteral("GPoly");
    area->Record = storeRecord(ctx, QStringLiteral("ply"), *polygon, record);
    ctx.refresh();
    return ToolResult::Continue;
}

} // namespace

// Counts QString length in UTF-16 units: 21 characters against a limit of 20 gives the message
// quoting the text and both numbers.
QString textTooLong(const QString& what, const QString& text, int limit) {
    if (text.size() <= limit)
        return {};
    return QStringLiteral("%1 can have at most %2 characters; \"%3\" has %4. Please enter a "
                          "shorter text.")
        .arg(what)
        .arg(limit)
        .arg(text)
        .arg(text.size());
}

std::optional<qint16> parseDay(const QString& text, bool* outOfRange) {
    if (outOfRange)
        *outOfRange = false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Rejects text that is not a number and any infinite or NaN value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    // 32767.4 rounds to 32767 and is kept, while 40000 sets outOfRange; the negated test also
    // stops NaN.
    if (!(rounded >= -32768 && rounded <= 32767)) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
    return static_cast<qint16>(rounded);
}

QString dayBoxText(qint16 day) {
    return day == 0 ? QStringLiteral("Map Overlay 1") : QString::number(day);
}

std::optional<QString> Command1Click(ToolContext& ctx) {
    std::optional<QString> boxText;
    try {
        const std::optional<QString> typed = askText(ctx, kDayCaption);
        if (!typed) { // cancelled: nothing changes
            ctx.refresh();
            return std::nullopt;
        }
        bool outOfRange = false;
        const std::optional<qint16> day = parseDay(*typed, &outOfRange);
        // Thrown to reach the catch below, which shows kDayAccessFailed as information while
        // boxText stays nullopt.
        if (outOfRange)
            throw std::range_error("day outside the 16-bit range");
        if (!day) {
            // After this message the refresh still runs, and nullopt is returned.
            ctx.messages.showMessage(kDayNotNumeric, MessageIcon::Error);
        } else {
            // boxText and DayID are set before the load, so both stay set and the text is returned
            // even when the load fails or throws.
            boxText = dayBoxText(*day);
            ctx.state.DayID = *day;
            const ToolFolders* folders = ctx.service<ToolFolders>();
            if (!folders ||
                !LoadMissionObjects(ctx.state, folders->gisDataFolder, ctx.state.MissionID,
                                    ctx.state.DayID, ctx.map.coordinateSystem()))
                ctx.messages.showMessage(kDayLoadFailed, MessageIcon::Error);
        }
        ctx.refresh();
    } catch (const std::exception&) {
        ctx.messages.showMessage(kDayAccessFailed, MessageIcon::Information);
    }
    return boxText;
}

void registerAnnotateTools(ToolRegistry& registry) {
    registry.add(QStringLiteral("PointI"), pointI);
    registry.add(QStringLiteral("AddText"), addText);
    registry.add(QStringLiteral("AddArc"), addArc);
    registry.add(QStringLiteral("AddPoly"), addPoly);
}

} // namespace fenmap
