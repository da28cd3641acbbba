// The help key-word index: reading it and matching key words by prefix.
#include "app/frame/helpindex.h"

#include <QFile>
#include <QStringList>

namespace kestrin {

// The file name is concatenated as it is, so an anchor passes through: "fields.html#dates" gives
// qrc:/kestrin/help/fields.html#dates.
QUrl helpPage(const QString& fileName) {
    return QUrl(QStringLiteral("qrc:/kestrin/help/") + fileName);
}

HelpIndex::HelpIndex() {
    QFile file(QStringLiteral(":/kestrin/help/index.txt"));
    // If the resource cannot be opened, the index stays empty and every search returns nothing.
    if (file.open(QIODevice::ReadOnly))
        *this = HelpIndex(QString::fromUtf8(file.readAll()));
}

HelpIndex::HelpIndex(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // A tab at position 0 leaves no keyword, and a final tab leaves no page. Everything after
        // the first tab is taken as the page.
        if (tab <= 0 || tab == line.size() - 1)
            continue;
        mKeywords.append({line.left(tab).trimmed(), helpPage(line.mid(tab + 1).trimmed())});
    }
}

QList<HelpKeyword> HelpIndex::matching(const QString& prefix) const {
    QList<HelpKeyword> result;
    // An empty prefix matches every entry, because every text starts with the empty text.
    for (const HelpKeyword& entry : mKeywords)
        if (entry.keyword.startsWith(prefix, Qt::CaseInsensitive))
            result.append(entry);
    return result;
}

} // namespace kestrin
