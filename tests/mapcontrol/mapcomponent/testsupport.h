// Helpers shared by the map component tests: shared data paths and external tools.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace fenmap::test {

inline QString sharedData(const QString& relative) {
    return QStringLiteral(SHARED_DATA_DIR) + "/" + relative;
}

inline QString naturalEarth(const QString& file) {
    return QStringLiteral(NATURAL_EARTH_DIR) + "/" + file;
}

// Runs a command-line tool and gives its standard output; nullopt when the tool is missing,
// fails to start or exits with an error.
inline std::optional<QString> runTool(const QString& program, const QStringList& args,
                                      const QByteArray& input = {}) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return std::nullopt;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        return std::nullopt;
    }
    if (!input.isEmpty()) {
        p.write(input);
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace fenmap::test
