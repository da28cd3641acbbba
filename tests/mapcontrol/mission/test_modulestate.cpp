// The shared module state lives until the process ends, after Qt's own
// globals; a connection still held there must not bring the program down.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"
#include "mission/modulestate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fenmap;

TEST(ModuleStateDeathTest, ConnectionStillHeldAtExitEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("main.sqlite");
    EXPECT_EXIT(
        {
            DatabaseLocation where;
            where.driver = DatabaseLocation::Driver::Sqlite;
            where.sqlitePath = path;
            where.createIfMissing = true;
            moduleState().initialise();
            moduleState().IncidentConnection = IncidentDatabase::open(where);
            std::exit(moduleState().IncidentConnection ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}
