// TeamListener: hears the other planners' writes to the mission layers of a shared PostgreSQL
// incident database and reports each as a decoded change.
//
// Every write of the store announces itself on the schema's channel with a JSON payload
// (teamchannel.h). The listener keeps a database connection of its own for this, with the
// same connection fields as the incident database (the password only through libpq's own
// lookup, ~/.pgpass), and subscribes to that channel. Changes whose origin is this host's own
// writing connection are dropped: the host has already applied them.
//
// The connection is checked with a cheap query every checkIntervalMs; a failed check reports
// the loss at once (connectionLost), and new connections are tried with a growing pause
// (firstRetryMs, doubled up to maxRetryMs) from the event loop, never by sleeping. Once a new
// connection listens again, `reconnected` tells the owner to catch up: what was written
// while nobody listened was missed and has to be read again.
#pragma once

#include "mission/databaselocation.h"
#include "mission/store/teamchannel.h"

#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QTimer>

#include <functional>

namespace fenmap {

class TeamListener : public QObject {
    Q_OBJECT
public:
    struct Options {
        int checkIntervalMs = 500;
        int firstRetryMs = 250;
        int maxRetryMs = 4000;
    };

    // `ownOrigin` answers the server process id of this host's writing connection (0 when it
    // has none); asked for each change, as that connection may be opened again.
    TeamListener(const DatabaseLocation& location, std::function<qint64()> ownOrigin,
                 QObject* parent = nullptr);
    TeamListener(const DatabaseLocation& location, std::function<qint64()> ownOrigin,
                 const Options& options, QObject* parent = nullptr);
    ~TeamListener() override;

    // Connects and subscribes; false when that failed (the reason in lastError()), after which
    // the listener keeps trying by itself as after a lost connection.
    bool start();
    bool listening() const { return mListening; }
    // The channel listened to: teamChannel() of the location's schema, or of the server's
    // current schema when the location names none; empty until the first connection.
    QString channel() const { return mChannel; }
    // The server process id of the listener's own connection; 0 while it has none.
    qint64 backendPid() const { return mBackendPid; }
    QString lastError() const { return mLastError; }

signals:
    void changed(const fenmap::TeamChange& change);
    // The connection has gone; `why` is a sentence for the planner.
    void connectionLost(const QString& why);
    // Listening again after a loss (or after a failed start).
    void reconnected();

private:
    bool connectAndListen();
    void dropConnection();
    void check();
    void retry();
    void lose(const QString& why);
    void onNotification(const QString& name, QSqlDriver::NotificationSource source,
                        const QVariant& payload);

    DatabaseLocation mLocation;
    std::function<qint64()> mOwnOrigin;
    Options mOptions;
    QString mConnectionName;
    QString mChannel;
    QTimer mCheckTimer;
    QTimer mRetryTimer;
    int mRetryMs = 0;
    bool mListening = false;
    qint64 mBackendPid = 0;
    QString mLastError;
};

} // namespace fenmap

Q_DECLARE_METATYPE(fenmap::TeamChange)
