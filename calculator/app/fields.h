// The edit field and up-down of the calculator window.
//
// The window's recomputation relies on two behaviours of classic edit controls that Qt's
// widgets do not have by themselves:
//  - every write of a field's text by the program raises the field's change handling once,
//    synchronously, even when the text does not change (QLineEdit::setText with the same text
//    emits nothing, and a suppress flag set before such a write would then swallow the user's
//    next keystroke);
//  - an up-down calls its changing handler before each step, then writes its new position as a
//    plain integer (no group separators) into its field.
#pragma once

#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace kestrin {

class UpDown;

// A one-line entry field. `change` is raised once for every edit by the user and once for every
// writeText() by the program, synchronously, whether or not the text differs.
class EditField : public QLineEdit {
    Q_OBJECT
public:
    // Longest text a field holds; longer writes and pastes are cut to this length, so the value
    // reader's 64-character working buffer (63 characters and the terminator) always suffices.
    static constexpr int MaxTextLength = 63;

    explicit EditField(QWidget* parent = nullptr);

    // Program write: replaces the text and raises `change` exactly once.
    void writeText(const QString& text);

    // The up-down whose steps the Up and Down keys run while this field has the focus.
    void setUpDown(UpDown* upDown) { mUpDown = upDown; }
    UpDown* upDown() const { return mUpDown; }

signals:
    void change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextChanged();

    bool mProgramWrite = false;
    UpDown* mUpDown = nullptr;
};

// A pair of arrow buttons that steps an integer position and writes it into its field.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(EditField* field, int minimum, int maximum, bool wrap, QWidget* parent = nullptr);

    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    bool wraps() const { return mWrap; }
    int position() const { return mPosition; }
    EditField* field() const { return mField; }

    // Sets the position without writing it into the field; values outside the range are
    // clamped to it.
    void setPosition(int position);

    // One step by delta (+1 up, -1 down): raises `changing`, moves the position (wrapping or
    // stopping at the range ends), then writes it into the field, which raises its change.
    void step(int delta);

    // The two arrow buttons, for tests that click them.
    QToolButton* upButton() const { return mUp; }
    QToolButton* downButton() const { return mDown; }

signals:
    void changing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    EditField* mField;
    int mMinimum;
    int mMaximum;
    bool mWrap;
    int mPosition;
    QToolButton* mUp;
    QToolButton* mDown;
};

} // namespace kestrin
