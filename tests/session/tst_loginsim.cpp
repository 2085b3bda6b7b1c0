// Login flows against a running talvex-sim: the real server link, serial link and data module.
#include "Catalog.h"
#include "ClientSettings.h"
#include "ComPortList.h"
#include "DeviceDispatch.h"
#include "Dialogs.h"
#include "LinkLoginBackend.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "SessionTests.h"
#include "SimProcess.h"
#include "TLocalCom.h"
#include "TfrmLogin.h"
#include "TlsConfig.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{

// Counts catalog reloads so a test can see which login did one.
class CountingBackend : public LinkLoginBackend
{
public:
    using LinkLoginBackend::LinkLoginBackend;
    int catalogLoads = 0;
    // Counts before delegating, so an attempt is recorded even if the base load fails. A count of
    // 1 therefore means the login asked for the catalog once, not that the load succeeded.
    void LoadLocalParameterList() override
    {
        ++catalogLoads;
        LinkLoginBackend::LoadLocalParameterList();
    }
};

} // namespace

class TestLoginServer : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own
    SimProcess sim;
    QTemporaryDir dir;
    QString serialPath;
    RecordingDialogs dialogs;
    QStringList logLines;

    // Made anew for every test function, before the links and the window that read it.
    std::unique_ptr<SessionState> session;
    ClientSettings settings;
    // Declared in dependency order: the dispatcher attaches to the link, the backend takes
    // references to both, and the window takes the backend. Members are destroyed in reverse
    // order, which matches cleanup().
    std::unique_ptr<ServerLink> link;
    std::unique_ptr<DeviceDispatch> dispatch;
    std::unique_ptr<CountingBackend> backend;
    std::unique_ptr<TfrmLogin> login;

    QString iniPath() const { return dir.filePath("ClientConfig.ini"); }

    void makeWindow(const QByteArray &ini)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        settings.open(*session, iniPath());
        session->ServerPort = sim.port;
        session->ExtraComPorts = {serialPath};
        link = std::make_unique<ServerLink>(*session);
        dispatch = std::make_unique<DeviceDispatch>(*session, m_catalog);
        dispatch->attachTo(*link);
        backend = std::make_unique<CountingBackend>(*session, m_catalog, settings, *link, *dispatch);
        connect(backend.get(), &LinkLoginBackend::logLine, this,
                [this](const QString &text, int) { logLines << text; });
        login = std::make_unique<TfrmLogin>(*session, *backend, settings);
        login->exitProgram = [] {};
        login->show();
    }

