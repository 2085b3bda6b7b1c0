/*
 * Sends text messages to the simulator over a local socket and sorts the replies by their
 * two-character code. Received text collects in one buffer, is cut at the stars into replies, and
 * stays queued until a wait takes the first one with the wanted code. Waiting blocks the caller
 * and ends early when the connection is lost.
 */
#include "SimClient.h"

#include <QDeadlineTimer>

bool SimClient::connectTo(quint16 port, int ms)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return m_socket.waitForConnected(ms);
}

void SimClient::send(const QString &message)
{
    m_socket.write(message.toUtf8());
    m_socket.flush();
}

void SimClient::readAvailable()
{
    m_buffer += QString::fromUtf8(m_socket.readAll());
    for (;;) {
        const qsizetype a = m_buffer.indexOf(QLatin1Char('*'));
        if (a < 0) {
            m_buffer.clear();
            return;
        }
        const qsizetype b = m_buffer.indexOf(QLatin1Char('*'), a + 1);
        if (b < 0) {
            m_buffer.remove(0, a);
            return;
        }
        const QString inner = m_buffer.mid(a + 1, b - a - 1).trimmed();
        // Too short for a code, so the second star may open the next message and is kept:
        // "*1**41x*" still yields 41 with body "x".
        if (inner.size() < 2) {
            m_buffer.remove(0, b);
            continue;
        }
        m_buffer.remove(0, b + 1);
        m_replies.append({inner.left(2).toUpper(), inner.mid(2).trimmed()});
    }
}

std::optional<Reply> SimClient::waitFor(const QString &code, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        readAvailable();
        for (qsizetype i = 0; i < m_replies.size(); ++i)
            if (m_replies[i].code == code)
                return m_replies.takeAt(i);
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return std::nullopt;
        // At least 1 ms, because a negative time would make Qt wait without limit.
        m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

std::optional<Reply> SimClient::ask(const QString &message, const QString &code, int ms)
{
    send(message);
    return waitFor(code, ms);
}

bool SimClient::sync(int ms)
{
    const QString token = QStringLiteral("SYNC%1").arg(++m_syncCount);
    send(QStringLiteral("*41") + token + QLatin1Char('*'));
    const QDeadlineTimer deadline(ms);
    // Echoes of earlier, timed-out syncs carry other tokens and are dropped here. The deadline
    // covers the whole loop.
    while (auto r = waitFor(QStringLiteral("41"), int(qMax<qint64>(1, deadline.remainingTime()))))
        if (r->body == token)
            return true;
    return false;
}

bool SimClient::waitForDisconnect(int ms)
{
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    return m_socket.waitForDisconnected(ms);
}

QList<QStringList> ListRows(const QString &body)
{
    QList<QStringList> rows;
    for (const QString &row : body.split(QStringLiteral("##@@")))
        if (!row.isEmpty())
            rows << row.split(QStringLiteral(";@"));
    return rows;
}
