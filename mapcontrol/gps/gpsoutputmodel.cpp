// The waypoint export dialog's model.
#include "gps/gpsoutputmodel.h"

#include <QFileInfo>

namespace fenmap {

// Without a collection the list is empty. A null entry still takes its number, with nothing after
// the blank, so the numbers stay in step with the collection.
QStringList GpsOutputModel::SetupForm() const {
    QStringList entries;
    if (!mTrails) {
        return entries;
    }
    int position = 0;
    for (const TrailPtr& trail : *mTrails) {
        ++position;
        entries << QString::number(position) + QLatin1Char(' ') +
                       (trail ? trail->TrailName() : QString());
    }
    return entries;
}

void GpsOutputModel::browse(FileChooser& files) {
    const std::optional<QString> chosen =
        files.saveFile(QStringLiteral("Waypoint File"),
                       QStringLiteral("Waypoint Files (*.gps)|*.gps|All Files (*.*)|*.*"));
    // A cancelled dialog or a blank answer leaves fileName as it was.
    if (!chosen || chosen->trimmed().isEmpty()) {
        return;
    }
    QString path = *chosen;
    // Only a missing suffix gets ".gps": "route" becomes "route.gps", while "route.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".gps");
    }
    fileName = path;
}

bool GpsOutputModel::ok(MessageSink& messages) {
    // The route is checked first, so with neither a route nor a name only the trail message
    // appears.
    if (!selectedTrail()) {
        messages.showMessage(QStringLiteral("You must choose a trail to export."),
                             MessageIcon::Information);
        return false;
    }
    if (fileName.trimmed().isEmpty()) {
        messages.showMessage(QStringLiteral("You must choose a file name to export."),
                             MessageIcon::Information);
        return false;
    }
    mForwardProcess = true;
    return true;
}

TrailPtr GpsOutputModel::selectedTrail() const {
    if (!mTrails || selectedRoute < 0 || selectedRoute >= mTrails->count()) {
        return nullptr;
    }
    // The combo's 0-based index plus one is the position passed to item: entry 0 ("1 ...") gives
    // item(1), the number SetupForm shows.
    return mTrails->item(selectedRoute + 1);
}

bool GpsOutputModel::writeFile(const CoordSys* mapSystem, QString& error) const {
    const TrailPtr trail = selectedTrail();
    if (!trail || !trail->AreaLine()) {
        error = QStringLiteral("the route has no line");
        return false;
    }
    return writeWaypointFile(fileName.trimmed(), *trail->AreaLine(), mapSystem, datum, error);
}

} // namespace fenmap
