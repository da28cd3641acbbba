// The calculator's menu bar and its items, the projection information box, and the
// application object.
#include "app/frame/framemenu.h"

#include "app/frame/frameresources.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <exception>

namespace kestrin {

namespace {

// Adds one action named for lookup by object name; "&" in the caption marks its keyboard mnemonic,
// and the hint becomes both status tip and tool tip.
QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* hint) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(QString::fromLatin1(hint));
    action->setToolTip(QString::fromLatin1(hint));
    return action;
}

} // namespace

FrameMenu createFrameMenu(QMenuBar* bar) {
    FrameMenu items;
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    // Menu actions show their tool tips only when their menu enables them.
    file->setToolTipsVisible(true);
    items.FileSave = addItem(file, "FileSaveItem", "&Save", "Save location to text file");
    items.Today = addItem(file, "TodayItem", "&Today", "Set date to Today");
    items.FileExit = addItem(file, "FileExitItem", "E&xit", "Exit this application");

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    options->setToolTipsVisible(true);
    items.LatestModels =
        addItem(options, "LatestModelsItem", "&Latest models for past dates",
                "Use IGRF-14 for every date from 1900 to 2025 instead of the older models");
    // The option starts unchecked.
    items.LatestModels->setCheckable(true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->setToolTipsVisible(true);
    items.HelpContents =
        addItem(help, "HelpContentsItem", "&Contents", "Display the help contents screen");
    items.HelpSearch =
        addItem(help, "HelpSearchItem", "&Search for Help On...", "Search help file for a topic");
    items.HelpHowToUse =
        addItem(help, "HelpHowToUseItem", "&How to Use Help", "Help on using the help system");
    // The separator sets About and Info apart from the three help commands.
    help->addSeparator();
    items.HelpAbout = addItem(help, "HelpAboutItem", "&About...", "Show program information");
    items.ProjectionInfo =
        addItem(help, "ProjectionInfoItem", "&Info", "Show information about map projection");
    return items;
}

// A modal box on the stack: exec() blocks until OK is pressed and the box is destroyed on return.
void showProjectionInfo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(projectionInfoCaption), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ProjectionInfoBox"));
    box.exec();
}

// The icon is used by every window that sets none of its own.
KestrinApplication::KestrinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kestrin"));
    setApplicationVersion(QStringLiteral("2.1.0.0"));
    setDesktopFileName(QStringLiteral("kestrin"));
    setWindowIcon(programIcon());
}

// Every event delivery passes through here; the exception is shown and false is returned, so the
// event counts as unhandled and the event loop goes on.
bool KestrinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The exception text is decoded in the local 8-bit encoding; with no active window the box
        // has no parent.
        QMessageBox::critical(activeWindow(), QString::fromLatin1(applicationTitle),
                              QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(activeWindow(), QString::fromLatin1(applicationTitle),
                              QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace kestrin
