// The team channel's name and payload (see teamchannel.h).
#include "mission/store/teamchannel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace fenmap {

namespace {

// Gives the word each operation carries in the payload, the same three words parseTeamPayload
// accepts; a value outside the enum gives an empty string.
QString opText(TeamOp op) {
    switch (op) {
    case TeamOp::Insert:
        return QStringLiteral("insert");
    case TeamOp::Delete:
        return QStringLiteral("delete");
    case TeamOp::Update:
        return QStringLiteral("update");
    }
    return {};
}

// A JSON number that is a whole number within [lo, hi].
std::optional<qint64> wholeNumber(const QJsonValue& v, qint64 lo, qint64 hi) {
    // QJsonValue holds every JSON number as a double, so a number sent as a string such as "5" is
    // refused here.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast so an out-of-range value, or NaN (which fails both
    // comparisons), is never cast; a fraction such as 7.5 casts to 7 and so fails the whole-number
    // test.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) ||
        d != static_cast<double>(static_cast<qint64>(d)))
        return std::nullopt;
    return static_cast<qint64>(d);
}

} // namespace

// One channel per schema, so only planners on the same incident tables hear each other, e.g.
// schema public gives fenmap_public.
QString teamChannel(const QString& schema) {
    return QStringLiteral("fenmap_") + schema;
}

QString teamPayload(const TeamChange& change) {
    // Written by hand to keep the documented key order (QJsonObject sorts its keys).
    const QString layer =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("l"), change.layer}})
                              .toJson(QJsonDocument::Compact));
    // layer is {"l":"..."}: keep the quoted, escaped value.
    const QString quoted = layer.mid(5, layer.size() - 6);
    // For layer Mission7ply the compact document is {"l":"Mission7ply"}; dropping its five leading
    // and one trailing characters leaves "Mission7ply" with its quotes and any escapes intact.
    return QStringLiteral("{\"layer\":%1,\"op\":\"%2\",\"idrec\":%3,\"mission\":%4,\"day\":%5,"
                          "\"origin\":%6}")
        .arg(quoted, opText(change.op))
        .arg(change.idRec)
        .arg(change.mission)
        .arg(change.day)
        .arg(change.origin);
}

std::optional<TeamChange> parseTeamPayload(const QString& payload) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    TeamChange c;
    if (!o.value(QStringLiteral("layer")).isString())
        return std::nullopt;
    c.layer = o.value(QStringLiteral("layer")).toString();
    const QString op = o.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("insert"))
        c.op = TeamOp::Insert;
    else if (op == QLatin1String("delete"))
        c.op = TeamOp::Delete;
    else if (op == QLatin1String("update"))
        c.op = TeamOp::Update;
    else
        return std::nullopt;
    // Every numeric field is required: a missing key or one outside its range refuses the whole
    // payload, not just that field.
    const auto idRec = wholeNumber(o.value(QStringLiteral("idrec")), INT32_MIN, INT32_MAX);
    const auto mission = wholeNumber(o.value(QStringLiteral("mission")), -1, 32767);
    const auto day = wholeNumber(o.value(QStringLiteral("day")), INT32_MIN, INT32_MAX);
    const auto origin = wholeNumber(o.value(QStringLiteral("origin")), 0, INT32_MAX);
    if (c.layer.isEmpty() || !idRec || !mission || !day || !origin)
        return std::nullopt;
    c.idRec = static_cast<qint32>(*idRec);
    c.mission = static_cast<qint16>(*mission);
    c.day = static_cast<qint32>(*day);
    c.origin = *origin;
    return c;
}

qint16 missionOfLayer(const QString& layer) {
    // The five digits let Mission40000ply match, so the bound below turns it into -1; leading
    // zeros count, so Mission007ply is mission 7.
    static const QRegularExpression kMission(QStringLiteral("^Mission(\\d{1,5})(ply|ln|pnt)$"));
    const QRegularExpressionMatch m = kMission.match(layer);
    if (!m.hasMatch())
        return -1;
    const int id = m.captured(1).toInt();
    return id <= 32767 ? static_cast<qint16>(id) : qint16(-1);
}

} // namespace fenmap
