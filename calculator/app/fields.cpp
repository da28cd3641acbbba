// EditField and UpDown: change raised on every program write, and the up-down steps.
#include "app/fields.h"

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace kestrin {

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(MaxTextLength);
    connect(this, &QLineEdit::textChanged, this, &EditField::onTextChanged);
}

void EditField::writeText(const QString& text) {
    // setText() emits textChanged only when the text differs; the program write must raise the
    // change exactly once either way, so the signal of setText() is ignored and one is raised
    // here.
    mProgramWrite = true;
    setText(text);
    mProgramWrite = false;
    emit change();
}

void EditField::onTextChanged() {
    if (!mProgramWrite)
        emit change();
}

void EditField::keyPressEvent(QKeyEvent* event) {
    if (mUpDown && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        mUpDown->step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

UpDown::UpDown(EditField* field, int minimum, int maximum, bool wrap, QWidget* parent)
    : QWidget(parent), mField(field), mMinimum(minimum), mMaximum(maximum), mWrap(wrap),
      mPosition(minimum), mUp(new QToolButton(this)), mDown(new QToolButton(this)) {
    for (QToolButton* b : {mUp, mDown}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    mUp->setArrowType(Qt::UpArrow);
    mDown->setArrowType(Qt::DownArrow);
    connect(mUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(mDown, &QToolButton::clicked, this, [this] { step(-1); });
    setFocusPolicy(Qt::StrongFocus);
    if (field)
        field->setUpDown(this);
}

void UpDown::setPosition(int position) {
    mPosition = std::clamp(position, mMinimum, mMaximum);
}

void UpDown::step(int delta) {
    emit changing();
    // Computed in 64 bits: the changing handler may have left the position at a range end.
    long long next = static_cast<long long>(mPosition) + delta;
    if (next > mMaximum)
        next = mWrap ? mMinimum : mMaximum;
    else if (next < mMinimum)
        next = mWrap ? mMaximum : mMinimum;
    mPosition = static_cast<int>(next);
    if (mField)
        mField->writeText(QString::number(mPosition));
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int h = height() / 2;
    mUp->setGeometry(0, 0, width(), h);
    mDown->setGeometry(0, h, width(), height() - h);
}

} // namespace kestrin
