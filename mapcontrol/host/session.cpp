// Reading, writing, capturing and restoring the host's session (see session.h).
#include "host/session.h"

#include "control/usercontrol1.h"

#include "mapcomponent/coordsys.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenmap {

namespace {

// Example: group "sessions/x" and "MissionID" give "sessions/x/MissionID"; an empty group gives
// the bare name, as the shipped default file is read at its top level.
QString key(const QString& group, const char* name) {
    return group.isEmpty() ? QString::fromLatin1(name)
                           : group + QLatin1Char('/') + QString::fromLatin1(name);
}

// A value that is not an integer, or lies outside -32768..32767 (40000, say), gives the fallback,
// which is Session's default.
qint16 toId(const QVariant& value, qint16 fallback) {
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok && v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()
               ? static_cast<qint16>(v)
               : fallback;
}

// Only ever clears *ok, so several calls can share one flag, and any single unreadable or
// non-finite value fails the whole group.
double toFinite(const QVariant& value, bool* ok) {
    bool read = false;
    const double v = value.toDouble(&read);
    if (!read || !std::isfinite(v))
        *ok = false;
    return v;
}

} // namespace

QString sessionGroup(const QString& installFolder) {
    // Made absolute first, so a relative and an absolute spelling of one folder give the same
    // group.
    const QString folder = QFileInfo(installFolder).absoluteFilePath();
    // The third argument encodes "/" as well, so the whole path becomes one key level rather than
    // nested groups: "/opt/fen map" gives "%2Fopt%2Ffen%20map".
    return QStringLiteral("sessions/") +
           QString::fromLatin1(QUrl::toPercentEncoding(folder, QByteArray(), "/"));
}

