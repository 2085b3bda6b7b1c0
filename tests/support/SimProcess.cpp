/*
 * Runs talvex-sim as a child process and gathers its printed text in output, which start()
 * searches for the port and waitForLine() for later lines. port is meaningful only after start()
 * has returned true. The destructor ends a program that is still running.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString SimProcess::program()
{
    const QString bin = qEnvironmentVariable("TALVEX_BIN_DIR");
    // Absolute, because start() gives the child a different working directory.
    return QDir(bin.isEmpty() ? QStringLiteral(".") : bin).absoluteFilePath(QStringLiteral("talvex-sim"));
}

bool SimProcess::built()
{
    return QFileInfo(program()).isExecutable();
}

bool SimProcess::start(const QStringList &arguments, int timeoutMs)
{
    return start(arguments, workDir.path(), timeoutMs);
}

bool SimProcess::start(const QStringList &arguments, const QString &folder, int timeoutMs)
{
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!process.waitForStarted(timeoutMs)) {
        // Leaves the reason in output, where the caller can read it after the false result.
        output += process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (?:[^\\s:]+:)?(\\d+)"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A program that has exited but left unread text gets another pass, so its last lines
        // still reach output.
        if (process.state() != QProcess::Running && !process.bytesAvailable())
            return false;
        // Waits in slices of at most 200 ms: with 1500 ms left it waits 200, with 50 left it waits
        // 50.
        process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(200))));
        readOutput();
        const auto match = listening.match(output);
        if (match.hasMatch()) {
            port = match.captured(1).toInt();
            // Keep the pipe drained while the test runs its event loop.
            QObject::connect(&process, &QProcess::readyRead, &process, [this] { readOutput(); });
            return port > 0;
        }
    }
    return false;
}

void SimProcess::readOutput()
{
    output += QString::fromUtf8(process.readAll());
}

bool SimProcess::waitForLine(const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readOutput();
        // Searches everything gathered since the start, so a line printed before this call also
        // counts, even with a timeout of 0.
        for (const QStringView line : QStringView(output).split(QLatin1Char('\n')))
            if (line.contains(text))
                return true;
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

void SimProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Allows five seconds for an orderly exit before killing the process.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

SimProcess::~SimProcess()
{
    stop();
}
