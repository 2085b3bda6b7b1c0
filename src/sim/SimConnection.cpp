/*
 * Carries one client connection: bytes from the socket are decoded, cut into requests and given to
 * the handler, and the replies pass through a timed queue back to the socket. The queue is where
 * the configured faults act, by delaying, splitting or dropping output and putting junk before it.
 * Reading pauses while too much output is unsent and resumes as the socket drains. Input held here
 * counts against a budget shared by the connections, and timers limit the wait for a login and for
 * the next request. Once m_closing is set, nothing more is read or queued.
 */
#include "SimConnection.h"

#include "PublicU.h"
#include "SimLog.h"
#include "SqliteDb.h"

#include <QTcpSocket>

namespace
{
// Input taken from the socket per turn of the event loop, so that one busy peer cannot keep the
// others waiting; the socket itself reads at most this much ahead.
constexpr qint64 ReadChunk = 64 * 1024;
constexpr qint64 SocketReadAhead = 256 * 1024;
constexpr int RequestsPerTurn = 256;

QString mebibytes(qint64 bytes)
{
    // Four significant digits: 1572864 bytes become "1.5 MiB".
    return QString::number(double(bytes) / (1024 * 1024), 'g', 4) + QStringLiteral(" MiB");
}
} // namespace

// The random generator is seeded from the id, so the same connection number meets the same
// sequence of junk and piece lengths in every run.
SimConnection::SimConnection(QTcpSocket *socket, int id, RequestHandler &handler, const FaultOptions &faults,
                             const ConnectionLimits &limits, InputBudget &budget,
                             QStringConverter::Encoding encoding, QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(handler), m_faults(faults), m_limits(limits),
      m_budget(budget), m_decoder(encoding), m_encoder(encoding), m_random(quint32(id) * 7919u + 17u)
{
    m_session.id = id;
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setReadBufferSize(SocketReadAhead);
    m_clock.start();
    m_timer.setSingleShot(true);
    // Pieces of a split reply are due one millisecond apart, which a coarse timer would blur.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SimConnection::pump);
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, &SimConnection::onReadyRead);
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        closeFor(QStringLiteral("not logged in within %1 s (--login-timeout)")
                     .arg(double(m_limits.loginTimeoutMs) / 1000));
    });
    watchLogin();
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        closeFor(QStringLiteral("no complete request for %1 s (--idle-timeout)")
                     .arg(double(m_limits.idleTimeoutMs) / 1000));
    });
    // Starts with the connection and again only after a complete request, so a peer that trickles
    // single bytes does not extend it.
    if (m_limits.idleTimeoutMs > 0)
        m_idleTimer.start(m_limits.idleTimeoutMs);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &SimConnection::resumeWhenDrained);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        SimLog::line(QStringLiteral("#%1 disconnected").arg(m_session.id));
        m_closing = true;
        m_loginTimer.stop();
        m_idleTimer.stop();
        m_readTimer.stop();
        announceClosed();
    });
    SimLog::line(QStringLiteral("#%1 connected from %2:%3")
                     .arg(id)
                     .arg(m_socket->peerAddress().toString())
                     .arg(m_socket->peerPort()));
}

// Gives back what this connection still holds of the shared budget. After closeFor() that is 0, so
// nothing is returned twice.
SimConnection::~SimConnection()
{
    m_budget.used -= m_held;
}

// The flags are set before abort(), because the socket can emit disconnected from within that call
// and the handlers must already see the connection as closing. Unsent replies are lost.
void SimConnection::closeFor(const QString &why)
{
    if (m_closing)
        return;
    SimLog::always(QStringLiteral("#%1 closed: %2").arg(m_session.id).arg(why));
    m_closing = true;
    m_dropping = true;
    discardQueue();
    m_timer.stop();
    m_loginTimer.stop();
    m_idleTimer.stop();
    m_readTimer.stop();
    m_budget.used -= m_held;
    m_held = 0;
    m_cutter = MessageCutter();
    m_socket->abort();
    announceClosed();
}

// Reached from closeFor() and from the disconnected signal, often both for one closure; the flag
// keeps closed() to a single emission.
void SimConnection::announceClosed()
{
    if (m_announced)
        return;
    m_announced = true;
    emit closed(this);
}

// A running timer is left alone, so failed logins do not push the deadline back. A session that
// loses its login starts a new one.
void SimConnection::watchLogin()
{
    if (m_session.loggedIn || m_limits.loginTimeoutMs <= 0)
        m_loginTimer.stop();
    else if (!m_loginTimer.isActive())
        m_loginTimer.start(m_limits.loginTimeoutMs);
}

