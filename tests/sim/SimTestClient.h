#pragma once
// A small client of the simulator for the tests: starts talvex-sim, speaks its text protocol.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <optional>

// One talvex-sim process on a free port, in its own working directory.
class SimProcess
{
public:
    ~SimProcess();
    // Starts talvex-sim with --port 0 and the given arguments; waits for "listening on PORT".
    bool start(const QStringList &arguments, const QString &workDir, QString *error = nullptr);
    quint16 port() const { return m_port; }
    // Output lines so far (after the listening line).
    QStringList output();
    // Waits until a line containing text has been printed.
    bool waitForLine(const QString &text, int ms = 5000);
    void stop();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_pending;
    QStringList m_lines;
};

struct Reply {
    QString code;
    QString body;
};

class SimClient
{
public:
    bool connectTo(quint16 port, int ms = 5000);
    void send(const QString &message); // a complete "*...*" message
    // The next reply whose code is code (others are kept), or nothing after ms.
    std::optional<Reply> waitFor(const QString &code, int ms = 5000);
    // Sends message and waits for its reply code.
    std::optional<Reply> ask(const QString &message, const QString &code, int ms = 5000);
    // Replies received but not yet taken.
    QList<Reply> &received() { return m_replies; }
    // Sends a keep-alive and waits for its echo: every reply to earlier requests is in by then.
    bool sync(int ms = 5000);
    bool waitForDisconnect(int ms = 5000);
    QTcpSocket &socket() { return m_socket; }

private:
    void readAvailable();
    QTcpSocket m_socket;
    QString m_buffer;
    QList<Reply> m_replies;
    int m_syncCount = 0;
};

// Rows of a list reply, split on "##@@" then ";@".
QList<QStringList> ListRows(const QString &body);
