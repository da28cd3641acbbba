// The map's mouse-down dispatch: the right button opens the shape menu; any other button runs
// the action of the pressed tool button.
//
// Tool families register their actions in a ToolRegistry under their `ToolKey`
// (registerTools() in tooltable.cpp lists every family's registration function). The
// dispatcher tests the keys in the fixed order of kToolKeyOrder and runs each pressed one
// (at most one is pressed); an action answers ToolResult::EndHandler to end the whole handler
// at once (a failed precondition).
//
// Shared rules, kept here once for every tool:
// - Each action runs to completion (tracking, then dialogs, then writes, then refresh) before
//   the handler returns. While one runs (tracking and modal dialogs run nested event loops),
//   further presses are ignored: busy() is true, and the control ignores tool keys too.
// - An exception leaving an action abandons the rest of it (what it already did stays) and is
//   reported with the action's failure message; nothing escapes the handler.
#pragma once

#include "frame/toolbarmodel.h"
#include "tools/toolcontext.h"

#include <QString>

#include <array>
#include <functional>
#include <map>

namespace fenmap {

// Mouse buttons of the map's events.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// The tool keys in the order the handler tests them.
inline constexpr std::array<const char*, 20> kToolKeyOrder = {
    "DefaultArea", "DefaultTrail",    "PointI",    "ZoomIn",   "ZoomOut",
    "Pan",         "Identify",        "AddTrail",  "AddArea",  "CalcDistance",
    "CalcArea",    "ConcentricRings", "Bearing",   "Grid",     "AddText",
    "AddArc",      "AddPoly",         "AngSector", "RingsDef", "SelectItem",
};

// The message of a failure that an action did not foresee, unless it registered its own.
inline const QString kMouseDownFailure =
    QStringLiteral("An error has occured within the map mousedown function.");

// One mouse press on the map: button (1 left, 2 right, 4 middle), shift state, position in
// control coordinates (pixels of the map window).
struct ToolClick {
    int button = kLeftButton;
    int shift = 0;
    double x = 0;
    double y = 0;
};

enum class ToolResult {
    Continue,   // go on testing the remaining keys
    EndHandler, // a precondition failed: the handler ends at once
};

using ToolAction = std::function<ToolResult(ToolContext&, const ToolClick&)>;

class ToolRegistry {
public:
    struct Entry {
        ToolAction action;
        QString failureMessage; // shown with the info icon when the action throws
        MessageIcon failureIcon = MessageIcon::Information;
    };
    // Registers (or replaces) the action of a key.
    void add(const QString& key, ToolAction action,
             const QString& failureMessage = kMouseDownFailure,
             MessageIcon failureIcon = MessageIcon::Information);
    // The entry of a key; null when none is registered.
    const Entry* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }

private:
    std::map<QString, Entry> mEntries;
};

// Fills a registry with every tool family's actions (tooltable.cpp).
void registerTools(ToolRegistry& registry);

class MouseDownDispatcher {
public:
    MouseDownDispatcher(const ToolbarModel& toolbar, const ToolRegistry& registry,
                        ToolContext& context)
        : mToolbar(toolbar), mRegistry(registry), mContext(context) {}

    // The mouse-down handler of the map. Never throws.
    void mouseDown(int button, int shift, double x, double y);
    // True while an action runs (or the shape menu is being opened).
    bool busy() const { return mBusy; }

private:
    const ToolbarModel& mToolbar;
    const ToolRegistry& mRegistry;
    ToolContext& mContext;
    bool mBusy = false;
};

} // namespace fenmap
