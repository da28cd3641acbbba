// Points the user and system settings at fresh temporary folders for each test.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace kestrin::test {

class SettingsFixture : public ::testing::Test {
public:
    // Sends both scopes to `root` (used once at start, before any test).
    static void redirect(const QString& root) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root + "/system");
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userDir());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemDir());
    }

    QString userDir() const { return mDir.path() + "/user"; }
    QString systemDir() const { return mDir.path() + "/system"; }
    QString userFile(const char* application = "Kestrin") const {
        return userDir() + "/Brantel/" + application + ".conf";
    }

    // Writes a settings file by hand, as a user or a damaged disk might leave it.
    void writeUserFile(const QByteArray& text, const char* application = "Kestrin") const {
        QDir().mkpath(userDir() + "/Brantel");
        QFile file(userFile(application));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray readUserFile() const {
        QFile file(userFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
};

} // namespace kestrin::test
