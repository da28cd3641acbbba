// Values a host shows on the mission areas in place of the ones the areas carry: a label text
// and a shading strength per area, keyed by the area's record number (IDRec, clsArea::AreaID).
// The map does not know where they come from (the host computes them, e.g. a probability map
// after the teams' sorties); an empty display leaves the areas' own labels and shading.
#pragma once

#include <QString>

#include <cmath>
#include <limits>
#include <map>

namespace fenmap {

struct AreaDisplayValue {
    // Shown after the area's number and name ("-A # 1 =North> " + label + ">"); empty: the
    // area's own label.
    QString label;
    // 0 (none) to 1 (full) for an area that is shaded, in its own colour scheme; NaN: the
    // value the area's own shading choice picks.
    double shade = std::numeric_limits<double>::quiet_NaN();
    bool hasShade() const { return std::isfinite(shade); }
};

struct AreaDisplay {
    QString caption; // what the values are ("current POA"); empty for the areas' own
    std::map<int, AreaDisplayValue> byArea;

    bool empty() const { return byArea.empty(); }
    // The value of an area, or nullptr when the area shows its own.
    const AreaDisplayValue* find(int idRec) const {
        const auto it = byArea.find(idRec);
        return it == byArea.end() ? nullptr : &it->second;
    }
};

} // namespace fenmap
