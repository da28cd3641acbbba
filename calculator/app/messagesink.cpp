// The message sink that shows messages in Qt message boxes.
#include "app/messagesink.h"

#include <QMessageBox>

namespace kestrin {

void QtMessageSink::message(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, mParent);
    box.exec();
}

} // namespace kestrin
