// The record dialogs of the drawing tools as the control shows them: the Qt forms over the
// tools' models, modal over the control, check failures through the control's MessageSink.
#pragma once

#include "drawing.h"

class QWidget;

namespace fenmap {

class QtRecordDialogs : public RecordDialogs {
public:
    QtRecordDialogs(MessageSink& messages, QWidget* parent) : mMessages(messages), mParent(parent) {}
    void showDTArea(DTAreaModel& model) override;
    void showDTData(DTDataModel& model) override;
    void showTrailData(TrailDataModel& model) override;
    void showAreaData(AreaDataModel& model) override;
    void showShading(ShadingModel& model) override;

private:
    MessageSink& mMessages;
    QWidget* mParent;
};

} // namespace fenmap
