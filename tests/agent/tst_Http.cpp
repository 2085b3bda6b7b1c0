// The request reader (whole and in pieces) and the bounded server around it.
#include "HttpExchange.h"
#include "HttpRequestReader.h"
#include "HttpServer.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using State = HttpRequestReader::State;
Q_DECLARE_METATYPE(HttpRequestReader::State)

class TestHttpRequestReader : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        const QByteArray scrape =
            "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:9712\r\nAccept: text/plain\r\n\r\n";
        QTest::newRow("scrape") << scrape << State::Complete << 0 << QByteArray("GET")
                                << QByteArray("/metrics");
        QTest::newRow("query string") << QByteArray("GET /metrics?x=1 HTTP/1.0\r\n\r\n") << State::Complete
                                      << 0 << QByteArray("GET") << QByteArray("/metrics");
        QTest::newRow("bare line feeds")
            << QByteArray("GET /healthz HTTP/1.1\nHost: a\n\n") << State::Complete << 0 << QByteArray("GET")
            << QByteArray("/healthz");
        QTest::newRow("blank lines first") << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n") << State::Complete
                                           << 0 << QByteArray("GET") << QByteArray("/");
        QTest::newRow("other method read")
            << QByteArray("POST /metrics HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc") << State::Complete << 0
            << QByteArray("POST") << QByteArray("/metrics");
        QTest::newRow("head not ended") << QByteArray("GET /metrics HTTP/1.1\r\nHost: a\r\n")
                                        << State::Incomplete << 0 << QByteArray() << QByteArray();
        QTest::newRow("no version") << QByteArray("GET /metrics\r\n\r\n") << State::Invalid << 400
                                    << QByteArray() << QByteArray();
        QTest::newRow("two blanks") << QByteArray("GET  /metrics HTTP/1.1\r\n\r\n") << State::Invalid << 400
                                    << QByteArray() << QByteArray();
        QTest::newRow("HTTP/2 text") << QByteArray("GET / HTTP/2.0\r\n\r\n") << State::Invalid << 505
                                     << QByteArray() << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("GET / FTP/1.0\r\n\r\n") << State::Invalid << 400
                                  << QByteArray() << QByteArray();
        QTest::newRow("control in target") << QByteArray("GET /a\x01 HTTP/1.1\r\n\r\n") << State::Invalid
                                           << 400 << QByteArray() << QByteArray();
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << State::Invalid
                                       << 400 << QByteArray() << QByteArray();
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost\r\n\r\n")
                                              << State::Invalid << 400 << QByteArray() << QByteArray();
        QTest::newRow("NUL in header value") << (QByteArray("GET / HTTP/1.1\r\nX: a") + char(0) + "b\r\n\r\n")
                                             << State::Invalid << 400 << QByteArray() << QByteArray();
        QTest::newRow("method not a token")
            << QByteArray("G(T / HTTP/1.1\r\n\r\n") << State::Invalid << 400 << QByteArray() << QByteArray();
        QTest::newRow("head too large")
            << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n") << State::Invalid
            << 431 << QByteArray() << QByteArray();
        QTest::newRow("endless line")
            << QByteArray(9000, 'G') << State::Invalid << 431 << QByteArray() << QByteArray();
    }
    void reads()
    {
        QFETCH(QByteArray, input);
        QFETCH(State, state);
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // Whole, then byte by byte, then in two halves: the same outcome every way.
        for (int way = 0; way < 3; ++way) {
            HttpRequestReader r;
            State s = State::Incomplete;
            if (way == 0) {
                s = r.feed(input);
            } else if (way == 1) {
                for (char c : input)
                    s = r.feed(QByteArrayView(&c, 1));
            } else {
                r.feed(QByteArrayView(input).first(input.size() / 2));
                s = r.feed(QByteArrayView(input).sliced(input.size() / 2));
            }
            QCOMPARE(s, state);
            QCOMPARE(r.errorStatus(), status);
            QCOMPARE(r.request().method, method);
            QCOMPARE(r.request().path, path);
            QVERIFY(r.size() <= HttpRequestReader::kDefaultMaxBytes);
        }
    }

    void headers()
    {
        HttpRequestReader r;
        QCOMPARE(r.feed("GET / HTTP/1.1\r\nHOST:  example  \r\nX-Empty:\r\n\r\n"), State::Complete);
        QCOMPARE(r.request().headers.size(), 2);
        QCOMPARE(r.request().headers[0], std::make_pair(QByteArray("host"), QByteArray("example")));
        QCOMPARE(r.request().headers[1], std::make_pair(QByteArray("x-empty"), QByteArray()));
        // Once decided, later bytes change nothing.
        QCOMPARE(r.feed("garbage"), State::Complete);
    }
};

