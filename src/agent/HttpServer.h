#pragma once
// A small HTTP server for the agent's few fixed pages: one GET per connection, the request head
// size, the number of connections and the time a connection may stay (idleMs from its accept)
// bounded. Nothing is served from files.

#include "HttpRequestReader.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
};

class HttpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaxConnections = 32;
    static constexpr int kDefaultIdleMs = 10000;

    using Route = std::function<HttpResponse()>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // The page at an exact path ("/metrics").
    void route(const QByteArray &path, Route handler);

    // False with *error set when the address cannot be bound.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    int connectionCount() const { return int(m_connections.size()); }

    // Tests shorten or lower these.
    int maxConnections = kDefaultMaxConnections;
    int idleMs = kDefaultIdleMs;
    qsizetype maxRequestBytes = HttpRequestReader::kDefaultMaxBytes;

    static QByteArray statusText(int status);
    static QByteArray responseBytes(const HttpResponse &response, const QByteArray &extraHeaders = {});

signals:
    // A connection was turned away because maxConnections were open.
    void connectionRefused();

private:
    struct Connection;
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    void finish(QTcpSocket *socket, const HttpResponse &response, const QByteArray &extraHeaders = {});

    QTcpServer *m_server = nullptr;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, Connection *> m_connections;
};
