#pragma once
// A management server peer driven by the test: listens on 127.0.0.1, records every message the
// client sends (and the raw bytes, per connection), answers scripted requests, and delivers its
// replies whole, in two halves or one byte at a time, optionally with junk before each reply.
//
// Split deliveries are paced by the client's socket: the next piece goes out only after the
// client has read the previous one, so every piece reaches the client in a read of its own.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <deque>

class QTcpSocket;

class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    enum class Delivery { Whole, Halves, Bytes };

    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // port 0: any free port. False when the port cannot be taken.
    bool listen(quint16 port = 0);
    // Stops accepting (the current connection, if any, stays).
    void stopListening();
    quint16 port() const { return m_port; }

    // Replies sent each time exactly this request arrives (replaces an earlier script line).
    void answer(const QString &request, const QStringList &replies);
    void forget(const QString &request);

    void setDelivery(Delivery delivery) { m_delivery = delivery; }
    void setGarbage(bool on) { m_garbage = on; }
    // The client's socket; its reads pace the split deliveries.
    void pacedBy(QTcpSocket *clientSocket);

    // Queues one reply on the current connection, delivered as set above.
    void send(const QString &text);
    // Queues bytes exactly as given (no junk, no splitting).
    void sendRaw(const QByteArray &bytes);
    // The peer closes the connection; reset: drops it with a reset instead, as a crashed
    // server would.
    void dropClient(bool reset = false);
    // Nothing is waiting to be written.
    bool idle() const { return m_queue.empty() && !m_waitingForRead; }
    bool clientConnected() const;
    // Separate writes made so far (a split delivery makes one per piece).
    int writes() const { return m_writes; }

    // Connections accepted so far; index 0 is the first.
    int connectionCount() const { return int(m_connections.size()); }
    QByteArray raw(int connection) const;
    QStringList messages(int connection) const;
    // Every message of every connection, in arrival order.
    QStringList allMessages() const;

signals:
    void connectionAccepted(int connection);
    void messageReceived(int connection, const QString &message);
    void clientClosed(int connection);

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray raw;
        QByteArray unparsed;
        QStringList messages;
    };

    void onNewConnection();
    void onReadyRead(int index);
    void enqueue(const QByteArray &bytes, bool split);
    void pump();
    void clientRead();
    QByteArray nextJunk();

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Connection> m_connections;
    QHash<QString, QStringList> m_script;
    Delivery m_delivery = Delivery::Whole;
    bool m_garbage = false;
    int m_junkIndex = 0;
    std::deque<QByteArray> m_queue;
    bool m_waitingForRead = false;
    int m_writes = 0;
    QPointer<QTcpSocket> m_reader;
};