private slots:
    void initTestCase()
    {
        serialPath = dir.filePath("ttyNV0");
        QVERIFY2(sim.start({"--serial", serialPath}), qPrintable(sim.output));
        QVERIFY(m_catalog.dmNet.DataModuleCreate(dir.filePath("LocalData.db")));
    }
    void init()
    {
        session = std::make_unique<SessionState>();
        session->DefaultDomainName = "127.0.0.1";
        dialogs = RecordingDialogs();
        Dialogs::setInstance(&dialogs);
        logLines.clear();
    }
    void cleanup()
    {
        login.reset();
        backend.reset();
        dispatch.reset();
        link.reset();
        Dialogs::setInstance(nullptr);
        settings.release();
    }

    void remoteResults_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("kind"); // empty: logged in
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("super");
        QTest::newRow("ordinary") << "demo"
                                  << "demo"
                                  << ""
                                  << "" << false;
        QTest::newRow("super user") << "admin"
                                    << "admin"
                                    << ""
                                    << "" << true;
        QTest::newRow("blank name") << "  "
                                    << "x"
                                    << "information"
                                    << "The user name you entered is incorrect." << false;
        QTest::newRow("unknown user")
            << "ghost"
            << "x"
            << "error"
            << "The username does not exist, please try again or Registration." << false;
        QTest::newRow("suspended") << "paused"
                                   << "paused"
                                   << "error"
                                   << "Account has been suspended." << false;
        QTest::newRow("wrong password") << "demo"
                                        << "nope"
                                        << "error"
                                        << "The password you entered is incorrect." << false;
        QTest::newRow("empty password") << "demo"
                                        << ""
                                        << "error"
                                        << "The password you entered is incorrect." << false;
    }
    void remoteResults()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, super);
        // A stored user name keeps the mode controls out of sight until "unknown user".
        makeWindow("[Set]\nUserName=someone\nServerIp=127.0.0.1\n");
        QVERIFY(login->rdoRemote->isHidden());
        QSignalSpy sent(link.get(), &ServerLink::textSent);
        login->edtUserName->setText(user);
        login->edtPassword->setText(password);
        login->btnLogin->click();
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 10000); // once the connection is made
        QVERIFY(link->isConnected());
        QCOMPARE(sent[0][0].toString(), "*09" + user + ";@" + password + "*");
        QTRY_VERIFY_WITH_TIMEOUT(!login->waitingForReply(), 10000);

        if (kind.isEmpty()) {
            QVERIFY(dialogs.calls.isEmpty());
            QVERIFY(login->isHidden());
            QCOMPARE(session->SuperUser, super);
            QCOMPARE(session->OperateUserName, user);
            QCOMPARE(session->OperatePassword, password);
            QCOMPARE(session->SuperOperateUserName, super ? user : QString());
            QVERIFY(!m_catalog.lstParamProperty.isEmpty());
            ClientConfig saved(iniPath());
            QCOMPARE(saved.ReadString("Set", "UserName", ""), user);
            QCOMPARE(saved.ReadString("Set", "ServerIp", ""), QString("127.0.0.1"));
            QCOMPARE(saved.ReadInteger("Set", "ServerPort", 0), sim.port);
            QCOMPARE(backend->catalogLoads, 1);
        } else {
            QCOMPARE(dialogs.calls.size(), 1);
            QCOMPARE(dialogs.calls[0].kind, kind);
            QCOMPARE(dialogs.calls[0].text, message);
            QVERIFY(!login->isHidden());
            QVERIFY(login->btnLogin->isEnabled());
            QVERIFY(login->btnExit->isEnabled());
            QCOMPARE(session->OperateUserName, QString());
            QCOMPARE(backend->catalogLoads, 0);
            const bool revealed = message.startsWith("The username does not exist");
            QCOMPARE(!login->rdoRemote->isHidden(), revealed);
            QCOMPARE(!login->edtServerIp->isHidden(), revealed);
            QCOMPARE(!login->btnUserRegist->isHidden(), revealed);
        }
    }

    void unreachableServer()
    {
        makeWindow("[Set]\nServerIp=127.0.0.1\n");
        session->ServerPort = 1; // nothing listens there
        link->connectPolls = 5;
        login->edtUserName->setText("demo");
        login->btnLogin->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            dialogs.texts("error"),
            QStringList({"Connection to server failed, Please verify the Server Address is correct."}),
            10000);
        QVERIFY(login->btnLogin->isEnabled());
        QVERIFY(!login->waitingForReply());
    }

    void portTypedWithTheAddress()
    {
        makeWindow("[Set]\nUserName=demo\nServerIp=127.0.0.1\n");
        session->ServerPort = 1; // the stored port leads nowhere; the typed one is the server's
        const QString typed = QString("127.0.0.1:%1").arg(sim.port);
        login->edtServerIp->setText(typed);
        login->edtPassword->setText("demo");
        login->btnLogin->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->isHidden(), 10000);
        QVERIFY(link->isConnected());
        QCOMPARE(link->ClientSocket->peerPort(), quint16(sim.port));
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(session->ServerPort, sim.port);
        ClientConfig saved(iniPath());
        QCOMPARE(saved.ReadInteger("Set", "ServerPort", 0), sim.port);
        QCOMPARE(saved.ReadString("Set", "ServerIp", ""), typed);
    }

    void silentServerTimesOut()
    {
        // A peer that accepts and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        makeWindow("[Set]\nUserName=demo\nServerIp=127.0.0.1\n");
        session->ServerPort = silent.serverPort();
        LoginReplyTimeout timeout(300);
        login->edtPassword->setText("demo");
        login->btnLogin->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->waitingForReply(), 5000);
        QVERIFY(!login->btnLogin->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QTcpSocket *first = silent.nextPendingConnection();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts("error"), QStringList({"No answer from the server."}), 10000);
        QCOMPARE(dialogs.calls.size(), 1);
        QVERIFY(!login->waitingForReply());
        QVERIFY(login->btnLogin->isEnabled());
        QVERIFY(login->btnExit->isEnabled());
        QCOMPARE(login->lblLoadHint->text(), QString());
        QVERIFY(!login->isHidden());
        QVERIFY(link->timRecPackage->isActive());
        // The abandoned connection is closed: its late answer cannot reach the next attempt.
        QVERIFY(!link->isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), QAbstractSocket::UnconnectedState, 5000);

        // The next attempt on a fresh connection is answered and logs in.
        TfrmLogin::LoginReplyTimeoutMs = 15000;
        login->btnLogin->click();
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QTcpSocket *second = silent.nextPendingConnection();
        QByteArray request;
        QTRY_COMPARE_WITH_TIMEOUT(request += second->readAll(), QByteArray("*09demo;@demo*"), 5000);
        second->write("*0900*");
        QTRY_VERIFY_WITH_TIMEOUT(login->isHidden(), 10000);
        QCOMPARE(session->OperateUserName, QString("demo"));
        QCOMPARE(dialogs.calls.size(), 1);
    }

    void cancelWithSilentPeer()
    {
        // A peer that accepts and never answers: Cancel ends the attempt at once.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        makeWindow("[Set]\nUserName=demo\nServerIp=127.0.0.1\n");
        session->ServerPort = silent.serverPort();
        login->edtPassword->setText("demo");
        login->btnLogin->click();
        QVERIFY(!login->btnCancel->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(login->waitingForReply(), 5000);
        QVERIFY(!login->btnExit->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QTcpSocket *peer = silent.nextPendingConnection();

        login->btnCancel->click();
        QVERIFY(!login->waitingForReply());
        QVERIFY(!login->connecting());
        QVERIFY(login->btnLogin->isEnabled());
        QVERIFY(login->btnExit->isEnabled());
        QVERIFY(login->btnCancel->isHidden());
        QCOMPARE(login->lblLoadHint->text(), QString());
        QVERIFY(!link->isConnected());
        QVERIFY(link->timRecPackage->isActive());
        QVERIFY(dialogs.calls.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 5000);
        // Its answer, had it come, could reach nothing: the window stays as it is.
        QVERIFY(!login->isHidden());
    }

    void cancelDuringConnectWait()
    {
        // The connect itself never completes within the wait (a TLS server that never does its
        // part of the handshake): Cancel closes the socket and nothing follows.
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        makeWindow("[Set]\nUserName=demo\nServerIp=127.0.0.1\n");
        session->ServerPort = mute.serverPort();
        session->ServerTls.useTls = true;
        login->btnLogin->click();
        QTRY_VERIFY_WITH_TIMEOUT(mute.hasPendingConnections(), 5000);
        QVERIFY(login->connecting());
        QVERIFY(link->isConnecting());
        QSignalSpy finished(link.get(), &ServerLink::connectFinished);
        login->btnCancel->click();
        QVERIFY(!login->connecting());
        QVERIFY(!link->isConnecting());
        QVERIFY(login->btnLogin->isEnabled());
        QVERIFY(dialogs.calls.isEmpty());
        QVERIFY(!link->timConnectWait->isActive());
        QCOMPARE(finished.size(), 0);
    }

    void localLoginOverSerial()
    {
        makeWindow("[Set]\nRemoteMode=0\nUserName=demo\n");
        QVERIFY(!session->RemoteMode);
        QVERIFY(!link->timRecPackage->isActive());
        QString identifiedType, identifiedCode;
        connect(backend.get(), &LinkLoginBackend::ComEquipmentWin, this, [&](const QString &type, const QString &code) {
            identifiedType = type;
            identifiedCode = code;
        });

        // A name that is no port: the link is made anyway and kept for the next attempt.
        login->cboCom->rebuildItems();
        QVERIFY(login->cboCom->findText(serialPath) >= 0);
        login->cboCom->setCurrentIndex(login->cboCom->findText("Close"));
        login->btnLogin->click();
        QCOMPARE(dialogs.texts("error"), QStringList({"Open Com Fail"}));
        QVERIFY(!login->isHidden());
        QVERIFY(backend->localCom());
        TLocalCom *first = backend->localCom();
        QCOMPARE(backend->catalogLoads, 1);

        login->cboCom->setCurrentIndex(login->cboCom->findText(serialPath));
        first->openWaitMs = 50;
        login->btnLogin->click();
        // The window waits for the booster to settle without blocking, then closes.
        QVERIFY(!login->isHidden());
        QTRY_VERIFY(login->isHidden());
        QCOMPARE(ClientConfig(iniPath()).ReadString("Set", "ComName", ""), serialPath);
        QCOMPARE(session->MaxPackageLen, 250);
        // The simulator's booster answers the identification query.
        QTRY_VERIFY_WITH_TIMEOUT(!identifiedCode.isEmpty(), 15000);
        QCOMPARE(identifiedType, session->OperateEquipmentType);
        QCOMPARE(identifiedCode, session->OperateEquipmentCode);
        QVERIFY(identifiedType != "00");

        // Second local login of the run: same link, no catalog reload, stored port offered.
        login->cboCom->clear();
        login->show();
        QCOMPARE(login->cboCom->currentText(), serialPath);
        login->btnLogin->click();
        QTRY_VERIFY(login->isHidden());
        QCOMPARE(backend->localCom(), first);
        QCOMPARE(backend->catalogLoads, 1);

        // Remote afterwards closes the serial port before connecting.
        login->show();
        login->btnConfig->click();
        login->rdoRemote->click();
        QVERIFY(link->timRecPackage->isActive());
        QVERIFY(backend->localCom()->FComm().isOpen());
        login->edtServerIp->setText("127.0.0.1");
        login->edtPassword->setText("demo");
        login->btnLogin->click();
        QVERIFY(!backend->localCom()->FComm().isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(login->isHidden(), 10000);
        QCOMPARE(session->OperateUserName, QString("demo"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included after
// the class definition.
TALVEX_TEST_CLASS(TestLoginServer)
#include "tst_loginsim.moc"
