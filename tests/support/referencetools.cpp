// Running reference tools for the tests: see referencetools.h.
#include "referencetools.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Finds the file to run: a name with a slash is taken as a path and must be an existing executable
// file, giving its absolute path; a bare name is looked up on PATH. An empty result means not
// installed, which toolInstalled and runTool both rely on.
QString resolve(const QString& program) {
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString commandLine(const QString& program, const QStringList& arguments) {
    QStringList parts{program};
    // Builds the command text for failure messages only, since the process gets the argument list
    // directly; arguments with a space are wrapped in single quotes, so {"-o", "a b"} for cs2cs
    // reads "cs2cs -o 'a b'".
    for (const QString& a : arguments)
        parts << (a.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + a + QLatin1Char('\'') : a);
    return parts.join(QLatin1Char(' '));
}

} // namespace

bool toolInstalled(const QString& program) {
    return !resolve(program).isEmpty();
}

bool requireTool(const QString& program) {
    if (toolInstalled(program))
        return true;
    // GTEST_SKIP returns from the function it is written in; the lambda keeps that return here.
    [&] { GTEST_SKIP() << program.toStdString() << " is not installed"; }();
    return false;
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                  const QByteArray& input, int timeoutMs) {
    const std::string command = commandLine(program, arguments).toStdString();
    // The path is resolved before starting, so a missing program is reported as not installed
    // rather than as a failure to start.
    const QString path = resolve(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << command << ": " << program.toStdString()
                      << " is not installed (check with REQUIRE_TOOL first)";
        return std::nullopt;
    }
    QProcess p;
    p.start(path, arguments);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << command << ": did not start: " << p.errorString().toStdString();
        return std::nullopt;
    }
    if (!input.isEmpty())
        p.write(input);
    // Standard input is closed even when nothing was written, so a tool that reads until end of
    // input (such as cat) finishes instead of running into the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        // The killed process is waited for before the failure is recorded, so it has ended by the
        // time runTool returns.
        p.kill();
        p.waitForFinished(10000);
        ADD_FAILURE() << command << ": still running after " << timeoutMs << " ms";
        return std::nullopt;
    }
    // Both streams are read after the process has ended; standard error only goes into the failure
    // messages below.
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    // A crash is checked before the exit code, whose value does not apply to an abnormal exit.
    if (p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << command << ": crashed\n" << err.toStdString();
        return std::nullopt;
    }
    if (p.exitCode() != 0) {
        ADD_FAILURE() << command << ": exit status " << p.exitCode() << "\n" << err.toStdString();
        return std::nullopt;
    }
    return out;
}

std::optional<QString> runToolText(const QString& program, const QStringList& arguments,
                                   const QByteArray& input, int timeoutMs) {
    const auto out = runTool(program, arguments, input, timeoutMs);
    // A failed run has already added its failure inside runTool, so nothing more is reported here.
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(*out);
}

bool setReadOnly(const QString& path, bool on) {
    const QByteArray file = path.toUtf8();
    // An immutable file refuses chmod too: the mode goes first when locking, last when undoing.
    if (on && chmod(file.constData(), 0444) != 0)
        return false;
    // The immutable attribute is tried only when the effective user is root, for whom mode 0444
    // alone would not stop writing.
    if (geteuid() == 0) {
        const int fd = open(file.constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        // When undoing, a refused attribute change is not an error here; the result then rests on
        // the chmod to 0644 below.
        if (!ok && on)
            return false;
    }
    // Locking has already succeeded at this point and gives true; undoing gives the result of
    // restoring mode 0644.
    return on || chmod(file.constData(), 0644) == 0;
}

} // namespace testsupport
