/*
 * Serves fixed pages from a hash over loopback, one request per connection. Each new socket
 * collects its bytes until the blank line that ends the headers, then gets the page for its path,
 * or a 404, and is closed. Fill pages and call start() before using host().
 */
#pragma once
// A web server on 127.0.0.1 for the browser tests: every path it knows answers a fixed page.

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class LocalWebServer : public QTcpServer
{
public:
    QHash<QByteArray, QByteArray> pages; // path -> HTML
    int requests = 0;

    // Port 0 lets the system pick a free port, so host() is meaningful only after this succeeds.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_buffers[socket] += socket->readAll();
            const QByteArray &request = m_buffers[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            // "GET /next HTTP/1.1" yields "/next". It must be copied before the remove below,
            // since request refers to the buffer entry.
            const QByteArray path = request.split(' ').value(1);
            m_buffers.remove(socket);
            ++requests;
            const auto page = pages.constFind(path);
            const QByteArray body = page == pages.constEnd() ? QByteArray("<html>no page</html>") : *page;
            socket->write((page == pages.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                          QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ") +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
