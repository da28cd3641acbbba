// TeamSession: a planner's map kept up to date with the other planners' drawings while the
// incident database is a PostgreSQL server shared by the team.
//
// It listens on the team channel (TeamListener), skipping the notices of this host's own
// writing connection (the incident connection of the state), and applies each change to the
// shared collections one object at a time (applyTeamChange), then asks for a redraw: no
// reload, the selection and the tool in use stay.
//
// A lost connection is said at once (notice, for the host's message log; statusText, for the
// status bar); the map keeps what it shows. Until the connection is back, drawing is refused
// (offline() tells the control), so nothing drawn then is silently lost. Once the listener is
// connected again, a dead incident connection is opened anew, and the current mission and
// day are loaded once more (what was written meanwhile was not heard), with the selection
// and the default objects shown kept by their record keys.
#pragma once

#include "mission/modulestate.h"
#include "mission/store/teamchanges.h"
#include "mission/store/teamlistener.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace fenmap {

// What the control says when it refuses a drawing while the connection is lost.
inline const QString kTeamOfflineRefusal = QStringLiteral(
    "The team database cannot be reached, so nothing drawn now could be stored. Draw it again "
    "once the status bar says the connection is back.");

class TeamSession : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<CoordSysPtr()> mapCoordSys; // the map's system, for the catch-up load
        std::function<void()> refreshMap;
    };

    TeamSession(ModuleState& state, const QString& gisDataFolder, Hooks hooks,
                QObject* parent = nullptr,
                const TeamListener::Options& options = TeamListener::Options{});
    ~TeamSession() override;

    // Listens when the state's incident database is PostgreSQL, and stops otherwise; called
    // again after the incident database changed.
    void follow();
    bool active() const { return mListener != nullptr; }
    // Active and the connection lost: drawing is refused.
    bool offline() const { return mListener && !mListener->listening(); }
    // For the status bar: empty when not active.
    QString statusText() const;
    const TeamListener* listener() const { return mListener.get(); }

signals:
    void statusChanged(const QString& text);
    // A sentence for the host's message log (never a modal box).
    void notice(const QString& text);
    // A change was applied to the collections (after the redraw was asked for).
    void applied(const fenmap::TeamChange& change, fenmap::TeamApplyResult result);
    // The catch-up load after a reconnection is done.
    void caughtUp();

private:
    void onChange(const TeamChange& change);
    void onLost(const QString& why);
    void onBack();
    qint64 ownOrigin();
    void catchUp();

    ModuleState& mState;
    QString mGisDataFolder;
    Hooks mHooks;
    TeamListener::Options mOptions;
    std::unique_ptr<TeamListener> mListener;
    // The incident connection whose server process id is cached, and that id.
    std::weak_ptr<IncidentDatabase> mOriginOf;
    qint64 mOrigin = 0;
};

} // namespace fenmap

Q_DECLARE_METATYPE(fenmap::TeamApplyResult)
