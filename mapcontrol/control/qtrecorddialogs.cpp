// The Qt record dialogs of the drawing tools (see qtrecorddialogs.h).
#include "control/qtrecorddialogs.h"

#include "dialogs/forms/displayforms.h"
#include "dialogs/forms/recordforms.h"

namespace fenmap {

// Each record dialog is built on the stack over the caller's model, shown modal through
// execOrThrow with the control's MessageSink, and destroyed before returning; the model keeps
// whatever the dialog changed.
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
    // Unlike the four dialogs above, the shading form gets no MessageSink and is run with plain
    // exec.
    frmShadingMA form(model, mParent);
    // Closing the window is a cancel.
    if (form.exec() != QDialog::Accepted)
        model.cancel();
}

// The buffer operation captures the map's system as it is on entry. The form lives in its own
// block, so it is destroyed before model.apply keeps or removes the buffer and asks its colour
// from `colors`.
void BufferTrialTask(MapSurface& map, ModuleState& state, ColorChooser* colors, QWidget* parent) {
    BufferTrailsModel model;
    model.GetMap(&map);
    model.GetTrails(state.colMissionRoutes);
    const CoordSysPtr mapCs = map.coordinateSystem();
    model.setBufferOperation([mapCs](const Line& line, double totalWidthKm) {
        return bufferRoute(line, totalWidthKm, mapCs);
    });
    {
        frmBufferTrails form(model, parent);
        form.UpdateValues();
        form.exec();
    }
    model.apply(colors);
}

// The three collection handles go into the model, the console runs, and the model's handles are
// written back to the shared state afterwards. Added pages are built with the form as parent in
// the vector's order; pages without `make` are skipped.
void DataConTask(MapSurface& map, ModuleState& state, MessageSink& messages, ColorChooser* colors,
                 QWidget* parent, const std::vector<ConsolePage>& pages) {
    DataConModel model;
    model.MainMap = &map;
    model.pCallCol = state.colCallAssignments;
    model.pDefTail = state.colDefaultRoutes;
    model.pDefArea = state.colDefaultAreas;
    {
        frmDataCon form(model, messages, colors, parent);
        form.Setup();
        for (const ConsolePage& page : pages)
            if (page.make)
                form.addPage(page.make(&form), page.title);
        form.exec();
    }
    state.colCallAssignments = model.pCallCol;
    state.colDefaultRoutes = model.pDefTail;
    state.colDefaultAreas = model.pDefArea;
}

} // namespace fenmap
