// Test doubles of the GPS tests: a message sink that records, a file chooser that answers
// from a queue, and a temporary folder.
#pragma once

#include "frame/prompts.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <optional>
#include <vector>

namespace fenmap {

struct ShownMessage {
    QString text;
    MessageIcon icon;
    QString title;
};

class RecordingMessages : public MessageSink {
public:
    void showMessage(const QString& text, MessageIcon icon, const QString& title) override {
        shown.push_back({text, icon, title});
    }
    std::vector<ShownMessage> shown;
};

// Answers open and save dialogs from one queue (a null QString: cancelled); remembers which
// kind of dialog was asked for.
class QueuedFiles : public FileChooser {
public:
    std::optional<QString> openFile(const QString&, const QString& filter,
                                    const QString&) override {
        asked.push_back(QStringLiteral("open"));
        filters.push_back(filter);
        return next();
    }
    std::optional<QString> saveFile(const QString&, const QString& filter,
                                    const QString&) override {
        asked.push_back(QStringLiteral("save"));
        filters.push_back(filter);
        return next();
    }
    std::deque<QString> answers;
    std::vector<QString> asked;
    std::vector<QString> filters;

private:
    std::optional<QString> next() {
        if (answers.empty()) {
            return std::nullopt;
        }
        const QString a = answers.front();
        answers.pop_front();
        if (a.isNull()) {
            return std::nullopt;
        }
        return a;
    }
};

inline QString sharedLog(const char* name) {
    return QStringLiteral(SHARED_DATA_DIR "/nmea/") + QString::fromLatin1(name);
}

} // namespace fenmap
