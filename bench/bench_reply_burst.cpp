// Bursts of small replies written at once by a peer on its own thread and socket, the real main
// window at the other end with a tree of 100,000 boosters: the time from the write until the
// client sends the request that a probe reply written after the burst asks for ("*1501*" ->
// "*1502*"), and the longest event-loop turn of the GUI thread meanwhile.
// Targets: 1,000 site-state replies of 40 boosters worked off within 100 ms (bar 500 ms), no
// turn over 50 ms; 1,000 relayed answers as fast as before (about 25 ms). The kind of reply must
// not matter.
#include "BenchFleet.h"
#include "BenchWindowMain.h"
#include "BenchRelay.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <limits>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kAccounts = 2000;
constexpr int kReplies = 1000;
constexpr int kItems = 40;
// Accounts the site-state replies go round, so that each booster is listed ten times in a burst.
constexpr int kStateAccounts = 100;
const QByteArray kProbe = "*1501*";
const QByteArray kAnswer = "*1502*";

// The server side: accepts one connection, writes a burst and the probe in one go and times
// until the client's answer to the probe has come.
class Peer
{
public:
    Peer()
    {
        m_home.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_server = new QTcpServer(&m_home);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, &m_home, [this] {
                    m_socket = m_server->nextPendingConnection();
                    QObject::connect(m_socket, &QTcpSocket::readyRead, &m_home, [this] { read(); });
                    m_connected = true;
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~Peer()
    {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    bool connected() const { return m_connected; }

    // Writes text and the probe; done runs on the peer's thread with the nanoseconds until the
    // answer.
    void burst(const QByteArray &text, std::function<void(qint64)> done)
    {
        QMetaObject::invokeMethod(&m_home, [this, text, done = std::move(done)] {
            m_received.clear();
            m_done = done;
            m_clock.start();
            m_socket->write(text + kProbe);
        });
    }

private:
    void read()
    {
        m_received += m_socket->readAll();
        if (m_done && m_received.contains(kAnswer))
            std::exchange(m_done, nullptr)(m_clock.nsecsElapsed());
    }

    QThread m_thread;
    QObject m_home;
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    quint16 m_port = 0;
    std::atomic<bool> m_connected = false;
    QByteArray m_received;
    QElapsedTimer m_clock;
    std::function<void(qint64)> m_done;
};

QByteArray SiteStateBurst()
{
    QByteArray out;
    for (int i = 0; i < kReplies; ++i) {
        const int account = i % kStateAccounts;
        QString reply = QStringLiteral("*12");
        for (int b = 0; b < kItems; ++b) {
            const bool online = (i / kStateAccounts + b) % 2 == 1;
            reply += BenchFleet::Code(account, b) + QLatin1Char('@') +
                     QStringLiteral("%1").arg(1 + b % 20, 2, 10, QLatin1Char('0')) +
                     (online ? QStringLiteral("&01,") : QStringLiteral("&00,"));
        }
        reply += QStringLiteral("#500*");
        out += reply.toLatin1();
    }
    return out;
}

QByteArray RelayBurst()
{
    return BenchRelayReply().toLatin1().repeated(kReplies);
}

struct Client {
    SessionState session;
    TfrmMain window{session, BenchCatalog()};
    Peer peer;

    Client()
    {
        session.SuperUser = true;
        session.SuperOperateUserName = QStringLiteral("admin");
        session.OperateEquipmentCode = QStringLiteral("B200");
        session.OperateEquipmentType = QStringLiteral("03");
        const BenchFleet::Fleet fleet = BenchFleet::Make(kAccounts);
        // The tree made at once; how it is loaded is bench_tree's figure.
        const qsizetype offThread = EquipmentTree::offThreadChars;
        EquipmentTree::offThreadChars = std::numeric_limits<qsizetype>::max();
        window.ServerCdsLoadAllUserEquipment1(fleet.boosters);
        window.ServerCdsLoadAllUserEquipment2(fleet.accounts);
        window.SiteLineState(fleet.online);
        EquipmentTree::offThreadChars = offThread;

        session.RemoteMode = true;
        session.ServerPort = peer.port();
        ServerLink &link = window.serverLink();
        QEventLoop loop;
        QObject::connect(&link, &ServerLink::connectFinished, &loop, &QEventLoop::quit);
        link.beginConnect(QStringLiteral("127.0.0.1"));
        if (link.isConnecting())
            loop.exec();
        while (!peer.connected())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

Client &TheClient()
{
    static Client *c = new Client;
    return *c;
}

// The longest gap between the ticks of a 1 ms timer on the GUI thread while the burst is
// worked off.
void RunBurst(benchmark::State &state, const QByteArray &burst)
{
    Client &c = TheClient();
    if (!c.window.serverLink().isConnected()) {
        state.SkipWithError("no connection to the peer");
        return;
    }
    qint64 longestTurnNs = 0;
    qint64 slowestNs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer turn;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestTurnNs = std::max(longestTurnNs, turn.nsecsElapsed());
            turn.start();
        });
        std::atomic<qint64> took = 0;
        turn.start();
        tick.start();
        c.peer.burst(burst, [&loop, &took](qint64 ns) {
            took = ns;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        tick.stop();
        longestTurnNs = std::max(longestTurnNs, turn.nsecsElapsed());
        slowestNs = std::max<qint64>(slowestNs, took);
        state.SetIterationTime(double(took) / 1e9);
    }
    state.counters["slowest_ms"] = double(slowestNs) / 1e6;
    state.counters["longest_turn_ms"] = double(longestTurnNs) / 1e6;
    state.counters["replies"] = kReplies;
}

void BM_SiteStateBurst(benchmark::State &state)
{
    static const QByteArray burst = SiteStateBurst();
    RunBurst(state, burst);
    state.SetLabel("1,000 x 40 boosters; target 100 ms (bar 500), turns <= 50 ms");
}
BENCHMARK(BM_SiteStateBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_RelayBurst(benchmark::State &state)
{
    static const QByteArray burst = RelayBurst();
    RunBurst(state, burst);
    state.SetLabel("1,000 relayed answers; kept at about 25 ms");
}
BENCHMARK(BM_RelayBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
