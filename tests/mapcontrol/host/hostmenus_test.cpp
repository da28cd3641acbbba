// The host's menu table: every toolbar key is reachable from a menu, every entry is found by
// its visible path, and no two entries share a path or a shortcut.
#include "frame/toolbarmodel.h"
#include "host/hostmenus.h"

#include <QSet>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

TEST(HostMenus, EveryToolbarKeyHasAMenuEntry) {
    QSet<QString> keys;
    for (const HostMenuEntry& e : hostMenuEntries())
        keys.insert(e.taskKey);
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position) {
        const QString key = ToolbarModel::keyAt(position);
        if (!key.isEmpty()) {
            EXPECT_TRUE(keys.contains(key)) << key.toStdString();
        }
    }
}

TEST(HostMenus, PathsAndShortcutsAreUniqueAndFound) {
    QSet<QString> paths, shortcuts;
    for (const HostMenuEntry& e : hostMenuEntries()) {
        if (e.text.isEmpty())
            continue;
        const QString path = hostMenuPath(e);
        EXPECT_FALSE(path.contains(QLatin1Char('&'))) << path.toStdString();
        EXPECT_FALSE(paths.contains(path)) << path.toStdString();
        paths.insert(path);
        EXPECT_EQ(findHostMenuEntry(path), &e) << path.toStdString();
        if (!e.shortcut.isEmpty()) {
            EXPECT_FALSE(shortcuts.contains(e.shortcut)) << e.shortcut.toStdString();
            shortcuts.insert(e.shortcut);
        }
    }
    EXPECT_EQ(findHostMenuEntry(QStringLiteral("File/Print...")),
              findHostMenuEntry(QStringLiteral("File/Print...")));
    ASSERT_TRUE(findHostMenuEntry(QStringLiteral("File/Print...")));
    EXPECT_EQ(findHostMenuEntry(QStringLiteral("File/Print..."))->taskKey, "PrintMap");
    EXPECT_EQ(findHostMenuEntry(QStringLiteral("Tasks/Print Map")), nullptr);
}

} // namespace
} // namespace fenmap
