// The record dialogs of the drawing tools as the control shows them: the Qt forms over the
// tools' models, modal over the control, check failures through the control's MessageSink.
// And the two toolbar tasks that open the display dialogs: "BufferTrial" and "DataCon".
#pragma once

#include "frame/mapsurface.h"
#include "mission/modulestate.h"
#include "tools/drawing.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace fenmap {

class QtRecordDialogs : public RecordDialogs {
public:
    QtRecordDialogs(MessageSink& messages, QWidget* parent)
        : mMessages(messages), mParent(parent) {}
    void showDTArea(DTAreaModel& model) override;
    void showDTData(DTDataModel& model) override;
    void showTrailData(TrailDataModel& model) override;
    void showAreaData(AreaDataModel& model) override;
    void showShading(ShadingModel& model) override;

private:
    MessageSink& mMessages;
    QWidget* mParent;
};

// "BufferTrial": the buffer dialog over the mission routes, modal; the chosen route's buffer
// (half the typed width in km on each side, measured in the route's own UTM zone) is kept or
// removed as the dialog left it, its colour asked from `colors`.
void BufferTrialTask(MapSurface& map, ModuleState& state, ColorChooser* colors, QWidget* parent);

// A page that the program embedding the control adds to the data console: its tab's title and
// what builds it each time the console opens (the console owns what it builds; null: no page).
struct ConsolePage {
    QString title;
    std::function<QWidget*(QWidget* parent)> make;
};

// "DataCon": the data console over the call assignments, default routes and default areas,
// then the `pages` added by the embedding program, modal; the collections it hands back become
// the shared ones.
void DataConTask(MapSurface& map, ModuleState& state, MessageSink& messages, ColorChooser* colors,
                 QWidget* parent, const std::vector<ConsolePage>& pages = {});

} // namespace fenmap
