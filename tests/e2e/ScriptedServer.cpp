/*
 * Acts as a management server for one client at a time and keeps a record for each connection it
 * has had. Received bytes are cut into messages between asterisks, announced by signal and looked
 * up in the script; the replies go through enqueue(), which splits them, and pump(), which writes
 * them. For split deliveries pump() writes one piece and waits until clientRead() reports that the
 * client's socket was read, so pacedBy() must have been given that socket. Queue and wait flag
 * belong to the latest connection and are cleared when it changes.
 */
#include "ScriptedServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

namespace
{
// Junk a server line may carry: text without "*", stray and doubled "*", a piece too short for
// a code, a blank piece, a code that is not hexadecimal, one that no handler takes and an
// all-accounts reply with an unknown selector.
const char *const kJunk[] = {"noise\r\n", "**",       " \t",         "*ZZ junk*", "*x*",
                             "* *",       "*7Fjunk*", "\r\n#@&^%;~", "*1503abc*"};
} // namespace

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
}

ScriptedServer::~ScriptedServer()
{
    // Aborting emits disconnected, whose handler uses the queue and the connection list; here in
    // the destructor body these members still exist.
    for (Connection &c : m_connections)
        if (c.socket)
            c.socket->abort();
}

bool ScriptedServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // Read back from the socket, since port 0 leaves the choice to the system.
    m_port = m_server.serverPort();
    return true;
}

void ScriptedServer::stopListening()
{
    m_server.close();
}

void ScriptedServer::answer(const QString &request, const QStringList &replies)
{
    m_script.insert(request, replies);
}

void ScriptedServer::forget(const QString &request)
{
    m_script.remove(request);
}

void ScriptedServer::pacedBy(QTcpSocket *clientSocket)
{
    // The old socket is disconnected first, so that reads of a former client cannot release pieces
    // meant for the new one.
    if (m_reader)
        disconnect(m_reader, nullptr, this, nullptr);
    m_reader = clientSocket;
    // Connected after the client's own reader, so the piece has been taken when this runs.
    connect(clientSocket, &QTcpSocket::readyRead, this, &ScriptedServer::clientRead);
}

bool ScriptedServer::clientConnected() const
{
    return !m_connections.isEmpty() && m_connections.last().socket &&
           m_connections.last().socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray ScriptedServer::raw(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].raw
                                                                : QByteArray();
}

QStringList ScriptedServer::messages(int connection) const
{
    return connection >= 0 && connection < m_connections.size() ? m_connections[connection].messages
                                                                : QStringList();
}

QStringList ScriptedServer::allMessages() const
{
    QStringList out;
    for (const Connection &c : m_connections)
        out += c.messages;
    return out;
}

void ScriptedServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // One client at a time: a new connection replaces the old one and its pending output.
        if (!m_connections.isEmpty() && m_connections.last().socket)
            m_connections.last().socket->abort();
        // Also drops what was queued while no client was connected; a new connection starts with
        // nothing pending.
        m_queue.clear();
        m_waitingForRead = false;
        // The handlers keep the index rather than a reference, because appending to the list can
        // move its elements.
        const int index = int(m_connections.size());
        m_connections.append(Connection{socket, {}, {}, {}});
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
        connect(socket, &QTcpSocket::disconnected, this, [this, index] {
            // An older connection may report its end after a newer one has been accepted, and must
            // not wipe the newer one's output.
            if (index == m_connections.size() - 1) {
                m_queue.clear();
                m_waitingForRead = false;
            }
            emit clientClosed(index);
        });
        emit connectionAccepted(index);
    }
}

