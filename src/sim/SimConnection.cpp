#include "SimConnection.h"

#include "PublicU.h"
#include "SimLog.h"
#include "SqliteDb.h"

#include <QTcpSocket>

namespace
{
// A request larger than this is not a client speaking the protocol.
constexpr qsizetype MaxPending = 16 * 1024 * 1024;
} // namespace

SimConnection::SimConnection(QTcpSocket *socket, int id, RequestHandler &handler, const FaultOptions &faults,
                             QStringConverter::Encoding encoding, QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(handler), m_faults(faults), m_decoder(encoding),
      m_encoder(encoding), m_random(quint32(id) * 7919u + 17u)
{
    m_session.id = id;
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SimConnection::pump);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        SimLog::line(QStringLiteral("#%1 disconnected").arg(m_session.id));
        emit closed(this);
    });
    SimLog::line(QStringLiteral("#%1 connected from %2:%3")
                     .arg(id)
                     .arg(m_socket->peerAddress().toString())
                     .arg(m_socket->peerPort()));
}

SimConnection::~SimConnection() = default;

void SimConnection::onReadyRead()
{
    m_cutter.append(m_decoder.decode(m_socket->readAll()));
    while (auto request = m_cutter.next()) {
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
    }
    if (m_cutter.pending().size() > MaxPending) {
        SimLog::line(QStringLiteral("#%1 request too long, closing").arg(m_session.id));
        m_socket->abort();
    }
}

void SimConnection::send(const QString &message)
{
    if (m_dropping)
        return;
    SimLog::line(QStringLiteral("#%1 <- %2").arg(m_session.id).arg(SimLog::shorten(message)));
    const qint64 due = m_clock.elapsed() + m_faults.delayMs;
    if (m_faults.garbage) {
        static const char junk[] = "abcdefghijklmnopqrstuvwxyz0123456789 \r\n\t#@&^%;~";
        QByteArray bytes;
        const int n = int(m_random.bounded(1, 12));
        for (int i = 0; i < n; ++i)
            bytes.append(junk[m_random.bounded(int(sizeof junk - 1))]);
        m_queue.push_back({due, bytes, false});
    }
    const QByteArray bytes = m_encoder.encode(message);
    if (m_faults.split) {
        qint64 at = due;
        // Small pieces, but not more than about a hundred for a long list.
        const int largest = int(qMax<qsizetype>(7, bytes.size() / 50));
        for (qsizetype pos = 0; pos < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(bytes.size() - pos, m_random.bounded(1, largest + 1));
            m_queue.push_back({at, bytes.mid(pos, n), pos + n == bytes.size()});
            pos += n;
            at += 1; // separate writes, so the pieces travel apart
        }
    } else {
        m_queue.push_back({due, bytes, true});
    }
    schedule();
}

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
        m_socket->write(chunk.bytes);
        wrote = true;
        if (m_faults.split)
            m_socket->flush();
        if (chunk.endsMessage && m_faults.dropAfter > 0 && ++m_sent >= m_faults.dropAfter) {
            SimLog::line(
                QStringLiteral("#%1 closing after %2 replies (--drop-after)").arg(m_session.id).arg(m_sent));
            m_dropping = true;
            m_queue.clear();
            m_socket->disconnectFromHost(); // writes what is buffered first
        }
        if (m_faults.split)
            break; // one piece per turn
    }
    if (wrote && !m_faults.split)
        m_socket->flush();
    if (!m_dropping)
        schedule();
}
