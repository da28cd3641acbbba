// The installation folder from the environment, the settings and the default, and the data
// folders built with the platform's separators.
#include "frame/installfolder.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fenmap {
namespace {

class InstallFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        // The old value and whether the variable was set at all are both kept, because qgetenv
        // gives an empty array for an unset variable and one set to empty alike; TearDown uses the
        // flag to put back the exact state, and clearing here lets each test start without
        // FENMAP_HOME.
        mSaved = qgetenv("FENMAP_HOME");
        mHadEnv = qEnvironmentVariableIsSet("FENMAP_HOME");
        qunsetenv("FENMAP_HOME");
    }
    void TearDown() override {
        if (mHadEnv)
            qputenv("FENMAP_HOME", mSaved);
        else
            qunsetenv("FENMAP_HOME");
    }
    QTemporaryDir mTemp;
    QByteArray mSaved;
    bool mHadEnv = false;
};

TEST_F(InstallFolderTest, EnvironmentThenSettingsThenDefault) {
    QSettings settings(mTemp.filePath("host.ini"), QSettings::IniFormat);
    const QString sep = QDir::separator();
    // Neither: the platform default, ending in a separator.
    EXPECT_TRUE(installationFolder(settings).endsWith(sep + "Quorl" + sep));
    settings.setValue("InstallFolder", "/srv/quorl");
    EXPECT_EQ(installationFolder(settings), QDir::toNativeSeparators("/srv/quorl/"));
    // Once set, the environment variable wins over the InstallFolder key, and the overload without
    // settings reads it as well.
    qputenv("FENMAP_HOME", "/opt/quorl/");
    EXPECT_EQ(installationFolder(settings), QDir::toNativeSeparators("/opt/quorl/"));
    EXPECT_EQ(installationFolder(), QDir::toNativeSeparators("/opt/quorl/"));
}

TEST_F(InstallFolderTest, DataFoldersUseThePlatformSeparators) {
    // A root given without a trailing separator still gets one before GIS and Data are appended,
    // and the result ends in a separator too.
    EXPECT_EQ(gisDataFolderOf("/opt/quorl"), QDir::toNativeSeparators("/opt/quorl/GIS/Data/"));
    EXPECT_EQ(preConfigFolderOf("/opt/quorl/"),
              QDir::toNativeSeparators("/opt/quorl/GIS/Data/Pre-Config/"));
    EXPECT_EQ(joinPath(QDir::toNativeSeparators("/a/b/"), "Mission1ply.prj"),
              QDir::toNativeSeparators("/a/b/Mission1ply.prj"));
}

} // namespace
} // namespace fenmap