void ScriptedServer::onReadyRead(int index)
{
    Connection &c = m_connections[index];
    if (!c.socket)
        return;
    const QByteArray bytes = c.socket->readAll();
    c.raw += bytes;
    c.unparsed += bytes;
    QStringList complete;
    for (;;) {
        // "*10demo**0000demo*" gives two messages; "*10de" stays in unparsed until its closing
        // asterisk arrives. Bytes ahead of an opening asterisk are dropped with the message but
        // remain in raw.
        const qsizetype start = c.unparsed.indexOf('*');
        const qsizetype end = start < 0 ? -1 : c.unparsed.indexOf('*', start + 1);
        if (end < 0)
            break;
        complete << QString::fromUtf8(c.unparsed.mid(start, end - start + 1));
        c.unparsed.remove(0, end + 1);
    }
    for (const QString &message : std::as_const(complete)) {
        // Indexed afresh instead of through c: a slot on messageReceived may let a new connection
        // in, which can move the list's elements.
        m_connections[index].messages << message;
        emit messageReceived(index, message);
        // Replies go to the latest connection, so a message from an older one is recorded but not
        // answered. The script is read after the signal, so a slot can still change the answer.
        if (index == m_connections.size() - 1)
            for (const QString &reply : m_script.value(message))
                send(reply);
    }
}

QByteArray ScriptedServer::nextJunk()
{
    // The index runs on across replies and connections, so successive replies get different junk
    // and the table starts over at its end.
    const QByteArray junk(kJunk[m_junkIndex % int(std::size(kJunk))]);
    ++m_junkIndex;
    return junk;
}

void ScriptedServer::send(const QString &text)
{
    const bool split = m_delivery != Delivery::Whole;
    // Junk is an entry of its own, split like the reply; in split deliveries its pieces are paced
    // and counted too.
    if (m_garbage)
        enqueue(nextJunk(), split);
    enqueue(text.toUtf8(), split);
    pump();
}

void ScriptedServer::sendRaw(const QByteArray &bytes)
{
    m_queue.push_back(bytes);
    pump();
}

void ScriptedServer::enqueue(const QByteArray &bytes, bool split)
{
    // A single byte cannot be halved. Five bytes go as 2 and 3; the cut is by bytes and may fall
    // inside a UTF-8 character.
    if (!split || bytes.size() < 2) {
        m_queue.push_back(bytes);
    } else if (m_delivery == Delivery::Halves) {
        const qsizetype half = bytes.size() / 2;
        m_queue.push_back(bytes.left(half));
        m_queue.push_back(bytes.mid(half));
    } else {
        for (char b : bytes)
            m_queue.push_back(QByteArray(1, b));
    }
}

void ScriptedServer::pump()
{
    if (m_connections.isEmpty() || !m_connections.last().socket)
        return;
    QTcpSocket *socket = m_connections.last().socket;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        m_queue.clear();
        return;
    }
    // Without a client socket to watch nothing would ever clear the wait flag, so split pieces
    // then go out unpaced.
    const bool paced = m_delivery != Delivery::Whole && m_reader;
    while (!m_queue.empty() && !m_waitingForRead) {
        socket->write(m_queue.front());
        m_queue.pop_front();
        ++m_writes;
        if (paced) {
            // Hands the piece to the system now, so that the next one is not joined to it in the
            // socket's buffer.
            socket->flush();
            m_waitingForRead = true;
        }
    }
    socket->flush();
}

void ScriptedServer::clientRead()
{
    // Reads that no piece was waiting for, as in whole delivery, change nothing.
    if (!m_waitingForRead)
        return;
    m_waitingForRead = false;
    pump();
}

void ScriptedServer::dropClient(bool reset)
{
    // Pieces not yet written are given up, so a connection can end in the middle of a reply.
    m_queue.clear();
    m_waitingForRead = false;
    if (m_connections.isEmpty() || !m_connections.last().socket)
        return;
    QTcpSocket *socket = m_connections.last().socket;
    if (reset) {
        // No lingering: the close sends a reset rather than the orderly end.
        if (qintptr fd = socket->socketDescriptor(); fd >= 0) {
            // Lingering switched on with a time of zero makes closing the socket discard unsent
            // data and send a reset.
            const struct linger off {
                1, 0
            };
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &off, sizeof off);
        }
        socket->abort();
    } else {
        socket->disconnectFromHost();
    }
}
