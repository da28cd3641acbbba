// The incident database as the host's "Incident database..." dialog shows it: the
// installation's own file, another SQLite file, a PostgreSQL server (host, port, database,
// user, schema) or an ODBC connection, read from and written to the location text the settings
// keep (see mission/databaselocation.h). There is no password field: libpq reads the password
// from ~/.pgpass (or PGPASSFILE, PGPASSWORD), so it is never stored, never in the text and
// never in a message.
#pragma once

#include <QString>

namespace fenmap {

struct DatabaseChoice {
    enum class Kind { Installation, Sqlite, PostgreSql, Odbc };
    Kind kind = Kind::Installation;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString database;
    QString user;   // empty: libpq's choice (PGUSER or the login name)
    QString schema; // empty: the server's search path
    QString odbcConnection;
};

// The fields of a location text; an empty or unreadable text is the installation's database
// (an unreadable one keeps its text as the SQLite path when it starts with "sqlite:").
DatabaseChoice databaseChoiceOf(const QString& locationText);

// The location text of the fields: empty for the installation's database, else a text that
// parseDatabaseLocation reads back to the same fields. Sets `error` (and answers empty) when
// a field needed is empty or the fields make no valid location.
QString databaseChoiceText(const DatabaseChoice& choice, QString* error);

} // namespace fenmap
