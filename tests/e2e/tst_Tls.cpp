// The encrypted server link. A TLS peer of the test, with certificates made for each test, records
// what it receives: the login goes out only to a server whose certificate is trusted, names the
// host and, with a pin, has that fingerprint; every refusal says what failed in the login window
// and the log, and the peer sees nothing. Against talvex-sim serving TLS: the demo login, its
// tree and the selected booster's values, and the re-login after a drop.
#include "Catalog.h"
#include "ClientSettings.h"
#include "ClientUnderTest.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "E2eSupport.h"
#include "LinkLoginBackend.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "SimProcess.h"
#include "TestCertificates.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{

// Serves TLS with one certificate and keeps what every connection sent after its handshake.
class TlsPeer : public QTcpServer
{
public:
    // Filled in by start and copied to each socket before its handshake begins, so start has to
    // succeed before a client connects.
    QSslConfiguration configuration;
    int connections = 0;
    // Counts completed handshakes, while connections counts accepted sockets. A client that turns
    // down the certificate during the handshake raises connections but not this.
    int handshakes = 0;
    // Goes up after the last bytes of a socket are taken over. Once it equals connections,
    // received is final.
    int closed = 0;
    // Decrypted bytes of all connections, appended to one buffer in the order they arrive.
    QByteArray received;

    // Listens on the loopback address at a port the system picks, which the tests read with
    // serverPort. Returns false when a file cannot be opened, when its content is no usable
    // certificate or EC key, or when listening fails.
    bool start(const QString &certFile, const QString &keyFile)
    {
        QFile cert(certFile), key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromData(cert.readAll(), QSsl::Pem));
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        // The peer asks for no client certificate; checking is left to the client, which is the
        // side under test.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Parsing reports no error of its own: bad PEM, or a key that is not EC, just gives a null
        // object, so both are checked before listening.
        return !configuration.privateKey().isNull() && !configuration.localCertificate().isNull() &&
               listen(QHostAddress::LocalHost);
    }

protected:
    // Takes the raw descriptor before QTcpServer would wrap it in a plain QTcpSocket. Nothing is
    // queued as a pending connection; the socket belongs to the peer as its child and is handled
    // by the signals connected here.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            return;
        }
        // Counted before the handshake, so that refused() can tell a client that never connected
        // from one that gave up on the certificate.
        ++connections;
        socket->setSslConfiguration(configuration);
        connect(socket, &QSslSocket::encrypted, this, [this] { ++handshakes; });
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
        // What is still buffered is read before closed goes up. In the other order a test waiting
        // on closed could compare received too early.
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            received += socket->readAll();
            ++closed;
        });
        // Comes last, because the configuration must be set and the signals connected before the
        // handshake can run.
        socket->startServerEncryption();
    }
};

} // namespace

