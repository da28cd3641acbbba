// What the file dialogs of the control and its host decide without widgets.
//
// Kind: every dialog belongs to a kind of file (layer, session, pdf, image, gpx, waypoint,
// nmea, projection, database, other), worked out from its title and filter. Each kind keeps
// the folder of the last file chosen with it, so that the next dialog of that kind opens
// there and not in the program's working folder.
//
// Default suffix: a name typed into a save dialog gets the suffix of the chosen filter entry
// unless it already matches one of the filter's patterns: "plan" under "PDF file|*.pdf"
// becomes "plan.pdf", "route.txt" under "Waypoint Files|*.gps|All Files|*.*" stays as it is
// (the second entry takes it), "map" under the image filter with its GeoTIFF entry chosen
// becomes "map.tif".
//
// Replacing: a save dialog whose final name (after the suffix) names an existing file asks
// before it is used; a No opens the dialog again.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QSettings;

namespace fenmap {

// One entry of a classic filter "Text|pat;pat|Text|pat": its text and its patterns.
struct FileFilterEntry {
    QString text;
    QStringList patterns;
};

// The entries of a classic filter, in order; patterns trimmed, empty ones dropped.
std::vector<FileFilterEntry> parseFileFilter(const QString& filter);

// The kind of file a dialog with this title and filter is for (see above).
QString fileDialogKind(const QString& title, const QString& filter);

// `path` with the default suffix of `filter` added where it needs one (see above).
// `selectedEntry` is the 0-based filter entry the user chose; an entry without a plain
// "*.ext" pattern (All Files) gives the first such suffix of the filter. A path matching any
// pattern, or a filter without any plain suffix, is given back unchanged; dots at the end of
// the name are dropped before a suffix is added.
QString withDefaultSuffix(const QString& path, const QString& filter, int selectedEntry = 0);

// The question asked before `path` is replaced.
QString replaceQuestion(const QString& path);

// One showing of a save dialog: the name chosen and the filter entry chosen, or nullopt when
// cancelled. It opens in `startFolder`.
using SaveDialogRun =
    std::function<std::optional<std::pair<QString, int>>(const QString& startFolder)>;

// Runs a save dialog until it gives a name that may be used: the default suffix added, an
// existing file replaced only after `confirmReplace(question)` answered true (a false shows
// the dialog again, in the folder of the refused name). nullopt when the dialog was cancelled.
std::optional<QString> runSaveDialog(const SaveDialogRun& show, const QString& filter,
                                     const QString& startFolder,
                                     const std::function<bool(const QString&)>& confirmReplace);

// The last folder of each kind of file dialog, kept in the host's settings under
// "FileDialogs/<kind>".
class FileDialogMemory {
public:
    // `settings` must outlive this object.
    explicit FileDialogMemory(QSettings& settings) : mSettings(settings) {}

    // The folder a dialog of `kind` opens in: `given` when the caller named one, else the
    // folder remembered for the kind when it still exists, else `fallback`.
    QString startFolder(const QString& kind, const QString& given, const QString& fallback) const;
    // Keeps the folder of `chosenPath` (a file name) for the kind; an empty path is ignored.
    void remember(const QString& kind, const QString& chosenPath);

private:
    QSettings& mSettings;
};

} // namespace fenmap
