#pragma once
// One client connection: cuts its requests, answers them and sends the replies, applying the
// faults asked for on the command line.

#include "RequestHandler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QStringConverter>
#include <QTimer>
#include <deque>

class QTcpSocket;

struct FaultOptions {
    int dropAfter = 0;    // close after this many replies (0: never)
    bool split = false;   // every message in small random pieces
    bool garbage = false; // junk between messages
    int delayMs = 0;      // every reply this much later
};

// What one connection may hold and how long it may stay silent.
struct ConnectionLimits {
    int loginTimeoutMs = 10000;          // not logged in for this long closes (0: never)
    int idleTimeoutMs = 300000;          // no complete request for this long closes (0: never)
    qsizetype maxRequest = 1024 * 1024;  // characters of one request, complete or not
    // Bytes of messages the peer has not taken yet, beyond the largest of them: one reply
    // travels whole however long, the limit is for a peer that does not read.
    qint64 maxUnsent = 16 * 1024 * 1024;
};

// The input all connections hold together (text not cut into requests yet, and what the socket
// has read but the connection not yet taken). A connection that takes it over the limit is closed.
struct InputBudget {
    qint64 used = 0;
    qint64 limit = 64 * 1024 * 1024;
};

class SimConnection : public QObject
{
    Q_OBJECT
public:
    SimConnection(QTcpSocket *socket, int id, RequestHandler &handler, const FaultOptions &faults,
                  const ConnectionLimits &limits, InputBudget &budget, QStringConverter::Encoding encoding,
                  QObject *parent = nullptr);
    ~SimConnection() override;

    SimSession &session() { return m_session; }
    // Sends one complete message (reply or unsolicited), with the faults applied.
    void send(const QString &message);
    // Logs why and closes at once, dropping what was not sent.
    void closeFor(const QString &why);

signals:
    void closed(SimConnection *connection);

private:
    void onReadyRead();
    void pump();
    void schedule();
    // Emits closed once, whether the peer or the simulator ended the connection.
    void announceClosed();
    // Runs the login clock while the session is not logged in.
    void watchLogin();
    // Replies queued or handed to the socket and not yet taken by the system.
    qint64 unsent() const;
    // Of those bytes, the ones that count against maxUnsent: all but the largest message.
    qint64 overLimit(qint64 bytes);
    // Forgets the messages queued and not handed to the socket yet.
    void discardQueue();
    // Goes on with the requests left for later once the replies are under the limit again.
    void resumeWhenDrained();
    // Accounts what the connection holds in the shared budget.
    void updateHeld();

    struct Chunk {
        qint64 due;
        QByteArray bytes;
        bool endsMessage;
    };

    QTcpSocket *m_socket;
    RequestHandler &m_handler;
    FaultOptions m_faults;
    ConnectionLimits m_limits;
    InputBudget &m_budget;
    qint64 m_held = 0;
    qint64 m_queuedBytes = 0;
    bool m_closing = false;
    bool m_backlog = false; // requests cut but not answered: the replies were over the limit
    QTimer m_loginTimer;
    QTimer m_idleTimer;
    QTimer m_readTimer;
    SimSession m_session;
    MessageCutter m_cutter;
    QStringDecoder m_decoder;
    QStringEncoder m_encoder;
    std::deque<Chunk> m_queue;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QRandomGenerator m_random;
    int m_sent = 0;
    bool m_dropping = false;
    bool m_announced = false;
    // Messages not fully taken by the system that may still be the largest of those: each is
    // larger than every later one. end: bytes handed over up to its last one.
    struct Handed {
        qint64 end;
        qint64 size;
    };
    std::deque<Handed> m_largest;
    qint64 m_handed = 0; // bytes of all messages handed to the queue
};
