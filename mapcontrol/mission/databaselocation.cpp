// Parsing the location texts of the incident database, and the installation folder and
// default database location from the settings.
#include "mission/databaselocation.h"

#include "mission/incidentdb.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace fenmap {

namespace {

// Turns a location text into a DatabaseLocation by branching on its scheme prefix to the SQLite
// case, parsePostgres or parseOdbc. Each branch throws IncidentDbError of kind Location through
// bad() rather than return a partial result, and every message ends with kFormHelp. describe()
// goes the other way, writing a parsed location back as text. configuredDatabaseLocation tries
// FENMAP_DB, then the IncidentDatabase setting, and only when both are blank falls back to the
// embedded SQLite file under installFolder; that fallback is the only place here that sets
// createIfMissing.
const QString kFormHelp =
    QStringLiteral("use sqlite:PATH, postgresql://USER@HOST:PORT/DBNAME or odbc:CONNECTION-STRING");

// Marked noreturn so that parseDatabaseLocation can end on a call to it without a dummy return of
// a DatabaseLocation.
[[noreturn]] void bad(const QString& message) {
    throw IncidentDbError(IncidentDbError::Kind::Location, message);
}

// The scheme of a location text for messages: the rest may hold a password.
QString schemeOf(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringLiteral("(no scheme)") : text.left(colon);
}

// A PostgreSQL schema name is put into the search path quoted; only plain
// identifiers are taken, so no quoting rules need to be trusted.
bool isPlainIdentifier(const QString& name) {
    // Anchored at both ends, so 1 to 63 characters pass: "my_schema" is taken, while "9x" or "a;b"
    // throw.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

DatabaseLocation parsePostgres(const QString& text) {
    // In strict mode isValid is false for a malformed text that tolerant parsing would repair, so
    // such a text throws instead of being guessed at.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        bad(QStringLiteral("The PostgreSQL location is not a valid URL; %1.").arg(kFormHelp));
    if (!url.password().isEmpty())
        bad(QStringLiteral("The PostgreSQL location %1://%2@%3 carries a password. A password "
                           "never goes into the location: give it in PGPASSWORD, the file "
                           "named by PGPASSFILE or ~/.pgpass.")
                .arg(url.scheme(), url.userName(), url.host()));
    DatabaseLocation loc;
    loc.driver = DatabaseLocation::Driver::PostgreSql;
    loc.user = url.userName();
    loc.host = url.host();
    loc.port = url.port(5432);
    loc.databaseName = url.path(QUrl::FullyDecoded);
    // The path arrives as "/db" and only one leading slash is dropped; "/a/b" leaves "a/b", which
    // the next check refuses.
    if (loc.databaseName.startsWith(QLatin1Char('/')))
        loc.databaseName.remove(0, 1);
    if (loc.host.isEmpty())
        bad(QStringLiteral("The PostgreSQL location names no host; %1.").arg(kFormHelp));
    if (loc.databaseName.isEmpty() || loc.databaseName.contains(QLatin1Char('/')))
        bad(QStringLiteral("The PostgreSQL location names no database (or more than one path "
                           "part); %1.")
                .arg(kFormHelp));
    const QUrlQuery query(url);
    // Items are read in order, so a repeated schema or layers keeps the last value; any other key
    // throws.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("layers")) {
            if (value != QLatin1String("local") && value != QLatin1String("shared"))
                bad(QStringLiteral("The option layers takes local or shared, not %1.").arg(value));
            loc.localLayers = value == QLatin1String("local");
            continue;
        }
        if (key != QLatin1String("schema"))
            bad(QStringLiteral("The PostgreSQL location takes only the option schema, not %1.")
                    .arg(key));
        if (!isPlainIdentifier(value))
            bad(QStringLiteral("The schema name \"%1\" is not a plain identifier (letters, "
                               "digits and _, at most 63, not starting with a digit).")
                    .arg(value));
        loc.schema = value;
    }
    return loc;
}

