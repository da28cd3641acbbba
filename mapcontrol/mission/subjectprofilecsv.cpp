// Splitting RFC 4180 text into rows, reading subject profiles from it, and importing them.
#include "mission/subjectprofilecsv.h"

#include <QIODevice>
#include <QStringList>

#include <array>
#include <cmath>

namespace fenmap {

namespace {

// Index 0, iorder, is kept as text. Indexes 1 to 7 are numbers and fill the profile's fields in
// this order.
const std::array<const char*, 8> kColumns = {
    "iorder", "npoa25", "npoa50", "npoa75", "navgsecahi", "navgseca75", "navgseca50", "navgseca25"};

// Every fault throws at once, so reading stops at the first bad line and no partial list is
// returned.
[[noreturn]] void bad(int line, const QString& message) {
    throw IncidentDbError(
        IncidentDbError::Kind::Statement,
        QStringLiteral("Subject profile file, line %1: %2").arg(line).arg(message));
}

struct Row {
    int line;
    // A quoted field holding line breaks makes a row span several lines; line is the first of
    // them.
    QStringList fields;
};

// Splits RFC 4180 text into rows of fields, keeping the line each row starts on.
QList<Row> splitCsv(const QString& text) {
    QList<Row> rows;
    Row row{1, {}};
    QString field;
    bool quoted = false; // inside a quoted field
    bool fieldStarted = false;
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote is one quote character. A single quote closes the field,
        // but characters after it are still appended, so "ab"c reads as abc.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes only advances the line count; the row goes on.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character, so the quote in 5"x is kept as
        // text.
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            row.fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row.fields << field;
            if (!(row.fields.size() == 1 && row.fields.first().trimmed().isEmpty()))
                rows << row;
            ++line;
            row = Row{line, {}};
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // An unclosed quote is reported at the line where its row began, not at the end of the text.
    if (quoted)
        bad(row.line, QStringLiteral("a quoted field is not closed."));
    // Text without a final line break still yields its last row here.
    row.fields << field;
    if (!(row.fields.size() == 1 && row.fields.first().trimmed().isEmpty()))
        rows << row;
    return rows;
}

} // namespace

QList<SubjectProfile> readSubjectProfilesCsv(QIODevice& device) {
    QString text = QString::fromUtf8(device.readAll());
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark some editors write
        text.remove(0, 1);
    const QList<Row> rows = splitCsv(text);
    if (rows.isEmpty())
        bad(1, QStringLiteral("the file is empty; the first row names the columns."));

    std::array<int, kColumns.size()> position;
    position.fill(-1);
    const Row& header = rows.first();
    for (int i = 0; i < header.fields.size(); ++i) {
        // Names are trimmed and lowercased before matching, so " NPOA25" matches npoa25.
        const QString name = header.fields[i].trimmed().toLower();
        int k = 0;
        while (k < int(kColumns.size()) && name != QLatin1String(kColumns[std::size_t(k)]))
            ++k;
        if (k == int(kColumns.size()))
            bad(header.line, QStringLiteral("unknown column \"%1\".").arg(header.fields[i]));
        if (position[std::size_t(k)] >= 0)
            bad(header.line, QStringLiteral("column %1 appears twice.").arg(name));
        position[std::size_t(k)] = i;
    }
    // Once every header field has matched, a position still at -1 is a column the file lacks.
    for (std::size_t k = 0; k < kColumns.size(); ++k)
        if (position[k] < 0)
            bad(header.line,
                QStringLiteral("column %1 is missing.").arg(QLatin1String(kColumns[k])));

    QList<SubjectProfile> profiles;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Every row must have exactly as many fields as the header, including trailing empty ones.
        if (row.fields.size() != header.fields.size())
            bad(row.line, QStringLiteral("%1 fields where the first row names %2.")
                              .arg(row.fields.size())
                              .arg(header.fields.size()));
        std::array<double, kColumns.size()> numbers{};
        for (std::size_t k = 1; k < kColumns.size(); ++k) {
            bool ok = false;
            const QString text = row.fields[position[k]].trimmed();
            numbers[k] = text.toDouble(&ok); // QString::toDouble reads the C locale
            ok = ok && std::isfinite(numbers[k]);
            if (!ok)
                bad(row.line, QStringLiteral("%1 \"%2\" is not a number.")
                                  .arg(QLatin1String(kColumns[k]), text));
        }
        SubjectProfile p;
        p.iorder = row.fields[position[0]].trimmed();
        p.npoa25 = numbers[1];
        p.npoa50 = numbers[2];
        p.npoa75 = numbers[3];
        p.navgsecahi = numbers[4];
        p.navgseca75 = numbers[5];
        p.navgseca50 = numbers[6];
        p.navgseca25 = numbers[7];
        profiles << p;
    }
    return profiles;
}

int importSubjectProfilesCsv(IncidentDatabase& db, QIODevice& device) {
    const QList<SubjectProfile> profiles = readSubjectProfilesCsv(device);
    // The whole file is parsed before the transaction opens, so a bad file never reaches the
    // database. Profiles are inserted in file order.
    db.inTransaction([&] {
        for (const SubjectProfile& p : profiles)
            db.insertSubjectProfile(p);
    });
    return int(profiles.size());
}

} // namespace fenmap
