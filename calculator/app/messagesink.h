// Where the calculator's message boxes go: the program shows them in Qt message boxes, tests
// record them.
#pragma once

#include <QString>

class QWidget;

namespace kestrin {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A modal box with the given caption, text and one OK button; returns when it is closed.
    virtual void message(const QString& caption, const QString& text) = 0;
};

// Shows each message in a QMessageBox over `parent`.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* parent) : mParent(parent) {}
    void message(const QString& caption, const QString& text) override;

private:
    QWidget* mParent;
};

} // namespace kestrin
