// The dialog frmPRojector: its widgets, filling them from the model, and its button handlers.
#include "output/projector/frmprojector.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace fenmap {

// Each OptCS radio button's lambda captures its own index, so a click calls OptCS_Click with 0, 1
// or 2. That index is also the ProjectorModel option number.
frmPRojector::frmPRojector(MessageSink& messages, FileChooser& files, QWidget* parent)
    : QDialog(parent), mMessages(messages), mFiles(files) {
    setObjectName(QStringLiteral("frmPRojector"));
    setWindowTitle(QStringLiteral("Select Map Datum/Projection"));

    auto* frame = new QGroupBox(QStringLiteral("Select Coordinate System"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(frame);
    const char* captions[] = {"Projected Coordinate System", "Geographic Coordinate System",
                              "File Coordinate System"};
    for (int i = 0; i < 3; ++i) {
        mOptCS[static_cast<std::size_t>(i)] =
            new QRadioButton(QString::fromLatin1(captions[i]), frame);
        mOptCS[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("OptCS(%1)").arg(i));
        frameLayout->addWidget(mOptCS[static_cast<std::size_t>(i)]);
        connect(mOptCS[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { OptCS_Click(i); });
    }

    auto* label1 = new QLabel(QStringLiteral("Projections:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    mCboCS = new QComboBox(this);
    mCboCS->setObjectName(QStringLiteral("CboCS"));
    mCboCS->setEditable(true);
    // NoInsert keeps typed text out of the list. The text still reaches the model through
    // currentTextChanged, so a hand-typed entry is applied as typed.
    mCboCS->setInsertPolicy(QComboBox::NoInsert);
    mCboCS->setMinimumContentsLength(40);
    mCboCS->setMaxVisibleItems(20);
    // Typing finds entries by any part of their name or code.
    mCboCS->completer()->setCompletionMode(QCompleter::PopupCompletion);
    mCboCS->completer()->setFilterMode(Qt::MatchContains);
    mCboCS->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Every edit or selection is copied into the model at once. Without this, setMapCoordSys would
    // use the text from the last fromModel.
    connect(mCboCS, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { mModel.setComboText(text); });

    auto* label2 = new QLabel(QStringLiteral("Current Map Datum/Projection"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    mLabCSMap = new QLabel(this);
    mLabCSMap->setObjectName(QStringLiteral("LabCSMap"));
    mLabCSMap->setAutoFillBackground(true);
    mLabCSMap->setStyleSheet(QStringLiteral("background-color: #FFFFC0; color: black;"));
    mLabCSMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabCSMap->setMinimumSize(280, 220);
    // The report can be selected with the mouse and copied, but it cannot be edited.
    mLabCSMap->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* read = new QPushButton(QStringLiteral("PRJ File Info"), this);
    read->setObjectName(QStringLiteral("CmdReadPRJ"));
    auto* set = new QPushButton(QStringLiteral("Set as Default Datum/Projection"), this);
    set->setObjectName(QStringLiteral("CmdSetMapCS"));
    QFont bold = set->font();
    bold.setBold(true);
    set->setFont(bold);
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(read, &QPushButton::clicked, this, &frmPRojector::CmdReadPRJ_Click);
    connect(set, &QPushButton::clicked, this, &frmPRojector::CmdSetMapCS_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* left = new QVBoxLayout;
    left->addWidget(frame);
    left->addWidget(label1);
    left->addWidget(mCboCS);
    left->addWidget(read);
    left->addWidget(set);
    left->addStretch();
    left->addWidget(close);
    auto* right = new QVBoxLayout;
    right->addWidget(label2);
    right->addWidget(mLabCSMap, 1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);

    // The first fill shows the model's starting state. mShownOption starts at -1, so the combo
    // list is always filled on this call.
    fromModel();
}

// Mirrors the model into the widgets. The list is rebuilt only when the option changed, or every
// time for the file option, which has no list items.
void frmPRojector::fromModel() {
    for (int i = 0; i < 3; ++i) {
        mOptCS[static_cast<std::size_t>(i)]->setEnabled(mModel.optionEnabled(i));
        mOptCS[static_cast<std::size_t>(i)]->setChecked(mModel.option() == i);
    }
    // The model's text is read before the combo is touched, so the text written back below is the
    // model's own. Clearing the combo cannot change it.
    const QString text = mModel.comboText();
    if (mShownOption != mModel.option() || mModel.option() == ProjectorModel::FileOption) {
        // The blocker stops currentTextChanged while the list is cleared and refilled. Otherwise
        // the empty or first-item text would be written into the model over its choice.
        const QSignalBlocker block(mCboCS);
        mCboCS->clear();
        mCboCS->addItems(mModel.comboItems());
        mShownOption = mModel.option();
    }
    {
        const QSignalBlocker block(mCboCS);
        // comboIndex is -1 when the text is not a list entry, such as typed text or "Custom: name"
        // for the file option. Then only the edit text is set, and the current row stays where it
        // was.
        const int index = mModel.comboIndex();
        if (index >= 0)
            mCboCS->setCurrentIndex(index);
        mCboCS->setEditText(text);
    }
    mLabCSMap->setText(mModel.labCSMap());
}

void frmPRojector::ReportMapCS(const CoordSysPtr& mapCS) {
    mModel.ReportMapCS(mapCS);
    fromModel();
}

void frmPRojector::OptCS_Click(int index) {
    // Forces the list to be refilled even when the same option is clicked again. chooseOption
    // resets the text to the first entry, and the widgets must follow.
    mShownOption = -1; // the combo is refilled
    mModel.chooseOption(index);
    fromModel();
}

void frmPRojector::CmdReadPRJ_Click() {
    mModel.readPrjFile(mFiles, mMessages);
    // Reading a file may enable or disable the file option and switch to it, so the list is
    // rebuilt whatever happened.
    mShownOption = -1;
    fromModel();
}

void frmPRojector::CmdSetMapCS_Click() {
    // Copies the visible text once more before applying, so the model acts on exactly what the
    // combo shows.
    mModel.setComboText(mCboCS->currentText());
    // Cleared first, so loadProblems only lists what this click's mission load met.
    mProblems.clear();
    try {
        mModel.setMapCoordSys(&mProblems);
    } catch (const std::exception& e) {
        mMessages.showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
    fromModel();
}

} // namespace fenmap
