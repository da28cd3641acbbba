// The host's menus as one table: every entry with its menu, its text in a planner's words, the
// toolbar key it presses (or the host command it runs) and its shortcut. The window builds its
// menu bar from it, scripts trigger entries by their visible path ("File/Print..."), and the
// entries of toolbar keys follow the toolbar's enabled state.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fenmap {

// The host's own commands (entries that press no toolbar key).
enum class HostCommand {
    None,
    NewSession,
    OpenSession,
    SaveSessionAs,
    ExportGpx,
    ImportGpx,
    Quit,
    ZoomInStep,
    ZoomOutStep,
    GoTo,
    MissionAndDay,
    IncidentDatabase,
    Assignments,
    SearchStatus,
    AreasDesignPoa,
    AreasCurrentPoa,
    AreasPden,
    AreasCumulativePod,
    ScriptConsole,
    Help,
    About,
};

struct HostMenuEntry {
    QString menu;    // "&File"; the path drops the '&'
    QString text;    // "&Print..."; empty for a separator
    QString taskKey; // the toolbar key pressed through doTask, or empty
    HostCommand command = HostCommand::None;
    QString shortcut; // QKeySequence text ("Ctrl+P"), or empty
};

// The menu bar, in order: File, Map, Plan, GPS, Mission, View, Help.
const std::vector<HostMenuEntry>& hostMenuEntries();

// "File/Print..." for an entry: its menu and text without '&'.
QString hostMenuPath(const HostMenuEntry& entry);

// The entry of a visible path, or nullptr.
const HostMenuEntry* findHostMenuEntry(const QString& path);

} // namespace fenmap
