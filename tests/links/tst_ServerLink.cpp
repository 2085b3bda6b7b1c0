// The server connection against a small in-process peer: dispatch by code, bursts worked off in
// time slices, nested event loops in handlers, the receive bound, re-login after a drop,
// keep-alive, the offline hook, and the wire encoding.
#include "LinkConnect.h"
#include "LinksTests.h"
#include "PublicU.h"
#include "ServerLink.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace
{
// Accepts connections and keeps what each one sent.
class Peer : public QObject
{
public:
    Peer()
    {
        // Port 0 lets the system pick a free port. A test must copy server.serverPort() into
        // ServerPort before it connects the link.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                sockets.append(s);
                received.append(QByteArray());
                // The index is captured by value. Bytes of an older connection therefore keep
                // going to their own entry after a newer one was accepted.
                const int i = int(sockets.size()) - 1;
                connect(s, &QTcpSocket::readyRead, this, [this, s, i] { received[i] += s->readAll(); });
            }
        });
    }
    // Null until the first connection has been accepted, and again once that socket object is
    // gone, since QPointer clears itself.
    QTcpSocket *last() const { return sockets.isEmpty() ? nullptr : sockets.last().data(); }
    QString lastText() const { return received.isEmpty() ? QString() : QString::fromUtf8(received.last()); }
    // Needs an accepted connection because last() is used unchecked. Tests wait with
    // QTRY_VERIFY(peer.last()) first: the link's side can be connected before this side has run
    // newConnection.
    void send(const QByteArray &bytes)
    {
        last()->write(bytes);
        // Hands the bytes to the system now instead of at the next turn of the event loop.
        last()->flush();
    }

    QTcpServer server;
    // The server owns these sockets as its children. Destroying the Peer closes them too, which
    // offlineAfterSecondFailedAttempt uses to take the server away.
    QList<QPointer<QTcpSocket>> sockets;
    QList<QByteArray> received;
};

struct Recorder {
    QStringList calls;
    // The returned handler keeps a pointer to this Recorder, so the Recorder must stay in place as
    // long as replies can be dispatched. A reply "*0901*" handled under the tag "09" is recorded
    // as "09:01".
    ServerLink::Handler handler(const QString &tag)
    {
        return [this, tag](const QString &p) { calls << tag + QLatin1Char(':') + p; };
    }
};
} // namespace

class TestServerLink : public QObject
{
    Q_OBJECT
private slots:
    void repeatedDropsBackOff();
    void dispatchByCode_data();
    void dispatchByCode();
    void splitAcrossReads_data();
    void splitAcrossReads();
    void burstInOneWrite_data();
    void burstInOneWrite();
    void nestedLoopHoldsLaterReplies_data();
    void nestedLoopHoldsLaterReplies();
    void receiveBound_data();
    void receiveBound();
    void batchHandler_data();
    void batchHandler();
    void heldBatchWaitsForRelease();
    void handlerFailureDropsOnlyItsReply();
    void noticesAreLogged_data();
    void noticesAreLogged();
    void connectAndSend();
    void connectFailsFast();
    void reloginAfterDrop_data();
    void reloginAfterDrop();
    void offlineAfterSecondFailedAttempt();
    void keepAlive();
    void wireEncodingAcrossReads();
};

void TestServerLink::dispatchByCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls"); // handler calls of one tick, in order
    QTest::newRow("login result") << "*0901*" << QStringList{"09:01"};
    QTest::newRow("lower-case code") << "*0a00*" << QStringList{"0A:00"};
    // A reply whose code cannot be read must still be taken out of the buffer, or it would block
    // the one behind it.
    QTest::newRow("non-hex code consumed") << "*ZZ01**0902*" << QStringList{"09:02"};
    QTest::newRow("unknown code dropped") << "*7701**0903*" << QStringList{"09:03"};
    QTest::newRow("all-accounts part passes through") << "*1503abc*" << QStringList{"15:03abc"};
    // One star too many stands between the second and third reply. It must be skipped, not taken
    // as the opening of a reply that swallows "0903".
    QTest::newRow("every reply of the buffer, in order")
        << "*0901**0A02***0903*" << QStringList{"09:01", "0A:02", "09:03"};
}

