#include "SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

QString SimProcess::program()
{
    const QString bin = qEnvironmentVariable("TALVEX_BIN_DIR");
    return QDir(bin.isEmpty() ? QStringLiteral(".") : bin).absoluteFilePath(QStringLiteral("talvex-sim"));
}

bool SimProcess::start(const QStringList &arguments, int timeoutMs)
{
    process.setWorkingDirectory(workDir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on (?:[^\\s:]+:)?(\\d+)"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (process.state() != QProcess::Running && !process.bytesAvailable())
            return false;
        process.waitForReadyRead(200);
        output += QString::fromUtf8(process.readAll());
        const auto match = listening.match(output);
        if (match.hasMatch()) {
            port = match.captured(1).toInt();
            // Keep the pipe drained while the test runs.
            QObject::connect(&process, &QProcess::readyRead, &process,
                             [this] { output += QString::fromUtf8(process.readAll()); });
            return port > 0;
        }
    }
    return false;
}

SimProcess::~SimProcess()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
