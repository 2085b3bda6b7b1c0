// The agent against talvex-sim: login, the fleet with its alarms on /metrics, webhooks to a
// receiver inside the test, a dropped connection and the re-login, churn, and the server going
// away while the agent keeps serving.
#include "AgentSession.h"
#include "ExpositionParse.h"
#include "HttpExchange.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Takes webhook posts: answers 200 and keeps each JSON body.
class HookReceiver : public QObject
{
public:
    QTcpServer server;
    QList<QJsonObject> events;
    QStringList contentTypes;

    HookReceiver()
    {
        // Port 0 lets the system pick a free port, which url() reads back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/hook").arg(server.serverPort())); }
    QList<QJsonObject> named(const QString &event) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : events)
            if (o.value("event").toString() == event)
                out.append(o);
        return out;
    }

private:
    // A request may arrive in pieces, so the bytes so far are kept in the socket's "data" property
    // and looked at afresh on each call. Nothing is recorded or answered until the body is
    // complete: with the blank line at 100 and a content-length of 12, that takes 116 bytes.
    void read(QTcpSocket *s)
    {
        QByteArray data = s->property("data").toByteArray() + s->readAll();
        s->setProperty("data", data);
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Lower case makes the header search independent of spelling; the stored content types are
        // therefore lower case too.
        const QByteArray head = data.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
        if (data.size() < end + 4 + length)
            return;
        const qsizetype type = head.indexOf("content-type:");
        contentTypes << QString::fromLatin1(
            head.mid(type + 13, head.indexOf('\r', type) - type - 13).trimmed());
        // The 4 skips the blank line behind the headers. A body that is not a JSON object is kept
        // as an empty object.
        events.append(QJsonDocument::fromJson(data.mid(end + 4, length)).object());
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    }
};

ParsedExposition scrape(quint16 port)
{
    return parseExposition(httpGet(port, "/metrics"));
}

} // namespace

