// MainFormFrame: the menu commands, the start position, the report file and the saved
// settings; and the program start, runKestrin.
#include "app/frame/mainformframe.h"

#include "app/frame/about_form.h"
#include "app/mainform.h"
#include "app/messagesink.h"
#include "app/frame/commandline.h"
#include "app/frame/frameresources.h"
#include "app/frame/helpwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>

namespace kestrin {

QString QtFileChooser::saveFileName(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Windows matches "*.txt" without regard to case; here both spellings
    // are listed.
    dialog.setNameFilter(QStringLiteral("Text Files (*.TXT *.txt)"));
    dialog.setDirectory(QStringLiteral("."));
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    // The report replaces a file of the same name without asking, as the
    // save dialog always did here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

MainFormFrame::MainFormFrame(TMainForm& form, ProgramFrame* frame)
    : mForm(form), mFrame(frame), mQtChooser(std::make_unique<QtFileChooser>()),
      mQtSink(std::make_unique<QtMessageSink>(&form)), mChooser(mQtChooser.get()),
      mSink(mQtSink.get()) {
    Menu = createFrameMenu(form.menuBar());
    connect(Menu.FileSave, &QAction::triggered, this, &MainFormFrame::FileSaveClick);
    connect(Menu.Today, &QAction::triggered, this, &MainFormFrame::TodayClick);
    connect(Menu.FileExit, &QAction::triggered, this, &MainFormFrame::FileExit);
    connect(Menu.HelpContents, &QAction::triggered, this, &MainFormFrame::HelpContents);
    connect(Menu.HelpSearch, &QAction::triggered, this, &MainFormFrame::HelpSearch);
    connect(Menu.HelpHowToUse, &QAction::triggered, this, &MainFormFrame::HelpHowToUse);
    connect(Menu.HelpAbout, &QAction::triggered, this, &MainFormFrame::HelpAbout);
    connect(Menu.ProjectionInfo, &QAction::triggered, this, &MainFormFrame::ProjectionInfoClick);
    connect(Menu.LatestModels, &QAction::toggled, this, &MainFormFrame::LatestModelsClick);
    if (mFrame) {
        form.StartPositionSource = [this](TMainForm& f) { takeStartPosition(f); };
        const bool latest = mFrame->settings().loadLatestModels();
        const QSignalBlocker quiet(Menu.LatestModels);
        Menu.LatestModels->setChecked(latest);
        form.SetModelSet(latest ? ModelSet::Latest : ModelSet::Designed);
    }
    form.installEventFilter(this);
}

MainFormFrame::~MainFormFrame() {
    mForm.removeEventFilter(this);
    if (mFrame)
        mForm.StartPositionSource = nullptr;
}

void MainFormFrame::setFileChooser(FileChooser* chooser) {
    mChooser = chooser ? chooser : mQtChooser.get();
}

void MainFormFrame::setMessageSink(MessageSink* sink) {
    mSink = sink ? sink : mQtSink.get();
}

void MainFormFrame::takeStartPosition(TMainForm& form) {
    const StartPosition p = mFrame->startPosition(form.Model.StartDate());
    form.Longitude = p.longitudeRad;
    form.Latitude = p.latitudeRad;
    if (p.fromSettings) {
        form.Elevation = p.elevationKm;
        form.DecimalDate = p.decimalDate;
        form.Datum = p.datum;
    }
    if (p.caption)
        form.setWindowTitle(*p.caption);
}

bool MainFormFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &mForm && event->type() == QEvent::Close)
        FormClose();
    return QObject::eventFilter(watched, event);
}

void MainFormFrame::FormClose() {
    if (mFrame)
        mFrame->saveOnClose(mForm.Longitude, mForm.Latitude, mForm.Elevation, mForm.DecimalDate,
                            mForm.Datum);
}

