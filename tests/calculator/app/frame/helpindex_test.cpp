// The help pages bundled with the program and their key-word index.
#include "app/frame/helpindex.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace kestrin {
namespace {

// Reads a file or a Qt resource as UTF-8. A path that cannot be opened gives an empty string,
// which `resolves` counts as no page.
QString resourceText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Anchors named in a page: <a name="...">.
QSet<QString> anchorsOf(const QString& page) {
    QSet<QString> anchors;
    // Static, so the pattern is compiled once. Only a double-quoted name written right after "<a "
    // is found.
    static const QRegularExpression name(R"re(<a name="([^"]+)")re");
    // Goes through every match; repeated names collapse in the set.
    for (auto it = name.globalMatch(page); it.hasNext();)
        anchors.insert(it.next().captured(1));
    return anchors;
}

// True when `url` names a bundled page and, when it has one, an anchor of it.
bool resolves(const QUrl& url) {
    // For example, "qrc:/kestrin/help/fields.html#datum" has the path "/kestrin/help/fields.html",
    // read here as the resource ":/kestrin/help/fields.html".
    const QString path = ":" + url.path();
    const QString page = resourceText(path);
    // A page that is missing or empty fails.
    if (page.isEmpty())
        return false;
    // Without a fragment the page alone is enough. With "#datum" the page must also contain `<a
    // name="datum"`.
    return !url.hasFragment() || anchorsOf(page).contains(url.fragment());
}

TEST(HelpIndex, PartialKeySearchMatchesTheBeginningOfKeywordsInAnyCase) {
    // Of the six non-comment lines, three are malformed: no tab, an empty keyword, an empty page.
    // The size assertion below shows they are skipped.
    const HelpIndex index("# comment\nDeclination\tdeclination.html#declination\n"
                          "Decimal date\tfields.html#date\nDatum\tfields.html#datum\n"
                          "broken line without tab\n\tno keyword\nno page\t\n");
    ASSERT_EQ(index.keywords().size(), 3);
    const struct {
        const char* prefix;
        QStringList keywords;
    } cases[] = {
        {"", {"Declination", "Decimal date", "Datum"}},
        {"de", {"Declination", "Decimal date"}},
        {"DECI", {"Decimal date"}},
        {"date", {}}, // not at the beginning
        {"Declinations", {}},
    };
    // Matches come back in index order, and an empty prefix returns every keyword.
    for (const auto& c : cases) {
        QStringList found;
        for (const HelpKeyword& k : index.matching(c.prefix))
            found << k.keyword;
        EXPECT_EQ(found, c.keywords) << c.prefix;
    }
    // A relative page in the index is resolved against qrc:/kestrin/help/.
    EXPECT_EQ(index.keywords()[0].page.toString(),
              "qrc:/kestrin/help/declination.html#declination");
}

TEST(HelpIndex, EveryBundledKeywordAndLinkLeadsToAPageAndAnchor) {
    // Built with no text, the index reads the bundled key-word list.
    const HelpIndex index;
    ASSERT_GE(index.keywords().size(), 30);
    for (const HelpKeyword& k : index.keywords())
        EXPECT_TRUE(resolves(k.page))
            << k.keyword.toStdString() << " -> " << k.page.toString().toStdString();
    // The topics a field user looks for are in the index.
    for (const char* topic : {"Declination", "Convergence", "Report", "Map", "Datum", "Zone",
                              "Elevation", "Today", "Command line"})
        EXPECT_FALSE(index.matching(topic).isEmpty()) << topic;

    // Every link between the pages resolves.
    static const QRegularExpression href(R"re(<a href="([^"]+)")re");
    int pages = 0;
    // Walks only the top level of the help folder, taking *.html files.
    for (QDirIterator it(":/kestrin/help", {"*.html"}); it.hasNext();) {
        const QString path = it.next();
        ++pages;
        const QString page = resourceText(path);
        EXPECT_TRUE(page.contains("<title>")) << path.toStdString();
        for (auto m = href.globalMatch(page); m.hasNext();) {
            // Each href is resolved against the page's own qrc URL, so a relative link must land
            // on a bundled page and anchor.
            const QUrl target = QUrl("qrc" + path).resolved(QUrl(m.next().captured(1)));
            EXPECT_TRUE(resolves(target))
                << path.toStdString() << " links to " << target.toString().toStdString();
        }
    }
    // Guards against the walk finding no pages, which would let every check above pass without
    // running.
    EXPECT_GE(pages, 8);
}

} // namespace
} // namespace kestrin