// Each slot sets up its own processes, options and folders, so the slots do not depend on the
// order they run in.
class TestAgentE2e : public QObject
{
    Q_OBJECT
private slots:
    void againstTheSimulator()
    {
        SKIP_UNLESS_SIM_BUILT();
        // Locals are destroyed in reverse order, so the agent goes before the transport it refers
        // to, the receiver, the folder and the simulator.
        SimProcess sim;
        // Every booster starts with alarms; one goes on or off line every second; each connection
        // is closed after 60 replies, so the agent has to log in again.
        QVERIFY2(sim.start({"--quiet", "--encoding", "UTF-8", "--alarm-fraction", "1", "--churn", "1",
                            "--drop-after", "60"}),
                 qPrintable(sim.output));
        QTemporaryDir dir;
        HookReceiver hooks;
        AgentOptions options;
        options.serverHost = "127.0.0.1";
        options.serverPort = sim.port;
        options.user = "demo";
        options.password = "demo";
        options.listenPort = 0;
        options.webhooks = {hooks.url()};
        options.sampleSeconds = 3;
        options.historyPath = dir.filePath("History.db");
        options.databasePath = dir.filePath("LocalData.db");
        NetworkWebhookTransport transport;
        AgentSession agent(options, transport);
        // Short intervals in milliseconds keep the waits below realistic: 300 allows about 50
        // ticks within the 15 second login timeout.
        agent.link().timTryConnect->setInterval(300);
        agent.link().timRecPackage->setInterval(20);
        QString error;
        QVERIFY2(agent.start(&error), qPrintable(error));
        // listenPort is 0, so the real port is asked for after start has succeeded.
        const quint16 port = agent.httpPort();
        QTRY_VERIFY_WITH_TIMEOUT(agent.loggedIn(), 15000);

        // The fleet with the four labels, and the alarms of its answers.
        QTRY_VERIFY_WITH_TIMEOUT(scrape(port).find("talvex_booster_alarm").size() > 0 &&
                                     scrape(port).value("talvex_boosters", {{"state", "alarm"}}).value_or(0) >
                                         0,
                                 20000);
        // One scrape is kept so that the checks on m look at the same moment; the waits above
        // fetch the page anew on each poll.
        ParsedExposition m = scrape(port);
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        // Comparing with an optional also fails when the metric is absent or appears more than
        // once.
        QCOMPARE(m.value("talvex_server_connected"), std::optional<double>(1));
        const QList<ParsedSample> online = m.find("talvex_booster_online");
        QCOMPARE(online.size(), agent.fleet().count());
        QVERIFY(online.size() >= 20);
        for (const ParsedSample &s : online) {
            // QMap returns its keys sorted, so the expected list has to be alphabetical, and an
            // additional label fails the comparison.
            QCOMPARE(s.labels.keys(), (QList<QString>{"account", "code", "name", "type"}));
            QCOMPARE(s.labels.value("account"), QString("demo"));
            QVERIFY(!s.labels.value("code").isEmpty() && !s.labels.value("name").isEmpty());
        }
        QVERIFY(!m.find("talvex_booster_alarm_active").isEmpty());
        QVERIFY(!m.find("talvex_booster_value").isEmpty());
        // Without promtool the optional is empty and this check is passed over.
        const auto complaint = promtoolComplaint(httpGet(port, "/metrics"));
        if (complaint)
            QVERIFY2(complaint->isEmpty(), qPrintable(*complaint));
        int status = 0;
        httpGet(port, "/healthz", &status);
        QCOMPARE(status, 200);

        // An alarm reached the receiver as JSON.
        QTRY_VERIFY_WITH_TIMEOUT(!hooks.named("alarm_raised").isEmpty(), 20000);
        const QJsonObject raised = hooks.named("alarm_raised").first();
        QVERIFY(!raised.value("code").toString().isEmpty());
        QVERIFY(!raised.value("name").toString().isEmpty());
        QCOMPARE(raised.value("account").toString(), QString("demo"));
        QVERIFY(!raised.value("type").toString().isEmpty());
        // toArray gives an empty array for a value of another kind, so this checks the type as
        // well as the content.
        QVERIFY(!raised.value("alarms").toArray().isEmpty());
        QVERIFY(QDateTime::fromString(raised.value("time").toString(), Qt::ISODate).isValid());
        // An ISO date without a zone parses too, so the Z is checked separately to require UTC.
        QVERIFY(raised.value("time").toString().endsWith('Z'));
        QCOMPARE(hooks.contentTypes.first(), QString("application/json"));

        // Churn turns boosters off and on line; the dropped connection is followed by a re-login.
        QTRY_VERIFY_WITH_TIMEOUT(!hooks.named("offline").isEmpty() || !hooks.named("online").isEmpty(),
                                 20000);
        // The receiver keeps its events from the start, so these two waits end at once if the
        // connection was already dropped and restored during the earlier steps.
        QTRY_VERIFY_WITH_TIMEOUT(!hooks.named("server_lost").isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!hooks.named("server_back").isEmpty(), 30000);
        // Each connection is cut after 60 replies, the new one included, so the login and the
        // gauge are polled instead of being read once.
        QTRY_VERIFY_WITH_TIMEOUT(agent.loggedIn(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(scrape(port).value("talvex_server_connected"), std::optional<double>(1),
                                  15000);
        // Churn changes the state of a booster, not the number of samples, so the count must equal
        // the one taken before the drop.
        QCOMPARE(scrape(port).find("talvex_booster_online").size(), online.size());

        // The server goes: the agent says so and keeps serving.
        sim.stop();
        // The gauge is awaited first because the health check below is made only once and expects
        // the loss to be noticed already.
        QTRY_COMPARE_WITH_TIMEOUT(scrape(port).value("talvex_server_connected"), std::optional<double>(0),
                                  30000);
        httpGet(port, "/healthz", &status);
        QCOMPARE(status, 503);
        m = scrape(port);
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        QCOMPARE(m.find("talvex_booster_online").size(), online.size()); // the last known fleet stays
        QVERIFY(m.value("talvex_agent_replies_total").value_or(0) > 0);
        QVERIFY(m.value("talvex_agent_queries_total").value_or(0) > 0);
        // At least four events have arrived by now: alarm_raised, offline or online, server_lost
        // and server_back. The limit of 3 leaves room for one.
        QVERIFY(m.value("talvex_agent_webhooks_sent_total").value_or(0) >= 3);
    }

    // A wrong password is counted and retried with a growing pause; the agent serves meanwhile.
    void refusedLogin()
    {
        SKIP_UNLESS_SIM_BUILT();
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet", "--encoding", "UTF-8"}), qPrintable(sim.output));
        QTemporaryDir dir;
        AgentOptions options;
        options.serverHost = "127.0.0.1";
        options.serverPort = sim.port;
        options.user = "demo";
        options.password = "wrong";
        options.listenPort = 0;
        options.historyPath = dir.filePath("History.db");
        options.databasePath = dir.filePath("LocalData.db");
        NetworkWebhookTransport transport;
        AgentSession agent(options, transport);
        // Starts the growing pause at 100 ms so that two refusals fit well into the 15 second
        // wait.
        agent.firstRetryMs = 100;
        QString error;
        QVERIFY2(agent.start(&error), qPrintable(error));
        // One failure would show only that it is counted; the second shows that the agent tried
        // again. Reading it through /metrics also proves that the page is served without a login.
        QTRY_VERIFY_WITH_TIMEOUT(
            scrape(agent.httpPort()).value("talvex_login_failures_total").value_or(0) >= 2, 15000);
        QVERIFY(!agent.loggedIn());
        int status = 0;
        httpGet(agent.httpPort(), "/healthz", &status);
        QCOMPARE(status, 503);
    }

    // The program itself: the password never comes from its command line.
    void programRefusesPasswordArgument()
    {
        const QString program = QDir(qEnvironmentVariable("TALVEX_BIN_DIR")).filePath("talvex-agent");
        // A missing program skips the test instead of failing it.
        if (!QFileInfo(program).isExecutable())
            QSKIP("talvex-agent is not built");
        QProcess p;
        p.start(program, {"--server", "127.0.0.1", "--user", "demo", "--password", "demo"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        // The message is checked besides the exit code, so that another error ending in 2 does not
        // pass for the refusal.
        QVERIFY(
            QString::fromLocal8Bit(p.readAllStandardError()).contains("never taken from the command line"));
        // The same QProcess can be started again because the first run has finished. Help is
        // expected on standard output with code 0, the refusal above on standard error.
        p.start(program, {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains("--password-file"));
    }
};

TALVEX_TEST_CLASS(TestAgentE2e)
#include "tst_AgentE2e.moc"