std::optional<Session> readSession(QSettings& settings, const QString& group) {
    // MissionID marks a stored session; without it, nothing else in the group is read.
    if (!settings.contains(key(group, "MissionID")))
        return std::nullopt;
    Session s;
    s.missionId = toId(settings.value(key(group, "MissionID")), s.missionId);
    s.dayId = toId(settings.value(key(group, "DayID")), s.dayId);
    s.coordSys = settings.value(key(group, "CoordSys")).toString();
    const QVariantList edges = settings.value(key(group, "Extent")).toList();
    if (edges.size() == 4) {
        bool ok = true;
        // The order in which the four arguments are evaluated does not matter, because each call
        // can only clear ok.
        const Rectangle r(toFinite(edges[0], &ok), toFinite(edges[1], &ok), toFinite(edges[2], &ok),
                          toFinite(edges[3], &ok));
        if (ok)
            s.extent = r;
    }
    // An absent array gives a count of 0, so the session then has no layers.
    const int count = settings.beginReadArray(key(group, "Layers"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        SessionLayer layer;
        layer.file = settings.value(QStringLiteral("File")).toString();
        layer.visible = settings.value(QStringLiteral("Visible"), true).toBool();
        // A symbol is read back only for layers that had one when written; the others keep
        // nullopt, and their loader's own symbol stands.
        if (settings.contains(QStringLiteral("SymbolType"))) {
            Symbol symbol;
            const int type = settings.value(QStringLiteral("SymbolType")).toInt();
            // An out-of-range type is pulled to the nearest end: 7 gives 2 and -1 gives 0.
            symbol.setSymbolType(static_cast<SymbolType>(std::clamp(type, 0, 2)));
            symbol.setColor(settings.value(QStringLiteral("Color")).toUInt());
            symbol.setOutlineColor(settings.value(QStringLiteral("OutlineColor")).toUInt());
            symbol.setOutline(settings.value(QStringLiteral("Outline"), true).toBool());
            symbol.setSize(settings.value(QStringLiteral("Size"), 1.0).toDouble());
            symbol.setStyle(settings.value(QStringLiteral("Style")).toInt());
            symbol.setRotation(settings.value(QStringLiteral("Rotation")).toDouble());
            symbol.setFontName(
                settings.value(QStringLiteral("Font"), symbol.fontName()).toString());
            symbol.setCharacterIndex(settings.value(QStringLiteral("Character")).toInt());
            layer.symbol = symbol;
        }
        // An entry without a file cannot be restored, so it is dropped here.
        if (!layer.file.isEmpty())
            s.layers.push_back(layer);
    }
    settings.endArray();
    return s;
}

std::optional<Session> startSession(QSettings& settings, const QString& installFolder) {
    // The shipped file is consulted only when nothing is stored for this folder; a shipped file
    // without MissionID also gives nullopt.
    std::optional<Session> session = readSession(settings, sessionGroup(installFolder));
    if (!session) {
        const QString shipped = QDir(installFolder).filePath(QStringLiteral("default-session.ini"));
        if (QFileInfo::exists(shipped)) {
            QSettings first(shipped, QSettings::IniFormat);
            session = readSession(first, QString());
        }
    }
    return session;
}

void writeSession(QSettings& settings, const QString& group, const Session& session) {
    // Removing first means layers beyond the new count, or an extent dropped since, do not survive
    // from the previous write; the empty group clears the whole file.
    if (!group.isEmpty())
        settings.remove(group);
    else
        settings.clear();
    settings.setValue(key(group, "MissionID"), session.missionId);
    settings.setValue(key(group, "DayID"), session.dayId);
    settings.setValue(key(group, "CoordSys"), session.coordSys);
    // Without an extent no key is written, and readSession then leaves the extent empty.
    if (session.extent) {
        const Rectangle& r = *session.extent;
        settings.setValue(key(group, "Extent"),
                          QVariantList{r.left(), r.top(), r.right(), r.bottom()});
    }
    settings.beginWriteArray(key(group, "Layers"), static_cast<int>(session.layers.size()));
    for (std::size_t i = 0; i < session.layers.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        const SessionLayer& layer = session.layers[i];
        settings.setValue(QStringLiteral("File"), layer.file);
        settings.setValue(QStringLiteral("Visible"), layer.visible);
        if (const auto& symbol = layer.symbol) {
            settings.setValue(QStringLiteral("SymbolType"), static_cast<int>(symbol->symbolType()));
            settings.setValue(QStringLiteral("Color"), symbol->color());
            settings.setValue(QStringLiteral("OutlineColor"), symbol->outlineColor());
            settings.setValue(QStringLiteral("Outline"), symbol->outline());
            settings.setValue(QStringLiteral("Size"), symbol->size());
            settings.setValue(QStringLiteral("Style"), symbol->style());
            settings.setValue(QStringLiteral("Rotation"), symbol->rotation());
            settings.setValue(QStringLiteral("Font"), symbol->fontName());
            settings.setValue(QStringLiteral("Character"), symbol->characterIndex());
        }
    }
    settings.endArray();
    // Written to disk now rather than when the settings object is destroyed.
    settings.sync();
}

QString sessionDigest(const Session& session) {
    // Doubles are printed with 17 significant digits, so any change to a stored double changes the
    // digest.
    QStringList parts{QString::number(session.missionId), QString::number(session.dayId),
                      session.coordSys};
    if (const auto& r = session.extent)
        parts << QStringLiteral("%1 %2 %3 %4")
                     .arg(r->left(), 0, 'g', 17)
                     .arg(r->top(), 0, 'g', 17)
                     .arg(r->right(), 0, 'g', 17)
                     .arg(r->bottom(), 0, 'g', 17);
    for (const SessionLayer& layer : session.layers) {
        parts << layer.file << QString::number(layer.visible);
        // A layer without a symbol adds only its file and visibility.
        if (const auto& y = layer.symbol)
            parts << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(static_cast<int>(y->symbolType()))
                         .arg(y->color())
                         .arg(y->outlineColor())
                         .arg(y->outline())
                         .arg(y->size(), 0, 'g', 17)
                         .arg(y->style())
                         .arg(y->rotation(), 0, 'g', 17)
                         .arg(y->fontName())
                         .arg(y->characterIndex());
    }
    return parts.join(QLatin1Char('\n'));
}

QString coordSysText(const CoordSysPtr& coordSys) {
    if (!coordSys)
        return {};
    // A code names the system exactly when it gives back the same system; otherwise (a system
    // read from a projection file) the whole definition is kept.
    if (coordSys->typeCode() > 0)
        if (const CoordSysPtr byCode = CoordSys::fromCode(coordSys->typeCode());
            byCode && byCode->isSame(*coordSys))
            return QStringLiteral("EPSG:%1").arg(coordSys->typeCode());
    return coordSys->toWkt();
}

CoordSysPtr coordSysFromText(const QString& text) {
    const QString t = text.trimmed();
    // Empty text, text after "EPSG:" that is not a number, and WKT the library cannot read all
    // give null.
    if (t.isEmpty())
        return nullptr;
    if (t.startsWith(QLatin1String("EPSG:"))) {
        bool ok = false;
        const int code = t.mid(5).toInt(&ok);
        return ok ? CoordSys::fromCode(code) : nullptr;
    }
    return CoordSys::fromWkt(t);
}

Session captureSession(const UserControl1& control) {
    Session s;
    s.missionId = control.MissionID();
    s.dayId = control.DayID();
    const MapWindow& map = *control.Map1();
    // Layers are taken in map index order; index 0 is the top, which restoreSession relies on when
    // it moves layers.
    for (int i = 0; i < map.layerCount(); ++i) {
        const QString file = control.layerSourceFile(i);
        const LayerPtr layer = map.layer(i);
        // Layers without a known source file, such as the mission's own, are skipped.
        if (file.isEmpty() || !layer)
            continue;
        SessionLayer saved;
        saved.file = file;
        saved.visible = layer->visible();
        if (const Symbol* symbol = map.view().symbolOf(i))
            saved.symbol = *symbol;
        s.layers.push_back(saved);
    }
    s.coordSys = coordSysText(map.coordinateSystem());
    const Rectangle extent = map.extent();
    // An empty extent is not stored, so a restore leaves the extent to the loading.
    if (!extent.isEmpty())
        s.extent = extent;
    return s;
}

QStringList restoreSession(UserControl1& control, const Session& session) {
    QStringList missing;
    control.setMissionID(session.missionId);
    control.setDayID(session.dayId);
    MapWindow& map = *control.Map1();
    // Which files are there is settled first: loading the mission (below) creates the
    // mission's layer files when they are missing, and a file missing from the session stays
    // left out, as it was when the session was saved.
    std::vector<const SessionLayer*> present;
    // Walking the list backwards puts present bottom first, and prepend leaves missing in the
    // session's top-first order.
    for (auto it = session.layers.rbegin(); it != session.layers.rend(); ++it) {
        if (QFileInfo::exists(it->file))
            present.push_back(&*it);
        else
            missing.prepend(it->file);
    }
    // The system is set before the layers come back, so that each layer is converted once,
    // into the session's system. Set afterwards, every layer would first be converted into
    // the storage system (the map's system while the mission is not loaded) and then again;
    // on a world layer that costs tens of milliseconds of the start. The end is the same:
    // the mission's objects are loaded into this system either way.
    const CoordSysPtr coordSys = coordSysFromText(session.coordSys);
    // Unreadable text leaves the control's system as it was.
    if (coordSys)
        control.applyCoordinateSystem(coordSys);
    // Loaders add on top, so the bottom layer goes first; each restored layer is then put
    // where it was (an image loader moves its layer to the bottom).
    std::vector<std::pair<LayerPtr, const SessionLayer*>> restored;
    for (const SessionLayer* layer : present) {
        // Snapshot the layers, so every layer not in it afterwards came from this file; a loader
        // that adds several layers gets each one paired with the same saved entry.
        std::vector<LayerPtr> before;
        for (int i = 0; i < map.layerCount(); ++i)
            before.push_back(map.layer(i));
        // A file that exists but fails to load is skipped without being listed in missing.
        if (!control.addLayerFile(layer->file))
            continue;
        // Scanning from the bottom index upwards keeps restored bottom first even when one file
        // adds several layers.
        for (int i = map.layerCount() - 1; i >= 0; --i)
            if (std::find(before.begin(), before.end(), map.layer(i)) == before.end())
                restored.emplace_back(map.layer(i), layer);
    }
    // restored holds the layers bottom first: move each to the top in turn.
    for (const auto& [layer, saved] : restored) {
        const int at = map.view().indexOf(layer.get());
        if (at > 0)
            map.moveLayer(at, 0);
    }
    for (const auto& [layer, saved] : restored) {
        // The index is looked up again, because the moves above changed the positions; a layer no
        // longer in the view is skipped.
        const int at = map.view().indexOf(layer.get());
        if (at < 0)
            continue;
        layer->setVisible(saved->visible);
        // The saved symbol overwrites the view's symbol object in place.
        if (saved->symbol)
            if (Symbol* symbol = map.view().layerSymbol(at))
                *symbol = *saved->symbol;
    }
    if (session.extent)
        map.setExtent(*session.extent);
    // One legend refresh and one redraw after all the changes, not one per layer.
    control.legend1()->refresh(true);
    map.refresh();
    return missing;
}

} // namespace fenmap
