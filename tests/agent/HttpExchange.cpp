/*
 * Sends raw bytes over a fresh local connection and collects the reply until the peer closes or
 * five seconds pass; httpGet then cuts status and body out of it.
 */
#include "HttpExchange.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

QByteArray httpExchange(quint16 port, const QByteArray &request)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(request);
    // Waiting through the event loop lets a server in this same thread answer.
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += s.readAll();
            return s.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return answer + s.readAll();
}

QByteArray httpGet(quint16 port, const QByteArray &path, int *status)
{
    const QByteArray answer = httpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    if (status)
        *status = answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    const qsizetype split = answer.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : answer.mid(split + 4);
}
