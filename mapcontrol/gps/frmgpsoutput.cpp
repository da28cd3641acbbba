// The waypoint export dialog and the "MapRoute" task.
#include "gps/frmgpsoutput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace fenmap {

// The dialog holds references to messages and files, so both must outlive it; runMapRoute creates
// it on the stack inside the scope of its own arguments.
frmGPSOutput::frmGPSOutput(MessageSink& messages, FileChooser& files, QWidget* parent)
    : QDialog(parent), mMessages(messages), mFiles(files) {
    setObjectName(QStringLiteral("frmGPSOutput"));
    setWindowTitle(QStringLiteral("Select Route for Output to Waypoint File"));
    // With only a title and a close button, and the fixed size constraint set on the layout at the
    // end, the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* label1 = new QLabel(QStringLiteral("Route to Output"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    mCombo1 = new QComboBox(this);
    mCombo1->setObjectName(QStringLiteral("Combo1"));
    mCombo1->setMinimumContentsLength(30);
    auto* label2 = new QLabel(QStringLiteral("Enter Waypoint Filename"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    mText1 = new QLineEdit(this);
    mText1->setObjectName(QStringLiteral("Text1"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Command1"));
    auto* frame = new QGroupBox(QStringLiteral("Datum"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QHBoxLayout(frame);
    // The caption order is the datum order. readWidgets turns the checked index i into
    // WaypointDatum(i), so index 0 must stay "WGS 72", the model's starting datum.
    const char* captions[] = {"WGS 72", "WGS 84", "NAD 27", "NAD 84"};
    for (std::size_t i = 0; i < mOption1.size(); ++i) {
        // The four buttons share the group box as parent, and Qt makes sibling radio buttons
        // exclusive, so at most one is checked.
        mOption1[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        mOption1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        frameLayout->addWidget(mOption1[i]);
    }
    mOption1[0]->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    connect(browse, &QPushButton::clicked, this, &frmGPSOutput::Command1_Click);
    connect(ok, &QPushButton::clicked, this, &frmGPSOutput::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmGPSOutput::Command3_Click);

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(mCombo1, 0, 1, 1, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(mText1, 1, 1);
    grid->addWidget(browse, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmGPSOutput::SetupForm() {
    mCombo1->clear();
    mCombo1->addItems(mModel.SetupForm());
    // No entry is preselected. The index -1 is read back as selectedRoute, and OK refuses it with
    // "You must choose a trail to export."
    mCombo1->setCurrentIndex(-1);
}

void frmGPSOutput::readWidgets() {
    mModel.selectedRoute = mCombo1->currentIndex();
    mModel.fileName = mText1->text();
    for (std::size_t i = 0; i < mOption1.size(); ++i) {
        if (mOption1[i]->isChecked()) {
            mModel.datum = static_cast<WaypointDatum>(i);
        }
    }
}

void frmGPSOutput::Command1_Click() {
    // The typed name goes into the model first. A cancelled save dialog then leaves fileName as
    // typed, and the next line writes the same text back.
    readWidgets();
    mModel.browse(mFiles);
    mText1->setText(mModel.fileName);
}

void frmGPSOutput::Command2_Click() {
    try {
        // A std::exception from reading the widgets or from the checks lands in the handler below,
        // and the dialog stays open.
        readWidgets();
        if (mModel.ok(mMessages)) {
            // accept() runs only after ok() has set ForwardProcess, which runMapRoute tests once
            // exec returns.
            accept();
        }
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured creating the file."),
                              MessageIcon::Error);
    }
}

void frmGPSOutput::Command3_Click() {
    // Clearing ForwardProcess before reject() makes runMapRoute skip writing.
    mModel.cancel();
    reject();
}

void runMapRoute(QWidget* parent, MessageSink& messages, FileChooser& files,
                 const CoordSys* mapSystem) {
    frmGPSOutput form(messages, files, parent);
    form.SetTrails(moduleState().colMissionRoutes);
    form.SetupForm();
    // exec blocks until OK, Cancel or the close button ends the dialog. The file is written
    // afterwards, from the model of the form, which lives until this function ends.
    form.exec();
    if (!form.ForwardProcess()) {
        return;
    }
    QString error;
    // writeFile reports problems through error rather than by throwing, so a failure here shows
    // the user the trimmed file name together with the cause.
    if (!form.model().writeFile(mapSystem, error)) {
        messages.showMessage(waypointFileProblem(form.model().fileName.trimmed(), error),
                             MessageIcon::Error);
    }
}

} // namespace fenmap