void TestServerLink::dispatchByCode()
{
    QFETCH(QString, text);
    QFETCH(QStringList, calls);
    SessionState session;
    ServerLink link(session);
    Recorder rec;
    link.registerHandler(0x09, rec.handler("09"));
    link.registerHandler(0x0A, rec.handler("0A"));
    link.registerHandler(0x15, rec.handler("15"));
    link.appendReceived(text);
    link.timRecPackageTimer();
    QCOMPARE(rec.calls, calls);
    QVERIFY(link.RecServerPackStr().isEmpty());
    QVERIFY(!link.replySliceTimer->isActive());
    link.timRecPackageTimer();
    QCOMPARE(rec.calls, calls);
}

void TestServerLink::splitAcrossReads_data()
{
    QTest::addColumn<QStringList>("pieces");
    // The lists are cumulative. For "*0901**0" and "902*" the first entry is "09:01" and the
    // second "09:01 09:02", which shows that the finished reply was delivered without waiting for
    // the split one.
    QTest::addColumn<QStringList>("after"); // all handler calls after each piece, joined by " "
    QTest::newRow("reply in two") << QStringList{"*12A@01&01,", "#500*"}
                                  << QStringList{"", "12:A@01&01,#500"};
    QTest::newRow("split after the opening star") << QStringList{"*", "0901*"} << QStringList{"", "09:01"};
    QTest::newRow("second reply split")
        << QStringList{"*0901**0", "902*"} << QStringList{"09:01", "09:01 09:02"};
    // Characters before the first star belong to no reply and are dropped. The rest grows from
    // "*09" to "*090" to "*0903*", and only the last state is complete.
    QTest::newRow("junk, then a reply over three reads")
        << QStringList{"xyz*09", "0", "3*"} << QStringList{"", "", "09:03"};
    QTest::newRow("closing star alone") << QStringList{"*0904", "*"} << QStringList{"", "09:04"};
}

void TestServerLink::splitAcrossReads()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, after);
    SessionState session;
    ServerLink link(session);
    Recorder rec;
    link.registerHandler(0x09, rec.handler("09"));
    link.registerHandler(0x12, rec.handler("12"));
    QStringList seen;
    for (const QString &piece : pieces) {
        link.appendReceived(piece);
        link.workOffReplies();
        seen << rec.calls.join(' ');
    }
    QCOMPARE(seen, after);
    QVERIFY(link.RecServerPackStr().isEmpty());
}

void TestServerLink::burstInOneWrite_data()
{
    QTest::addColumn<int>("sliceMs");
    QTest::addColumn<bool>("onePerSlice");
    QTest::newRow("default slice") << int(ServerLink::kReplySliceMs) << false;
    // With no time to spend, a slice must still handle one reply, otherwise the burst would never
    // get done.
    QTest::newRow("zero slice: one reply per slice") << 0 << true;
}

void TestServerLink::burstInOneWrite()
{
    QFETCH(int, sliceMs);
    QFETCH(bool, onePerSlice);
    SessionState session;
    constexpr int kBurst = 1000;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    session.OperateUserName = "demo";
    ServerLink link(session);
    link.replySliceMs = sliceMs;
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY(peer.last());

    // A turn is one read event or one slice continuation; the link's own slots run first.
    int turn = 0;
    QObject scope;
    connect(link.ClientSocket, &QTcpSocket::readyRead, &scope, [&] { ++turn; });
    connect(link.replySliceTimer, &QTimer::timeout, &scope, [&] { ++turn; });
    QStringList order;
    QSet<int> turnsUsed;
    link.registerHandler(0x12, [&](const QString &p) {
        order << p;
        turnsUsed.insert(turn);
    });
    QSignalSpy reLoggedIn(&link, &ServerLink::reLoggedIn);
    connect(&link, &ServerLink::reLoggedIn, &scope, [&] {
        order << "re-login";
        turnsUsed.insert(turn);
    });

    QByteArray burst;
    QStringList expected;
    for (int i = 0; i < kBurst; ++i) {
        burst += "*12#" + QByteArray::number(i) + "*";
        expected << "#" + QString::number(i);
    }
    burst += "*1600*";
    expected << "re-login";
    peer.send(burst);

    QTRY_COMPARE_WITH_TIMEOUT(order.size(), qsizetype(kBurst + 1), 60000);
    QCOMPARE(order, expected);
    QCOMPARE(reLoggedIn.size(), 1);
    QTRY_COMPARE(peer.lastText(), QStringLiteral("*10demo*"));
    QVERIFY(link.RecServerPackStr().isEmpty());
    QVERIFY(!link.timRecPackage->isActive()); // no tick was needed
    if (onePerSlice)
        QCOMPARE(turnsUsed.size(), qsizetype(kBurst + 1));
    else
        QVERIFY2(turnsUsed.size() <= 100, qPrintable(QString::number(turnsUsed.size())));
}

