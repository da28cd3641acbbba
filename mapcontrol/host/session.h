// The host's session: what a planner expects a map program to remember between runs (the
// layers with their files, order, visibility and symbols; the extent; the coordinate system;
// the mission and the day), kept per installation in the host's settings.
//
// A session is read from and written to a settings group; capturing it from a control and
// restoring it into one go through the control's public calls, so a restore behaves as if the
// user had added the files and chosen the system again.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/mapwindow/symbols.h"
#include "mapcomponent/shapes.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fenmap {

class UserControl1;

struct SessionLayer {
    QString file; // the data file the layer was loaded from
    bool visible = true;
    std::optional<Symbol> symbol; // vector layers' own symbol; none for images
};

struct Session {
    std::vector<SessionLayer> layers; // top layer first, as the legend lists them
    // The map's system: "EPSG:<code>" or a WKT text; empty for none.
    QString coordSys;
    std::optional<Rectangle> extent; // map units of that system
    qint16 missionId = 1;
    qint16 dayId = 0;
};

// The settings group of an installation's session ("sessions/" and the folder's path
// percent-encoded, so that any path makes one group).
QString sessionGroup(const QString& installFolder);

// The session stored under `group` (empty: the top level); nothing when none was stored.
// Values that cannot be read fall back to the defaults of Session.
std::optional<Session> readSession(QSettings& settings, const QString& group);
// Replaces what is stored under `group`. QSettings writes the file whole into a temporary
// file and renames it over the old one (QSaveFile), so a crash leaves the old or the new
// session, never half of one.
void writeSession(QSettings& settings, const QString& group, const Session& session);

// The session a host starts with on the installation `installFolder`: the one stored for it
// in `settings`, else the first-start session the installation ships ("default-session.ini"
// in its folder), else nothing.
std::optional<Session> startSession(QSettings& settings, const QString& installFolder);

// Everything a session holds as one text, to tell whether it changed since it was written.
QString sessionDigest(const Session& session);

// The text of a system for Session::coordSys, and back (null for empty or unknown text).
QString coordSysText(const CoordSysPtr& coordSys);
CoordSysPtr coordSysFromText(const QString& text);

// What the control shows now. Layers whose file is unknown (added by other means) are left
// out.
Session captureSession(const UserControl1& control);

// Sets mission and day, applies the coordinate system (which loads the mission's objects),
// adds the layers whose files exist (in the saved order, with their visibility and symbols)
// and sets the extent. Returns the files that no longer exist, which were left out.
QStringList restoreSession(UserControl1& control, const Session& session);

} // namespace fenmap
