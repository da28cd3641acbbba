// The coordinate system selection of the map (the model of the dialog frmPRojector): the
// lists of projected and geographic systems, a system read from a projection file, the
// report of the map's system, and applying a choice to the map. On the first application
// while the mission load is pending it loads the mission's objects.
#pragma once

#include "frame/mapsurface.h"
#include "frame/prompts.h"
#include "mission/modulestate.h"

#include "mapcomponent/coordsys.h"

#include <QString>
#include <QStringList>

#include <array>

namespace fenmap {

// Type code text of a list entry (name, "[", code, "]"): the text after the first "[" up to,
// not including, the last character; empty when the entry has no "[".
QString stripProj(const QString& theProjection);

// The report of a system, lines joined by CR LF, and the units name it implies ("Degrees"
// for a geographic system, the unit's name for a projected one).
struct CoordSysReport {
    QString text;
    QString unitsName;
};
CoordSysReport coordSysReport(const CoordSys& cs);

class ProjectorModel {
public:
    enum Option : int { ProjectedOption = 0, GeographicOption = 1, FileOption = 2 };

    // The dialog's file filter for projection files.
    static const char* const kPrjFilter;

    // Loading the form: both lists filled, "Projected Coordinate System" chosen with the
    // first projected entry in the combo; all options enabled; no file system.
    ProjectorModel();

    // `SetMainMap`: the map to work on; `gisDataFolder` is where the mission layers live.
    void SetMainMap(MapSurface* map) { mMap = map; }
    void setMissionStore(ModuleState* state, const QString& gisDataFolder) {
        mState = state;
        mGisDataFolder = gisDataFolder;
    }

    // `ReportMapCS`: writes the report into the label text and sets MapUnitsName; nothing
    // happens for no system.
    void ReportMapCS(const CoordSysPtr& mapCS);

    // `OptCS` clicked: fills the combo for the option.
    void chooseOption(int option);
    // `CmdReadPRJ`: asks for a projection file and reads it.
    void readPrjFile(FileChooser& files, MessageSink& messages);
    // Reads a chosen projection file (the dialog step done).
    void readPrjFileNamed(const QString& fullName, MessageSink& messages);
    // `CmdSetMapCS`: applies the choice to the map, reports it, and loads the mission objects
    // when the load is pending. Errors of the load reach the caller.
    void setMapCoordSys(QStringList* problems = nullptr);

    // Combo box state (the form mirrors it).
    const QStringList& comboItems() const { return mComboItems; }
    QString comboText() const { return mComboText; }
    void setComboText(const QString& text) { mComboText = text; }
    // Selects the entry at a 0-based position; ignored out of range.
    void setComboIndex(int index);
    int comboIndex() const { return static_cast<int>(mComboItems.indexOf(mComboText)); }

    int option() const { return mOption; }
    bool optionEnabled(int option) const {
        return mOptionEnabled[static_cast<std::size_t>(option)];
    }
    QString labCSMap() const { return mLabCSMap; }
    CoordSysPtr fileCoordSys() const { return mFileCoordSys; }
    const QStringList& projectedList() const { return mProjected; }
    const QStringList& geographicList() const { return mGeographic; }

private:
    MapSurface* mMap = nullptr;
    ModuleState* mState = nullptr;
    QString mGisDataFolder;
    QStringList mProjected;
    QStringList mGeographic;
    QStringList mComboItems;
    QString mComboText;
    int mOption = ProjectedOption;
    std::array<bool, 3> mOptionEnabled{true, true, true};
    QString mLabCSMap = QStringLiteral("Map CoordSys:");
    CoordSysPtr mFileCoordSys;
};

} // namespace fenmap
