// The key-word index of the calculator's help pages.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace kestrin {

struct HelpKeyword {
    QString keyword;
    QUrl page; // a qrc: URL with an optional #anchor
};

// Base of the bundled help pages: qrc:/kestrin/help/.
QUrl helpPage(const QString& fileName);

class HelpIndex {
public:
    // Loads the bundled index (help/index.txt): "keyword<TAB>page#anchor"
    // lines, '#' comment lines ignored.
    HelpIndex();
    // Parses an index text of the same form; malformed lines are skipped.
    explicit HelpIndex(const QString& text);

    const QList<HelpKeyword>& keywords() const { return mKeywords; }

    // The partial-key search: the keywords that begin with `prefix`, without
    // regard to case, in index order; all keywords for an empty prefix.
    QList<HelpKeyword> matching(const QString& prefix) const;

private:
    QList<HelpKeyword> mKeywords;
};

} // namespace kestrin
