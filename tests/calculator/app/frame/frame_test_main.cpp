// Test entry for the program frame: a Qt application object, and settings that
// never reach the user's or the machine's real configuration folders.
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef KESTRIN_FRAME_GUI_TESTS
#include "framemenu.h"
using TestApplication = kestrin::KestrinApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    // Before the first QSettings: Qt reads XDG_CONFIG_HOME once.
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (config.path() + "/system").toLocal8Bit().constData(), 1);
    setenv("TZ", "UTC", 1);
    // Also when run for test discovery, outside ctest's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TestApplication app(argc, argv);
    kestrin::test::SettingsFixture::redirect(config.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
