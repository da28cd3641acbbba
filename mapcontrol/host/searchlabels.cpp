// Label texts and shading strengths of the search model's current values.
#include "host/searchlabels.h"

#include <algorithm>
#include <cmath>

namespace fenmap {

namespace {

// Pairs each area-values choice with its script name; both conversion functions below walk this
// one table, so a value and its name stay together in a single place.
struct Named {
    AreaValues values;
    const char* name;
};
constexpr Named kNames[] = {
    {AreaValues::Design, "design"},
    {AreaValues::CurrentPoa, "currentPOA"},
    {AreaValues::Pden, "PDEN"},
    {AreaValues::CumulativePod, "cumulativePOD"},
};

// As the status table prints a per cent (two decimals); "-" when nothing is left to show.
QString percent(double fraction) {
    // Example: 0.2143 gives "21.43" and 0.75 gives "75.00"; NaN or an infinity gives "-".
    return std::isfinite(fraction) ? QString::number(fraction * 100, 'f', 2) : QStringLiteral("-");
}

} // namespace

std::optional<AreaValues> areaValuesFromName(const QString& name) {
    // The comparison is exact and case-sensitive, so "pden" or "PDEN " gives nullopt.
    for (const Named& n : kNames)
        if (name == QLatin1String(n.name))
            return n.values;
    return std::nullopt;
}

QString areaValuesName(AreaValues values) {
    for (const Named& n : kNames)
        if (n.values == values)
            return QString::fromLatin1(n.name);
    return QString();
}

AreaDisplay searchAreaDisplay(const search::StatusTable& table, AreaValues values) {
    AreaDisplay display;
    // Design leaves byArea empty and the caption empty.
    if (values == AreaValues::Design)
        return display;
    // densest is the largest finite PDEN over the real areas; it stays 0 when no area has a
    // finite, positive density.
    double densest = 0;
    for (const search::StatusRow& row : table.rows)
        if (row.areaId != 0 && std::isfinite(row.pdenPerKm2))
            densest = std::max(densest, row.pdenPerKm2);
    for (const search::StatusRow& row : table.rows) {
        if (row.areaId == 0)
            continue; // ROW
        AreaDisplayValue v;
        switch (values) {
        case AreaValues::CurrentPoa:
            v.label = QStringLiteral("POA now %1 %").arg(percent(row.currentPoa));
            v.shade = row.currentPoa;
            break;
        case AreaValues::Pden:
            v.label = QStringLiteral("PDEN now %1 %/km2").arg(percent(row.pdenPerKm2));
            // Example: densities 0.031 and 0.062 give shades 0.5 and 1.0; with densest 0 every
            // shade is 0, and a NaN density becomes 0 below.
            v.shade = densest > 0 ? row.pdenPerKm2 / densest : 0.0;
            break;
        case AreaValues::CumulativePod:
            v.label = QStringLiteral("PODcum %1 %").arg(percent(row.podCum));
            v.shade = row.podCum;
            break;
        case AreaValues::Design:
            break;
        }
        if (!std::isfinite(v.shade))
            v.shade = 0; // nothing left anywhere: unshaded rather than the area's own value
        // Keyed by area id, so a second row with the same id replaces the first.
        display.byArea[row.areaId] = v;
    }
    display.caption = areaValuesName(values);
    return display;
}

} // namespace fenmap
