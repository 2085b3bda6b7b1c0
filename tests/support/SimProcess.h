#pragma once
// Runs the built talvex-sim for a test: "--port 0" plus further arguments, waits for its
// "listening on PORT" line and stops it with the object.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess
{
public:
    QProcess process;
    QTemporaryDir workDir;
    QString output; // everything it printed, for failure messages
    int port = 0;

    // $TALVEX_BIN_DIR/talvex-sim.
    static QString program();

    // False, with output holding what the simulator said, when it did not come up in time.
    bool start(const QStringList &arguments = {}, int timeoutMs = 20000);

    ~SimProcess();
};
