// What the mission areas show on the map after the teams' sorties: the host's choice (Plan >
// "Areas show ...") between the areas' own POA, as the area dialog stored it, and the current
// values of the search model (the POA left after the done sorties, its density, the area's
// cumulative POD), turned into the label texts and shading strengths the control draws.
#pragma once

#include "search/searchstore.h"
#include "tools/areadisplay.h"

#include <QString>

#include <optional>

namespace fenmap {

enum class AreaValues {
    Design,        // the areas' own labels and shading
    CurrentPoa,    // the POA left after every done sortie
    Pden,          // that POA per square kilometre
    CumulativePod, // 1 - prod(1 - POD) over the area's done sorties
};

// The script names: "design", "currentPOA", "PDEN", "cumulativePOD"; nullopt for another.
std::optional<AreaValues> areaValuesFromName(const QString& name);
QString areaValuesName(AreaValues values);

// The labels ("POA now 21.43 %", "PDEN now 3.10 %/km2", "PODcum 75.00 %", the numbers as the
// status table prints them) and shading strengths of a status table's areas: the fraction for
// POA and POD, for PDEN the share of the densest area's. Empty for Design. ROW has no area.
AreaDisplay searchAreaDisplay(const search::StatusTable& table, AreaValues values);

} // namespace fenmap
