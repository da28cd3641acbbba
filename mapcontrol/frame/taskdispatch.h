// The control's task dispatch: a toolbar key (from a button click or the host's doTask) is
// turned into a tool state (the pressed button), an action and the map's pointer code.
//
// The table is data (taskFor); TaskDispatcher runs it against a ToolbarModel and a
// TaskHandlers implementation, which the control provides and tests replace. Any error thrown
// by an action is caught at the top and reported as "An error has occured accessing the
// toolbar." with the information icon; what was done before the error stays.
#pragma once

#include "frame/prompts.h"
#include "frame/toolbarmodel.h"

#include <QString>

#include <optional>

namespace fenmap {

enum class TaskAction {
    AddFile,           // ask for a data file and add it as a layer
    ZoomFull,          // full extent, no release of tools
    Press,             // release the tools, press the key's button
    ExportImage,       // release; image export dialog, modal
    ReadNMEA,          // release; NMEA playback window, modeless
    PrintMap,          // release; print dialog when it accepts the map
    CurrentProjection, // release; coordinate system dialog and its follow-up
    BufferTrial,       // release; buffer a route; pointer 0, then refresh
    MapRoute,          // release; waypoint export over the mission routes
    CreatePreConfig,   // press; ask a template name and save it
    LoadPreConfig,     // press; choose and open a template
    DataCon,           // data console; then refresh the map
};

// Pointer codes the map takes (`MapPointerCode`); kPointerUnchanged leaves it as it is.
constexpr int kPointerUnchanged = -1;
constexpr int kPointerDefault = 0;
constexpr int kPointerCross = 2;
constexpr int kPointerArrowQuestion = 7;
constexpr int kPointerZoomFull = 50;
constexpr int kPointerZoomIn = 51;
constexpr int kPointerZoomOut = 52;
constexpr int kPointerPan = 54;
constexpr int kPointerIdentify = 55;
constexpr int kPointerPencil = 58;

struct TaskEntry {
    TaskAction action;
    int pointer; // written after the action; kPointerUnchanged for none
    // The key's tool draws, stores or measures in map coordinates, which mean nothing until
    // the map has a coordinate system: the dispatch refuses it before then.
    bool needsMapSystem = false;
};

// What the dispatch says when it refuses such a key.
inline const QString kNeedsMapSystemMessage =
    QStringLiteral("Set the map's coordinate system first.");

// The table entry of a key (exact, case-sensitive); nullopt for a key the table lacks, which
// the dispatch ignores.
std::optional<TaskEntry> taskFor(const QString& key);

// Whether the key's tool needs the map's coordinate system (TaskEntry::needsMapSystem); false
// for a key the table lacks.
bool needsMapCoordinateSystem(const QString& key);

// What the actions do; every member has a default that does nothing, so a host can leave out
// what it does not offer.
class TaskHandlers {
public:
    virtual ~TaskHandlers() = default;
    virtual void addFile() {}
    virtual void zoomFull() {}
    virtual void exportImage() {}
    virtual void readNmea() {}
    // Hands the map to the print dialog; shows it only when it accepts the map.
    virtual void printMap() {}
    virtual void currentProjection() {}
    virtual void bufferTrail() {}
    virtual void mapRoute() {}
    virtual void createPreConfig() {}
    virtual void loadPreConfig() {}
    virtual void dataCon() {}
    virtual void refreshMap() {}
    virtual void setMousePointer(int code) { (void)code; }
    // Clears `Selected` on the objects the current selection refers to.
    virtual void clearSelection() {}
    // Whether the map has a coordinate system that its shapes are drawn and stored in.
    virtual bool mapHasCoordinateSystem() const { return true; }
};

class TaskDispatcher {
public:
    TaskDispatcher(ToolbarModel& toolbar, TaskHandlers& handlers, MessageSink& messages)
        : mToolbar(toolbar), mHandlers(handlers), mMessages(messages) {}

    // Runs the key's action; never throws. A key that needs the map's coordinate system is
    // refused with kNeedsMapSystemMessage while the map has none, and nothing changes.
    void doTask(const QString& key);
    // `ReleaseTools`: every button up, then the selection's objects unselected.
    void releaseTools();
    // Releases the tools and presses the key's button; throws ToolbarError for a missing key.
    void press(const QString& key);

private:
    void run(const QString& key, const TaskEntry& entry);
    ToolbarModel& mToolbar;
    TaskHandlers& mHandlers;
    MessageSink& mMessages;
};

} // namespace fenmap
