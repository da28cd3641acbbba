// The mouse-down dispatch and the tool registry.
#include "tools/tooldispatch.h"

#include <exception>

namespace fenmap {

void ToolRegistry::add(const QString& key, ToolAction action, const QString& failureMessage,
                       MessageIcon failureIcon) {
    // Assigning through operator[] replaces any entry already under the key, so a later
    // registration of the same key wins over an earlier one.
    mEntries[key] = Entry{std::move(action), failureMessage, failureIcon};
}

const ToolRegistry::Entry* ToolRegistry::find(const QString& key) const {
    auto it = mEntries.find(key);
    // The pointer refers into the map's node, which later insertions of other keys do not move.
    return it == mEntries.end() ? nullptr : &it->second;
}

namespace {
// Clears the busy flag however the handler ends.
struct BusyGuard {
    explicit BusyGuard(bool& flag) : mFlag(flag) { mFlag = true; }
    // Runs on every exit from the handler, the early returns and a propagating exception alike, so
    // busy() never stays true after a press.
    ~BusyGuard() { mFlag = false; }
    bool& mFlag;
};
} // namespace

void MouseDownDispatcher::mouseDown(int button, int shift, double x, double y) {
    // A press arriving from an action's nested event loop is dropped here.
    if (mBusy)
        return;
    BusyGuard guard(mBusy);
    const ToolClick click{button, shift, x, y};
    if (button == kRightButton) {
        try {
            if (mContext.showShapeMenu)
                mContext.showShapeMenu(x, y);
        } catch (const std::exception&) {
            mContext.messages.showMessage(kMouseDownFailure, MessageIcon::Information);
        }
        return;
    }
    for (const char* name : kToolKeyOrder) {
        const QString key = QString::fromLatin1(name);
        const ToolRegistry::Entry* entry = mRegistry.find(key);
        if (!entry || !entry->action)
            continue;
        bool pressed = false;
        try {
            pressed = mToolbar.pressed(key);
        } catch (const std::exception&) {
            continue; // a toolbar without this key
        }
        if (!pressed)
            continue;
        // Starts as Continue so that an action that throws lets the loop go on to test the later
        // keys.
        ToolResult result = ToolResult::Continue;
        try {
            result = entry->action(mContext, click);
        } catch (const std::exception&) {
            mContext.messages.showMessage(entry->failureMessage, entry->failureIcon);
        } catch (...) {
            mContext.messages.showMessage(entry->failureMessage, entry->failureIcon);
        }
        if (result == ToolResult::EndHandler)
            return;
    }
}

} // namespace fenmap