// Two kinds of test share this fixture. The peer tests build session, link, dispatch, backend and
// login window by hand in makeWindow and look at both ends of the connection. The sim tests run a
// ClientUnderTest against a SimProcess and leave those members empty, which cleanup tolerates.
// Certificates are new for each data row, since init runs per row.
class TestTls : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<TestCertificates> certs;
    // Collects the lines of both the link and the backend, so a check does not depend on which of
    // them reported.
    QStringList logLines;

    // Made anew for every test function, before the links and the window that read it.
    std::unique_ptr<SessionState> session;
    ClientSettings clientSettings;
    std::unique_ptr<ServerLink> link;
    std::unique_ptr<DeviceDispatch> dispatch;
    std::unique_ptr<LinkLoginBackend> backend;
    std::unique_ptr<TfrmLogin> login;

    QString iniPath() const { return dir.filePath("ClientConfig.ini"); }

    // A login window over the real link with the given settings file, on port.
    void makeWindow(const QByteArray &ini, int port)
    {
        // Opening for writing truncates the file, so no TLS key of an earlier row stays behind. It
        // is closed before clientSettings reads it.
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The given lines are appended inside the Set section, so callers pass bare key=value
        // lines without a section header.
        f.write("[Set]\nRemoteMode=1\nUserName=demo\nServerIp=127.0.0.1\n" + ini);
        f.close();
        clientSettings.open(*session, iniPath());
        // The port is not in the file; it is put straight into the session before the link is made
        // from it.
        session->ServerPort = port;
        link = std::make_unique<ServerLink>(*session);
        connect(link.get(), &ServerLink::logLine, this, [this](const QString &text, int) { logLines << text; });
        dispatch = std::make_unique<DeviceDispatch>(*session, m_catalog);
        dispatch->attachTo(*link);
        backend = std::make_unique<LinkLoginBackend>(*session, m_catalog, clientSettings, *link, *dispatch);
        connect(backend.get(), &LinkLoginBackend::logLine, this,
                [this](const QString &text, int) { logLines << text; });
        login = std::make_unique<TfrmLogin>(*session, *backend, clientSettings);
        // Replaced by an empty function, so that a call to it from the window has no effect on the
        // test run.
        login->exitProgram = [] {};
        login->show();
    }

    // Typed password, then "Login".
    void clickLogin()
    {
        // This text is what accepted() expects in the login message and what plainServer()
        // searches for in the raw bytes.
        login->edtPassword->setText("secret");
        login->btnLoginClick();
        // The connect goes on in the background; the checks are about how it ended.
        QTRY_VERIFY_WITH_TIMEOUT(!login->connecting(), 15000);
    }

    // Without a pin the TlsPinSha256 line is left out altogether instead of being written with an
    // empty value.
    QByteArray settings(const QString &caFile, const QString &pin = {}) const
    {
        QByteArray s = "UseTls=1\n";
        s += "TlsCaFile=" + caFile.toUtf8() + "\n";
        if (!pin.isEmpty())
            s += "TlsPinSha256=" + pin.toUtf8() + "\n";
        return s;
    }

    static void startDemo(ClientUnderTest &client, int port, const QString &ca)
    {
        client.start({{"ServerIp", "127.0.0.1"},
                      {"ServerPort", QString::number(port)},
                      {"UserName", "demo"},
                      {"UseTls", "1"},
                      {"TlsCaFile", ca}});
    }

    // True once the equipment list has been dispatched, not merely when the window has closed, so
    // callers can look at the tree at once.
    static bool demoLogin(ClientUnderTest &client)
    {
        // The spy exists before the login starts; made later, it could miss a list that arrives
        // while the window is closing.
        QSignalSpy dispatched(&client.link(), &ServerLink::replyDispatched);
        if (!client.showAndLogin([](TfrmLogin &l) {
                QTest::keyClicks(l.edtPassword, "demo");
                QTest::keyClick(l.edtPassword, Qt::Key_Return);
            }))
            return false;
        auto treeCame = [&] {
            return std::any_of(dispatched.cbegin(), dispatched.cend(),
                               [](const auto &a) { return a[0].toString() == "10"; });
        };
        // Each wait ends at the next dispatched reply or after 100 ms, so the loop gives up after
        // 30 seconds at the latest.
        for (int i = 0; i < 300 && !treeCame(); ++i)
            dispatched.wait(100);
        return treeCame();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(m_catalog.dmNet.DataModuleCreate(dir.filePath("LocalData.db")));
        // A skip in initTestCase skips the whole class, so the tests below need no check of their
        // own.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
    }
    void init()
    {
        session = std::make_unique<SessionState>();
        session->DefaultDomainName = "127.0.0.1";
        E2e::AnswerDialogs(dialogs);
        logLines.clear();
        certs = std::make_unique<TestCertificates>();
        QVERIFY2(certs->make(), qPrintable(certs->error));
    }
    void cleanup()
    {
        // Taken down in reverse order of construction: the window refers to the backend, the
        // backend to the dispatch and the link. After a sim test these are already empty and reset
        // does nothing.
        login.reset();
        backend.reset();
        dispatch.reset();
        link.reset();
        Dialogs::setInstance(nullptr);
        // Released while the session it was opened with still exists; the next init replaces that
        // session.
        clientSettings.release();
    }

    // The login reaches a peer whose certificate the settings accept, and the window shows the lock.
    void accepted_data()
    {
        // The data function runs before init has made the certificates, so the rows hold bare file
        // names, which the test turns into paths.
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("authority") << "server.pem"
                                   << "ca.pem" << false;
        QTest::newRow("authority and pin") << "server.pem"
                                           << "ca.pem" << true;
        // Shows that trust follows TlsCaFile: the certificate that is refused in "wrong authority"
        // passes here with its own authority.
        QTest::newRow("other authority trusted") << "other-server.pem"
                                                 << "other-ca.pem" << false;
    }
    void accepted()
    {
        QFETCH(QString, cert);
        QFETCH(QString, ca);
        QFETCH(bool, pinned);
        TlsPeer peer;
        QVERIFY(peer.start(certs->path(cert), certs->key()));
        // As openssl prints it: upper case, colons.
        QString pin;
        // A colon goes before each pair but the first: "ab12cd" becomes "AB:12:CD", and the 64
        // digits become 95 characters. The client has to accept this form as well as plain hex.
        if (pinned) {
            const QString hex = certs->fingerprint(certs->path(cert)).toUpper();
            for (int i = 0; i < hex.size(); i += 2)
                pin += (i ? ":" : "") + hex.mid(i, 2);
        }
        makeWindow(settings(certs->path(ca), pin), peer.serverPort());
        QVERIFY(!login->lblLinkLock->isVisible());
        clickLogin();
        QVERIFY2(dialogs.calls.isEmpty(), qPrintable(dialogs.calls.value(0).text));
        // Peer and client share this thread's event loop, so the bytes may arrive after clickLogin
        // returns. The exact comparison also rules out a second message.
        QTRY_COMPARE(peer.received, QByteArray("*09demo;@secret*"));
        QVERIFY(link->isEncrypted());
        QVERIFY(login->lblLinkLock->isVisible());
        QVERIFY2(login->lblLinkLock->toolTip().startsWith("Encrypted link: TLSv1."),
                 qPrintable(login->lblLinkLock->toolTip()));
        // The prefix also fits the row with the other authority, whose name is "Test authority
        // other-ca".
        QVERIFY(login->lblLinkLock->toolTip().contains("localhost by Test authority"));
        QVERIFY(logLines.contains("Server Connected"));
    }

    // Each refusal ends the attempt before a byte of the login is written, and says why.
    void refused_data()
    {
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reachesPeer");
        // The texts are beginnings, compared with startsWith. %1 stands for the path of the
        // authority file and %2 for the certificate's fingerprint; refused() fills them in, as
        // both are known only after init.
        const QString refused = "Server certificate refused for 127.0.0.1: ";
        QTest::newRow("wrong authority")
            << "other-server.pem"
            << "ca.pem"
            << ""
            << refused + "the certificate of localhost (issued by Test authority other-ca) is not signed by "
                         "the authority of TlsCaFile %1"
            << true;
        QTest::newRow("wrong host name")
            << "wronghost.pem"
            << "ca.pem"
            << "" << refused + "the certificate is not for host 127.0.0.1 (it names elsewhere.invalid)"
            << true;
        // Ends before the date, which differs from run to run.
        QTest::newRow("expired") << "expired.pem"
                                 << "ca.pem"
                                 << "" << refused + "the certificate of localhost expired on " << true;
        // 64 digits make a well-formed pin, so it passes the format check and fails at the
        // comparison. Authority and host are right here, which leaves the pin as the sole reason.
        QTest::newRow("wrong pin") << "server.pem"
                                   << "ca.pem" << QString(64, 'a')
                                   << refused + "its SHA-256 fingerprint %2 is not TlsPinSha256" << true;
        QTest::newRow("authority file missing") << "server.pem"
                                                << "missing.pem"
                                                << ""
                                                << "TlsCaFile %1 cannot be read: " << false;
        // Without its colon this is 4 digits instead of 64. Like the missing file, it is found
        // before connecting, so the peer sees no connection.
        QTest::newRow("pin not a fingerprint")
            << "server.pem"
            << "ca.pem"
            << "12:34"
            << "TlsPinSha256 is not a SHA-256 fingerprint (64 hex digits): 12:34" << false;
    }
    void refused()
    {
        QFETCH(QString, cert);
        QFETCH(QString, ca);
        QFETCH(QString, pin);
        QFETCH(QString, message);
        QFETCH(bool, reachesPeer);
        TlsPeer peer;
        // The peer listens in the rows that must not reach it too; otherwise a count of 0
        // connections would prove nothing.
        QVERIFY(peer.start(certs->path(cert), certs->key()));
        message.replace("%1", certs->path(ca)).replace("%2", certs->fingerprint(certs->path(cert)));
        makeWindow(settings(certs->path(ca), pin), peer.serverPort());
        clickLogin();

        QCOMPARE(dialogs.texts("error").size(), 1);
        QVERIFY2(dialogs.texts("error")[0].startsWith(message), qPrintable(dialogs.texts("error")[0]));
        QVERIFY2(std::any_of(logLines.cbegin(), logLines.cend(),
                             [&](const QString &l) { return l.startsWith(message); }),
                 qPrintable(logLines.join("\n")));
        QVERIFY(!logLines.contains("Server Connected"));
        QVERIFY(!link->isConnected());
        QVERIFY(!login->lblLinkLock->isVisible());
        QVERIFY(!login->waitingForReply());
        QCOMPARE(peer.connections, reachesPeer ? 1 : 0);
        // Once the peer has seen the connection end it has everything that was sent: nothing.
        QTRY_COMPARE(peer.closed, peer.connections);
        if (pin.isEmpty())
            QCOMPARE(peer.handshakes, 0); // a pin is checked once the handshake is done
        QCOMPARE(peer.received, QByteArray());
    }

    // UseTls against a server that does not speak TLS: the attempt ends when the wait is over,
    // and what reached the server is the handshake's greeting, no login.
    void plainServer()
    {
        // Accepts the connection and never answers, so the client's handshake neither succeeds nor
        // fails by itself.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        QByteArray raw;
        connect(&plain, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = plain.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [&raw, s] { raw += s->readAll(); });
        });
        makeWindow(settings(certs->ca()), plain.serverPort());
        // Shortens the wait to 5 polls of 50 ms, about a quarter of a second. It has to be set
        // after makeWindow, which creates the link, and before the login.
        link->connectPolls = 5;
        link->connectPollMs = 50;
        clickLogin();
        QCOMPARE(dialogs.texts("error"),
                 QStringList{"No TLS handshake from 127.0.0.1 (is it a TLS server?)"});
        QVERIFY(logLines.contains("No TLS handshake from 127.0.0.1 (is it a TLS server?)"));
        // Shows that the client did begin a handshake; without this the two checks below would
        // also pass on an empty buffer.
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("*09"));
        QVERIFY(!raw.contains("secret"));
    }

    void simOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("certificate alone")
            << QStringList{"--tls-cert", "server.pem"} << "--tls-cert and --tls-key go together";
        QTest::newRow("missing certificate")
            << QStringList{"--tls-cert", "missing.pem", "--tls-key", "server.key"}
            << "--tls-cert missing.pem: ";
        // ca.pem is there and readable but holds a certificate, so this reaches the check of the
        // content and not that of opening the file.
        QTest::newRow("key that is none") << QStringList{"--tls-cert", "server.pem", "--tls-key", "ca.pem"}
                                          << "--tls-key ca.pem: no RSA or EC private key in PEM";
    }
    // Certificate options that cannot serve are refused at start.
    void simOptions()
    {
        SKIP_UNLESS_SIM_BUILT();
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        SimProcess sim;
        // The rows name files without a directory, so the simulator is started in the
        // certificates' directory.
        QVERIFY(!sim.start(QStringList{"--quiet"} + arguments, certs->dir.path()));
        QVERIFY2(sim.output.contains(message), qPrintable(sim.output));
    }

    // The demo account over TLS: tree, the selected booster's values through the relay.
    void simLogin()
    {
        SKIP_UNLESS_SIM_BUILT();
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet", "--tls-cert", certs->server(), "--tls-key", certs->key()}),
                 qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        startDemo(client, sim.port, certs->ca());
        QVERIFY(demoLogin(client));
        QVERIFY(client.link().isEncrypted());
        // Login, equipment list and site states. Later messages depend on the selected booster and
        // are not compared.
        QCOMPARE(client.sent.mid(0, 3), QStringList({"*09demo;@demo*", "*10demo*", "*0000demo*"}));
        // 22 boosters in two folders and at the top.
        const QStringList tree = client.treeLines();
        QCOMPARE(
            std::count_if(tree.cbegin(), tree.cend(), [](const QString &l) { return l.endsWith("[8]"); }), 2);
        QTRY_VERIFY_WITH_TIMEOUT(client.shownValues() > 0, 10000);
        QVERIFY(dialogs.calls.isEmpty());
    }

    // A drop after three replies: the next connection is encrypted again and logs in again.
    void simReconnect()
    {
        SKIP_UNLESS_SIM_BUILT();
        SimProcess sim;
        // The three replies are those to login, list and site states, so the drop comes after the
        // tree has been loaded.
        QVERIFY2(sim.start({"--quiet", "--drop-after", "3", "--tls-cert", certs->server(), "--tls-key",
                            certs->key()}),
                 qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        startDemo(client, sim.port, certs->ca());
        // All three spies are made before the login, so that entry 0 of connected is the first
        // connection and entry 1 the one after the drop.
        QSignalSpy connected(&client.link(), &ServerLink::connected);
        QSignalSpy dropped(&client.link(), &ServerLink::connectionDropped);
        QSignalSpy relogged(&client.link(), &ServerLink::reLoggedIn);
        QVERIFY(demoLogin(client));
        QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(relogged.size() >= 1, 10000);
        // The re-login seen above needs a second connection, so its entry must be there by now and
        // can be read without waiting.
        QVERIFY(connected.size() >= 2);
        QVERIFY(connected[1][0].toBool());
        const qsizetype relogin = client.sent.indexOf("*16demo;@demo*");
        // The automatic login uses 16 where the typed one uses 09. Its index cannot be 0, as the
        // first message sent was the typed login; -1 would mean it was never sent.
        QVERIFY(relogin > 0);
        QCOMPARE(client.sent.value(relogin + 1), QString("*10demo*"));
        QCOMPARE(client.sent.count("*09demo;@demo*"), 1);
        QVERIFY(dialogs.calls.isEmpty());
    }
};

TALVEX_TEST_CLASS(TestTls)
#include "tst_Tls.moc"
