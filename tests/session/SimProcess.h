#pragma once
// Runs talvex-sim for a test: "--port 0" and optional further arguments, waits for its
// "listening on PORT" line and stops it at the end.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class SimProcess
{
public:
    QProcess process;
    QTemporaryDir workDir;
    QString output;
    int port = 0;

    static QString program()
    {
        const QString bin = qEnvironmentVariable("TALVEX_BIN_DIR");
        return QDir(bin.isEmpty() ? QStringLiteral(".") : bin).absoluteFilePath(QStringLiteral("talvex-sim"));
    }

    // False with output holding what the simulator said when it did not come up in time.
    bool start(const QStringList &arguments = {}, int timeoutMs = 20000)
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
                return port > 0;
            }
        }
        return false;
    }

    ~SimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
};
