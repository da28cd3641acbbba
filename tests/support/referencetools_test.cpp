// The reference-tool helpers: a tool that is installed but fails, crashes or is missing fails
// the test; only requireTool skips, and only for a program that is not installed. Stand-in
// tools are small shell scripts in a temporary folder put first on PATH.
#include "support/referencetools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class ReferenceTools : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mBin.isValid());
        mPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(mBin.path()) + ":" + mPath);
    }
    void TearDown() override { qputenv("PATH", mPath); }
    // A stand-in program `name` on PATH whose body is the shell text `script`.
    void fakeTool(const QString& name, const QByteArray& script) {
        QFile f(QDir(mBin.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir mBin;
    QByteArray mPath;
};

TEST_F(ReferenceTools, ToolThatExitsWithAnErrorFailsTheTest) {
    fakeTool("cs2cs", "echo 'cs2cs: unknown projection' >&2; exit 1");
    ASSERT_TRUE(testsupport::requireTool("cs2cs"));
    std::optional<QByteArray> out;
    EXPECT_NONFATAL_FAILURE(
        out = testsupport::runTool("cs2cs", {"EPSG:4326", "EPSG:32611"}, "-117 34\n"),
        "exit status 1");
    EXPECT_FALSE(out);
    // The tool's own message goes into the failure.
    EXPECT_NONFATAL_FAILURE(testsupport::runTool("cs2cs", {}), "unknown projection");
}

TEST_F(ReferenceTools, ToolThatCrashesOrIsMissingFailsTheTest) {
    fakeTool("ogrinfo", "kill -SEGV $$");
    EXPECT_NONFATAL_FAILURE(testsupport::runTool("ogrinfo", {"-ro", "x.shp"}), "crashed");
    EXPECT_FALSE(testsupport::toolInstalled("fenmap-no-such-tool"));
    EXPECT_NONFATAL_FAILURE(testsupport::runTool("fenmap-no-such-tool", {}), "not installed");
}

TEST_F(ReferenceTools, ToolThatSucceedsGivesItsOutput) {
    fakeTool("gdalsrsinfo", "cat; echo \"$@\"");
    const auto out = testsupport::runToolText("gdalsrsinfo", {"-o", "proj4", "a b"}, "in\n");
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "in\n-o proj4 a b\n");
}

// requireTool records a skip (not a failure) for a program that is not installed; the skip is
// caught here so that this test itself passes.
TEST_F(ReferenceTools, OnlyAMissingProgramSkips) {
    ::testing::TestPartResultArray results;
    bool installed = true;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        installed = testsupport::requireTool("fenmap-no-such-tool");
    }
    EXPECT_FALSE(installed);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.GetTestPartResult(0).skipped());
    EXPECT_STREQ(results.GetTestPartResult(0).message(), "fenmap-no-such-tool is not installed");

    fakeTool("ogr2ogr", "exit 3");
    EXPECT_TRUE(testsupport::requireTool("ogr2ogr")); // installed, even though it fails
}

TEST(ReadOnlyFile, RefusesWritingUntilUndone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("layer.dbf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    if (!testsupport::setReadOnly(path, true))
        GTEST_SKIP() << testsupport::kReadOnlyRefused;
    EXPECT_FALSE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_TRUE(testsupport::setReadOnly(path, false));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
}

} // namespace
