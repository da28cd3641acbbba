// The Qt record dialogs of the drawing tools (see qtrecorddialogs.h).
#include "qtrecorddialogs.h"

#include "displayforms.h"
#include "recordforms.h"

namespace fenmap {

void QtRecordDialogs::showDTArea(DTAreaModel& model) {
    DTArea(model, mMessages, mParent).execOrThrow();
}
void QtRecordDialogs::showDTData(DTDataModel& model) {
    DTData(model, mMessages, mParent).execOrThrow();
}
void QtRecordDialogs::showTrailData(TrailDataModel& model) {
    TrailData(model, mMessages, mParent).execOrThrow();
}
void QtRecordDialogs::showAreaData(AreaDataModel& model) {
    AreaData(model, mMessages, mParent).execOrThrow();
}
void QtRecordDialogs::showShading(ShadingModel& model) {
    frmShadingMA form(model, mParent);
    // Closing the window is a cancel.
    if (form.exec() != QDialog::Accepted)
        model.cancel();
}

} // namespace fenmap
