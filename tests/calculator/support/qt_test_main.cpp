// The one main of Kestrin's test programs that need Qt: GoogleTest inside an offscreen
// application of the kind the program needs (KESTRIN_TEST_APP: 0 QCoreApplication,
// 1 QApplication, 2 the calculator's own application class), with settings and runtime
// folders in a temporary directory, never the user's or the machine's real configuration.
// With KESTRIN_TEST_SETTINGS the frame's settings fixture takes its folder.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if KESTRIN_TEST_APP == 2
#include "app/frame/framemenu.h"
using TestApplication = kestrin::KestrinApplication;
#elif KESTRIN_TEST_APP == 1
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef KESTRIN_TEST_SETTINGS
#include "settings_fixture.h"
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    // Before the first QSettings: Qt reads XDG_CONFIG_HOME once.
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (config.path() + "/system").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", config.path().toLocal8Bit().constData(), 1);
    setenv("TZ", "UTC", 1);
    // Also when run for test discovery, outside ctest's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifndef KESTRIN_TEST_SETTINGS
    QStandardPaths::setTestModeEnabled(true);
#endif
    TestApplication app(argc, argv);
#ifdef KESTRIN_TEST_SETTINGS
    kestrin::test::SettingsFixture::redirect(config.path());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
