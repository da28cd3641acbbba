// The calculator started as a whole: command line, start position, menu
// commands, saved settings on close and the next start.
#include "app/frame/about_form.h"
#include "app/mainform.h"
#include "app/messagesink.h"
#include "app/frame/mainformframe.h"
#include "settings_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QMessageBox>
#include <QScreen>

#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrin {
namespace {

constexpr double degree = 0.017453292519943295;

struct RecordingSink : MessageSink {
    void message(const QString& caption, const QString& text) override {
        captions << caption;
        texts << text;
    }
    QStringList captions, texts;
};

struct ScriptedChooser : FileChooser {
    QString saveFileName(QWidget*) override { return answer; }
    QString answer;
};

class Program : public test::SettingsFixture {
protected:
    // "Today" is a fixed day inside the models' dates, 2026-12-14 12:00 UTC, so that the
    // program's date at start has a model whatever day the tests run on.
    Program() { setProgramClock(&mClock); }
    ~Program() override { setProgramClock(nullptr); }
    const FixedClock mClock{1797249600};

    // Starts the program as `kestrin <arguments>` and waits for its first
    // activation, which takes the start position.
    std::unique_ptr<KestrinProgram> start(const QStringList& arguments) {
        auto program = std::make_unique<KestrinProgram>(QStringList{"kestrin"} + arguments);
        program->form().show();
        program->form().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&program->form()));
        return program;
    }

    static QString text(const EditField* field) { return field->text(); }
};

