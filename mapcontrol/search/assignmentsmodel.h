// AssignmentsModel: the model of the host's assignment list. The planner creates or edits a
// call assignment (name, area, searcher type, sweep width, responsive POD), attaches a team's
// returned track (a GPX file or an NMEA log) whose timed fixes become the assignment's logged
// positions, marks the sortie done (it enters the probability map) or removes it. The form only
// moves texts between its widgets and this model and shows the message each call answers.
//
// The area's outline comes from the mission's polygon layer in the GIS data folder
// (arealayer.h). Every call catches the store's errors and answers the planner's message; a
// failed call has stored nothing.
#pragma once

#include "search/searchstore.h"

#include <QList>
#include <QString>

namespace fenmap::search {

// The texts of the assignment form.
struct AssignmentFields {
    QString id;          // empty for a new assignment
    QString name;        // 1 to 60 characters
    QString areaId;      // a mission area id
    QString searcher;    // free text, at most 40 characters
    QString sweepWidthM; // metres, above 0
    QString podPercent;  // empty, or the responsive POD in per cent (0 to 100)
};

class AssignmentsModel {
public:
    AssignmentsModel(SearchStore& store, int missionId, int dayId, QString gisDataFolder);

    QList<Sortie> rows();
    QList<SearchArea> areas();

    struct Answer {
        bool ok = false;
        QString message; // for a message box; empty when there is nothing to say
        int id = 0;      // the assignment saved
    };
    // Creates (empty id) or changes an assignment.
    Answer save(const AssignmentFields& fields);
    // Reads the track file and attaches it to the assignment.
    Answer attachTrack(int assignmentId, const QString& path);
    Answer setDone(int assignmentId, bool done);
    Answer remove(int assignmentId);

private:
    SearchStore& mStore;
    int mMissionId;
    int mDayId;
    QString mGisDataFolder;
};

} // namespace fenmap::search
