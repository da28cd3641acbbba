// The location of the incident database: its text forms, parsing and the defaults.
#pragma once
// Where the incident database lives, and how that place is written down.
//
// The place is one line of text, given in the environment variable FENMAP_DB
// or in the settings key "IncidentDatabase" (the environment wins):
//
//   sqlite:PATH                                  an SQLite file
//   postgresql://USER@HOST:PORT/DBNAME[?schema=NAME][&layers=local]   a PostgreSQL server
//                                                shared by a team
//   odbc:CONNECTION-STRING                       any database an ODBC driver reaches
//
// When neither is set the embedded default is used: the SQLite file
// "Data/main.sqlite" under the installation folder (settings key "InstallFolder",
// default "C:\Program Files\Orvane\Quorl\" on Windows and
// "<generic data location>/Orvane/Quorl/" elsewhere). Only that default file is
// created when it is missing.
//
// A password never appears in the text: PostgreSQL takes it from PGPASSWORD,
// the file named by PGPASSFILE or ~/.pgpass, through libpq's own lookup.

#include <QString>

class QSettings;

namespace fenmap {

struct DatabaseLocation {
    enum class Driver { Sqlite, PostgreSql, Odbc };

    Driver driver = Driver::Sqlite;
    // Sqlite: the database file.
    QString sqlitePath;
    // Create the database (the file, or the tables in an empty PostgreSQL
    // schema) when it does not exist yet. Set for the embedded default only;
    // a database that exists is never altered.
    bool createIfMissing = false;
    // PostgreSql: connection fields; port 5432 when the text gives none; an
    // empty user leaves the choice to libpq (PGUSER or the login name); an
    // empty schema keeps the server's search path.
    QString user;
    QString host;
    int port = 5432;
    QString databaseName;
    QString schema;
    // PostgreSql: keep the mission layers in the installation's shapefiles even when the
    // database has PostGIS (option layers=local; the default, layers=shared, keeps them in
    // the database's tables, shared by the team).
    bool localLayers = false;
    // Odbc: the connection string handed to the driver unchanged.
    QString odbcConnection;

    // The location as a text for messages; it never holds a password.
    QString describe() const;
};

// Reads the text forms above. Throws IncidentDbError (kind Location) when the
// text has another form, names no file, database or host, carries a password,
// or names a schema that is not a plain identifier. The message never repeats
// a password.
DatabaseLocation parseDatabaseLocation(const QString& text);

// The platform's default installation folder, with a trailing separator.
QString defaultInstallFolder();

// The installation folder from the settings key "InstallFolder", else the
// platform default; always with a trailing separator.
QString installFolder(const QSettings& settings);

// The embedded default database of an installation folder:
// <folder>Data/main.sqlite, created when missing.
DatabaseLocation embeddedDatabaseLocation(const QString& installFolder);

// FENMAP_DB from the environment, else the settings key "IncidentDatabase",
// else the embedded default under installFolder(settings).
DatabaseLocation configuredDatabaseLocation(const QSettings& settings);

} // namespace fenmap
