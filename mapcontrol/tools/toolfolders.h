// Where the tools that store objects find the installation's folders. The control provides
// one with ToolContext::provide<ToolFolders>(); without it those tools keep their objects in
// memory and say that nothing was stored.
#pragma once

#include <QString>

namespace fenmap {

struct ToolFolders {
    QString gisDataFolder;   // the mission layers ("Mission" + id + "ply", "ln", "pnt")
    QString preConfigFolder; // the pre-configured map templates
};

} // namespace fenmap
