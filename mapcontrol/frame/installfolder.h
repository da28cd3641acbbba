// The installation folder of the host program and the GIS data folders below it.
//
// The folder is taken from, in this order: the environment variable FENMAP_HOME; the settings
// key "InstallFolder" of the host; the platform default ("C:\Program Files\Orvane\Quorl\" on
// Windows, "<user data folder>/Orvane/Quorl/" elsewhere). Paths are built with the
// platform's separators and always end in one.
#pragma once

#include <QString>

class QSettings;

namespace fenmap {

// The installation folder as configured (see above), with a trailing separator.
QString installationFolder(const QSettings& settings);
// The installation folder from FENMAP_HOME or the platform default, without settings.
QString installationFolder();

// `GISDataFolder`: <installation>/GIS/Data/ .
QString gisDataFolderOf(const QString& installFolder);
// `PreConfigFolder`: <installation>/GIS/Data/Pre-Config/ .
QString preConfigFolderOf(const QString& installFolder);

// Joins a folder and a name with the platform's separator (no doubled separator).
QString joinPath(const QString& folder, const QString& name);

} // namespace fenmap
