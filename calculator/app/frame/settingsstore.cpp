// SettingsStore: loading and saving the calculator's settings, the program path and the
// unregister switch.
#include "app/frame/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <bit>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Whole part toward zero, saturated to 32 bits; 0 for NaN. A plain cast would
// be undefined for NaN and for values beyond the 32-bit range, which a window
// can hold after an out-of-range entry.
qint32 wholePart(double value) {
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (whole <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(whole);
}

// A stored 32-bit integer within [lo, hi], or `fallback` for anything else
// (missing, text, a list, a number with a fraction, out of range).
qint32 readInt(const QSettings& settings, const QString& key, qint64 lo, qint64 hi,
               qint32 fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || !(number >= lo && number <= hi))
        return fallback;
    return qint32(number);
}

QString groupKey(const char* value) {
    return QString::fromLatin1(SettingsStore::versionGroup) + u'/' + QString::fromLatin1(value);
}

} // namespace

SavedSettings settingsFromWindow(double longitudeRad, double latitudeRad, double elevationKm,
                                 float decimalDate, qint32 datum) {
    // 57.29577951308232 = 180 / pi, the calculator's radians-to-degrees factor.
    SavedSettings values;
    values.lon = wholePart(longitudeRad * 57.29577951308232);
    values.lat = wholePart(latitudeRad * 57.29577951308232);
    values.elv = wholePart(elevationKm * 1000);
    values.dat = decimalDate;
    values.dtm = datum;
    return values;
}

SettingsStore::SettingsStore() {
    // The machine key carries no values; creating it only marks the program
    // as installed for every user. QSettings keeps no empty groups, so the
    // file is created directly, and only when it is missing.
    {
        QSettings machine(QSettings::NativeFormat, QSettings::SystemScope,
                          QString::fromLatin1(organisation), QString::fromLatin1(application));
        const QString path = machine.fileName();
        if (!path.isEmpty() && !QFileInfo::exists(path) && !path.startsWith(u'\\')) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.write("[" + QByteArray(versionGroup) + "]\n");
        }
    }
    mUser = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                        QString::fromLatin1(organisation),
                                        QString::fromLatin1(application));
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::writeProgramPath(const QString& path) {
    mUser->setValue(groupKey("DefaultIcon"), path);
    mUser->sync();
}

SavedSettings SettingsStore::load(float defaultDate) const {
    SavedSettings values;
    const SavedSettings defaults;
    constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
    constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
    values.lon = readInt(*mUser, groupKey("Lon"), -180, 180, defaults.lon);
    values.lat = readInt(*mUser, groupKey("Lat"), -90, 90, defaults.lat);
    values.elv = readInt(*mUser, groupKey("Elv"), int32Min, int32Max, defaults.elv);
    values.dtm = readInt(*mUser, groupKey("Dtm"), 0, 22, defaults.dtm);
    // On Windows a DWORD of 0x80000000 or more reads back as a negative int;
    // in the file it may be written either way, so both ranges are accepted.
    const QVariant date = mUser->value(groupKey("Dat"));
    bool ok = false;
    const qlonglong bits = date.isValid() ? date.toLongLong(&ok) : 0;
    values.dat = defaultDate;
    if (ok && bits >= int32Min && bits <= qint64(std::numeric_limits<quint32>::max())) {
        const float stored = std::bit_cast<float>(quint32(bits));
        if (std::isfinite(stored))
            values.dat = stored;
    }
    return values;
}

void SettingsStore::save(const SavedSettings& values) {
    mUser->setValue(groupKey("Lon"), values.lon);
    mUser->setValue(groupKey("Lat"), values.lat);
    mUser->setValue(groupKey("Elv"), values.elv);
    mUser->setValue(groupKey("Dat"), std::bit_cast<qint32>(values.dat));
    mUser->setValue(groupKey("Dtm"), values.dtm);
    mUser->sync();
}

bool SettingsStore::loadLatestModels() const {
    return readInt(*mUser, groupKey("Mdl"), 0, 1, 0) == 1;
}

void SettingsStore::saveLatestModels(bool latest) {
    mUser->setValue(groupKey("Mdl"), latest ? 1 : 0);
    mUser->sync();
}

QString SettingsStore::userFileName() const {
    return mUser->fileName();
}

void SettingsStore::unregister() {
    QSettings duvrel(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(organisation), QStringLiteral("Duvrel"));
    duvrel.clear();
    duvrel.sync();
#ifndef Q_OS_WIN
    // In a file the cleared key would stay behind as an empty file.
    QFile::remove(duvrel.fileName());
#endif
}

} // namespace kestrin
