// The team channel's listener: its own connection, the payload's decoding, the periodic check
// and the reconnection with a growing pause.
#include "mission/store/teamlistener.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace fenmap {

TeamListener::TeamListener(const DatabaseLocation& location, std::function<qint64()> ownOrigin,
                           QObject* parent)
    : TeamListener(location, std::move(ownOrigin), Options{}, parent) {}

// The channel stays empty when the location names no schema; connectAndListen then sets it from
// the server's current_schema() on each connection that succeeds.
TeamListener::TeamListener(const DatabaseLocation& location, std::function<qint64()> ownOrigin,
                           const Options& options, QObject* parent)
    : QObject(parent), mLocation(location), mOwnOrigin(std::move(ownOrigin)), mOptions(options),
      mChannel(location.schema.isEmpty() ? QString() : teamChannel(location.schema)) {
    // The static counter gives every listener in the process a connection name of its own, so two
    // listeners never reuse or remove each other's QSqlDatabase entry; the first one made is
    // "fenmap-team-listener-1".
    static std::atomic<int> counter{0};
    mConnectionName = QStringLiteral("fenmap-team-listener-%1").arg(++counter);
    // Registering TeamChange as a metatype lets changed() be delivered through queued connections
    // as well as direct ones.
    qRegisterMetaType<fenmap::TeamChange>();
    mCheckTimer.setInterval(mOptions.checkIntervalMs);
    connect(&mCheckTimer, &QTimer::timeout, this, &TeamListener::check);
    // Single-shot, because retry() arms each next pause itself after doubling it.
    mRetryTimer.setSingleShot(true);
    connect(&mRetryTimer, &QTimer::timeout, this, &TeamListener::retry);
}

// Both timers stop first so neither check() nor retry() runs while the connection is being taken
// down.
TeamListener::~TeamListener() {
    mCheckTimer.stop();
    mRetryTimer.stop();
    // The QSqlDatabase handle lives in its own block so it is destroyed before removeDatabase(),
    // which Qt warns about while a handle to that connection is still alive.
    if (QSqlDatabase::contains(mConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(mConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mConnectionName);
    }
}

// The pause starts again at firstRetryMs. A failed start emits no connectionLost here; the retry
// timer keeps trying, and its first success emits reconnected().
bool TeamListener::start() {
    mRetryMs = mOptions.firstRetryMs;
    if (connectAndListen()) {
        mListening = true;
        mCheckTimer.start();
        return true;
    }
    mRetryTimer.start(mRetryMs);
    return false;
}

// Order: open, read the backend pid, resolve the schema if needed, subscribe. Each failing step
// stores its error, closes the connection and sets mBackendPid back to 0, so backendPid() only
// reports a connection that is really listening. The named entry is reused across reconnections.
bool TeamListener::connectAndListen() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        mLastError = QStringLiteral("the Qt SQL driver QPSQL is not installed");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(mConnectionName)
                          ? QSqlDatabase::database(mConnectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), mConnectionName);
    db.setHostName(mLocation.host);
    db.setPort(mLocation.port);
    db.setDatabaseName(mLocation.databaseName);
    // With no user given, libpq's default user is used.
    if (!mLocation.user.isEmpty())
        db.setUserName(mLocation.user);
    // No password: libpq reads PGPASSWORD, PGPASSFILE or ~/.pgpass. The timeouts bound how
    // long a check can block when the server's machine is gone rather than down.
    db.setConnectOptions(QStringLiteral("connect_timeout=3;keepalives=1;keepalives_idle=5;"
                                        "keepalives_interval=2;keepalives_count=2;"
                                        "tcp_user_timeout=3000"));
    if (!db.open()) {
        mLastError = db.lastError().text();
        db.close();
        return false;
    }
    QSqlQuery pid(db);
    if (!pid.exec(QStringLiteral("SELECT pg_backend_pid()")) || !pid.next()) {
        mLastError = pid.lastError().text();
        db.close();
        return false;
    }
    mBackendPid = pid.value(0).toLongLong();
    if (mLocation.schema.isEmpty()) {
        // The store writes into the server's current schema and announces it by that name.
        QSqlQuery schema(db);
        if (!schema.exec(QStringLiteral("SELECT current_schema()")) || !schema.next()) {
            mLastError = schema.lastError().text();
            db.close();
            mBackendPid = 0;
            return false;
        }
        // The location still names no schema on later reconnections, so the channel is resolved
        // again each time.
        mChannel = teamChannel(schema.value(0).toString());
    }
    QSqlDriver* driver = db.driver();
    // A reused driver may still carry the connection from an earlier session; dropping it first
    // keeps each notice from reaching onNotification twice.
    disconnect(driver, &QSqlDriver::notification, this, nullptr);
    if (!driver->subscribeToNotification(mChannel)) {
        mLastError = driver->lastError().text();
        db.close();
        mBackendPid = 0;
        return false;
    }
    connect(driver, &QSqlDriver::notification, this, &TeamListener::onNotification);
    mLastError.clear();
    return true;
}

// Closes the connection but keeps the named entry, which the next connectAndListen reuses.
void TeamListener::dropConnection() {
    mBackendPid = 0;
    if (!QSqlDatabase::contains(mConnectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(mConnectionName, false);
    if (QSqlDriver* driver = db.driver())
        disconnect(driver, &QSqlDriver::notification, this, nullptr);
    db.close();
}

void TeamListener::check() {
    if (!mListening)
        return;
    QSqlDatabase db = QSqlDatabase::database(mConnectionName, false);
    QSqlQuery q(db);
    if (db.isOpen() && q.exec(QStringLiteral("SELECT 1")))
        return;
    // The query's error is preferred, then the connection's, then a fixed sentence, so
    // connectionLost always gets some text.
    QString why = q.lastError().text().trimmed();
    if (why.isEmpty())
        why = db.lastError().text().trimmed();
    lose(why.isEmpty() ? QStringLiteral("the server does not answer") : why);
}

// The flag is cleared and the check timer stopped before anything else, so no further check runs.
// The emit comes last, so its slots see listening() false and the new lastError().
void TeamListener::lose(const QString& why) {
    mListening = false;
    mCheckTimer.stop();
    mLastError = why.trimmed();
    dropConnection();
    mRetryMs = mOptions.firstRetryMs;
    mRetryTimer.start(mRetryMs);
    emit connectionLost(mLastError);
}

void TeamListener::retry() {
    if (mListening)
        return;
    if (connectAndListen()) {
        mListening = true;
        mCheckTimer.start();
        emit reconnected();
        return;
    }
    // With the default options the pauses run 250, 500, 1000, 2000, 4000, 4000... ms until a
    // connection listens.
    mRetryMs = std::min(mRetryMs * 2, mOptions.maxRetryMs);
    mRetryTimer.start(mRetryMs);
}

void TeamListener::onNotification(const QString& name, QSqlDriver::NotificationSource,
                                  const QVariant& payload) {
    // Notices for other channels on the same driver are ignored.
    if (name != mChannel)
        return;
    const std::optional<TeamChange> change = parseTeamPayload(payload.toString());
    if (!change)
        return; // not one of ours, or from a writer of another version: nothing to apply
    // An origin of 0, on either side, is never taken as this host's own. The callback is asked on
    // every notice because the writing connection, and with it its pid, may change.
    if (mOwnOrigin && change->origin != 0 && change->origin == mOwnOrigin())
        return;
    emit changed(*change);
}

} // namespace fenmap
