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

class SimConnection : public QObject
{
    Q_OBJECT
public:
    SimConnection(QTcpSocket *socket, int id, RequestHandler &handler, const FaultOptions &faults,
                  QStringConverter::Encoding encoding, QObject *parent = nullptr);
    ~SimConnection() override;

    SimSession &session() { return m_session; }
    // Sends one complete message (reply or unsolicited), with the faults applied.
    void send(const QString &message);

signals:
    void closed(SimConnection *connection);

private:
    void onReadyRead();
    void pump();
    void schedule();

    struct Chunk {
        qint64 due;
        QByteArray bytes;
        bool endsMessage;
    };

    QTcpSocket *m_socket;
    RequestHandler &m_handler;
    FaultOptions m_faults;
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
};
