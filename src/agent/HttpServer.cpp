/*
 * Accepts TCP connections, reads one request head from each, answers it and closes. A new socket
 * gets a record with its own reader and deadline; incoming bytes go to that reader until it
 * reports a complete or invalid head, and then either a route's handler or an error page supplies
 * the one response. While the server lives, records are freed when their socket reports
 * disconnected, which is where answered, timed-out and abandoned connections all end. Everything
 * runs from signals on the event loop, so a slow handler holds up the other connections.
 */
#include "HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct HttpServer::Connection {
    HttpRequestReader reader;
    QTimer *idle = nullptr; // the socket's child: it goes with the socket, never inside its own tick
    // Set before the response is written, so that bytes arriving while the socket closes cannot
    // bring a second one.
    bool answered = false;
    explicit Connection(qsizetype maxBytes) : reader(maxBytes) {}
};

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer()
{
    // The sockets outlive this loop as children of m_server. Their signals to this object are cut
    // first, so the disconnected handler cannot change the map or free a record again.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        delete it.value();
    }
}

void HttpServer::route(const QByteArray &path, Route handler)
{
    m_routes.insert(path, std::move(handler));
}

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QByteArray HttpServer::statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

QByteArray HttpServer::responseBytes(const HttpResponse &response, const QByteArray &extraHeaders)
{
    // The length counts the bytes of the body. extraHeaders must be whole lines, each with its own
    // CRLF, because the blank line that ends the head follows directly.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + statusText(response.status) +
                     "\r\nContent-Type: " + response.contentType +
                     "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    return out + response.body;
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= maxConnections) {
            // Turned away at once: a scraper retries, a flood gets nothing to hold on to.
            socket->abort();
            socket->deleteLater();
            emit connectionRefused();
            continue;
        }
        auto *c = new Connection(maxRequestBytes);
        m_connections.insert(socket, c);
        // From the accept, not from the last read: a peer that trickles its request in a byte at
        // a time is dropped as one that sends nothing.
        c->idle = new QTimer(socket);
        c->idle->setSingleShot(true);
        c->idle->setInterval(idleMs);
        // The abort leads to the disconnected handler below, which frees the record. Its
        // deleteLater keeps the socket and this timer alive until the tick has returned.
        connect(c->idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete m_connections.take(socket);
            socket->deleteLater();
        });
        c->idle->start();
        // Bytes that came in before readyRead was connected may not be signalled again, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void HttpServer::readFrom(QTcpSocket *socket)
{
    Connection *c = m_connections.value(socket);
    if (!c)
        return;
    if (c->answered) {
        socket->readAll(); // after the answer nothing more is read
        return;
    }
    const HttpRequestReader::State state = c->reader.feed(socket->readAll());
    if (state == HttpRequestReader::State::Incomplete)
        return;
    c->answered = true;
    if (state == HttpRequestReader::State::Invalid) {
        finish(socket, {c->reader.errorStatus(), "text/plain; charset=utf-8",
                        statusText(c->reader.errorStatus()) + '\n'});
        return;
    }
    answer(socket, c->reader.request());
}

void HttpServer::answer(QTcpSocket *socket, const HttpRequest &request)
{
    // Tested before the path, so a POST to an unknown path gets 405 and not 404. The comparison is
    // case-sensitive: "get" is refused too.
    if (request.method != "GET") {
        finish(socket, {405, "text/plain; charset=utf-8", "Only GET is served.\n"}, "Allow: GET\r\n");
        return;
    }
    // The path has lost its query already, so "/metrics?x=1" finds "/metrics"; "/metrics/" does
    // not.
    const auto it = m_routes.constFind(request.path);
    if (it == m_routes.constEnd()) {
        finish(socket, {404, "text/plain; charset=utf-8", "Not found.\n"});
        return;
    }
    finish(socket, (*it)());
}

void HttpServer::finish(QTcpSocket *socket, const HttpResponse &response, const QByteArray &extraHeaders)
{
    socket->write(responseBytes(response, extraHeaders));
    // Closes once the answer is written; the deadline still ends a peer that never reads.
    socket->disconnectFromHost();
}