DatabaseLocation parseOdbc(const QString& connection) {
    // Keys of an ODBC connection string are case-insensitive; PWD is the
    // standard password key.
    static const QRegularExpression pwd(QStringLiteral("(^|;)\\s*(PWD|PASSWORD)\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    if (connection.trimmed().isEmpty())
        bad(QStringLiteral("The ODBC location has no connection string; %1.").arg(kFormHelp));
    // Matches a PWD or PASSWORD key at the start or after a semicolon, in any case and with
    // spaces, e.g. "Driver=X; pwd = s".
    if (pwd.match(connection).hasMatch())
        bad(QStringLiteral("The ODBC connection string carries a password (PWD=). A password "
                           "never goes into the location; configure it in the ODBC data source."));
    DatabaseLocation loc;
    loc.driver = DatabaseLocation::Driver::Odbc;
    // Kept verbatim, so describe() returns exactly the text after "odbc:".
    loc.odbcConnection = connection;
    return loc;
}

} // namespace

QString DatabaseLocation::describe() const {
    switch (driver) {
    case Driver::Sqlite:
        return QStringLiteral("sqlite:%1").arg(QDir::toNativeSeparators(sqlitePath));
    case Driver::PostgreSql: {
        // Written as a location text again, so that it can be pasted into FENMAP_DB.
        const auto encode = [](const QString& t) {
            return QString::fromLatin1(QUrl::toPercentEncoding(t));
        };
        QString s = QStringLiteral("postgresql://");
        if (!user.isEmpty())
            s += encode(user) + QLatin1Char('@');
        s += (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
             QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + encode(databaseName);
        // The schema is not percent-encoded, because parsePostgres only lets plain identifiers
        // through.
        if (!schema.isEmpty())
            s += QStringLiteral("?schema=") + schema;
        // layers=local follows "?" or "&" depending on whether a schema came first; the default,
        // shared, is written as nothing.
        if (localLayers)
            s += (schema.isEmpty() ? QStringLiteral("?") : QStringLiteral("&")) +
                 QStringLiteral("layers=local");
        return s;
    }
    case Driver::Odbc:
        return QStringLiteral("odbc:") + odbcConnection;
    }
    // Reached only for a driver value outside the enum, and gives an empty text.
    return {};
}

DatabaseLocation parseDatabaseLocation(const QString& text) {
    const QString t = text.trimmed();
    // Scheme tests are case-sensitive on the trimmed text; "sqlite:" is 7 characters, so
    // "sqlite:/d/x.sqlite" gives the path /d/x.sqlite.
    if (t.startsWith(QLatin1String("sqlite:"))) {
        DatabaseLocation loc;
        loc.sqlitePath = t.mid(7);
        if (loc.sqlitePath.isEmpty())
            bad(QStringLiteral("The SQLite location names no file; %1.").arg(kFormHelp));
        return loc;
    }
    // Both spellings pass the full text on, since QUrl needs the scheme to parse it.
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://")))
        return parsePostgres(t);
    if (t.startsWith(QLatin1String("odbc:")))
        return parseOdbc(t.mid(5));
    bad(QStringLiteral("The incident database location with scheme \"%1\" is not understood; %2.")
            .arg(schemeOf(t), kFormHelp));
}

QString defaultInstallFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Program Files\\Orvane\\Quorl\\");
#else
    // No fixed system folder outside Windows: the user's data folder keeps the
    // embedded database writable without administrator rights.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Orvane/Quorl/");
#endif
}

QString installFolder(const QSettings& settings) {
    QString folder = settings.value(QStringLiteral("InstallFolder")).toString();
    if (folder.isEmpty())
        folder = defaultInstallFolder();
    // Either separator counts as trailing, so "C:\Apps\" is kept as is and "C:\Apps" becomes
    // "C:\Apps/".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

DatabaseLocation embeddedDatabaseLocation(const QString& folder) {
    // For "C:\Apps\" the backslashes become "C:/Apps/", and after "/Data/main.sqlite" is appended,
    // cleanPath folds the doubled slash into C:/Apps/Data/main.sqlite.
    DatabaseLocation loc;
    // Qt takes / on every platform; a Windows folder from the settings may use \.
    loc.sqlitePath = QDir::cleanPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')) +
                                     QStringLiteral("/Data/main.sqlite"));
    loc.createIfMissing = true;
    return loc;
}

DatabaseLocation configuredDatabaseLocation(const QSettings& settings) {
    QString text = qEnvironmentVariable("FENMAP_DB");
    // A FENMAP_DB that is empty or only whitespace counts as unset, and so does a blank setting;
    // the untrimmed text is passed on, and parseDatabaseLocation trims it.
    if (text.trimmed().isEmpty())
        text = settings.value(QStringLiteral("IncidentDatabase")).toString();
    if (!text.trimmed().isEmpty())
        return parseDatabaseLocation(text);
    return embeddedDatabaseLocation(installFolder(settings));
}

} // namespace fenmap