TEST_F(Program, StartTextInQuotesThenSavedPositionOnTheNextStart) {
    {
        auto program = start({"-90 45 Base camp"});
        TMainForm& form = program->form();
        EXPECT_EQ(form.windowTitle(), " Base camp");
        EXPECT_DOUBLE_EQ(form.Longitude, -90 * degree);
        EXPECT_DOUBLE_EQ(form.Latitude, 45 * degree);
        EXPECT_EQ(form.LonEdit->text().trimmed(), "90");
        EXPECT_EQ(form.LatEdit->text().trimmed(), "45");
        EXPECT_EQ(form.ContinentSwitch->currentText(), "North America");
        EXPECT_EQ(form.ZoneEdit->text().trimmed(), "16");
        // Datum 13 of the construction, not read from the settings.
        EXPECT_EQ(form.Datum, 13);
        // Move on to 90 degrees 30 minutes west and close.
        form.LonEditMinutes->setText("30");
        EXPECT_NEAR(form.Longitude, -90.5 * degree, 1e-12);
        program->glue().FileExit();
    }
    const QString saved = QString::fromUtf8(readUserFile());
    EXPECT_TRUE(saved.contains("Lon=-90")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Lat=45"));

    auto program = start({});
    TMainForm& form = program->form();
    EXPECT_EQ(form.windowTitle(), "Kestrin - declination and UTM calculator");
    EXPECT_DOUBLE_EQ(form.Longitude, -90 * degree);
    EXPECT_DOUBLE_EQ(form.Latitude, 45 * degree);
    EXPECT_EQ(form.LonEdit->text().trimmed(), "90");
    EXPECT_EQ(form.LonEditMinutes->text().trimmed(), "0.000");
    program->form().close();
}

TEST_F(Program, GarbageSettingsStartAtSaneValues) {
    writeUserFile("[2.0.0.0]\nLon=west\nLat=1e99\nElv=@Variant(junk)\nDat=2143289344\n"
                  "Dtm=999\n");
    auto program = start({});
    TMainForm& form = program->form();
    EXPECT_DOUBLE_EQ(form.Longitude, -90 * degree);
    EXPECT_DOUBLE_EQ(form.Latitude, 45 * degree);
    EXPECT_EQ(form.Datum, 13);
    EXPECT_EQ(form.DatumSwitch->currentIndex(), 13);
    // A NaN date gives way to the date at start, which the date field shows.
    const float today = form.Model.StartDate();
    EXPECT_EQ(form.DateEdit->text(), QString::asprintf("%7.2f", double(today)));
    EXPECT_TRUE(std::isfinite(form.DecimalDate));
    form.close();
}

TEST_F(Program, ReportTodayAndInfoFromTheMenu) {
    writeUserFile("[2.0.0.0]\nLon=-90\nLat=45\nElv=250\nDat=1157238784\nDtm=7\n");
    auto program = start({});
    TMainForm& form = program->form();
    MainFormFrame& glue = program->glue();

    ScriptedChooser chooser;
    QTemporaryDir dir;
    chooser.answer = dir.filePath("location.txt");
    glue.setFileChooser(&chooser);
    glue.Menu.FileSave->trigger();
    QFile report(chooser.answer);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = report.readAll().split('\n');
    ASSERT_EQ(lines.size(), 11); // ten lines, each ended by CR LF
    EXPECT_EQ(lines[0], "Kestrin Calculator, 182 day of 2000\r");
    EXPECT_EQ(lines[2], "Elevation,   250.00 m\r");
    EXPECT_EQ(lines[3], "Longtitude,  90.00000 degrees West\r");
    EXPECT_EQ(lines[5], "Earth Datum, " + form.DatumSwitch->itemText(7).toUtf8() + "\r");
    EXPECT_EQ(lines[8], "UTM Zone,   16\r");

    // Cancelled dialog: nothing written.
    chooser.answer.clear();
    glue.FileSaveClick();

    RecordingSink sink;
    glue.setMessageSink(&sink);
    glue.Menu.ProjectionInfo->trigger();
    ASSERT_EQ(sink.captions.size(), 1);
    EXPECT_EQ(sink.captions[0], "Kestrin Calucator");
    EXPECT_TRUE(sink.texts[0].startsWith("\nUNIVERSAL TRANSVERSE MERCATOR (UTM)"));
    EXPECT_TRUE(sink.texts[0].endsWith("   Magenetic model: DGRF95\n") ||
                sink.texts[0].endsWith("   Magenetic model: WMM2000\n"))
        << sink.texts[0].toStdString();

    glue.Menu.Today->trigger();
    // The field shows the date the window was made, and the declination
    // follows it.
    const float today = form.Model.StartDate();
    EXPECT_EQ(form.DateEdit->text(), QString::asprintf("%7.2f", double(today)));
    EXPECT_EQ(form.Magnet->date, form.DecimalDate);
    EXPECT_FALSE(form.DecValue->text().isEmpty());
    form.close();
}

TEST_F(Program, AnInvalidDateIsSavedAsZeroAndShownSoNextTime) {
    {
        auto program = start({});
        program->form().DateEdit->setText("1800");
        EXPECT_EQ(program->form().DecimalDate, 0.0f);
        program->form().close();
    }
    EXPECT_TRUE(QString::fromUtf8(readUserFile()).contains("Dat=0\n"));
    auto program = start({});
    EXPECT_EQ(program->form().DateEdit->text(), "   0.00");
    EXPECT_TRUE(program->form().DecValue->text().isEmpty());
    program->form().close();
}

TEST_F(Program, AHundredThousandCharacterCommandLineStarts) {
    const QString caption(100000, u'x');
    auto program = start({"12", "34", caption});
    EXPECT_DOUBLE_EQ(program->form().Longitude, 12 * degree);
    EXPECT_DOUBLE_EQ(program->form().Latitude, 34 * degree);
    EXPECT_EQ(program->form().windowTitle(), " " + caption);
    program->form().close();
}

TEST_F(Program, TheReportDialogOffersTextFilesInTheCurrentFolder) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile existing(dir.filePath("camp.TXT"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "ExportDialog");
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Text Files (*.TXT *.txt)"});
        EXPECT_EQ(dialog->defaultSuffix(), "TXT");
        EXPECT_EQ(dialog->directory().absolutePath(), QDir::current().absolutePath());
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // A name without extension gets ".TXT"; the file there is replaced
        // without a question.
        dialog->selectFile("camp");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtFileChooser chooser;
    const QString chosen = chooser.saveFileName(nullptr);
    QDir::setCurrent(before);
    EXPECT_EQ(QFileInfo(chosen).fileName(), "camp.TXT");
    EXPECT_EQ(QFileInfo(chosen).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

TEST_F(Program, ClosingTheAboutBoxReturnsToTheStartPosition) {
    auto program = start({"12.5", "47.25"});
    TMainForm& form = program->form();
    EXPECT_EQ(form.windowTitle(), "Kestrin - declination and UTM calculator");
    form.LonEdit->setText("20");
    EXPECT_NEAR(form.Longitude, 20.5 * degree, 1e-12); // the minutes field holds 30

    QString version;
    QTimer::singleShot(0, [&version] {
        auto* box = qobject_cast<TAbout_form*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        version = box->Version->text();
        // The offscreen platform has no window manager: focus moves to the
        // box and back to the main window only when asked.
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::mouseClick(box->OK, Qt::LeftButton);
    });
    program->glue().Menu.HelpAbout->trigger();
    EXPECT_EQ(version, "Kestrin Version 2.1.0.0");
    form.activateWindow();
    QDeadlineTimer deadline(5000);
    while (std::fabs(form.Longitude - 12.5 * degree) > 1e-12 && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_NEAR(form.Longitude, 12.5 * degree, 1e-12);
    EXPECT_NEAR(form.Latitude, 47.25 * degree, 1e-12);
    form.close();
}

// Started with no settings at all, the calculator shows today's date and today's declination
// (the model for today, named in the Info box) and saves today's date when it closes.
TEST_F(Program, StartsWithNoSettingsOnTodayAndSavesToday) {
    ASSERT_FALSE(QFile::exists(userFile()));
    std::uint32_t savedBits = 0;
    {
        auto program = start({});
        TMainForm& form = program->form();
        // Today, as the date field shows it ("%7.2f") and the window then reads it back.
        const float exact = form.Model.StartDate();
        EXPECT_EQ(exact, float(2026 + 347 / 365.0)); // the fixed clock's day, 2026-12-14
        const QString shown = QString::asprintf("%7.2f", double(exact));
        EXPECT_EQ(form.DateEdit->text(), shown);
        const float today = shown.toFloat();
        EXPECT_EQ(form.DecimalDate, today);
        ASSERT_TRUE(form.ModelComputed);
        // The model a date typed from scratch gets, at the saved default position 90 W 45 N.
        char message[kMessageBufferSize] = {};
        const auto expected = makeModel(today, float(-90 * degree), float(45 * degree), 0.0f,
                                        message, ModelSet::Designed);
        ASSERT_TRUE(expected->calculate(message)) << message;
        EXPECT_EQ(form.Magnet->model_name, expected->model_name);
        const double declination = expected->declination * 57.29577951308232;
        EXPECT_EQ(form.DecValue->text(), QString::asprintf("%.2f° %s", std::fabs(declination),
                                                           declination < 0 ? "W" : "E"));
        EXPECT_FALSE(form.GridMagValue->text().isEmpty());

        RecordingSink sink;
        program->glue().setMessageSink(&sink);
        program->glue().Menu.ProjectionInfo->trigger();
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].endsWith(
            QString::fromStdString("   Magenetic model: " + expected->model_name + "\n")))
            << sink.texts[0].toStdString();
        savedBits = std::bit_cast<std::uint32_t>(form.DecimalDate);
        program->glue().FileExit();
    }
    const QString saved = QString::fromUtf8(readUserFile());
    EXPECT_TRUE(saved.contains(QString("Dat=%1\n").arg(qint32(savedBits))) ||
                saved.contains(QString("Dat=%1\n").arg(savedBits)))
        << saved.toStdString();
}

// A cancelled save dialog writes no file and shows no message.
TEST_F(Program, CancelledSaveWritesNothingAndSaysNothing) {
    auto program = start({});
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ScriptedChooser chooser; // answers an empty name, as a cancelled dialog does
    RecordingSink sink;
    program->glue().setFileChooser(&chooser);
    program->glue().setMessageSink(&sink);
    program->form().setMessageSink(&sink);
    program->glue().Menu.FileSave->trigger();
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    program->form().close();
}

// Help > Info with the program's own message box: its caption, its text and one OK button.
TEST_F(Program, TheRealInfoBoxHasItsCaptionAndOneOkButton) {
    auto program = start({"-90 45"});
    QString caption, text;
    QList<QAbstractButton*> buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(box->standardButton(buttons[0]), QMessageBox::Ok);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    });
    program->glue().Menu.ProjectionInfo->trigger();
    EXPECT_EQ(caption, "Kestrin Calucator");
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_TRUE(text.contains("UNIVERSAL TRANSVERSE MERCATOR (UTM)")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(
        "   Magenetic model: " + QString::fromStdString(program->form().Magnet->model_name) + "\n"))
        << text.toStdString();
    program->form().close();
}