// m_handed counts the bytes accepted for sending. Those still queued will not go out, so they are
// taken off again; otherwise overLimit() would believe the peer had taken them.
void SimConnection::discardQueue()
{
    m_handed -= m_queuedBytes;
    m_queue.clear();
    m_queuedBytes = 0;
    m_largest.clear();
}

// Only the difference goes into the shared sum: from 500 held to 300, used drops by 200 and the
// shares of other connections stay untouched.
void SimConnection::updateHeld()
{
    const qint64 held = m_cutter.pendingSize() + m_socket->bytesAvailable();
    m_budget.used += held - m_held;
    m_held = held;
}

qint64 SimConnection::unsent() const
{
    return m_socket->bytesToWrite() + m_queuedBytes;
}

// Tells how far bytes exceed the largest message not yet fully taken, so one huge reply alone does
// not count as a peer that fails to read. After messages of 100, 900 and 300 with 1250 unsent, 50
// are taken, the largest is 900 and the result is 350. Once 1000 are taken, the entry of 900 goes
// and 300 counts.
qint64 SimConnection::overLimit(qint64 bytes)
{
    const qint64 taken = m_handed - unsent();
    while (!m_largest.empty() && m_largest.front().end <= taken)
        m_largest.pop_front();
    return bytes - (m_largest.empty() ? 0 : m_largest.front().size);
}

// Goes through the timer instead of calling onReadyRead() directly, so that the event loop can
// serve other connections in between.
void SimConnection::resumeWhenDrained()
{
    if (m_backlog && !m_closing && overLimit(unsent()) <= m_limits.maxUnsent)
        m_readTimer.start(0);
}

void SimConnection::onReadyRead()
{
    if (m_closing)
        return;
    // Requests cut but left for later are answered before more input is taken.
    if (!m_backlog) {
        // The decoder keeps its state between calls, so a character whose bytes fall into two
        // chunks is still decoded whole.
        const QByteArray bytes = m_socket->read(ReadChunk);
        if (!bytes.isEmpty())
            m_cutter.append(m_decoder.decode(bytes));
    }
    m_backlog = false;
    bool complete = false;
    int answered = 0;
    while (auto request = m_cutter.next()) {
        complete = true;
        if (request->body.size() + 4 > m_limits.maxRequest) {
            closeFor(QStringLiteral("request %1 larger than %2")
                         .arg(request->code, mebibytes(m_limits.maxRequest)));
            return;
        }
        SimLog::line(QStringLiteral("#%1 -> %2").arg(m_session.id).arg(RequestHandler::loggable(*request)));
        // A failing data file costs this request its reply, not the server its life.
        const auto failed = [&](const QString &why) {
            const QString text =
                QStringLiteral("#%1 failed %2: %3").arg(m_session.id).arg(request->code, why);
            qCWarning(lcSim).noquote() << text;
            SimLog::line(text);
        };
        QStringList replies;
        try {
            replies = m_handler.handle(m_session, *request);
        } catch (const ESqliteError &e) {
            failed(e.text());
        } catch (const EConvertError &e) {
            failed(e.text());
        }
        for (const QString &reply : std::as_const(replies))
            send(reply);
        // Handling the request may have closed this connection, for example when the super user
        // suspends the account in use here.
        if (m_closing)
            return;
        watchLogin();
        // The peer gets its replies before it may ask for more, and the other connections their
        // turn after a good number of its requests.
        if (overLimit(unsent()) > m_limits.maxUnsent || ++answered >= RequestsPerTurn) {
            // The remaining requests stay in the cutter. With the flag set, the next turn answers
            // them before it reads from the socket.
            m_backlog = true;
            break;
        }
    }
    if (complete && m_limits.idleTimeoutMs > 0)
        m_idleTimer.start(m_limits.idleTimeoutMs);
    if (m_backlog) {
        // Starts the next turn at once if the output is low enough; otherwise bytesWritten or
        // pump() does so later.
        resumeWhenDrained();
        return;
    }
    // The loop has taken out every complete request by now, so what is pending belongs to a single
    // unfinished one.
    if (m_cutter.pendingSize() > m_limits.maxRequest) {
        closeFor(QStringLiteral("unfinished request larger than %1").arg(mebibytes(m_limits.maxRequest)));
        return;
    }
    // Must come before the comparison, which needs this connection's current share. The connection
    // that finds the total exceeded is the one closed.
    updateHeld();
    if (m_budget.used > m_budget.limit) {
        closeFor(QStringLiteral("all connections together hold %1 of input, over %2")
                     .arg(mebibytes(m_budget.used), mebibytes(m_budget.limit)));
        return;
    }
    // readyRead comes only with new data, so what is left beyond one chunk needs a turn of its
    // own.
    if (m_socket->bytesAvailable() > 0)
        m_readTimer.start(0);
}

