// ProjectorModel: the system report, the option and list choices, reading a projection file
// and applying the chosen system to the map.
#include "output/projector/projectormodel.h"

#include "mission/store/missionlayers.h"

#include "mapcomponent/dataconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <exception>

namespace fenmap {

// Pairs of description and pattern separated by '|'. The text is handed to the file chooser as
// Latin-1.
const char* const ProjectorModel::kPrjFilter =
    "PRJ Files (*.prj)|*.prj|AI PRJ Files (prj.adf)|prj.adf|All Files (*.*)|*.*";

namespace {
// Separates the report lines and the lines of the "Created new" message.
const QString kCrLf = QStringLiteral("\r\n");

// The plain decimal text of a number: the shortest form that reads back the same value,
// with a leading blank for a value that is not negative.
QString plainNumber(double v) {
    // A value that is not finite reads as " 0". For example, 2.5 gives " 2.5", while -1.5 keeps
    // its sign as "-1.5", so the values line up after the colon.
    if (!std::isfinite(v))
        v = 0.0; // a parameter the projection does not use reads as 0
    QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    return v < 0 ? text : QLatin1Char(' ') + text;
}
} // namespace

// Example: for "Name [3082]", open is 5 and the size is 11, so the length is 11 - 1 - 6 = 4 and
// mid(6, 4) gives "3082". "X[]" gives length 0, so the result is empty.
QString stripProj(const QString& theProjection) {
    const qsizetype open = theProjection.indexOf(QLatin1Char('['));
    if (open < 0)
        return {};
    const qsizetype length = theProjection.size() - 1 - (open + 1);
    return length > 0 ? theProjection.mid(open + 1, length) : QString();
}

CoordSysReport coordSysReport(const CoordSys& cs) {
    QStringList lines{QStringLiteral("Map CoordSys:")};
    CoordSysReport report;
    if (!cs.isProjected()) {
        lines << QStringLiteral("Geographic Coordinate System")
              << QStringLiteral("Name: ") + cs.name()
              << QStringLiteral("Type: ") + QString::number(cs.typeCode());
        report.unitsName = QStringLiteral("Degrees");
    } else {
        // Datum and spheroid come from the projected system's geographic system when it has one,
        // otherwise from the system itself.
        const CoordSysPtr geo = cs.geographicSystem();
        lines << QStringLiteral("Projected Coordinate System")
              << QStringLiteral("Projection: ") + cs.projectionName()
              << QStringLiteral("Name: ") + cs.name() << QStringLiteral("Unit: ") + cs.unitName()
              << QStringLiteral("Datum: ") + (geo ? geo->datumName() : cs.datumName())
              << QStringLiteral("Speroid: ") + (geo ? geo->spheroidName() : cs.spheroidName());
        // The projection's own parameter entries come first, then four fixed entries. Each value
        // is looked up by the code inside the entry's brackets, read with stripProj and toInt.
        QStringList parameters = CoordSys::parameterNames(cs.projectionType());
        parameters << QStringLiteral("moParm_FalseEasting[3082]")
                   << QStringLiteral("moParm_FalseNorthing[3083]")
                   << QStringLiteral("moParm_OriginLongitude[3080]")
                   << QStringLiteral("moParm_OriginLatitude[3081]");
        for (const QString& entry : parameters)
            lines << entry + QStringLiteral(": ") +
                         plainNumber(cs.parameter(stripProj(entry).toInt()));
        report.unitsName = cs.unitName();
    }
    report.text = lines.join(kCrLf);
    return report;
}

ProjectorModel::ProjectorModel()
    : mProjected(CoordSys::projectedSystemNames()), mGeographic(CoordSys::geographicSystemNames()) {
    // The lists are fetched once at construction. Choosing the projected option puts its first
    // entry in the combo text.
    chooseOption(ProjectedOption);
}

void ProjectorModel::ReportMapCS(const CoordSysPtr& mapCS) {
    // A null system changes nothing. Without a mission store, only the label text is updated.
    if (!mapCS)
        return;
    const CoordSysReport report = coordSysReport(*mapCS);
    mLabCSMap = report.text;
    if (mState)
        mState->MapUnitsName = report.unitsName;
}

void ProjectorModel::chooseOption(int option) {
    // An option outside 0 to 2 is ignored and leaves the current state alone.
    if (!(option >= ProjectedOption && option <= FileOption))
        return;
    mOption = option;
    mComboItems.clear();
    mComboText.clear();
    if (option == ProjectedOption || option == GeographicOption) {
        // Projected and geographic options copy their list and start on its first entry, or on
        // empty text when the list is empty. The file option has no items, and its text is
        // "Custom: name" only while a file system is held.
        mComboItems = option == ProjectedOption ? mProjected : mGeographic;
        if (!mComboItems.isEmpty())
            mComboText = mComboItems.first();
    } else if (mFileCoordSys) {
        mComboText = QStringLiteral("Custom: ") + mFileCoordSys->name();
    }
}

void ProjectorModel::setComboIndex(int index) {
    // Valid positions run from 0 to the item count minus 1. Any other index leaves the text
    // unchanged.
    if (index >= 0 && index < mComboItems.size())
        mComboText = mComboItems[index];
}

void ProjectorModel::readPrjFile(FileChooser& files, MessageSink& messages) {
    const std::optional<QString> chosen =
        files.openFile(QString(), QString::fromLatin1(kPrjFilter));
    // A cancelled dialog or an empty path reads nothing, so the file system and options stay as
    // they were.
    if (!chosen || chosen->isEmpty())
        return;
    readPrjFileNamed(*chosen, messages);
}

void ProjectorModel::readPrjFileNamed(const QString& fullName, MessageSink& messages) {
    try {
        const QFileInfo info(fullName);
        // The connection is opened on the file's folder, with a trailing slash. The file is then
        // looked up by its name alone.
        DataConnection connection(info.absolutePath() + QLatin1Char('/'));
        if (!connection.connect()) {
            messages.showMessage(QStringLiteral("Could not connect to database") +
                                     QLatin1Char('\r') +
                                     QString::number(connection.connectErrorNumber()),
                                 MessageIcon::None);
            // A failed connection reports its error number and leaves the file system untouched.
            return;
        }
        const QString title = info.fileName();
        // Names ending in lowercase "adf" use the ArcInfo lookup; every other name uses the plain
        // projection file lookup.
        const CoordSysPtr read = title.endsWith(QLatin1String("adf"))
                                     ? connection.findArcInfoCoordinateSystem(title)
                                     : connection.findCoordinateSystem(title);
        if (!read) {
            mFileCoordSys.reset();
            messages.showMessage(QStringLiteral("Not a valid projection file"),
                                 MessageIcon::Warning);
            // Only the file option goes: the choice stays where the user left it, so a later
            // "Set as Default" with the file option chosen applies nothing.
            mOptionEnabled[FileOption] = false;
            // Choosing the file option again clears its "Custom:" text, now that no file system is
            // held.
            if (mOption == FileOption)
                chooseOption(FileOption);
            return;
        }
        mFileCoordSys = read;
        messages.showMessage(QStringLiteral("Created new ") +
                                 (read->isProjected()
                                      ? QStringLiteral("Projected Coordinate System")
                                      : QStringLiteral("Geographic Coordinate System")) +
                                 kCrLf + kCrLf + QStringLiteral("Name: ") + read->name() + kCrLf +
                                 QStringLiteral("Type: ") + QString::number(read->typeCode()),
                             MessageIcon::None);
        mOptionEnabled[FileOption] = true;
        // On success the file option is enabled and chosen, and the combo text becomes "Custom: "
        // plus the system's name.
        chooseOption(FileOption);
    } catch (const std::exception& e) {
        messages.showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
}

void ProjectorModel::setMapCoordSys(QStringList* problems) {
    if (!mMap)
        return;
    if (mOption == FileOption) {
        if (!mFileCoordSys)
            return;
        mMap->setCoordinateSystem(mFileCoordSys);
    } else {
        // A text without a known code (typed by hand) leaves the map as it is.
        bool ok = false;
        // For "Name [4326]" the code is 4326. Text with no bracketed number fails toInt and
        // returns before the map is touched.
        const int code = stripProj(mComboText).toInt(&ok);
        const CoordSysPtr chosen = !ok                          ? nullptr
                                   : mOption == ProjectedOption ? CoordSys::projected(code)
                                                                : CoordSys::geographic(code);
        if (!chosen)
            return;
        // A projected system stores its name, and a geographic one stores its datum name. The file
        // option does not write MapCoordSysName.
        if (mState)
            mState->MapCoordSysName = chosen->isProjected() ? chosen->name() : chosen->datumName();
        mMap->setCoordinateSystem(chosen);
    }
    // Reports the system the map holds after the change, which updates both the label and
    // MapUnitsName.
    ReportMapCS(mMap->coordinateSystem());
    // The load runs once. If LoadMissionObjects throws, the flag stays set and the next apply
    // tries again.
    if (mState && mState->MissionLoadPending) {
        LoadMissionObjects(*mState, mGisDataFolder, mState->MissionID, mState->DayID,
                           mMap->coordinateSystem(), problems);
        mState->MissionLoadPending = false;
    }
}

} // namespace fenmap