// Options > "Latest models for past dates": the model follows at once, the setting is saved
// and the next start comes back with it.
TEST_F(Program, LatestModelsSettingIsKeptAcrossStarts) {
    writeUserFile("[2.0.0.0]\nLon=-90\nLat=45\nElv=0\nDat=1157238784\nDtm=13\n"); // 2000.5
    {
        auto program = start({});
        TMainForm& form = program->form();
        EXPECT_EQ(form.Magnet->model_name, "WMM2000");
        QAction* item = program->glue().Menu.LatestModels;
        EXPECT_EQ(item->objectName(), "LatestModelsItem");
        EXPECT_EQ(item->text(), "&Latest models for past dates");
        ASSERT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_EQ(form.Magnet->model_name, "IGRF14-2000");
        EXPECT_TRUE(QString::fromUtf8(readUserFile()).contains("Mdl=1"));
        form.close();
    }
    auto program = start({});
    EXPECT_TRUE(program->glue().Menu.LatestModels->isChecked());
    EXPECT_EQ(program->form().Models, ModelSet::Latest);
    EXPECT_EQ(program->form().Magnet->model_name, "IGRF14-2000");
    program->form().close();
}

// The window has one size (not resizable) and starts centred on its screen.
TEST_F(Program, FixedSizeWindowCentredOnTheScreen) {
    KestrinProgram program(QStringList{"kestrin"});
    TMainForm& form = program.form();
    centreOnScreen(form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.size(), form.minimumSize());
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    const QPoint windowCentre = form.frameGeometry().center();
    // The frame the platform draws is not known before the first showing: its width (2 pixels
    // each side here) may shift the centre by as much.
    EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 4)
        << windowCentre.x() << "," << windowCentre.y() << " screen " << screenCentre.x() << ","
        << screenCentre.y() << " size " << form.width() << "x" << form.height();
    // The results' row below the window's columns is inside the window.
    EXPECT_TRUE(form.rect().contains(form.CautionValue->mapTo(&form, QPoint(0, 0))));
    form.close();
}

#ifdef KESTRIN_PROGRAM
TEST_F(Program, TheBuiltProgramStartsWithAQuotedStartTextAndGarbageSettings) {
    // The real program file, in its own process, on a settings file that
    // holds nothing sane. It writes "DefaultIcon" once started; it must still
    // be running then (no crash on the way), and it ends on SIGTERM.
    writeUserFile("[2.0.0.0]\nLon=west\nDat=2143289344\nDtm=999\n");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", userDir());
    environment.insert("XDG_CONFIG_DIRS", systemDir());
    process.setProcessEnvironment(environment);
    process.start(KESTRIN_PROGRAM, {"-90 45 Base camp"});
    ASSERT_TRUE(process.waitForStarted());
    QDeadlineTimer deadline(20000);
    while (!readUserFile().contains("DefaultIcon=" KESTRIN_PROGRAM) && !deadline.hasExpired() &&
           process.state() == QProcess::Running)
        QTest::qWait(50);
    EXPECT_TRUE(readUserFile().contains("DefaultIcon=" KESTRIN_PROGRAM))
        << readUserFile().toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(systemDir() + "/Brantel/Kestrin.conf"));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}
#endif

} // namespace
} // namespace kestrin
