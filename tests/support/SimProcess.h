#pragma once
// Runs the built talvex-sim for a test: "--port 0" plus further arguments, waits for its
// "listening on PORT" line and stops it with the object. The one simulator starter of the tests.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess
{
public:
    QProcess process;
    QTemporaryDir workDir;
    QString output; // everything it printed, stdout and stderr as they came
    int port = 0;

    // $TALVEX_BIN_DIR/talvex-sim.
    static QString program();
    static bool built(); // program() is there to run

    // False, with output holding what the simulator said, when it did not come up in time.
    // It runs in workDir, or in folder for a test that looks at what it leaves there or hands
    // files from one run to the next.
    bool start(const QStringList &arguments = {}, int timeoutMs = 20000);
    bool start(const QStringList &arguments, const QString &folder, int timeoutMs = 20000);

    // Waits until a printed line contains text; false once the simulator has ended or time is up.
    bool waitForLine(const QString &text, int timeoutMs = 5000);

    // Terminates it (it removes its pseudo-terminal link on the way out) and waits for the end.
    void stop();

    ~SimProcess();

private:
    void readOutput();
};

// Skips the test function when talvex-sim has not been built.
#define SKIP_UNLESS_SIM_BUILT()                                                                              \
    do {                                                                                                     \
        if (!SimProcess::built())                                                                            \
            QSKIP("talvex-sim is not built");                                                                \
    } while (0)
