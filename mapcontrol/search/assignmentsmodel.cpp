// AssignmentsModel: checks of the assignment form, tracks attached from files, messages.
#include "search/assignmentsmodel.h"

#include "search/arealayer.h"
#include "search/trackfile.h"

#include <cmath>

namespace fenmap::search {

namespace {

// Trims, then parses. Text that cannot be read as a number, or that reads as infinity or NaN, is
// refused, and `value` is then left untouched.
bool readNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// A failed answer carries the message for the planner and id 0.
AssignmentsModel::Answer refused(const QString& message) {
    return {false, message, 0};
}

} // namespace

// The store is held by reference and must outlive the model. The mission and day are fixed for the
// model's life.
AssignmentsModel::AssignmentsModel(SearchStore& store, int missionId, int dayId,
                                   QString gisDataFolder)
    : mStore(store), mMissionId(missionId), mDayId(dayId),
      mGisDataFolder(std::move(gisDataFolder)) {}

QList<Sortie> AssignmentsModel::rows() {
    return mStore.sorties(mMissionId);
}

QList<SearchArea> AssignmentsModel::areas() {
    return mStore.areas(mMissionId);
}

// Checks the fields in order and returns at the first failure, before anything is stored. An empty
// id leaves `in.id` unset, and the store is asked to create a new assignment.
AssignmentsModel::Answer AssignmentsModel::save(const AssignmentFields& f) {
    AssignmentInput in;
    if (!f.id.trimmed().isEmpty()) {
        bool ok = false;
        const int id = f.id.trimmed().toInt(&ok);
        // The id must be a whole number from 1 to 32767; for example "0", "40000" and "3.5" are
        // all refused.
        if (!ok || id < 1 || id > 32767)
            return refused(QStringLiteral("The assignment id must be a whole number from 1 to "
                                          "32767."));
        in.id = id;
    }
    in.name = f.name;
    bool ok = false;
    // The area id is only parsed as a whole number here. This method does not check it against the
    // mission's areas.
    in.areaId = f.areaId.trimmed().toInt(&ok);
    if (!ok)
        return refused(QStringLiteral("Choose the area of the assignment."));
    in.searcher = f.searcher.trimmed();
    // A width of "0" or "-5" is refused, while "25" gives 25 m.
    if (!readNumber(f.sweepWidthM, in.sweepWidthM) || !(in.sweepWidthM > 0))
        return refused(QStringLiteral("The sweep width must be a number of metres above 0."));
    if (!f.podPercent.trimmed().isEmpty()) {
        double pod = 0;
        if (!readNumber(f.podPercent, pod) || !(pod >= 0 && pod <= 100))
            return refused(QStringLiteral("The responsive POD must be 0 to 100 %, or blank."));
        // The POD is stored as a fraction: "40" becomes 0.4. A blank POD leaves podResponsive as
        // the struct sets it.
        in.podResponsive = pod / 100;
    }
    in.dayId = mDayId;
    // An assignment keeps the day it was made on when it is edited later.
    if (in.id)
        if (const std::optional<Sortie> old = mStore.sortie(mMissionId, *in.id))
            in.dayId = old->dayId;
    // Store errors become a refused answer with the store's text. On success the answer carries
    // the id the store returns.
    try {
        const int id = mStore.saveAssignment(mMissionId, in);
        return {true, QString(), id};
    } catch (const SearchStoreError& e) {
        return refused(QString::fromUtf8(e.what()));
    }
}

// The steps run in order, and the first to fail returns before the store is touched: the sortie
// must exist, the track file must read, and the outline of the sortie's area must read. Only then
// does the store attach the track.
AssignmentsModel::Answer AssignmentsModel::attachTrack(int assignmentId, const QString& path) {
    try {
        const std::optional<Sortie> s = mStore.sortie(mMissionId, assignmentId);
        if (!s)
            return refused(QStringLiteral("Assignment %1 does not exist.").arg(assignmentId));
        TrackFile track;
        std::string error;
        if (!readTrackFile(path.toStdString(), track, error))
            return refused(QString::fromStdString(error));
        AreaOutline outline;
        if (!readMissionAreaOutline(mGisDataFolder.toStdString(), mMissionId, s->areaId, outline,
                                    error))
            return refused(QString::fromStdString(error));
        const AttachResult r = mStore.attachTrack(mMissionId, assignmentId, track, outline);
        // Worked example: insideM 1234.4 shows as "1234", coverage 0.5 as "0.500" and podComputed
        // 0.4321 as "43.2".
        QString message = QStringLiteral("%1: %2 m of track inside the area, coverage %3, POD "
                                         "%4 %. %5 fixes stored as logged positions.")
                              .arg(s->name)
                              .arg(r.effort.insideM, 0, 'f', 0)
                              .arg(r.coverage, 0, 'f', 3)
                              .arg(r.podComputed * 100, 0, 'f', 1)
                              .arg(r.storedFixes);
        // The note about fixes without a time is added only when there are any.
        if (r.untimedFixes)
            message += QStringLiteral(" %1 fixes without a time were not stored (they still "
                                      "count in the track's length).")
                           .arg(r.untimedFixes);
        return {true, message, assignmentId};
    } catch (const SearchStoreError& e) {
        return refused(QString::fromUtf8(e.what()));
    }
}

AssignmentsModel::Answer AssignmentsModel::setDone(int assignmentId, bool done) {
    try {
        mStore.setDone(mMissionId, assignmentId, done);
        return {true, QString(), assignmentId};
    } catch (const SearchStoreError& e) {
        return refused(QString::fromUtf8(e.what()));
    }
}

AssignmentsModel::Answer AssignmentsModel::remove(int assignmentId) {
    try {
        mStore.removeSortie(mMissionId, assignmentId);
        return {true, QString(), assignmentId};
    } catch (const SearchStoreError& e) {
        return refused(QString::fromUtf8(e.what()));
    }
}

} // namespace fenmap::search