void TestServerLink::nestedLoopHoldsLaterReplies_data()
{
    QTest::addColumn<int>("sliceMs");
    QTest::newRow("default slice") << int(ServerLink::kReplySliceMs);
    QTest::newRow("zero slice") << 0;
}

void TestServerLink::nestedLoopHoldsLaterReplies()
{
    QFETCH(int, sliceMs);
    SessionState session;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    ServerLink link(session);
    link.replySliceMs = sliceMs;
    link.timRecPackage->setInterval(1);
    link.timRecPackage->start();
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY(peer.last());

    QStringList calls;
    bool inside = false;
    QStringList dispatchedInside;
    bool laterArrived = false;
    int ticksInside = 0;
    connect(&link, &ServerLink::replyDispatched, this, [&](const QString &code, const QString &p) {
        if (inside)
            dispatchedInside << code + ":" + p;
    });
    link.registerHandler(0x09, [&](const QString &p) { calls << "09:" + p; });
    link.registerHandler(0x07, [&](const QString &p) {
        calls << "begin 07:" + p;
        if (p != "01")
            return;
        // As a modal box does: a nested loop while more replies come in and the tick fires.
        const QScopedValueRollback<bool> nested(inside, true);
        QEventLoop loop;
        auto check = [&] {
            laterArrived = link.RecServerPackStr().contains("*0903*");
            if (laterArrived && ticksInside >= 2)
                loop.quit();
        };
        QObject scope;
        connect(link.timRecPackage, &QTimer::timeout, &scope, [&] {
            ++ticksInside;
            check();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        peer.send("*0902**0702**0903*");
        loop.exec();
        calls << "end 07:" + p;
    });

    peer.send("*0701**0901*");
    QTRY_COMPARE(calls.size(), 6);
    QVERIFY(laterArrived);
    QVERIFY(ticksInside >= 2);
    QCOMPARE(dispatchedInside, QStringList());
    QCOMPARE(calls, QStringList({"begin 07:01", "end 07:01", "09:01", "09:02", "begin 07:02", "09:03"}));
    QVERIFY(link.RecServerPackStr().isEmpty());
    QVERIFY(!link.isDispatching());
}

void TestServerLink::receiveBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("handled");
    QTest::addColumn<int>("droppedChars"); // 0: the connection stays

    const QByteArray tail(2000, 'a');
    QTest::newRow("no star at all") << tail << QStringList{} << 2000;
    QTest::newRow("unfinished reply after a complete one")
        << "*0901**12" + tail << QStringList{"09:01"} << 2003;
    QByteArray many;
    QStringList all;
    for (int i = 0; i < 300; ++i) {
        many += "*09" + QByteArray::number(i) + "*";
        all << "09:" + QString::number(i);
    }
    QTest::newRow("complete replies beyond the bound stay") << many << all << 0;
    // Equipment lists have a bound of their own (5000 here).
    QTest::newRow("list beyond the bound, within the list bound")
        << "*1501" + tail + "*" << QStringList{"15:01" + QString::fromLatin1(tail)} << 0;
    QTest::newRow("unfinished list beyond the list bound")
        << "*1501" + tail.repeated(3) << QStringList{} << 6005;
    QTest::newRow("list bound only for the reply being received")
        << "*1501**12" + tail << QStringList{"15:01"} << 2003;
}

void TestServerLink::receiveBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, handled);
    QFETCH(int, droppedChars);
    SessionState session;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    session.RemoteMode = true;
    ServerLink link(session);
    link.maxPending = 1000;
    link.maxListPending = 5000;
    link.timTryConnect->setInterval(20);
    QStringList log;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int) { log << t; });
    Recorder rec;
    link.registerHandler(0x09, rec.handler("09"));
    link.registerHandler(0x15, rec.handler("15"));
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY(peer.last());
    QSignalSpy dropped(&link, &ServerLink::connectionDropped);

    peer.send(bytes);
    if (droppedChars > 0) {
        QTRY_COMPARE(dropped.size(), 1);
        QVERIFY(log.contains(
            QString("Server sent %1 characters without a complete reply; reconnecting").arg(droppedChars)));
        QVERIFY(log.contains("Server connection lost"));
        QVERIFY(link.RecServerPackStr().isEmpty());
        // The reconnect countdown runs: the peer sees a second connection.
        QTRY_COMPARE(peer.sockets.size(), 2);
        QTRY_VERIFY(link.isConnected());
    } else {
        QTRY_COMPARE(rec.calls.size(), handled.size());
        QVERIFY(link.isConnected());
        QCOMPARE(dropped.size(), 0);
        QCOMPARE(peer.sockets.size(), 1);
    }
    QCOMPARE(rec.calls, handled);
}

