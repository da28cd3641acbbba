// The team session: the listener's changes applied, a lost connection said, and the map
// brought up to date once the connection is back.
#include "mission/store/teamsession.h"

#include "mission/store/missionlayers.h"

#include <QSqlQuery>
#include <QTimer>

#include <exception>

namespace fenmap {

namespace {

// True only when SELECT 1 runs on the incident connection; onBack uses it to decide whether that
// connection must be opened anew.
bool alive(IncidentDatabase& db) {
    QSqlQuery q(db.sqlConnection());
    return q.exec(QStringLiteral("SELECT 1"));
}

// Where a collection's objects sit by record key, for the catch-up load.
template <class Ptr> Ptr byKey(const CollectionPtr<Ptr>& c, const RecordKey& key, int* index) {
    // Matches on layer and idRec. The index written is 1-based: a match at the first object gives
    // 1. It stays untouched when nothing matches, and a key that is not stored never matches.
    if (!c || !key.stored())
        return nullptr;
    int i = 0;
    for (const Ptr& o : *c) {
        ++i;
        if (o && o->Record.layer == key.layer && o->Record.idRec == key.idRec) {
            *index = i;
            return o;
        }
    }
    return nullptr;
}

// The default objects the planner has shown stay shown after a reload.
template <class Ptr>
void keepShown(const CollectionPtr<Ptr>& before, const CollectionPtr<Ptr>& after) {
    // Visibility is only carried forward as true, never cleared. When the load kept the same
    // collection pointer, there is nothing to copy.
    if (!before || !after || before == after)
        return;
    for (const Ptr& old : *before) {
        int at = 0;
        if (old && old->Visible)
            if (const Ptr now = byKey(after, old->Record, &at))
                now->Visible = true;
    }
}

} // namespace

TeamSession::TeamSession(ModuleState& state, const QString& gisDataFolder, Hooks hooks,
                         QObject* parent, const TeamListener::Options& options)
    : QObject(parent), mState(state), mGisDataFolder(gisDataFolder), mHooks(std::move(hooks)),
      mOptions(options) {
    // Needed for the applied() signal to carry a TeamApplyResult through queued connections.
    qRegisterMetaType<fenmap::TeamApplyResult>();
}

TeamSession::~TeamSession() = default;

// Each call builds a new listener. Replacing mListener destroys the old one, and with it that
// listener's connection.
void TeamSession::follow() {
    const std::shared_ptr<IncidentDatabase> db = mState.IncidentConnection;
    const bool team = db && db->dialect() == IncidentDatabase::Dialect::PostgreSql;
    if (!team) {
        const bool was = active();
        mListener.reset();
        // Status text is only cleared when a session was actually running before.
        if (was)
            emit statusChanged(QString());
        return;
    }
    mListener = std::make_unique<TeamListener>(
        db->location(), [this] { return ownOrigin(); }, mOptions);
    connect(mListener.get(), &TeamListener::changed, this, &TeamSession::onChange);
    connect(mListener.get(), &TeamListener::connectionLost, this, &TeamSession::onLost);
    connect(mListener.get(), &TeamListener::reconnected, this, &TeamSession::onBack);
    const bool started = mListener->start();
    emit statusChanged(statusText());
    // Deferred through the event loop so an owner that connects to notice() after follow() returns
    // still hears the failure. offline() is asked again in case the listener got connected in the
    // meantime.
    if (!started) // said once the owner has had a chance to connect to the notices
        QTimer::singleShot(0, this, [this] {
            if (offline())
                onLost(mListener->lastError());
        });
}

QString TeamSession::statusText() const {
    if (!mListener)
        return {};
    return mListener->listening() ? QStringLiteral("Team: connected")
                                  : QStringLiteral("Team: connection lost, reconnecting");
}

// The pid is cached per incident connection object. It is queried again when that object changed
// or expired, or when the cached value is 0, so a failed query is retried on the next notice. With
// no connection it answers 0, which makes the listener skip nothing.
qint64 TeamSession::ownOrigin() {
    const std::shared_ptr<IncidentDatabase> db = mState.IncidentConnection;
    if (!db)
        return 0;
    if (mOriginOf.expired() || mOriginOf.lock() != db || mOrigin == 0) {
        QSqlQuery q(db->sqlConnection());
        mOrigin = q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()
                      ? q.value(0).toLongLong()
                      : 0;
        mOriginOf = db;
    }
    return mOrigin;
}

void TeamSession::onChange(const TeamChange& change) {
    // The change is not stored for later; the load that is pending reads the database as it
    // stands.
    if (mState.MissionLoadPending)
        return; // nothing is on the map yet; the first load reads it all
    const TeamApplyResult result =
        applyTeamChange(mState, change, [this](const QString& layer, qint32 idRec) {
            return readStoredRecord(mGisDataFolder, layer, idRec);
        });
    // A redraw is requested for every result except Ignored, including Failed, because other
    // objects may already have changed.
    if (result != TeamApplyResult::Ignored && mHooks.refreshMap)
        mHooks.refreshMap();
    if (result == TeamApplyResult::Failed)
        emit notice(QStringLiteral("A change of %1 made by another planner could not be shown "
                                   "in the map's coordinate system.")
                        .arg(change.layer));
    emit applied(change, result);
}

void TeamSession::onLost(const QString& why) {
    const QString where =
        mState.IncidentConnection ? mState.IncidentConnection->location().describe() : QString();
    emit statusChanged(statusText());
    emit notice(QStringLiteral("The connection to the team database %1 was lost (%2). The map "
                               "keeps what it shows, nothing can be drawn until the connection "
                               "is back, and it is tried again by itself.")
                    .arg(where, why.isEmpty() ? QStringLiteral("no answer") : why));
}

// The incident connection is only reopened when it fails SELECT 1. If reopening throws, the dead
// connection stays in the state and the error is reported, but the catch-up still runs and
// caughtUp() is still emitted. The success message uses the location of the connection captured
// beforehand, which is the same one that was reopened.
void TeamSession::onBack() {
    std::shared_ptr<IncidentDatabase> db = mState.IncidentConnection;
    QString problem;
    if (db && !alive(*db)) {
        try {
            mState.IncidentConnection = IncidentDatabase::open(db->location());
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    catchUp();
    emit statusChanged(statusText());
    emit notice(problem.isEmpty()
                    ? QStringLiteral("The connection to the team database %1 is back; the map "
                                     "shows what was drawn meanwhile.")
                          .arg(db ? db->location().describe() : QString())
                    : QStringLiteral("The team database answers again, but the incident "
                                     "database could not be opened again: %1")
                          .arg(problem));
    emit caughtUp();
}

void TeamSession::catchUp() {
    if (mState.MissionLoadPending)
        return;
    // The selection and the default collections are captured before the load. LoadMissionObjects
    // may put new collections into the state, and the old ones are needed to carry visibility and
    // selection over.
    ModuleState& s = mState;
    const TempSelectPtr sel = s.CurrentSelection;
    const AreaCollectionPtr defaultAreas = s.colDefaultAreas;
    const TrailCollectionPtr defaultRoutes = s.colDefaultRoutes;
    try {
        LoadMissionObjects(s, mGisDataFolder, s.MissionID, s.DayID,
                           mHooks.mapCoordSys ? mHooks.mapCoordSys() : nullptr);
    } catch (const std::exception& e) {
        emit notice(QStringLiteral("The map could not be brought up to date: %1")
                        .arg(QString::fromUtf8(e.what())));
        return;
    }
    keepShown(defaultAreas, s.colDefaultAreas);
    keepShown(defaultRoutes, s.colDefaultRoutes);
    // The selection moves to the same records' new objects; a record gone meanwhile ends it.
    if (sel && sel->TypeInt != 0) {
        const auto type = static_cast<SelectionType>(sel->TypeInt);
        int at = 0;
        bool found = false;
        if (sel->pArea && s.areasFor(type)) {
            if (AreaPtr now = byKey(s.areasFor(type), sel->pArea->Record, &at)) {
                now->Selected = true;
                sel->pArea = now;
                found = true;
            }
        } else if (sel->pTrail && s.routesFor(type)) {
            if (TrailPtr now = byKey(s.routesFor(type), sel->pTrail->Record, &at)) {
                now->Selected = true;
                sel->pTrail = now;
                found = true;
            }
        } else if (sel->pPntInt && type == SelectionType::PointOfInterest) {
            if (PntIntPtr now = byKey(s.colPointsOfInterest, sel->pPntInt->Record, &at)) {
                now->Selected = true;
                sel->pPntInt = now;
                found = true;
            }
        } else {
            // A selection holding none of the three object pointers keeps its stored index
            // unchanged.
            found = true; // rings and the like are not reloaded
            at = sel->IndexInt;
        }
        if (found) {
            sel->IndexInt = static_cast<qint16>(at);
        } else {
            // The record was not found after the load, so the old objects' flags are cleared and
            // the state gets a fresh, empty selection.
            clearSelectedFlags(*sel);
            s.CurrentSelection = std::make_shared<TempSelect>();
        }
    }
    if (mHooks.refreshMap)
        mHooks.refreshMap();
}

} // namespace fenmap
