// Moving an incident's mission layers between an installation's shapefiles and the PostGIS
// tables of a team database (the fenmap-team program).
//
// push copies the shapefile layers of the fixed layout found in <installation>/GIS/Data
// (DefaultAreas, DefaultTrails, Mission<id>ply|ln|pnt) into the tables, keeping every record's
// IDRec (a record without one gets a new negative key, as a load would give it). It is refused
// when a table it would fill already holds records (that mission is already there; for the
// default layers, any record), unless `replace` is set: those tables are emptied first. All of
// it is one transaction of the database: on the first error nothing is written. The copied
// records are not announced to the other planners (they load the mission again).
//
// pull writes the tables back as shapefiles (with ".prj") into <installation>/GIS/Data. They
// are written into a temporary folder beside it first and moved in only when all are written;
// a layer whose shapefile already exists with records is refused unless `replace` is set. On
// the first error nothing in the installation is changed.
//
// The templates of <installation>/GIS/Data/Pre-Config go with the layers both ways, counted as
// "template " + their name; one the tables or the installation already hold is refused unless
// `replace` (then overwritten), and pull refuses a template whose name cannot be a file name.
#pragma once

#include "mission/incidentdb.h"

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace fenmap {

struct LayerCount {
    QString layer;
    qint64 records = 0;
};

class TeamTransferError : public std::runtime_error {
public:
    explicit TeamTransferError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The records copied per layer, in the order copied. Throws TeamTransferError (no PostGIS, a
// refused mission, an unreadable layer) or IncidentDbError (the database); nothing is written
// then.
QList<LayerCount> pushInstallation(const std::shared_ptr<IncidentDatabase>& db,
                                   const QString& installFolder, bool replace);
QList<LayerCount> pullInstallation(const std::shared_ptr<IncidentDatabase>& db,
                                   const QString& installFolder, bool replace);

} // namespace fenmap