void TestServerLink::batchHandler_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sliceMs");
    QTest::addColumn<QStringList>("calls"); // a batch: "12:" and its payloads joined by "|"
    QTest::newRow("consecutive replies together") << "*12A**12B**12C*" << 5 << QStringList{"12:A|B|C"};
    QTest::newRow("another code ends the batch")
        << "*12A**12B**0901**12C*" << 5 << QStringList{"12:A|B", "09:01", "12:C"};
    QTest::newRow("short pieces between them") << "*12A***12B* x *12C*" << 5 << QStringList{"12:A|B|C"};
    QTest::newRow("a used-up slice ends the batch")
        << "*12A**12B**12C*" << 0 << QStringList{"12:A", "12:B", "12:C"};
    QTest::newRow("unfinished reply after the batch") << "*12A**12B**12C" << 5 << QStringList{"12:A|B"};
    // The limit is 4 characters of payload.
    QTest::newRow("a long reply alone")
        << "*12A**12 BBBB**12C**12DDD*" << 5 << QStringList{"12:A", "12:BBBB", "12:C|DDD"};
}

void TestServerLink::batchHandler()
{
    QFETCH(QString, text);
    QFETCH(int, sliceMs);
    QFETCH(QStringList, calls);
    SessionState session;
    ServerLink link(session);
    link.replySliceMs = sliceMs;
    Recorder rec;
    link.registerHandler(0x09, rec.handler("09"));
    link.registerBatchHandler(
        0x12,
        [&rec](const QList<QString> &payloads) {
            rec.calls << "12:" + QStringList(payloads).join(QLatin1Char('|'));
        },
        4);
    QStringList dispatched;
    connect(&link, &ServerLink::replyDispatched, this,
            [&](const QString &code, const QString &payload) { dispatched << code + ':' + payload; });
    link.appendReceived(text);
    link.timRecPackageTimer();
    QTRY_COMPARE(rec.calls, calls);
    // Observers hear of every reply on its own, in order.
    QStringList each;
    for (const QString &c : calls)
        for (const QString &p : c.mid(3).split(QLatin1Char('|')))
            each << c.left(3) + p;
    QTRY_COMPARE(dispatched, each);
}

void TestServerLink::heldBatchWaitsForRelease()
{
    SessionState session;
    ServerLink link(session);
    QStringList calls;
    link.registerBatchHandler(
        0x12,
        [&](const QList<QString> &payloads) {
            calls << "12:" + QStringList(payloads).join(QLatin1Char('|'));
            link.holdReplies();
        },
        100);
    link.registerHandler(0x09, [&](const QString &p) { calls << "09:" + p; });
    QStringList dispatched;
    connect(&link, &ServerLink::replyDispatched, this,
            [&](const QString &code, const QString &payload) { dispatched << code + ':' + payload; });
    link.appendReceived("*12A**12B**0901*");
    link.timRecPackageTimer();
    QCOMPARE(calls, QStringList{"12:A|B"});
    QVERIFY(dispatched.isEmpty());
    QVERIFY(link.isHolding());
    link.releaseReplies();
    QCOMPARE(dispatched, QStringList({"12:A", "12:B"}));
    QTRY_COMPARE(calls, QStringList({"12:A|B", "09:01"}));
    QCOMPARE(dispatched, QStringList({"12:A", "12:B", "09:01"}));
    // A plain handler takes the code back: one call per reply.
    link.registerHandler(0x12, [&](const QString &p) { calls << "12:" + p; });
    calls.clear();
    link.appendReceived("*12D**12E*");
    link.timRecPackageTimer();
    QCOMPARE(calls, QStringList({"12:D", "12:E"}));
}