ReportValues MainFormFrame::reportValues() const {
    ReportValues v;
    v.decimalDate = mForm.DecimalDate;
    v.declinationRad = mForm.Magnet ? double(mForm.Magnet->declination) : 0.0;
    v.elevationKm = mForm.Elevation;
    v.longitudeRad = mForm.Longitude;
    v.latitudeRad = mForm.Latitude;
    v.east = mForm.East != 0;
    v.north = mForm.North != 0;
    // A list without a selected item has no text to print: the line then
    // ends after "Earth Datum, ".
    const int selected = mForm.DatumSwitch->currentIndex();
    v.datumName = selected >= 0 ? mForm.DatumSwitch->itemText(selected) : QString();
    v.eastingM = mForm.Easting;
    v.northingM = mForm.Northing;
    v.zone = mForm.Zone;
    v.convergenceRad = mForm.Projection ? mForm.Model.Convergence() : 0.0;
    return v;
}

void MainFormFrame::FileSaveClick() {
    const QString path = mChooser->saveFileName(&mForm);
    if (!path.isEmpty())
        writeReport(path, reportValues()); // silent when the file cannot be opened
}

void MainFormFrame::TodayClick() {
    // The day the window was made, not the day of the click.
    mForm.DecimalDate = mForm.Model.StartDate();
    mForm.ShowValue(mForm.DateEdit);
}

QString MainFormFrame::projectionInfo() const {
    std::string report;
    if (mForm.Projection) {
        char text[kReportCapacity] = {};
        mForm.Projection->report(text, sizeof text);
        report = text;
    }
    const std::string model = mForm.Magnet ? mForm.Magnet->model_name : std::string();
    return QString::fromStdString(projectionInfoText(report, model));
}

void MainFormFrame::ProjectionInfoClick() {
    mSink->message(QString::fromLatin1(projectionInfoCaption), projectionInfo());
}

void MainFormFrame::LatestModelsClick(bool latest) {
    if (Menu.LatestModels->isChecked() != latest) {
        const QSignalBlocker quiet(Menu.LatestModels);
        Menu.LatestModels->setChecked(latest);
    }
    mForm.SetModelSet(latest ? ModelSet::Latest : ModelSet::Designed);
    if (mFrame)
        mFrame->settings().saveLatestModels(latest);
}

void MainFormFrame::FileExit() {
    mForm.close();
}

void MainFormFrame::HelpContents() {
    openHelpContents();
}

void MainFormFrame::HelpSearch() {
    openHelpSearch();
}

void MainFormFrame::HelpHowToUse() {
    openHelpHowToUse();
}

void MainFormFrame::HelpAbout() {
    showAboutBox(&mForm);
}

KestrinProgram::KestrinProgram(const QStringList& arguments) {
    // Settings keys, program path, command line, then the window.
    const QString path = QCoreApplication::applicationFilePath();
    mFrame = std::make_unique<ProgramFrame>(path, joinArguments(arguments.mid(1)));
    mForm = std::make_unique<TMainForm>();
    mForm->setWindowTitle(QString::fromLatin1(applicationTitle));
    mGlue = std::make_unique<MainFormFrame>(*mForm, mFrame.get());
}

KestrinProgram::~KestrinProgram() {
    mGlue.reset();
    mForm.reset();
    mFrame.reset();
}

void centreOnScreen(QWidget& window) {
    // The size the window will show with: its layout (menu included) settled first.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();
    window.adjustSize();
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

int runKestrin(const QStringList& arguments) {
    // The desktop entry and the icon of the program; KestrinApplication sets
    // them too, but the program may run on a plain QApplication.
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrin"));
    QApplication::setWindowIcon(programIcon());
    KestrinProgram program(arguments);
    // Sizes follow Qt's device-independent pixels: on a screen of higher resolution Qt scales
    // the whole window by the screen's factor, so it keeps its proportions.
    centreOnScreen(program.form());
    program.form().show();
    return QCoreApplication::exec();
}

} // namespace kestrin
