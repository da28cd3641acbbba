// The shading, buffer and data console forms (see displayforms.h).
#include "dialogs/forms/displayforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace fenmap {

namespace {
// A colour with red in the low byte as a style sheet colour.
QString cssColor(qint32 rgb) {
    // The value packs red in bits 0 to 7, green in bits 8 to 15 and blue in bits 16 to 23, so
    // 0x00FF8040 gives rgb(64, 128, 255).
    return QStringLiteral("background-color: rgb(%1, %2, %3);")
        .arg(rgb & 0xFF)
        .arg((rgb >> 8) & 0xFF)
        .arg((rgb >> 16) & 0xFF);
}
} // namespace

// ---- frmShadingMA

frmShadingMA::frmShadingMA(ShadingModel& model, QWidget* parent) : QDialog(parent), mModel(model) {
    setObjectName(QStringLiteral("frmShadingMA"));
    setWindowTitle(QStringLiteral("Data Shading "));
    // While shown, the dialog blocks input to the other windows of the program.
    setModal(true);
    mShading = new QCheckBox(QStringLiteral("Shading On"), this);
    mShading->setObjectName(QStringLiteral("chkShading"));
    auto* values = new QGroupBox(QStringLiteral("Display Data"), this);
    values->setObjectName(QStringLiteral("Frame1"));
    auto* valuesLayout = new QVBoxLayout(values);
    // Option i's button is named optValue(i) and passes i to selectDisplay, following the index
    // order of kDisplayCaptions.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(
            QString::fromLatin1(ShadingModel::kDisplayCaptions[std::size_t(i)]), values);
        b->setObjectName(QStringLiteral("optValue(%1)").arg(i));
        valuesLayout->addWidget(b);
        // clicked, unlike toggled, fires only on user action, so the setChecked calls in fromModel
        // do not call back into the model.
        connect(b, &QRadioButton::clicked, this, [this, i] {
            mModel.selectDisplay(i);
            // The form is refreshed after each click so that the buttons always show the selection
            // the model kept.
            fromModel();
        });
        mValue[std::size_t(i)] = b;
    }
    auto* colors = new QGroupBox(QStringLiteral("Color Scheme"), this);
    colors->setObjectName(QStringLiteral("Frame2"));
    auto* colorsLayout = new QVBoxLayout(colors);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(
            QString::fromLatin1(ShadingModel::kColorCaptions[std::size_t(i)]), colors);
        b->setObjectName(QStringLiteral("optColor(%1)").arg(i));
        colorsLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, i] {
            mModel.selectColor(i);
            fromModel();
        });
        mColor[std::size_t(i)] = b;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Toggling resets the model's selections to the first option of each group, or to none, and
    // fromModel then shows that.
    connect(mShading, &QCheckBox::toggled, this, [this](bool on) {
        mModel.setShadingOn(on);
        fromModel();
    });
    // The model is updated before accept, so the caller can read ValueByte, ColorByte and
    // ForwardPro once the dialog has closed.
    connect(ok, &QPushButton::clicked, this, [this] {
        mModel.ok();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        mModel.cancel();
        reject();
    });

    auto* groups = new QHBoxLayout;
    groups->addWidget(values);
    groups->addWidget(colors);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(mShading);
    main->addLayout(groups);
    main->addLayout(buttons);
    // The first fill shows the model's current state; a fresh model has shading off, so all
    // options start disabled and unselected.
    fromModel();
}

void frmShadingMA::fromModel() {
    // Blocking the box stops setChecked from emitting toggled, which would call setShadingOn again
    // and reset the chosen options.
    const QSignalBlocker block(mShading);
    mShading->setChecked(mModel.shadingOn());
    // Exclusive groups cannot show "none selected"; switch exclusivity off while clearing.
    for (std::size_t i = 0; i < mValue.size(); ++i) {
        mValue[i]->setAutoExclusive(false);
        mValue[i]->setEnabled(mModel.optionsEnabled());
        mValue[i]->setChecked(int(i) == mModel.displayIndex());
        // Exclusivity is restored after each button so that later user clicks still deselect the
        // other buttons in the group.
        mValue[i]->setAutoExclusive(true);
    }
    for (std::size_t i = 0; i < mColor.size(); ++i) {
        mColor[i]->setAutoExclusive(false);
        mColor[i]->setEnabled(mModel.optionsEnabled());
        mColor[i]->setChecked(int(i) == mModel.colorIndex());
        mColor[i]->setAutoExclusive(true);
    }
}

// ---- frmBufferTrails

