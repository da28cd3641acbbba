// The outline of a mission area from the mission's polygon layer ("Mission" + id + "ply" in the
// GIS data folder, the record whose IDRec is the area id), in WGS 84 longitude and latitude.
#pragma once

#include "search/coverage.h"

#include <string>

namespace fenmap::search {

// False with `error` set when the layer cannot be opened, has no record of that area, or its
// shape is not a polygon; `area` is then untouched. When several records carry the id (an
// area redrawn), the last one is the area's outline.
bool readMissionAreaOutline(const std::string& gisDataFolder, int missionId, int areaId,
                            AreaOutline& area, std::string& error);

} // namespace fenmap::search
