// A message sink that keeps every message instead of showing it: the map tools' tests and the
// scripted host read what a tool said, with its icon, in order.
#pragma once

#include "frame/prompts.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fenmap {

class RecordingSink : public MessageSink {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        QString title;
    };
    void showMessage(const QString& text, MessageIcon icon, const QString& title = {}) override {
        mMessages.push_back({text, icon, title});
    }
    const std::vector<Message>& messages() const { return mMessages; }
    QStringList texts() const {
        QStringList list;
        for (const Message& m : mMessages)
            list << m.text;
        return list;
    }
    int count() const { return static_cast<int>(mMessages.size()); }
    void clear() { mMessages.clear(); }

private:
    std::vector<Message> mMessages;
};

} // namespace fenmap