void TestServerLink::handlerFailureDropsOnlyItsReply()
{
    SessionState session;
    ServerLink link(session);
    Recorder rec;
    link.registerHandler(0x07, [](const QString &) { throw EConvertError(QStringLiteral("bad reply")); });
    link.registerHandler(0x09, rec.handler("09"));
    link.appendReceived("*07x**0901*");
    link.timRecPackageTimer();
    QCOMPARE(rec.calls, QStringList{"09:01"});
}

// No handler is registered here: the link itself turns codes 21 and 41 into log lines. A 41 reply
// that repeats the body of the keep-alive request gives the short line, while any other body, such
// as "ABC", is added after a colon.
void TestServerLink::noticesAreLogged_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("notice as it came") << "*21Maintenance at noon*"
                                       << "Maintenance at noon";
    QTest::newRow("keep-alive echo") << "*419B979709236D*"
                                     << "Keep-alive answered by the server";
    QTest::newRow("keep-alive with another body") << "*41ABC*"
                                                  << "Keep-alive answered by the server: ABC";
}

void TestServerLink::noticesAreLogged()
{
    QFETCH(QString, reply);
    QFETCH(QString, line);
    SessionState session;
    ServerLink link(session);
    QList<QPair<QString, int>> lines;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int c) { lines.append({t, c}); });
    link.appendReceived(reply);
    link.timRecPackageTimer();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].first, line);
    QCOMPARE(lines[0].second, LogColour::Normal);
}

void TestServerLink::connectAndSend()
{
    SessionState session;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    ServerLink link(session);
    Recorder rec;
    link.registerHandler(0x09, rec.handler("09"));
    QStringList log;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int) { log << t; });
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QCOMPARE(link.armed(), 1);
    QCOMPARE(log, QStringList{"Server Connected"});
    QTRY_VERIFY(peer.last());
    // The first connection sends no re-login.
    link.SendText("*09demo;@demo*");
    QTRY_COMPARE(peer.lastText(), QStringLiteral("*09demo;@demo*"));
    // The read dispatches it: no tick runs here.
    peer.send("*0901*");
    QTRY_COMPARE(rec.calls, QStringList{"09:01"});
    QVERIFY(link.RecServerPackStr().isEmpty());
}

void TestServerLink::connectFailsFast()
{
    SessionState session;
    // A port nobody listens on: refused at once, the wait ends without using all its polls.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    session.ServerPort = probe.serverPort();
    probe.close();
    ServerLink link(session);
    link.connectPollMs = 2000;
    QElapsedTimer t;
    t.start();
    QVERIFY(!connectAndWait(link, "127.0.0.1"));
    QCOMPARE(link.armed(), 0);
    QVERIFY(!link.isConnected());
    QVERIFY(!link.timTryConnect->isActive());
    QVERIFY(t.elapsed() < 10000);
}

// The result "00" leads to the ordinary user's list request and "10" to the first part of the
// all-accounts list. The super user logs in again under SuperOperateUserName, so "admin" appears
// in place of "demo". After "04" nothing more is sent.
void TestServerLink::reloginAfterDrop_data()
{
    QTest::addColumn<bool>("super");
    QTest::addColumn<QString>("relogin");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("reload"); // "" : nothing sent after the result
    QTest::addColumn<bool>("superAfter");
    QTest::newRow("ordinary") << false << "*16demo;@pw*"
                              << "00"
                              << "*10demo*" << false;
    QTest::newRow("super user") << true << "*16admin;@pw*"
                                << "10"
                                << "*1501*" << true;
    QTest::newRow("rejected") << false << "*16demo;@pw*"
                              << "04"
                              << "" << false;
}