void SimConnection::send(const QString &message)
{
    if (m_dropping || m_closing)
        return;
    SimLog::line(QStringLiteral("#%1 <- %2").arg(m_session.id).arg(SimLog::shorten(message)));
    const qint64 due = m_clock.elapsed() + m_faults.delayMs;
    const qint64 queuedBefore = m_queuedBytes;
    // Puts 1 to 11 junk characters ahead of the message. The set holds no star, so junk cannot
    // look like the start of a message, and the chunk is not marked as a message end, so it does
    // not count for dropAfter.
    if (m_faults.garbage) {
        static const char junk[] = "abcdefghijklmnopqrstuvwxyz0123456789 \r\n\t#@&^%;~";
        QByteArray bytes;
        const int n = int(m_random.bounded(1, 12));
        for (int i = 0; i < n; ++i)
            bytes.append(junk[m_random.bounded(int(sizeof junk - 1))]);
        m_queue.push_back({due, bytes, false});
        m_queuedBytes += bytes.size();
    }
    const QByteArray bytes = m_encoder.encode(message);
    if (m_faults.split) {
        qint64 at = due;
        // Small pieces, but not more than about a hundred for a long list.
        const int largest = int(qMax<qsizetype>(7, bytes.size() / 50));
        // A reply of 5000 bytes is cut into pieces of 1 to 100 bytes, about a hundred of them on
        // average. Only the last piece is marked as the end of the message.
        for (qsizetype pos = 0; pos < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(bytes.size() - pos, m_random.bounded(1, largest + 1));
            m_queue.push_back({at, bytes.mid(pos, n), pos + n == bytes.size()});
            m_queuedBytes += n;
            pos += n;
            at += 1; // separate writes, so the pieces travel apart
        }
    } else {
        m_queue.push_back({due, bytes, true});
        m_queuedBytes += bytes.size();
    }
    const qint64 size = m_queuedBytes - queuedBefore;
    m_handed += size;
    // Earlier messages that are no larger can go, since they are taken before this one and cannot
    // be the largest again. Sizes therefore fall from front to back, and overLimit() finds the
    // largest in front.
    while (!m_largest.empty() && m_largest.back().size <= size)
        m_largest.pop_back();
    m_largest.push_back({m_handed, size});
    schedule();
}

// Only the front of the queue sets the time. A new message due earlier than the last pieces of a
// split one still waits behind them, which keeps the replies in order.
void SimConnection::schedule()
{
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = qMax<qint64>(0, m_queue.front().due - m_clock.elapsed());
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(int(wait));
}

void SimConnection::pump()
{
    const qint64 now = m_clock.elapsed();
    bool wrote = false;
    while (!m_queue.empty() && m_queue.front().due <= now && !m_dropping) {
        const Chunk chunk = m_queue.front();
        m_queue.pop_front();
        m_queuedBytes -= chunk.bytes.size();
        m_socket->write(chunk.bytes);
        wrote = true;
        if (m_faults.split)
            m_socket->flush();
        // Counts whole replies, not pieces or junk: with dropAfter 3 the connection ends after the
        // last piece of the third reply, and later ones are discarded.
        if (chunk.endsMessage && m_faults.dropAfter > 0 && ++m_sent >= m_faults.dropAfter) {
            SimLog::line(
                QStringLiteral("#%1 closing after %2 replies (--drop-after)").arg(m_session.id).arg(m_sent));
            m_dropping = true;
            discardQueue();
            m_socket->disconnectFromHost(); // writes what is buffered first
        }
        if (m_faults.split)
            break; // one piece per turn
    }
    if (wrote && !m_faults.split)
        m_socket->flush();
    // What the system would not take stays with the socket: the peer is not reading.
    if (const qint64 over = overLimit(m_socket->bytesToWrite()); over > m_limits.maxUnsent) {
        // Only bytes already given to the socket count here. Replies that wait in the queue for
        // their delay are not held against the peer.
        closeFor(QStringLiteral("the peer does not take its replies: %1 unsent, %2 of it beyond the "
                                "largest reply, over %3")
                     .arg(mebibytes(m_socket->bytesToWrite()), mebibytes(over), mebibytes(m_limits.maxUnsent)));
        return;
    }
    resumeWhenDrained();
    if (!m_dropping)
        schedule();
}
