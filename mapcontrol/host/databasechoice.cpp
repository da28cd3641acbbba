// The incident database dialog's fields and the location text.
#include "host/databasechoice.h"

#include "mission/databaselocation.h"
#include "mission/incidentdb.h"

namespace fenmap {

DatabaseChoice databaseChoiceOf(const QString& locationText) {
    DatabaseChoice c;
    if (locationText.trimmed().isEmpty())
        return c;
    try {
        const DatabaseLocation loc = parseDatabaseLocation(locationText);
        switch (loc.driver) {
        case DatabaseLocation::Driver::Sqlite:
            c.kind = DatabaseChoice::Kind::Sqlite;
            c.sqlitePath = loc.sqlitePath;
            break;
        case DatabaseLocation::Driver::PostgreSql:
            c.kind = DatabaseChoice::Kind::PostgreSql;
            c.host = loc.host;
            c.port = loc.port;
            c.database = loc.databaseName;
            c.user = loc.user;
            c.schema = loc.schema;
            break;
        case DatabaseLocation::Driver::Odbc:
            c.kind = DatabaseChoice::Kind::Odbc;
            c.odbcConnection = loc.odbcConnection;
            break;
        }
    } catch (const IncidentDbError&) {
        // A text the settings should never hold; the dialog starts on the installation's.
    }
    return c;
}

QString databaseChoiceText(const DatabaseChoice& choice, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (error)
        error->clear();
    DatabaseLocation loc;
    switch (choice.kind) {
    case DatabaseChoice::Kind::Installation:
        return QString();
    case DatabaseChoice::Kind::Sqlite:
        if (choice.sqlitePath.trimmed().isEmpty())
            return fail(QStringLiteral("Choose the SQLite file of the incident database."));
        loc.driver = DatabaseLocation::Driver::Sqlite;
        loc.sqlitePath = choice.sqlitePath.trimmed();
        break;
    case DatabaseChoice::Kind::PostgreSql: {
        const QString host = choice.host.trimmed();
        if (host.isEmpty() || choice.database.trimmed().isEmpty())
            return fail(QStringLiteral("A PostgreSQL server needs its host and database."));
        // A host is a name or an address; anything else would change the text's meaning.
        for (const QChar ch : host)
            if (!(ch.isLetterOrNumber() || ch == QLatin1Char('.') || ch == QLatin1Char('-') ||
                  ch == QLatin1Char('_') || ch == QLatin1Char(':')))
                // Not repeated: a mistyped "user:password@host" must not reach a message.
                return fail(QStringLiteral("A host is a server name or address: letters, digits, "
                                           "'.', '-', '_' and ':' only."));
        if (choice.port < 1 || choice.port > 65535)
            return fail(QStringLiteral("The port is 1 to 65535, not %1.").arg(choice.port));
        loc.driver = DatabaseLocation::Driver::PostgreSql;
        loc.host = host;
        loc.port = choice.port;
        loc.databaseName = choice.database.trimmed();
        loc.user = choice.user.trimmed();
        loc.schema = choice.schema.trimmed();
        break;
    }
    case DatabaseChoice::Kind::Odbc:
        if (choice.odbcConnection.trimmed().isEmpty())
            return fail(QStringLiteral("Give the ODBC connection string."));
        loc.driver = DatabaseLocation::Driver::Odbc;
        loc.odbcConnection = choice.odbcConnection.trimmed();
        break;
    }
    // The text is what the settings keep; reading it back checks it as a start would.
    QString text = loc.describe();
    if (loc.driver == DatabaseLocation::Driver::Sqlite)
        text = QStringLiteral("sqlite:") + loc.sqlitePath; // describe() shows native separators
    try {
        parseDatabaseLocation(text);
    } catch (const IncidentDbError& e) {
        return fail(e.message());
    }
    return text;
}

} // namespace fenmap