frmBufferTrails::frmBufferTrails(BufferTrailsModel& model, QWidget* parent)
    : QDialog(parent), mModel(model) {
    setObjectName(QStringLiteral("frmBufferTrails"));
    setWindowTitle(QStringLiteral("Buffer Route"));
    setModal(true);
    mList = new QComboBox(this);
    mList->setObjectName(QStringLiteral("cboTrails"));
    mShow = new QCheckBox(QStringLiteral(" Show Buffer"), this);
    mShow->setObjectName(QStringLiteral("chkShowBuffer"));
    auto* widthLabel = new QLabel(QStringLiteral("Total Buffer Width"), this);
    widthLabel->setObjectName(QStringLiteral("Label1"));
    mWidth = new QLineEdit(this);
    mWidth->setObjectName(QStringLiteral("txtWidth"));
    auto* km = new QLabel(QStringLiteral("Km"), this);
    km->setObjectName(QStringLiteral("Label2"));
    mBuffer = new QPushButton(QStringLiteral("Buffer "), this);
    mBuffer->setObjectName(QStringLiteral("cmdBuffer"));

    // activated fires only for user choices, not for setCurrentIndex(-1) in UpdateValues, so
    // filling the list chooses no row.
    connect(mList, &QComboBox::activated, this, [this](int row) {
        mModel.chooseRow(row);
        fromModel();
    });
    // These two connections write straight into the model fields without a refresh, since nothing
    // else depends on them until "Buffer " or apply.
    connect(mShow, &QCheckBox::toggled, this, [this](bool on) { mModel.ShowBuffer = on; });
    connect(mWidth, &QLineEdit::textChanged, this,
            [this](const QString& text) { mModel.widthText = text; });
    // The dialog closes right after the buffer is made; calling the model's apply is left to the
    // caller.
    connect(mBuffer, &QPushButton::clicked, this, [this] {
        mModel.bufferClicked();
        accept();
    });

    auto* width = new QHBoxLayout;
    width->addWidget(widthLabel);
    width->addWidget(mWidth);
    width->addWidget(km);
    auto* main = new QVBoxLayout(this);
    main->addWidget(mList);
    main->addWidget(mShow);
    main->addLayout(width);
    main->addWidget(mBuffer);
    fromModel();
}

void frmBufferTrails::UpdateValues() {
    mModel.UpdateValues();
    // The blocker stops clear and addItems from emitting index changes while the list is rebuilt.
    const QSignalBlocker block(mList);
    mList->clear();
    mList->addItems(mModel.items);
    // No row is selected after filling, so chooseRow runs only when the user picks one.
    mList->setCurrentIndex(-1);
    fromModel();
}

void frmBufferTrails::fromModel() {
    // Blocking keeps setChecked and setText from writing back into ShowBuffer and widthText
    // through the connections in the constructor.
    const QSignalBlocker blockShow(mShow);
    const QSignalBlocker blockWidth(mWidth);
    mShow->setEnabled(mModel.showBufferEnabled);
    mShow->setChecked(mModel.ShowBuffer);
    mWidth->setEnabled(mModel.widthEnabled);
    mWidth->setText(mModel.widthText);
    mBuffer->setEnabled(mModel.bufferEnabled);
}

// ---- frmDataCon

void frmDataCon::addPage(QWidget* page, const QString& title) {
    // A null page is ignored, and QTabWidget::addTab reparents the page to the tab widget.
    if (page)
        mTabs->addTab(page, title);
}

