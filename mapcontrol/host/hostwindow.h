// The host program's main window: the control as its central widget, a menu with every task
// key, the mission and day chooser, the choice of incident database and a script console.
#pragma once

#include "hostservices.h"
#include "usercontrol1.h"

#include <QMainWindow>
#include <QSettings>

#include <memory>

class QPlainTextEdit;
class QLineEdit;

namespace fenmap {

class ScriptHost;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(QSettings& settings, bool scripted);
    ~HostWindow() override;

    // Creates the control; when its incident database cannot be opened, says so and asks for
    // another (a scripted run takes a queued file answer). False when none could be opened.
    bool createControl();
    UserControl1* control() const { return mControl; }
    HostServices& services() { return *mServices; }
    HostTracker& tracker() { return *mTracker; }
    ScriptHost& scripts() { return *mScripts; }
    QSettings& settings() { return mSettings; }

    // Asks for the mission and day (a dialog with MissionID and DayID boxes) and sets them.
    void chooseMissionAndDay();
    // Asks for an incident database location, stores it and recreates the control.
    void chooseDatabase();

private:
    void buildMenus();
    void buildConsole();
    void runConsole();

    QSettings& mSettings;
    bool mScripted;
    std::unique_ptr<HostServices> mServices;
    std::unique_ptr<HostTracker> mTracker;
    std::unique_ptr<ScriptHost> mScripts;
    UserControl1* mControl = nullptr;
    QPlainTextEdit* mConsoleInput = nullptr;
    QPlainTextEdit* mConsoleOutput = nullptr;
};

} // namespace fenmap
