// Reading subject profiles from a CSV file and importing them into the incident database.
#pragma once
// Subject profiles from a CSV file, for a team that loads its own profiles
// into table subjprof.
//
// The file is UTF-8 text in the comma-separated form of RFC 4180 (fields may
// be quoted with ", a quote inside a quoted field is doubled, quoted fields
// may hold commas and line breaks). The first row names the columns: iorder,
// npoa25, npoa50, npoa75, navgsecahi, navgseca75, navgseca50, navgseca25, in
// any order, each once, no others. Every following non-empty row is one
// profile; numbers use a point as the decimal separator.

#include "mission/incidentdb.h"

#include <QList>
#include <QString>

class QIODevice;

namespace fenmap {

// Reads every profile of the file. Throws IncidentDbError (kind Statement)
// naming the line and column of the first fault: a missing, unknown or
// repeated column, a row with the wrong number of fields, a number that does
// not read, an unclosed quote.
QList<SubjectProfile> readSubjectProfilesCsv(QIODevice& device);

// Reads the file and inserts every profile in one transaction, after the
// profiles already stored; nothing is stored when any row is bad. Returns the
// number of profiles stored.
int importSubjectProfilesCsv(IncidentDatabase& db, QIODevice& device);

} // namespace fenmap
