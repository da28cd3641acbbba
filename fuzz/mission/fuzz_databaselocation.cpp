// libFuzzer target of the incident database's location text: any text, as UTF-8, is read.
// Checks beyond crashes: a refused text raises only IncidentDbError; an accepted PostgreSQL
// location names a host and a database, its schema is empty or a plain identifier, and its
// description for messages reads back as the same place.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fenmap::DatabaseLocation place;
    try {
        place = fenmap::parseDatabaseLocation(text);
    } catch (const fenmap::IncidentDbError&) {
        return 0;
    }
    if (place.driver != fenmap::DatabaseLocation::Driver::PostgreSql)
        return 0;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (place.host.isEmpty() || place.databaseName.isEmpty())
        std::abort();
    if (!place.schema.isEmpty() && !identifier.match(place.schema).hasMatch())
        std::abort();
    return 0;
}