void TestServerLink::repeatedDropsBackOff()
{
    SessionState session;
    // A server that closes every connection soon after it is made.
    Peer peer;
    connect(&peer.server, &QTcpServer::newConnection, &peer.server, [&peer] {
        QTimer::singleShot(5, &peer.server, [&peer] { peer.last()->disconnectFromHost(); });
    });
    session.ServerPort = peer.server.serverPort();
    session.RemoteMode = true;
    ServerLink link(session);
    link.timTryConnect->setInterval(20);
    link.backoff = ReconnectBackoff(10, 80, 60000);
    QStringList red;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int c) {
        if (c == LogColour::Red)
            red << t;
    });
    QSignalSpy delayed(&link, &ServerLink::reconnectDelayed);
    QSignalSpy dropped(&link, &ServerLink::connectionDropped);
    QList<int> waits;
    connect(&link, &ServerLink::reconnectDelayed, &link, [&] { waits << link.timTryConnect->interval(); });
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 6, 10000);
    link.stopRemote();

    // Drop 1 waits the normal 20 ms; drops 2..6 wait 20, 20, 40, 80, 80 (10 ms doubling, capped).
    QVERIFY(delayed.size() >= 5);
    QCOMPARE(waits.mid(0, 5), (QList<int>{20, 20, 40, 80, 80}));
    QCOMPARE(delayed[0][0].toString(), "Server closed the connection 2 times in 1 minute; next attempt in 1 s");
    QCOMPARE(delayed[4][0].toString(), "Server closed the connection 6 times in 1 minute; next attempt in 1 s");
    QVERIFY(red.contains(delayed[4][0].toString()));
    QCOMPARE(link.timTryConnect->interval(), 20); // the normal interval is back after a longer wait
    QCOMPARE(link.backoff.drops(), 0);            // a link stopped on purpose starts afresh
}

void TestServerLink::reloginAfterDrop()
{
    QFETCH(bool, super);
    QFETCH(QString, relogin);
    QFETCH(QString, result);
    QFETCH(QString, reload);
    QFETCH(bool, superAfter);
    SessionState session;

    Peer peer;
    session.ServerPort = peer.server.serverPort();
    session.OperateUserName = "demo";
    session.OperatePassword = "pw";
    session.SuperUser = super;
    session.SuperOperateUserName = "admin";

    ServerLink link(session);
    link.timTryConnect->setInterval(20);
    link.timRecPackage->setInterval(10);
    link.timRecPackage->start();
    QList<QPair<QString, int>> log;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int c) { log.append({t, c}); });
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_COMPARE(peer.sockets.size(), 1);

    QSignalSpy dropped(&link, &ServerLink::connectionDropped);
    QSignalSpy connected(&link, &ServerLink::connected);
    QSignalSpy reLoggedIn(&link, &ServerLink::reLoggedIn);
    peer.last()->disconnectFromHost();
    QVERIFY(dropped.wait(5000));
    QCOMPARE(log.value(1), (QPair<QString, int>("Server connection lost", LogColour::Red)));
    QVERIFY(link.timTryConnect->isActive() || connected.size() > 0);
    QVERIFY(connected.wait(5000));
    QCOMPARE(connected.last().at(0).toBool(), true);
    QTRY_COMPARE(peer.sockets.size(), 2);
    QTRY_COMPARE(peer.lastText(), relogin);

    peer.send(("*16" + result + "*").toUtf8());
    if (reload.isEmpty()) {
        // Nothing visible: once the reply is consumed, the next message follows the re-login.
        QSignalSpy dispatched(&link, &ServerLink::replyDispatched);
        QVERIFY(dispatched.wait(5000));
        link.timKeepConnectTimer();
        QTRY_COMPARE(peer.lastText(), relogin + "*419B979709236D*");
    } else {
        QTRY_COMPARE(peer.lastText(), relogin + reload);
        QCOMPARE(link.attemptCount(), 0);
    }
    QCOMPARE(session.SuperUser, superAfter);
    QCOMPARE(reLoggedIn.size(), reload.isEmpty() ? 0 : 1);
    // One drop, one line: the new connection was made at the first attempt.
    QCOMPARE(dropped.size(), 1);
    QStringList texts;
    for (const auto &l : log)
        texts << l.first;
    QCOMPARE(texts, QStringList({"Server Connected", "Server connection lost", "Server Connected"}));
}

