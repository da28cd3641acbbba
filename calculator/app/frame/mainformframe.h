// The program frame around the calculator's main window: the menu and its
// commands, the start position at every activation, the saved settings on
// close, and the program start.
#pragma once

#include "app/frame/framemenu.h"
#include "app/frame/programframe.h"
#include "app/frame/report.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace kestrin {

class MessageSink;
class TMainForm;

// Asks for the name of the report file (the save dialog `ExportDialog`).
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Returns the chosen file name, or an empty text when the user cancels.
    virtual QString saveFileName(QWidget* parent) = 0;
};

// A save dialog on the current folder, filter "Text Files (*.TXT)", default
// extension "TXT".
class QtFileChooser : public FileChooser {
public:
    QString saveFileName(QWidget* parent) override;
};

class MainFormFrame : public QObject {
    Q_OBJECT
public:
    // Adds the menu to `form`, connects it to the commands below, makes the
    // form take its start position from `frame` at every activation (when
    // `frame` is given) and store the saved settings when it closes.
    MainFormFrame(TMainForm& form, ProgramFrame* frame);
    ~MainFormFrame() override;

    // Test seams: where the report name and the Info box go. Not owned;
    // nullptr restores the Qt dialogs.
    void setFileChooser(FileChooser* chooser);
    void setMessageSink(MessageSink* sink);

    FrameMenu Menu;

    // The commands, named as the window's handlers.
    void FormClose();
    void FileSaveClick();
    void TodayClick();
    void ProjectionInfoClick();
    void FileExit();
    void HelpContents();
    void HelpSearch();
    void HelpHowToUse();
    void HelpAbout();
    // Options > "Latest models for past dates": the form's models follow, and so does the
    // saved setting.
    void LatestModelsClick(bool latest);

    // What File > Save writes and Help > Info shows, from the form's state.
    ReportValues reportValues() const;
    QString projectionInfo() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeStartPosition(TMainForm& form);

    TMainForm& mForm;
    ProgramFrame* mFrame;
    std::unique_ptr<QtFileChooser> mQtChooser;
    std::unique_ptr<MessageSink> mQtSink;
    FileChooser* mChooser;
    MessageSink* mSink;
};

// The running program: its frame (settings and start text), main window and
// menu, made in the program's start order. Needs the application object.
class KestrinProgram {
public:
    // `arguments` as QCoreApplication::arguments() gives them, program first.
    explicit KestrinProgram(const QStringList& arguments);
    ~KestrinProgram();

    ProgramFrame& frame() { return *mFrame; }
    TMainForm& form() { return *mForm; }
    MainFormFrame& glue() { return *mGlue; }

private:
    std::unique_ptr<ProgramFrame> mFrame;
    std::unique_ptr<TMainForm> mForm;
    std::unique_ptr<MainFormFrame> mGlue;
};

// Moves `window` so that its frame is centred on the screen it is on (its
// available area, without panels).
void centreOnScreen(QWidget& window);

// Program start to end: builds a KestrinProgram, shows the window and runs
// the event loop. Returns the loop's exit code.
int runKestrin(const QStringList& arguments);

} // namespace kestrin
