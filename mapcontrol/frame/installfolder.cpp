// The installation folder from the environment, the settings or the platform default, and
// the GIS data folders below it.
#include "frame/installfolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace fenmap {

namespace {
// Converts the folder to native separators and adds one separator only when it is missing, so a
// name can be appended directly.
QString withTrailingSeparator(QString folder) {
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString platformDefault() {
#ifdef Q_OS_WIN
    // On Windows the default is a fixed path under Program Files that already ends in a separator.
    return QStringLiteral("C:\\Program Files\\Orvane\\Quorl\\");
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a writable data location, the home folder is used as the base.
    if (base.isEmpty())
        base = QDir::homePath();
    return withTrailingSeparator(base + QStringLiteral("/Orvane/Quorl"));
#endif
}

QString fromEnvironment() {
    // A FENMAP_HOME that is blank or holds only whitespace counts as unset.
    const QString home = qEnvironmentVariable("FENMAP_HOME").trimmed();
    return home.isEmpty() ? QString() : withTrailingSeparator(home);
}
} // namespace

QString installationFolder(const QSettings& settings) {
    // The environment wins first, then the InstallFolder setting, then the platform default.
    if (QString env = fromEnvironment(); !env.isEmpty())
        return env;
    const QString configured = settings.value(QStringLiteral("InstallFolder")).toString().trimmed();
    if (!configured.isEmpty())
        return withTrailingSeparator(configured);
    return platformDefault();
}

// Without settings, only the environment and the platform default are consulted.
QString installationFolder() {
    if (QString env = fromEnvironment(); !env.isEmpty())
        return env;
    return platformDefault();
}

QString joinPath(const QString& folder, const QString& name) {
    // An empty folder leaves the name relative, only converted to native separators, instead of
    // giving it a leading separator.
    if (folder.isEmpty())
        return QDir::toNativeSeparators(name);
    return withTrailingSeparator(folder) + QDir::toNativeSeparators(name);
}

QString gisDataFolderOf(const QString& installFolder) {
    return withTrailingSeparator(joinPath(installFolder, QStringLiteral("GIS/Data")));
}

QString preConfigFolderOf(const QString& installFolder) {
    return withTrailingSeparator(
        joinPath(gisDataFolderOf(installFolder), QStringLiteral("Pre-Config")));
}

} // namespace fenmap