void TestServerLink::offlineAfterSecondFailedAttempt()
{
    SessionState session;
    auto peer = std::make_unique<Peer>();
    session.ServerPort = peer->server.serverPort();
    ServerLink link(session);
    link.timTryConnect->setInterval(20);
    int lost = 0;
    int attemptsAtLoss = -1;
    int attempts = 0;
    int startedAtLoss = -1;
    QObject::connect(&link, &ServerLink::connectionLost, [&] {
        ++lost;
        attemptsAtLoss = link.attemptCount();
        startedAtLoss = attempts;
    });
    QStringList log;
    QObject::connect(&link, &ServerLink::logLine, [&](const QString &t, int) { log << t; });
    QSignalSpy dropped(&link, &ServerLink::connectionDropped);
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_COMPARE(peer->sockets.size(), 1);
    connect(link.ClientSocket, &QTcpSocket::stateChanged, this, [&](QAbstractSocket::SocketState st) {
        if (st == QAbstractSocket::ConnectingState)
            ++attempts;
    });
    peer.reset(); // the server goes away: the link drops and every attempt is refused

    QTRY_COMPARE(lost, 1);
    QCOMPARE(attemptsAtLoss, ServerLink::kFailuresBeforeOffline);
    QCOMPARE(startedAtLoss, ServerLink::kFailuresBeforeOffline);
    // Attempts go on without limit, the hook is not repeated.
    QTRY_VERIFY(attempts >= 6);
    QCOMPARE(lost, 1);
    QCOMPARE(link.attemptCount(), 3);
    // The drop is told once; refused attempts are no further drops.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(log.count("Server connection lost"), 1);
    QVERIFY(link.timTryConnect->isActive() ||
            link.ClientSocket->state() != QAbstractSocket::UnconnectedState);
}

void TestServerLink::keepAlive()
{
    SessionState session;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    ServerLink link(session);
    QCOMPARE(link.timKeepConnect->objectName(), QStringLiteral("timKeepConnect"));
    QCOMPARE(link.timKeepConnect->interval(), 100000);
    QCOMPARE(link.timRecPackage->interval(), 300);
    QCOMPARE(link.timTryConnect->interval(), 8000);
    QVERIFY(!link.timKeepConnect->isActive());
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY(peer.last());
    link.timKeepConnect->setInterval(60);
    link.timKeepConnect->start();
    QTRY_COMPARE(peer.lastText(), QStringLiteral("*419B979709236D*"));
}

void TestServerLink::wireEncodingAcrossReads()
{
    SessionState session;
    Peer peer;
    session.ServerPort = peer.server.serverPort();
    ServerLink link(session, "UTF-8");
    QCOMPARE(link.wireEncoding(), QStringLiteral("UTF-8"));
    QVERIFY(!link.setWireEncoding("no-such-encoding"));
    QVERIFY(link.setWireEncoding("UTF-8"));
    Recorder rec;
    link.registerHandler(0x21, rec.handler("21"));
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    QTRY_VERIFY(peer.last());
    const QByteArray bytes = QStringLiteral("*21Grüße*").toUtf8();
    const qsizetype cut = bytes.indexOf('\xC3') + 1; // inside the two-byte ü
    peer.send(bytes.left(cut));
    QTRY_COMPARE(link.RecServerPackStr(), QStringLiteral("*21Gr"));
    QVERIFY(rec.calls.isEmpty());
    peer.send(bytes.mid(cut));
    QTRY_COMPARE(rec.calls, QStringList{QStringLiteral("21:Grüße")});
    QVERIFY(link.RecServerPackStr().isEmpty());

    link.SendText(QStringLiteral("*07demo;@Süd*"));
    QTRY_COMPARE(peer.lastText(), QStringLiteral("*07demo;@Süd*"));
}

TALVEX_TEST_CLASS(TestServerLink)
#include "tst_ServerLink.moc"
