// The host's menu table (see hostmenus.h). Texts come from the toolbar's tooltips, put in the
// words a planner uses; the toolbar keys stay the control's own.
#include "host/hostmenus.h"

namespace fenmap {

namespace {

// An entry that runs a toolbar task by its key, with HostCommand::None. Menu and text are read as
// UTF-8, key and shortcut as Latin-1.
HostMenuEntry task(const char* menu, const char* text, const char* key, const char* shortcut = "") {
    return {QString::fromUtf8(menu), QString::fromUtf8(text), QString::fromLatin1(key),
            HostCommand::None, QString::fromLatin1(shortcut)};
}

// An entry handled by the host itself; its key stays empty.
HostMenuEntry command(const char* menu, const char* text, HostCommand c,
                      const char* shortcut = "") {
    return {QString::fromUtf8(menu), QString::fromUtf8(text), QString(), c,
            QString::fromLatin1(shortcut)};
}

// An empty text marks a separator, which is why findHostMenuEntry skips entries without text.
HostMenuEntry separator(const char* menu) {
    return {QString::fromUtf8(menu), QString(), QString(), HostCommand::None, QString()};
}

// Removes every '&', so "Save session &as..." becomes "Save session as...".
QString withoutAccelerator(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

// Built once on first call and kept for the program's life, so the pointers that findHostMenuEntry
// returns stay valid. ExportGpx and ImportGpx each appear under both File and GPS. Their paths
// differ by menu, for example "File/Export mission as GPX..." and "GPS/Export mission as GPX...",
// so one command is reachable from two paths.
const std::vector<HostMenuEntry>& hostMenuEntries() {
    static const std::vector<HostMenuEntry> entries = {
        command("&File", "&New session", HostCommand::NewSession, "Ctrl+N"),
        command("&File", "&Open session...", HostCommand::OpenSession, "Ctrl+O"),
        command("&File", "Save session &as...", HostCommand::SaveSessionAs, "Ctrl+Shift+S"),
        separator("&File"),
        task("&File", "Add &layer...", "addfile", "Ctrl+L"),
        separator("&File"),
        task("&File", "&Print...", "PrintMap", "Ctrl+P"),
        task("&File", "&Export image...", "ExportImage", "Ctrl+E"),
        command("&File", "Export mission as &GPX...", HostCommand::ExportGpx),
        command("&File", "&Import GPX as layers...", HostCommand::ImportGpx),
        separator("&File"),
        command("&File", "&Quit", HostCommand::Quit, "Ctrl+Q"),

        task("&Map", "Zoom to &full extent", "ZoomFull", "Ctrl+0"),
        command("&Map", "Zoom in one ste&p", HostCommand::ZoomInStep, "+"),
        command("&Map", "Zoom out one s&tep", HostCommand::ZoomOutStep, "-"),
        task("&Map", "Zoom &in (click or drag)", "ZoomIn"),
        task("&Map", "Zoom &out (click)", "ZoomOut"),
        task("&Map", "&Pan", "Pan"),
        separator("&Map"),
        task("&Map", "&Identify features", "Identify", "Ctrl+I"),
        task("&Map", "&Select or edit an object", "SelectItem"),
        separator("&Map"),
        task("&Map", "Measure &distance", "CalcDistance"),
        task("&Map", "Measure &area", "CalcArea"),
        separator("&Map"),
        task("&Map", "&Coordinate system...", "CurrentProjection"),
        command("&Map", "&Go to...", HostCommand::GoTo, "Ctrl+G"),

        task("&Plan", "Mission &area", "AddArea"),
        task("&Plan", "Mission &route", "AddTrail"),
        task("&Plan", "&Default area", "DefaultArea"),
        task("&Plan", "D&efault route", "DefaultTrail"),
        task("&Plan", "&Buffer a route...", "BufferTrial"),
        separator("&Plan"),
        task("&Plan", "Distance &rings", "ConcentricRings"),
        task("&Plan", "&Probability rings of a subject profile", "RingsDef"),
        task("&Plan", "Bea&ring", "Bearing"),
        task("&Plan", "Subject &sector angles", "AngSector"),
        task("&Plan", "&Grid over an area", "Grid"),
        separator("&Plan"),
        task("&Plan", "Point of &interest", "PointI"),
        task("&Plan", "&Text label", "AddText"),
        task("&Plan", "&Line", "AddArc"),
        task("&Plan", "P&olygon", "AddPoly"),
        separator("&Plan"),
        task("&Plan", "Save map as &template", "CreatePreConfig"),
        task("&Plan", "&Load a template...", "LoadPreConfig"),
        separator("&Plan"),
        task("&Plan", "Data &console...", "DataCon"),
        separator("&Plan"),
        command("&Plan", "Areas s&how the design POA", HostCommand::AreasDesignPoa),
        command("&Plan", "Areas show the c&urrent POA", HostCommand::AreasCurrentPoa),
        command("&Plan", "Areas show the current PDE&N", HostCommand::AreasPden),
        command("&Plan", "Areas show the cu&mulative POD", HostCommand::AreasCumulativePod),

        task("&GPS", "&NMEA playback...", "ReadNMEA"),
        task("&GPS", "&Waypoint file from a route...", "MapRoute"),
        separator("&GPS"),
        command("&GPS", "&Export mission as GPX...", HostCommand::ExportGpx),
        command("&GPS", "&Import GPX as layers...", HostCommand::ImportGpx),

        command("M&ission", "&Mission and day...", HostCommand::MissionAndDay),
        command("M&ission", "&Incident database...", HostCommand::IncidentDatabase),
        command("M&ission", "&Assignments and tracks...", HostCommand::Assignments),
        command("M&ission", "&Search status...", HostCommand::SearchStatus),

        command("&View", "&Script console", HostCommand::ScriptConsole),

        command("&Help", "fenmap &help", HostCommand::Help, "F1"),
        command("&Help", "&About fenmap", HostCommand::About),
    };
    return entries;
}

// For example, "&File" with "Save session &as..." gives "File/Save session as...".
QString hostMenuPath(const HostMenuEntry& entry) {
    return withoutAccelerator(entry.menu) + QLatin1Char('/') + withoutAccelerator(entry.text);
}

// Linear search; the first entry with the same path wins. An unknown path gives nullptr. A
// separator would give a path ending in "/", so entries without text are skipped.
const HostMenuEntry* findHostMenuEntry(const QString& path) {
    for (const HostMenuEntry& e : hostMenuEntries())
        if (!e.text.isEmpty() && hostMenuPath(e) == path)
            return &e;
    return nullptr;
}

} // namespace fenmap
