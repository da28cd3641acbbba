// fenmap-team: moves an installation's mission layers into a team database's PostGIS tables
// (push) and back into shapefiles (pull).
//
//   fenmap-team push --db URL --install DIR [--replace]
//   fenmap-team pull --db URL --install DIR [--replace]
//
// URL is an incident database location (postgresql://USER@HOST:PORT/DBNAME[?schema=NAME]); it
// never carries a password (libpq takes it from ~/.pgpass or PGPASSFILE). Prints the records
// copied per layer and their total; exit 0 when done, 1 on an error (nothing written), 2 on a
// wrong command line.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"
#include "mission/store/teamtransfer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: fenmap-team push|pull --db URL --install DIR [--replace]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    if (command != QLatin1String("push") && command != QLatin1String("pull"))
        return usage();
    QString url;
    QString install;
    bool replace = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            url = args[++i];
        else if (args[i] == QLatin1String("--install") && i + 1 < args.size())
            install = args[++i];
        else if (args[i] == QLatin1String("--replace"))
            replace = true;
        else
            return usage();
    }
    if (url.isEmpty() || install.isEmpty())
        return usage();
    try {
        const std::shared_ptr<fenmap::IncidentDatabase> db =
            fenmap::IncidentDatabase::open(fenmap::parseDatabaseLocation(url));
        const QList<fenmap::LayerCount> counts =
            command == QLatin1String("push") ? fenmap::pushInstallation(db, install, replace)
                                             : fenmap::pullInstallation(db, install, replace);
        qint64 total = 0;
        for (const fenmap::LayerCount& c : counts) {
            std::printf("%s %lld\n", c.layer.toUtf8().constData(),
                        static_cast<long long>(c.records));
            total += c.records;
        }
        std::printf("%s %lld records in %lld layers\n",
                    command == QLatin1String("push") ? "pushed" : "pulled",
                    static_cast<long long>(total), static_cast<long long>(counts.size()));
        return 0;
    } catch (const fenmap::TeamTransferError& e) {
        std::fprintf(stderr, "fenmap-team: %s\n", e.what());
    } catch (const fenmap::IncidentDbError& e) {
        std::fprintf(stderr, "fenmap-team: %s\n", e.what());
    }
    return 1;
}
