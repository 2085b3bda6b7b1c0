#pragma once
// A small client of the simulator for the tests: speaks its text protocol (SimProcess starts it).

#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <optional>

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
