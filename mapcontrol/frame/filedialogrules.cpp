// File dialog kinds, default suffixes, the replace question and the last folder per kind.
#include "frame/filedialogrules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace fenmap {

namespace {

// The suffix of a plain "*.ext" pattern ("pdf"), or empty for any other pattern ("*.*",
// "hdr.adf", "*").
QString plainSuffix(const QString& pattern) {
    // Only "*." followed by at least one character can qualify. The loop below also refuses "*.*",
    // "*.?" and "*.tar.gz".
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3)
        return {};
    const QString ext = pattern.mid(2);
    for (QChar c : ext)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('.'))
            return {};
    return ext;
}

// The match is case-insensitive and covers the whole name: "Route.GPS" matches "*.gps", but
// "Route.gps.bak" does not.
bool matchesPattern(const QString& fileName, const QString& pattern) {
    // The conversion anchors the expression at both ends.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(fileName).hasMatch();
}

// Patterns are compared as whole text, case-insensitively, not as wildcards: "*.SHP" counts for
// "*.shp", but "*.sh?" does not.
bool anyPattern(const std::vector<FileFilterEntry>& entries, const QStringList& wanted) {
    for (const FileFilterEntry& e : entries)
        for (const QString& p : e.patterns)
            if (wanted.contains(p, Qt::CaseInsensitive))
                return true;
    return false;
}

QString settingsKey(const QString& kind) {
    // For example, the key for the layer kind is "FileDialogs/layer".
    return QStringLiteral("FileDialogs/") + kind;
}

} // namespace

std::vector<FileFilterEntry> parseFileFilter(const QString& filter) {
    std::vector<FileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in text and pattern pairs, so an odd part left at the end is dropped.
    // "PDF|*.pdf|Other" gives only one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilterEntry entry{parts[i].trimmed(), {}};
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            const QString trimmed = p.trimmed();
            if (!trimmed.isEmpty())
                entry.patterns << trimmed;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString fileDialogKind(const QString& title, const QString& filter) {
    // Title words are tested before the filter, so a session dialog is "session" whatever its
    // filter offers.
    if (title.contains(QLatin1String("session"), Qt::CaseInsensitive))
        return QStringLiteral("session");
    if (title.contains(QLatin1String("NMEA"), Qt::CaseInsensitive))
        return QStringLiteral("nmea");
    const std::vector<FileFilterEntry> entries = parseFileFilter(filter);
    // The layer dialog offers images too, so shapefiles are looked for before images.
    if (anyPattern(entries, {QStringLiteral("*.shp")}))
        return QStringLiteral("layer");
    if (anyPattern(entries, {QStringLiteral("*.gps")}))
        return QStringLiteral("waypoint");
    if (anyPattern(entries, {QStringLiteral("*.gpx")}))
        return QStringLiteral("gpx");
    if (anyPattern(entries, {QStringLiteral("*.bmp"), QStringLiteral("*.tif")}))
        return QStringLiteral("image");
    if (anyPattern(entries, {QStringLiteral("*.pdf")}))
        return QStringLiteral("pdf");
    if (anyPattern(entries, {QStringLiteral("*.prj"), QStringLiteral("prj.adf")}))
        return QStringLiteral("projection");
    if (anyPattern(entries, {QStringLiteral("*.sqlite"), QStringLiteral("*.db")}))
        return QStringLiteral("database");
    return QStringLiteral("other");
}

QString withDefaultSuffix(const QString& path, const QString& filter, int selectedEntry) {
    // An empty path comes back as it is, with no suffix added.
    if (path.isEmpty())
        return path;
    const std::vector<FileFilterEntry> entries = parseFileFilter(filter);
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return path;
    // Any pattern of any entry keeps the name. Because "*.*" matches every name that contains a
    // dot, a filter with All Files keeps "route.txt".
    for (const FileFilterEntry& e : entries)
        for (const QString& p : e.patterns)
            if (matchesPattern(name, p))
                return path;
    QString suffix;
    // The chosen entry's first plain suffix is used first. An out-of-range index, or an entry with
    // no plain suffix, leaves the suffix empty, and the loop below then takes the first plain
    // suffix of the whole filter. Example: "map" under "BMP|*.bmp|GeoTIFF|*.tif" with entry 1
    // chosen gives "map.tif".
    if (selectedEntry >= 0 && selectedEntry < static_cast<int>(entries.size()))
        for (const QString& p : entries[static_cast<size_t>(selectedEntry)].patterns)
            if (suffix.isEmpty())
                suffix = plainSuffix(p);
    for (const FileFilterEntry& e : entries)
        for (const QString& p : e.patterns)
            if (suffix.isEmpty())
                suffix = plainSuffix(p);
    if (suffix.isEmpty())
        return path;
    QString stem = path;
    // Trailing dots are chopped before the suffix is added, so "plan." becomes "plan.pdf" and not
    // "plan..pdf".
    while (stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    return stem + QLatin1Char('.') + suffix;
}

QString replaceQuestion(const QString& path) {
    return QStringLiteral("%1 already exists.\nDo you want to replace it?")
        .arg(QDir::toNativeSeparators(path));
}

std::optional<QString> runSaveDialog(const SaveDialogRun& show, const QString& filter,
                                     const QString& startFolder,
                                     const std::function<bool(const QString&)>& confirmReplace) {
    QString folder = startFolder;
    for (;;) {
        // Each pass shows the dialog once. A cancel or an empty name ends the loop with nullopt.
        const std::optional<std::pair<QString, int>> chosen = show(folder);
        if (!chosen || chosen->first.isEmpty())
            return std::nullopt;
        const QString path = withDefaultSuffix(chosen->first, filter, chosen->second);
        // confirmReplace is asked only when the final, suffixed name exists. A refusal loops
        // again, starting in the folder of the refused name.
        if (!QFileInfo::exists(path) || confirmReplace(replaceQuestion(path)))
            return path;
        folder = QFileInfo(path).absolutePath();
    }
}

QString FileDialogMemory::startFolder(const QString& kind, const QString& given,
                                      const QString& fallback) const {
    if (!given.isEmpty())
        return given;
    const QString remembered = mSettings.value(settingsKey(kind)).toString();
    // A remembered folder that is no longer a directory is skipped in favour of the fallback.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return fallback;
}

void FileDialogMemory::remember(const QString& kind, const QString& chosenPath) {
    if (chosenPath.isEmpty())
        return;
    // The absolute folder of the chosen file is stored, not the file name itself.
    mSettings.setValue(settingsKey(kind), QFileInfo(chosenPath).absolutePath());
}

} // namespace fenmap