class TestHttpServer : public QObject
{
    Q_OBJECT
    HttpServer *server = nullptr;

private slots:
    void init()
    {
        server = new HttpServer;
        server->route("/metrics", [] { return HttpResponse{200, "text/plain; version=0.0.4", "up 1\n"}; });
        QString error;
        QVERIFY2(server->listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    }
    void cleanup() { delete server; }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("metrics") << QByteArray("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")
                                 << QByteArray("HTTP/1.1 200 OK") << QByteArray("up 1\n");
        QTest::newRow("unknown path") << QByteArray("GET /etc/passwd HTTP/1.1\r\n\r\n")
                                      << QByteArray("HTTP/1.1 404 Not Found") << QByteArray("Not found.\n");
        QTest::newRow("dot segments") << QByteArray("GET /metrics/../metrics HTTP/1.1\r\n\r\n")
                                      << QByteArray("HTTP/1.1 404 Not Found") << QByteArray("Not found.\n");
        QTest::newRow("POST") << QByteArray("POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                              << QByteArray("HTTP/1.1 405 Method Not Allowed")
                              << QByteArray("Only GET is served.\n");
        QTest::newRow("HEAD") << QByteArray("HEAD /metrics HTTP/1.1\r\n\r\n")
                              << QByteArray("HTTP/1.1 405 Method Not Allowed")
                              << QByteArray("Only GET is served.\n");
        QTest::newRow("malformed") << QByteArray("GET\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request")
                                   << QByteArray("Bad Request\n");
        QTest::newRow("head too large") << QByteArray("GET /metrics HTTP/1.1\r\nX: " + QByteArray(10000, 'a'))
                                        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large")
                                        << QByteArray("Request Header Fields Too Large\n");
    }
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        QFETCH(QByteArray, body);
        const QByteArray answer = httpExchange(server->port(), request);
        QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.constData());
        const qsizetype split = answer.indexOf("\r\n\r\n");
        QVERIFY(split > 0);
        QCOMPARE(answer.mid(split + 4), body);
        QVERIFY(
            answer.left(split).contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"));
        if (statusLine.contains("405"))
            QVERIFY(answer.left(split).contains("\r\nAllow: GET"));
    }

    void idlePeerIsDropped()
    {
        server->idleMs = 200;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(s.waitForConnected(5000));
        s.write("GET /metrics HTTP/1.1\r\n"); // and then nothing
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 5000);
        QTRY_COMPARE(server->connectionCount(), 0);
    }

    // A request trickled in a byte at a time does not keep its connection past the deadline.
    void tricklingPeerIsDropped()
    {
        server->idleMs = 300;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(s.waitForConnected(5000));
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, &s, [&s] { s.write("X"); });
        trickle.start(50);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 5000);
        QVERIFY(!s.readAll().startsWith("HTTP/1.1 200"));
    }

    void connectionsAreBounded()
    {
        server->maxConnections = 2;
        QSignalSpy refused(server, &HttpServer::connectionRefused);
        QTcpSocket a, b, c;
        for (QTcpSocket *s : {&a, &b}) {
            s->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(s->waitForConnected(5000));
        }
        QTRY_COMPARE(server->connectionCount(), 2);
        c.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(refused.wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), QAbstractSocket::UnconnectedState, 5000);
        // The two held open still get their answer.
        a.write("GET /metrics HTTP/1.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(a.peek(64).startsWith("HTTP/1.1 200 OK"), 5000);
        QTRY_COMPARE(server->connectionCount(), 1);
    }
};

TALVEX_TEST_CLASS(TestHttpRequestReader)
TALVEX_TEST_CLASS(TestHttpServer)
#include "tst_Http.moc"