frmDataCon::frmDataCon(DataConModel& model, MessageSink& messages, ColorChooser* colors,
                       QWidget* parent)
    : QDialog(parent), mModel(model), mMessages(messages), mColors(colors) {
    setObjectName(QStringLiteral("frmDataCon"));
    setWindowTitle(QStringLiteral("Data  Console "));
    setModal(true);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    mTabs = tabs;

    auto* callPage = new QWidget(tabs);
    auto* callGrid = new QGridLayout(callPage);
    // Each assignment row has a check box, a colour swatch label and a "Color" button in grid
    // columns 0 to 2; the scroll bar spans all rows in column 3.
    for (int r = 0; r < DataConModel::kCallRows; ++r) {
        auto* check = new QCheckBox(callPage);
        check->setObjectName(QStringLiteral("chkCall(%1)").arg(r));
        auto* swatch = new QLabel(callPage);
        swatch->setObjectName(QStringLiteral("shpCall(%1)").arg(r));
        swatch->setMinimumSize(24, 16);
        auto* button = new QPushButton(QStringLiteral("Color"), callPage);
        button->setObjectName(QStringLiteral("cmdColor(%1)").arg(r));
        callGrid->addWidget(check, r, 0);
        callGrid->addWidget(swatch, r, 1);
        callGrid->addWidget(button, r, 2);
        // mFilling is true while fromModel writes the boxes, so a programmatic setChecked does not
        // reach setCallVisible and rebuild the collection.
        connect(check, &QCheckBox::toggled, this, [this, r](bool on) {
            if (!mFilling)
                mModel.setCallVisible(r, on);
        });
        // Without a colour chooser the button does nothing; otherwise fromModel repaints the
        // swatch with the colour the model stored for the row.
        connect(button, &QPushButton::clicked, this, [this, r] {
            if (!mColors)
                return;
            mModel.chooseCallColor(r, *mColors);
            fromModel();
        });
        mCallChecks[std::size_t(r)] = check;
        mCallSwatches[std::size_t(r)] = swatch;
        mCallButtons[std::size_t(r)] = button;
    }
    mCallScroll = new QScrollBar(Qt::Vertical, callPage);
    mCallScroll->setObjectName(QStringLiteral("VScrollCall"));
    callGrid->addWidget(mCallScroll, 0, 3, DataConModel::kCallRows, 1);
    tabs->addTab(callPage, QStringLiteral("Assignment CallSigns"));

    // Builds the area and trail tabs the same way. setVisible is the model member that each check
    // box calls with its row, so one lambda serves both tabs.
    auto page = [&](const QString& title, std::array<QCheckBox*, DataConModel::kRows>& checks,
                    const QString& prefix, QScrollBar*& scroll, const QString& scrollName,
                    void (DataConModel::*setVisible)(int, bool)) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        for (int r = 0; r < DataConModel::kRows; ++r) {
            auto* check = new QCheckBox(w);
            check->setObjectName(QStringLiteral("%1(%2)").arg(prefix).arg(r));
            grid->addWidget(check, r, 0);
            connect(check, &QCheckBox::toggled, this, [this, r, setVisible](bool on) {
                if (!mFilling)
                    (mModel.*setVisible)(r, on);
            });
            checks[std::size_t(r)] = check;
        }
        scroll = new QScrollBar(Qt::Vertical, w);
        scroll->setObjectName(scrollName);
        grid->addWidget(scroll, 0, 1, DataConModel::kRows, 1);
        tabs->addTab(w, title);
    };
    page(QStringLiteral("Default Areas"), mAreaChecks, QStringLiteral("chkArea"), mAreaScroll,
         QStringLiteral("VScrollArea"), &DataConModel::setAreaVisible);
    page(QStringLiteral("Default Trails"), mTrailChecks, QStringLiteral("chkTrail"), mTrailScroll,
         QStringLiteral("VScrollTrail"), &DataConModel::setTrailVisible);
    // Only the areas bar is connected to the model. setRange and setValue inside fromModel emit
    // valueChanged, and mFilling filters those out.
    connect(mAreaScroll, &QScrollBar::valueChanged, this, [this](int v) {
        if (mFilling)
            return;
        mModel.scrollAreas(v);
        fromModel();
    });

    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("cmdOK"));
    // OK only closes the dialog, because visibility and colour changes were written to the model
    // as they happened.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs);
    main->addWidget(close, 0, Qt::AlignRight);
}

void frmDataCon::Setup() {
    // An exception from reading the collections is shown as a message instead of leaving this
    // method, and rows filled before the throw remain.
    try {
        mModel.Setup();
    } catch (const std::exception&) {
        mMessages.showMessage(
            QStringLiteral("An error has happened accessing the Mission's information."),
            MessageIcon::Information);
    }
    // fromModel runs after a failure too, so the widgets show whatever the model's rows hold.
    fromModel();
}

void frmDataCon::fromModel() {
    // The flag is set for the whole refill so that every guarded toggled and valueChanged handler
    // ignores the changes made here.
    mFilling = true;
    for (int r = 0; r < DataConModel::kCallRows; ++r) {
        const DataConModel::Row& row = mModel.callRows[std::size_t(r)];
        mCallChecks[std::size_t(r)]->setVisible(row.visible);
        mCallSwatches[std::size_t(r)]->setVisible(row.visible);
        mCallButtons[std::size_t(r)]->setVisible(row.visible);
        mCallChecks[std::size_t(r)]->setText(row.caption);
        mCallChecks[std::size_t(r)]->setChecked(row.checked);
        // The swatch is painted from row.color through cssColor, which reads red from the low
        // byte.
        mCallSwatches[std::size_t(r)]->setStyleSheet(cssColor(row.color));
    }
    // This generic lambda serves both five-row tabs, matching model rows and check boxes by index.
    auto rows = [](const auto& model, auto& checks) {
        for (std::size_t r = 0; r < checks.size(); ++r) {
            checks[r]->setVisible(model[r].visible);
            checks[r]->setText(model[r].caption);
            checks[r]->setChecked(model[r].checked);
        }
    };
    rows(mModel.areaRows, mAreaChecks);
    rows(mModel.trailRows, mTrailChecks);
    auto scroll = [](QScrollBar* bar, const DataConModel::ScrollBar& s) {
        bar->setVisible(s.visible);
        // A negative model maximum is clamped to 0, so the bar's range is at least 0 to 0.
        bar->setRange(0, std::max(0, s.maximum));
        bar->setValue(s.value);
    };
    scroll(mCallScroll, mModel.callScroll);
    scroll(mAreaScroll, mModel.areaScroll);
    scroll(mTrailScroll, mModel.trailScroll);
    // The flag is cleared only after the last setValue, so no handler sees a half-filled form.
    mFilling = false;
}

} // namespace fenmap
