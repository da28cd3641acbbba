// The calculator's menu and the Qt application object of the program.
#pragma once

#include <QApplication>

class QAction;
class QMenuBar;
class QWidget;

namespace kestrin {

// The menu items; the window connects each one's triggered() to its handler:
//   FileSave -> FileSaveClick, Today -> TodayClick, FileExit -> FileExit,
//   HelpContents, HelpSearch, HelpHowToUse -> the help commands,
//   HelpAbout -> HelpAbout, ProjectionInfo -> ProjectionInfoClick.
struct FrameMenu {
    QAction* FileSave = nullptr;
    QAction* Today = nullptr;
    QAction* FileExit = nullptr;
    QAction* HelpContents = nullptr;
    QAction* HelpSearch = nullptr;
    QAction* HelpHowToUse = nullptr;
    QAction* HelpAbout = nullptr;
    QAction* ProjectionInfo = nullptr;
    QAction* LatestModels = nullptr; // checkable
};

// Fills `bar` with "&File" (Save, Today, Exit), "&Options" (the checkable
// "Latest models for past dates", object name LatestModelsItem) and "&Help" (Contents,
// Search for Help On..., How to Use Help, a separator, About..., Info). Each
// item's hint is its status tip and, shown when the pointer rests on it, its
// tool tip. The actions carry object names ending in "Item" (FileSaveItem,
// TodayItem, FileExitItem, HelpContentsItem, HelpSearchItem,
// HelpHowToUseItem, HelpAboutItem, ProjectionInfoItem).
FrameMenu createFrameMenu(QMenuBar* bar);

// The caption of the message box of Help > Info.
inline constexpr const char* projectionInfoCaption = "Kestrin Calucator";

// Help > Info: shows `text` in a message box with the caption
// projectionInfoCaption and one OK button.
void showProjectionInfo(QWidget* parent, const QString& text);

// The calculator's application object. An exception that escapes an event
// handler is caught here and shown in a critical message box with its text,
// and the program goes on, the way the program's earlier toolkit did.
class KestrinApplication : public QApplication {
public:
    KestrinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title, shown where the desktop shows the program itself.
inline constexpr const char* applicationTitle = "Kestrin - declination and UTM calculator";

} // namespace kestrin
