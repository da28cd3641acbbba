// The record forms (see recordforms.h).
#include "dialogs/forms/recordforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fenmap {

namespace {
// Reads a box back as plain text for either of the two editor kinds the form creates; any other
// widget gives an empty string, which setText would then store.
QString boxText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    return {};
}
} // namespace

// Builds the form from model.layout() in one pass: each field goes into the group box of its
// frame, created when that frame is first used, so fields of one frame share a grid even when the
// layout lists them apart. Every box starts from model.text() and is kept in mBoxes under its
// field name, which toModel, okClicked and box() rely on.
RecordForm::RecordForm(RecordModel& model, MessageSink& messages, const QString& objectName,
                       QWidget* parent)
    : QDialog(parent), mModel(model), mMessages(messages) {
    setObjectName(objectName);
    setWindowTitle(model.caption());
    setModal(true);

    auto* main = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    QVBoxLayout* column = new QVBoxLayout;
    columns->addLayout(column);
    main->addLayout(columns);

    QMap<QString, QGridLayout*> frames;
    int frameCount = 0;
    for (const FieldSpec& f : model.layout()) {
        QGridLayout* grid = frames.value(f.frame);
        // Frames are counted as they are created: the first three fill the left column, and the
        // fourth and any later ones go into a second column. TrailData's six frames split three
        // and three; AreaData's four split three and one.
        if (!grid) {
            // Two columns of frames keep the long dialogs on a small screen.
            if (frameCount == 3) {
                column->addStretch();
                column = new QVBoxLayout;
                columns->addLayout(column);
            }
            ++frameCount;
            auto* group = new QGroupBox(f.frame, this);
            group->setObjectName(QStringLiteral("Frame%1").arg(frameCount));
            grid = new QGridLayout(group);
            frames.insert(f.frame, grid);
            column->addWidget(group);
        }
        // Each field takes the next row of its frame's grid: the label in column 0, the box in 1
        // and the unit in 2.
        const int row = grid->rowCount();
        if (!f.label.isEmpty()) {
            auto* label = new QLabel(f.label, this);
            // mid(3) drops the "txt" prefix of the box name, so txtTrailName gets lblTrailName. A
            // field with an empty label, such as the comments box, gets no label widget.
            label->setObjectName(QStringLiteral("lbl") + f.name.mid(3));
            grid->addWidget(label, row, 0);
        }
        QWidget* box = nullptr;
        if (f.multiLine) {
            auto* edit = new QPlainTextEdit(this);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setPlainText(model.text(f.name));
            edit->setMinimumHeight(60);
            box = edit;
        } else {
            auto* edit = new QLineEdit(model.text(f.name), this);
            // A maxLength of 0 means the field has no column width, so the line edit keeps Qt's
            // default limit.
            if (f.maxLength > 0)
                edit->setMaxLength(f.maxLength);
            if (f.readOnly) {
                edit->setReadOnly(true);
                edit->setStyleSheet(QStringLiteral("background-color: #C0C0C0;"));
            }
            box = edit;
        }
        box->setObjectName(f.name);
        grid->addWidget(box, row, 1);
        if (!f.unit.isEmpty()) {
            auto* unit = new QLabel(f.unit, this);
            unit->setObjectName(QStringLiteral("lblUnit") + f.name.mid(3));
            grid->addWidget(unit, row, 2);
        }
        mBoxes.insert(f.name, box);
    }
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RecordForm::okClicked);
    // Cancel copies the boxes first so that the model holds what was typed when it is told of the
    // cancel; no checks run.
    connect(cancel, &QPushButton::clicked, this, [this] {
        toModel();
        mModel.cancel();
        reject();
    });
}

// Writes every box back to the model, read-only ones included; setText cuts each text to its
// field's maxLength.
void RecordForm::toModel() {
    for (auto it = mBoxes.cbegin(); it != mBoxes.cend(); ++it)
        mModel.setText(it.key(), boxText(it.value()));
}

void RecordForm::okClicked() {
    toModel();
    try {
        // A failed check returns before accept(). The model's confirm() runs inside ok() only
        // after every check passed.
        if (const auto failure = mModel.ok()) {
            mMessages.showMessage(failure->message, failure->icon);
            // mBoxes.value gives null for a field the form has no box for, so the message still
            // shows but focus does not move.
            if (QWidget* w = mBoxes.value(failure->field))
                w->setFocus();
            return; // the form stays open with what was typed
        }
        accept();
    } catch (...) {
        // An exception from the model is stored and the form rejected, rather than letting it pass
        // through Qt's event loop; execOrThrow rethrows it once exec() returns.
        mError = std::current_exception();
        reject();
    }
}

int RecordForm::execOrThrow() {
    // Cleared first so that an error from an earlier run of the same form is not thrown again.
    mError = nullptr;
    const int result = exec();
    if (mError)
        std::rethrow_exception(mError);
    return result;
}

// ---- frmTrailName

frmTrailName::frmTrailName(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTrailName"));
    setWindowTitle(mModel.caption);
    setModal(true);
    mText1 = new QLineEdit(this);
    mText1->setObjectName(QStringLiteral("Text1"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(mText1, 1);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmTrailName::text() const {
    return mText1->text();
}

void frmTrailName::showEvent(QShowEvent* event) {
    // Each show refills Text1 from the model after activate(), replacing whatever was set on the
    // box before exec().
    mModel.activate();
    mText1->setText(mModel.text);
    QDialog::showEvent(event);
}

// ---- frmArea

frmArea::frmArea(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmArea"));
    setWindowTitle(mModel.caption);
    setModal(true);
    mCombo = new QComboBox(this);
    mCombo->setObjectName(QStringLiteral("Combo1"));
    mCombo->setEditable(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mCombo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // listIndex follows every change of selection, so the model and listIndex() see the current
    // choice without reading the combo.
    connect(mCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { mModel.listIndex = index; });
    // OK runs no checks: the model's ok() runs and the form closes as accepted.
    connect(ok, &QPushButton::clicked, this, [this] {
        mModel.ok();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        mModel.cancel();
        reject();
    });
}

void frmArea::fillList() {
    setWindowTitle(mModel.caption);
    mCombo->clear();
    mCombo->addItems(mModel.items);
    // Set explicitly after the refill: the index is 0 when items has entries and -1 when it is
    // empty.
    mModel.listIndex = mCombo->currentIndex();
}

} // namespace fenmap
