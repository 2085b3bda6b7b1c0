// The login window against a recording backend: arrangement, messages, state and settings.
#include "ClientConfig.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "FakeLoginBackend.h"
#include "LoginLogo.h"
#include "PublicU.h"
#include "SessionTests.h"
#include "TfrmLogin.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace
{

// The mode-dependent controls that are not hidden, in a fixed order.
QStringList shownControls(const TfrmLogin &w)
{
    // This order is part of the result. The expected lists below are compared as whole
    // QStringLists, so a control added here must take the same place in them.
    const QList<QWidget *> all{w.lblUserName, w.edtUserName,   w.lblPassword,      w.edtPassword,
                               w.lblServerIp, w.edtServerIp,   w.lblCom,           w.cboCom,
                               w.rdoRemote,   w.rdoLocal,      w.btnLogin,         w.btnExit,
                               w.btnConfig,   w.btnUserRegist, w.btnForgotPassword};
    QStringList out;
    // isHidden() is true only for a control that was itself hidden, while isVisible() is also
    // false for the children of a window not yet shown. This lets tests ask for the arrangement
    // before calling show().
    for (QWidget *c : all)
        if (!c->isHidden())
            out << c->objectName();
    return out;
}

// Of the fifteen controls above, this leaves out only lblCom and cboCom, which belong to local
// mode.
const QStringList RemoteFull{"lblUserName", "edtUserName",   "lblPassword",      "edtPassword", "lblServerIp",
                             "edtServerIp", "rdoRemote",     "rdoLocal",         "btnLogin",    "btnExit",
                             "btnConfig",   "btnUserRegist", "btnForgotPassword"};
// The arrangement for a remote start with a stored user name: the address pair, both mode buttons
// and the registration button are gone, while the configuration and forgotten-password buttons
// stay.
const QStringList RemoteShort{"lblUserName", "edtUserName", "lblPassword", "edtPassword",
                              "btnLogin",    "btnExit",     "btnConfig",   "btnForgotPassword"};

} // namespace

// Drives one TfrmLogin through its widgets and checks the effects in four places: the controls,
// the recorded dialogs, the recorded backend calls and the ini file. A test usually writes the
// ini, calls make(), fills the boxes, clicks, then plays the server with answer() or
// backend.finishConnect(). The window works on the session, backend and settings held here, so it
// must be destroyed before the session is replaced.
class TestLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Stands in for the message boxes, so no test stops at a modal box. It keeps each call's kind
    // and text and takes its yes or no replies from confirmAnswers.
    RecordingDialogs dialogs;
    // One object serves every test. Unless connectHangs is set it answers a connect inside
    // beginConnect(), so after a click on the login button the request has already been sent.
    FakeLoginBackend backend;
    // Made anew for every test function, with the window that reads it.
    std::unique_ptr<SessionState> session;
    ClientSettings settings;
    // Empty until make() is called, so that a test can first write the ini file and change the
    // session that the window reads when it is created.
    std::unique_ptr<TfrmLogin> login;
    // Counts the calls of exitProgram, which make() replaces so that leaving the program can be
    // checked without ending the test run.
    int exits = 0;

    QString iniPath() const { return dir.filePath("ClientConfig.ini"); }
    // Replaces the whole file and opens the settings again on the new content. Call it before
    // make(), because the window takes its mode, user and address from the settings when it is
    // created.
    void writeIni(const QByteArray &content)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        settings.open(*session, iniPath());
    }
    // Creates the window under test from the current session, backend and settings. Anything that
    // must already hold at creation, such as CanvasSelect or an ini key, has to be set before this
    // call.
    TfrmLogin &make()
    {
        login = std::make_unique<TfrmLogin>(*session, backend, settings);
        login->exitProgram = [this] { ++exits; };
        return *login;
    }
    // Plays the server's reply to request 09 by calling the handler the window gave to the
    // backend. The check comes first because calling an empty std::function throws. The text is
    // the bare result code, such as "00" or "04".
    void answer(const QString &result)
    {
        QVERIFY(backend.loginReply);
        backend.loginReply(result);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the session, ini file or recorded calls of the row before it.
    void init()
    {
        // The window goes first, since it still refers to the session that the next line replaces.
        login.reset();
        session = std::make_unique<SessionState>();
        session->DefaultDomainName = "demo.norvane.example";
        session->SoftWareVerNumber = "2.1.7";
        // Without the file there is no stored user, mode or address, which is the first-run state
        // that tests not calling writeIni() start from.
        QFile::remove(iniPath());
        settings.open(*session, iniPath());
        dialogs = RecordingDialogs();
        Dialogs::setInstance(&dialogs);
        backend.reset();
        // reset() assigns only the FakeLoginState part, so this pointer would otherwise keep the
        // address of the session destroyed above, and beginConnect() reads the port through it.
        backend.session = session.get();
        exits = 0;
    }
    // The window is destroyed while the dialogs and settings it may use are still in place. Only
    // then is the dialog recorder taken out and the settings object released.
    void cleanup()
    {
        login.reset();
        Dialogs::setInstance(nullptr);
        settings.release();
    }

    void firstRunShowsEverythingForRemote()
    {
        TfrmLogin &w = make();
        // With no RemoteMode key the window chooses remote, and with no ServerIp key it fills in
        // the session's DefaultDomainName.
        QVERIFY(session->RemoteMode);
        QVERIFY(w.rdoRemote->isChecked());
        QCOMPARE(w.edtServerIp->text(), QString("demo.norvane.example"));
        QCOMPARE(w.edtUserName->text(), QString());
        QCOMPARE(shownControls(w), RemoteFull);
        // Remote mode needs the backend's reply timer. Switching to local turns it off again, as
        // the next test checks.
        QVERIFY(backend.replyTimer);
        // The choice made at creation is written at once.
        ClientConfig again(iniPath());
        // A second ClientConfig reads the file from disk, so this proves the value was really
        // written. The empty default would show up if the key were missing.
        QCOMPARE(again.ReadString("Set", "RemoteMode", ""), QString("1"));
        w.show();
        QCOMPARE(w.windowTitle(), QString("Login"));
        QCOMPARE(w.lblVersion->text(), QString("(Version:2.1.7)"));
        QCOMPARE(w.lblSoftWareName1->text(), QString("Norvane Remote Monitoring and Control System"));
        // With no stored user the caret starts in the user name box. With one it starts in the
        // password box, as the next test shows.
        QCOMPARE(w.focusWidget(), w.edtUserName);
    }

    void storedUserHidesModeControlsUntilConfig()
    {
        // The stored name is what selects the short arrangement. The stored address takes the
        // place of the default domain, although its box stays out of sight.
        writeIni("[Set]\nUserName=alice\nServerIp=10.1.2.3\n");
        TfrmLogin &w = make();
        QCOMPARE(w.edtUserName->text(), QString("alice"));
        QCOMPARE(w.edtServerIp->text(), QString("10.1.2.3"));
        QCOMPARE(shownControls(w), RemoteShort);
        w.show();
        QCOMPARE(w.focusWidget(), w.edtPassword);
        // The configuration button brings back the address, the mode buttons and the registration
        // button without touching the mode.
        w.btnConfig->click();
        QCOMPARE(shownControls(w), RemoteFull);
        // Local from there: the serial port replaces the account boxes and the address.
        w.rdoLocal->click();
        QVERIFY(!session->RemoteMode);
        QVERIFY(!backend.replyTimer);
        // The mode buttons stay because the configuration view is open. A window that starts in
        // local mode shows the same list without them, as remoteModeSetting() checks.
        QCOMPARE(shownControls(w), QStringList({"lblCom", "cboCom", "rdoRemote", "rdoLocal", "btnLogin",
                                                "btnExit", "btnConfig"}));
        QCOMPARE(ClientConfig(iniPath()).ReadString("Set", "RemoteMode", ""), QString("0"));
        QCOMPARE(w.focusWidget(), w.cboCom);
        w.rdoRemote->click();
        QCOMPARE(shownControls(w), RemoteFull);
        // Going back to remote by hand puts the caret in the address box, not in the user name or
        // password box as on a fresh show.
        QCOMPARE(w.focusWidget(), w.edtServerIp);
    }

    // Remote is the default only when the key is missing from [Set]. A key that is present must be
    // exactly 1 to mean remote, so the word "true" gives local, and a RemoteMode=0 in section [X]
    // is not seen at all.
    void remoteModeSetting_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("remote");
        QTest::newRow("missing key") << QByteArray("[Set]\nUserName=a\n") << true;
        QTest::newRow("one") << QByteArray("[Set]\nRemoteMode=1\n") << true;
        QTest::newRow("zero") << QByteArray("[Set]\nRemoteMode=0\n") << false;
        QTest::newRow("word true") << QByteArray("[Set]\nRemoteMode=true\n") << false;
        QTest::newRow("other section") << QByteArray("[X]\nRemoteMode=0\n") << true;
    }
    void remoteModeSetting()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, remote);
        writeIni(ini);
        TfrmLogin &w = make();
        // Session flag, both radio buttons and the reply timer must agree right after creation,
        // before the window is shown.
        QCOMPARE(session->RemoteMode, remote);
        QCOMPARE(w.rdoRemote->isChecked(), remote);
        QCOMPARE(w.rdoLocal->isChecked(), !remote);
        QCOMPARE(backend.replyTimer, remote);
        // A local start never shows the mode buttons on its own.
        if (!remote)
            QCOMPARE(shownControls(w), QStringList({"lblCom", "cboCom", "btnLogin", "btnExit", "btnConfig"}));
    }

    // The request is *09, the user name, ;@, the password and a closing star. Nothing is trimmed:
    // " bob " with " x " goes out as "*09 bob ;@ x *", and an empty password still leaves the ;@
    // in place.
    void loginRequestAsTyped_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "alice"
                               << "pw1"
                               << "*09alice;@pw1*";
        QTest::newRow("empty password") << "alice"
                                        << ""
                                        << "*09alice;@*";
        QTest::newRow("blanks kept") << " bob "
                                     << " x "
                                     << "*09 bob ;@ x *";
    }
    void loginRequestAsTyped()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, sent);
        TfrmLogin &w = make();
        w.edtUserName->setText(user);
        w.edtPassword->setText(password);
        w.btnLogin->click();
        QCOMPARE(backend.connects, 1);
        QCOMPARE(backend.connectAddresses, QStringList({"demo.norvane.example"}));
        QCOMPARE(backend.sent, QStringList({sent}));
        // No reply has been given, so the window is still waiting here: the hint is shown and both
        // buttons are locked until a result, a time-out or a cancel.
        QCOMPARE(w.lblLoadHint->text(), QString("Please wait,login..."));
        QVERIFY(!w.btnLogin->isEnabled());
        QVERIFY(!w.btnExit->isEnabled());
        QVERIFY(dialogs.calls.isEmpty());
    }

    // An open connection is kept when host and port both match what is typed. Letter case in the
    // host does not count, and a bare host stands for the session's port, here 5212, so ":5212"
    // typed out is the same server while ":6000" is another.
    void openConnectionIsReused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("reused");
        QTest::newRow("same host") << "demo.norvane.example" << true;
        QTest::newRow("same host, other case") << "Demo.Norvane.Example" << true;
        QTest::newRow("same port typed") << "demo.norvane.example:5212" << true;
        QTest::newRow("other port") << "demo.norvane.example:6000" << false;
        QTest::newRow("other host") << "10.0.0.1" << false;
    }
    void openConnectionIsReused()
    {
        QFETCH(QString, address);
        QFETCH(bool, reused);
        TfrmLogin &w = make();
        // Makes the backend look connected before the click, without going through beginConnect(),
        // so that connects counts only what the login itself starts.
        backend.open = true;
        backend.openHost = "demo.norvane.example";
        w.edtServerIp->setText(address);
        w.edtUserName->setText("alice");
        w.btnLogin->click();
        QCOMPARE(backend.connects, reused ? 0 : 1);
        // The request goes out exactly once either way; only the connect before it may be saved.
        QCOMPARE(backend.sent.size(), 1);
    }

    // A port in the text overrides the stored 6000, and text without one keeps it. The colons of a
    // bare IPv6 address are not taken for a port separator, so "::1" connects to port 6000, while
    // "[::1]:5300" loses its brackets and gives 5300.
    void typedPortIsUsedAndStored_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("bare host keeps the stored port") << "10.1.2.3"
                                                         << "10.1.2.3" << 6000;
        QTest::newRow("host and port") << " 127.0.0.1:44489 "
                                       << "127.0.0.1" << 44489;
        QTest::newRow("bracketed IPv6 and port") << "[::1]:5300"
                                                 << "::1" << 5300;
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1" << 6000;
    }
    void typedPortIsUsedAndStored()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        writeIni("[Set]\nServerPort=6000\n");
        // The test loads the stored port into the session itself before the window is made. The
        // window then starts from 6000 instead of 5212.
        session->ServerPort = settings.readInt("ServerPort", 5212);
        TfrmLogin &w = make();
        w.edtServerIp->setText(address);
        w.edtUserName->setText("alice");
        w.btnLogin->click();
        QCOMPARE(backend.connectAddresses, QStringList({host}));
        // The fake notes session->ServerPort inside beginConnect(), so this proves the typed port
        // reaches the session before the connect starts, not just by the time of the reply.
        QCOMPARE(backend.connectPorts, QList<int>({port}));
        // The address and port are checked in the file after a successful result, which is when
        // the login stores them.
        answer("00");
        QVERIFY(w.isHidden());
        QCOMPARE(session->ServerPort, port);
        ClientConfig saved(iniPath());
        QCOMPARE(saved.ReadInteger("Set", "ServerPort", 0), port);
        // The text is kept as typed (the settings file drops the blanks around a value).
        QCOMPARE(saved.ReadString("Set", "ServerIp", ""), address.trimmed());
        QCOMPARE(w.serverAddress(), address);
    }

    // Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside. Bad ports, bad
    // brackets and an empty address each have their own wording, so the test can tell which check
    // refused the text.
    void badAddressRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("port 0") << "10.1.2.3:0"
                                << "The server port must be a number from 1 to 65535.";
        QTest::newRow("port too big") << "10.1.2.3:65536"
                                      << "The server port must be a number from 1 to 65535.";
        QTest::newRow("port word") << "10.1.2.3:abc"
                                   << "The server port must be a number from 1 to 65535.";
        QTest::newRow("bracket not closed")
            << "[::1:80"
            << "The server address is not valid. Use host, host:port or [IPv6 address]:port.";
        QTest::newRow("blanks only") << "  "
                                     << "Please enter the server IP or Domain name.";
    }
    void badAddressRefusedBeforeConnecting()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        // A stored user keeps the address out of sight; a refusal brings it back.
        writeIni("[Set]\nUserName=alice\nServerIp=" + address.toUtf8() + "\n");
        TfrmLogin &w = make();
        w.show();
        QVERIFY(w.edtServerIp->isHidden());
        w.btnLogin->click();
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].kind, QString("information"));
        QCOMPARE(dialogs.calls[0].text, message);
        QCOMPARE(backend.connects, 0);
        QVERIFY(backend.sent.isEmpty());
        // A refused address must leave the session's port as it was, because a later bare host
        // would use it.
        QCOMPARE(session->ServerPort, 5212);
        QVERIFY(w.btnLogin->isEnabled());
        QVERIFY(w.btnExit->isEnabled());
        QVERIFY(!w.edtServerIp->isHidden());
        QCOMPARE(w.focusWidget(), w.edtServerIp);
        // The registration button refuses the same text the same way.
        w.btnUserRegist->click();
        // The first message comes from the login button and the second from the registration
        // button, so the list holds the same text twice, still with no connect made.
        QCOMPARE(dialogs.texts("information"), QStringList({message, message}));
        QCOMPARE(backend.connects, 0);
    }

    // The account windows' own connection: begun, then announced by signal, never waited for
    // in place.
    void freshConnect_data()
    {
        // The columns connects and connected describe the outcome seen by the caller. In the last
        // row the one connect belongs to the login already under way, and the fresh request is
        // turned down with false without starting another.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("busy"); // a login connect is under way
        QTest::addColumn<int>("connects");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("portAfter");
        QTest::newRow("made, typed port kept") << "10.0.0.9:5300" << true << false << 1 << true << 5300;
        QTest::newRow("refused, port restored") << "10.0.0.9:5300" << false << false << 1 << false << 5212;
        QTest::newRow("no address") << "10.0.0.9:x" << true << false << 0 << false << 5212;
        QTest::newRow("while a login connects") << "10.0.0.9" << true << true << 1 << false << 5212;
    }
    void freshConnect()
    {
        QFETCH(QString, address);
        QFETCH(bool, succeeds);
        QFETCH(bool, busy);
        QFETCH(int, connects);
        QFETCH(bool, connected);
        QFETCH(int, portAfter);
        TfrmLogin &w = make();
        session->ServerPort = 5212;
        w.edtServerIp->setText(address);
        // Leaves a login hanging in its connect, so that connectFresh() meets a backend that is
        // already in use.
        if (busy) {
            backend.connectHangs = true;
            w.edtUserName->setText("alice");
            w.btnLogin->click();
            QVERIFY(w.connecting());
        }
        backend.connectSucceeds = succeeds;
        // Holds the answer back so the state between start and finish can be looked at. The test
        // delivers the result itself through finishConnect() below.
        backend.connectHangs = true;
        // The spy must exist before connectFresh(), because a bad address or a busy window reports
        // its false within that call.
        QSignalSpy finished(&w, &TfrmLogin::freshConnectFinished);
        w.connectFresh();
        // Only the first two rows start a connect of their own. In the others there is nothing to
        // finish, and the signal must have come already.
        if (!busy && connects > 0) {
            QVERIFY(w.connectingFresh());
            QVERIFY(finished.isEmpty()); // nothing waits in place
            backend.finishConnect(succeeds);
        }
        // Each request is answered by exactly one signal, whether it succeeded, failed or never
        // started.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), connected);
        QCOMPARE(backend.connects, connects);
        QVERIFY(!w.connectingFresh());
        // With success the typed 5300 stays in the session; after a failure or an unusable address
        // it is 5212 again.
        if (!busy)
            QCOMPARE(session->ServerPort, portAfter);
    }

    void registrationConnectsToTypedPort()
    {
        TfrmLogin &w = make();
        int shown = 0;
        // Replaces the opening of the registration window with a counter. It must be called once
        // the connect has succeeded.
        w.onShowRegistration = [&shown] { ++shown; };
        w.edtServerIp->setText("[::1]:5300");
        w.btnUserRegist->click();
        QCOMPARE(backend.connectAddresses, QStringList({"::1"}));
        QCOMPARE(backend.connectPorts, QList<int>({5300}));
        QCOMPARE(shown, 1);
        // The login that follows keeps that connection.
        w.edtUserName->setText("alice");
        // The backend is now open to ::1 and the session holds port 5300, which match the typed
        // text, so the count of connects stays at 1 and only the request is added.
        w.btnLogin->click();
        QCOMPARE(backend.connects, 1);
        QCOMPARE(backend.sent.size(), 1);
    }

    // A star ends the request text, so neither field may contain one. The user name is checked
    // before the password: with stars in both, only the user name message appears and the caret
    // goes to that box. The caret column holds the object name of the box expected to have the
    // focus.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caret");
        QTest::newRow("empty user") << ""
                                    << "pw"
                                    << "Please enter the user name."
                                    << "edtUserName";
        QTest::newRow("star in user") << "a*05x"
                                      << "pw"
                                      << "UserName cannot contain '*' char."
                                      << "edtUserName";
        QTest::newRow("star in password") << "alice"
                                          << "p*w"
                                          << "Password cannot contain '*' char."
                                          << "edtPassword";
        QTest::newRow("star in both") << "a*"
                                      << "*"
                                      << "UserName cannot contain '*' char."
                                      << "edtUserName";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, caret);
        TfrmLogin &w = make();
        w.show();
        w.edtUserName->setText(user);
        w.edtPassword->setText(password);
        w.btnLogin->click();
        QCOMPARE(dialogs.texts("information"), QStringList({message}));
        // These checks come before the connect, so a refused entry costs no connection and leaves
        // the login button usable.
        QCOMPARE(backend.connects, 0);
        QVERIFY(backend.sent.isEmpty());
        QVERIFY(w.btnLogin->isEnabled());
        QCOMPARE(w.focusWidget()->objectName(), caret);
    }

    void connectFailure()
    {
        TfrmLogin &w = make();
        // The fake still answers at once, but with false, so each click below is a complete failed
        // attempt and the next one has to connect again.
        backend.connectSucceeds = false;
        w.edtUserName->setText("alice");
        w.btnLogin->click();
        QCOMPARE(dialogs.texts("error"),
                 QStringList({"Connection to server failed, Please verify the Server Address is correct."}));
        QVERIFY(backend.sent.isEmpty());
        QVERIFY(w.btnLogin->isEnabled());
        QVERIFY(w.btnExit->isEnabled());
        // A typed port that found no server is not kept for the next bare host.
        w.edtServerIp->setText("demo.norvane.example:7000");
        w.btnLogin->click();
        // The session held 7000 during the attempt, as connectPorts shows, and must be back at
        // 5212 once it failed.
        QCOMPARE(session->ServerPort, 5212);
        w.edtServerIp->setText("demo.norvane.example");
        w.btnLogin->click();
        // One entry for each click: the bare host, the typed 7000, then the bare host again with
        // the old port.
        QCOMPARE(backend.connectPorts, QList<int>({5212, 7000, 5212}));
    }

    // Codes 01 to 04 are the refusals. 01 is shown as information and the other three as errors,
    // so both kind and text are compared.
    void failedResults_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("01") << "01"
                            << "information"
                            << "The user name you entered is incorrect.";
        QTest::newRow("02") << "02"
                            << "error"
                            << "The username does not exist, please try again or Registration.";
        QTest::newRow("03") << "03"
                            << "error"
                            << "Account has been suspended.";
        QTest::newRow("04") << "04"
                            << "error"
                            << "The password you entered is incorrect.";
    }
    void failedResults()
    {
        QFETCH(QString, result);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A stored user makes the window start in its short arrangement, which lets the check
        // further down see whether a refusal opened the full one.
        writeIni("[Set]\nUserName=alice\n");
        TfrmLogin &w = make();
        w.show();
        w.edtPassword->setText("pw");
        w.btnLogin->click();
        answer(result);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].kind, kind);
        QCOMPARE(dialogs.calls[0].text, message);
        QVERIFY(w.btnLogin->isEnabled());
        QVERIFY(w.btnExit->isEnabled());
        QVERIFY(!w.waitingForReply());
        // A reply must stop the wait, otherwise the time-out would later add its own message to an
        // attempt that is already over.
        QVERIFY(!w.timLoginReply->isActive());
        QCOMPARE(w.lblLoadHint->text(), QString());
        QVERIFY(!w.isHidden());
        QCOMPARE(session->OperateUserName, QString());
        // The typed password is kept after a refusal. A successful login clears it.
        QCOMPARE(w.edtPassword->text(), QString("pw"));
        // Only "unknown user" brings back the mode controls for a stored user.
        QCOMPARE(shownControls(w), result == "02" ? RemoteFull : RemoteShort);
        if (result == "01")
            QCOMPARE(w.focusWidget(), w.edtUserName);
        // The operator may retry at once.
        w.btnLogin->click();
        // The first request and the retry make two. The second would be missing if the window
        // still believed it was waiting.
        QCOMPARE(backend.sent.size(), 2);
    }

    // A result that is not one of the four refusals logs in, and only the exact text "10" makes a
    // super user. So "041" is not 04 and "10 " with a blank is not 10; both give an ordinary
    // login.
    void successfulResults_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("super");
        QTest::newRow("ordinary 00") << "00" << false;
        QTest::newRow("super 10") << "10" << true;
        QTest::newRow("anything else") << "7" << false;
        // The result is compared as a whole, never by its first two characters.
        QTest::newRow("failure code with more after it") << "041" << false;
        QTest::newRow("super code with a blank") << "10 " << false;
    }
    void successfulResults()
    {
        QFETCH(QString, result);
        QFETCH(bool, super);
        // Holds a comment, an unreadable port, an unrelated key and a second section, to show
        // below what saving changes and what it leaves alone.
        writeIni("; mine\n[Set]\nServerPort=junk\nAlarmFlash=2\n[Other]\nk=v\n");
        // The text "junk" is no number, so the session gets the default 5212, and the login later
        // writes that value in its place.
        session->ServerPort = settings.readInt("ServerPort", 5212);
        // A value from before this login. Only a super login may replace it; an ordinary one must
        // leave it standing.
        session->SuperOperateUserName = "earlier";
        TfrmLogin &w = make();
        w.show();
        w.edtUserName->setText("carol");
        w.edtPassword->setText("secret");
        w.btnLogin->click();
        answer(result);
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(session->SuperUser, super);
        QCOMPARE(session->OperateUserName, QString("carol"));
        QCOMPARE(session->OperatePassword, QString("secret"));
        QCOMPARE(session->SuperOperateUserName, QString(super ? "carol" : "earlier"));
        // The catalogs are loaded as part of a successful login, before the window closes.
        QCOMPARE(backend.catalogLoads, 1);
        QCOMPARE(w.edtPassword->text(), QString());
        QVERIFY(w.isHidden());
        QVERIFY(!w.timLoginReply->isActive());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.btnLogin->isEnabled());
        QCOMPARE(w.lblLoadHint->text(), QString());
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // ServerPort is changed where it stood, and the new keys are added at the end of [Set],
        // before [Other]. The comment, AlarmFlash and the other section come through unchanged.
        QCOMPARE(f.readAll(), QByteArray("; mine\n[Set]\nServerPort=5212\nAlarmFlash=2\nRemoteMode=1\n"
                                         "UserName=carol\nServerIp=demo.norvane.example\n[Other]\nk=v\n"));
        // A remote login does not store the logo geometry.
        QVERIFY(backend.logoWrites.isEmpty());
    }

    void catalogFailureKeepsWindowOpen()
    {
        TfrmLogin &w = make();
        w.show();
        w.edtUserName->setText("carol");
        w.btnLogin->click();
        // Set between the request and the reply, because the reply is what triggers the load.
        // LoadLocalParameterList() then throws ECatalogError inside the window's handler, which
        // must turn it into an error box.
        backend.catalogFails = true;
        answer("00");
        QCOMPARE(dialogs.texts("error"), QStringList({"Catalog broken"}));
        QVERIFY(!w.isHidden());
        QVERIFY(w.btnLogin->isEnabled());
        QCOMPARE(w.lblLoadHint->text(), QString());
        // The default "none" comes back, so the user name was not stored: a login that fails on
        // the catalogs must not leave its settings behind.
        QCOMPARE(ClientConfig(iniPath()).ReadString("Set", "UserName", "none"), QString("none"));
    }

    void noAnswerGivesUp()
    {
        // Cuts the wait to 100 ms for this test. The destructor puts the old value back even when
        // a failed check returns early, so later tests are not affected.
        LoginReplyTimeout timeout(100);
        TfrmLogin &w = make();
        w.show();
        w.edtUserName->setText("alice");
        w.btnLogin->click();
        QVERIFY(w.waitingForReply());
        // Enter in the password box starts a login just as the button does, so it must be ignored
        // while a reply is awaited even though the button is disabled.
        QTest::keyClick(w.edtPassword, Qt::Key_Return);
        QCOMPARE(backend.sent.size(), 1);
        QVERIFY(!w.btnExit->isEnabled());
        // Runs the event loop until the reply timer fires. The 5000 ms are only the upper limit of
        // the test's patience.
        QTRY_VERIFY_WITH_TIMEOUT(!w.waitingForReply(), 5000);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].kind, QString("error"));
        QCOMPARE(dialogs.calls[0].text, QString("No answer from the server."));
        QVERIFY(w.btnLogin->isEnabled());
        QVERIFY(w.btnExit->isEnabled());
        QCOMPARE(w.lblLoadHint->text(), QString());
        QVERIFY(!w.isHidden());
        // The connection is dropped, the reply timer keeps running for the next attempt.
        QCOMPARE(backend.closes, 1);
        QVERIFY(!backend.open);
        QVERIFY(backend.replyTimer);

        // A result after the time-out neither logs in nor shows a box.
        answer("00");
        // Both kinds of late result are tried: a success that must not log in and a refusal that
        // must not add a second box to the one from the time-out.
        answer("04");
        QVERIFY(!w.isHidden());
        QCOMPARE(session->OperateUserName, QString());
        QCOMPARE(dialogs.calls.size(), 1);
        QVERIFY(w.btnLogin->isEnabled());

        // The next attempt connects afresh and its answer counts.
        TfrmLogin::LoginReplyTimeoutMs = 15000;
        QTest::keyClick(w.edtPassword, Qt::Key_Return);
        // The time-out closed the connection, so unlike a retry after a refusal this attempt
        // connects again: one connect before and one now.
        QCOMPARE(backend.connects, 2);
        QCOMPARE(backend.sent.size(), 2);
        answer("00");
        QVERIFY(w.isHidden());
        QCOMPARE(session->OperateUserName, QString("alice"));
        QCOMPARE(dialogs.calls.size(), 1);
    }

    // Cancel can come at two stages, during the connect or while the reply is awaited, and from
    // two starting buttons. Each stage is undone by a different backend call.
    void cancelEndsTheAttempt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("connectAnswers"); // the connect is made, the login reply never comes
        QTest::newRow("login, during the connect") << "btnLogin" << false;
        QTest::newRow("login, waiting for the reply") << "btnLogin" << true;
        QTest::newRow("registration, during the connect") << "btnUserRegist" << false;
    }

    void cancelEndsTheAttempt()
    {
        QFETCH(QString, button);
        QFETCH(bool, connectAnswers);
        TfrmLogin &w = make();
        int registrations = 0;
        w.onShowRegistration = [&] { ++registrations; };
        w.show();
        w.btnConfigClick();
        w.edtUserName->setText("alice");
        // Keeps the attempt in its connect stage after the click, where the default fake would
        // already have gone on to the request.
        backend.connectHangs = true;
        QPushButton *start = w.findChild<QPushButton *>(button);
        QVERIFY(start);
        QVERIFY(w.btnCancel->isHidden());
        start->click();
        QVERIFY(w.connecting());
        QVERIFY(!w.btnCancel->isHidden());
        QVERIFY(!w.btnLogin->isEnabled());
        QVERIFY(!w.btnExit->isEnabled());
        QVERIFY(backend.sent.isEmpty());
        // Moves this row on to the second stage: the connect succeeds, the request goes out, and
        // the cancel button must stay available during the wait.
        if (connectAnswers) {
            backend.finishConnect(true);
            QVERIFY(w.waitingForReply());
            QCOMPARE(backend.sent, QStringList{"*09alice;@*"});
            QVERIFY(!w.btnCancel->isHidden());
        }

        w.btnCancel->click();
        QVERIFY(!w.connecting());
        QVERIFY(!w.waitingForReply());
        QVERIFY(w.btnCancel->isHidden());
        QVERIFY(w.btnLogin->isEnabled());
        QVERIFY(w.btnExit->isEnabled());
        QCOMPARE(w.lblLoadHint->text(), QString());
        QVERIFY(dialogs.calls.isEmpty());
        // During the connect the window calls cancelConnect(), which the fake counts only while a
        // connect is pending. Once connected it closes the server connection instead. Each row
        // expects one of the two and none of the other.
        QCOMPARE(backend.connectCancels, connectAnswers ? 0 : 1);
        QCOMPARE(backend.closes, connectAnswers ? 1 : 0);

        // What the abandoned attempt would have brought changes nothing.
        backend.finishConnect(true);
        // finishConnect() still emits connectFinished and the reply handler still runs, so it is
        // up to the window to know that its attempt is over. No request, login, registration
        // window or message may follow.
        answer("00");
        QVERIFY(!w.isHidden());
        QCOMPARE(session->OperateUserName, QString());
        QCOMPARE(registrations, 0);
        QCOMPARE(backend.sent.size(), connectAnswers ? 1 : 0);
        QVERIFY(dialogs.calls.isEmpty());
    }

    void connectAnswersLater_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("made") << true;
        QTest::newRow("failed") << false;
    }

    void connectAnswersLater()
    {
        // One flag drives the expectations: a connect that succeeds goes on to the waiting state
        // with one request sent, and one that fails frees the login button and shows one error.
        QFETCH(bool, connected);
        TfrmLogin &w = make();
        w.show();
        w.edtUserName->setText("alice");
        backend.connectHangs = true;
        w.btnLogin->click();
        QVERIFY(backend.sent.isEmpty());
        QTest::keyClick(w.edtPassword, Qt::Key_Return); // no second attempt while one runs
        QCOMPARE(backend.connects, 1);
        backend.finishConnect(connected);
        QCOMPARE(w.waitingForReply(), connected);
        QCOMPARE(backend.sent.size(), connected ? 1 : 0);
        QCOMPARE(w.btnLogin->isEnabled(), !connected);
        QCOMPARE(w.btnCancel->isHidden(), !connected);
        QCOMPARE(
            dialogs.texts("error"),
            connected
                ? QStringList()
                : QStringList{"Connection to server failed, Please verify the Server Address is correct."});
    }

    void exitAsksFirst()
    {
        TfrmLogin &w = make();
        // The answers are used in order. The first click is told no and must not exit, the second
        // is told yes and calls exitProgram once.
        dialogs.confirmAnswers = {false, true};
        w.btnExit->click();
        QCOMPARE(exits, 0);
        w.btnExit->click();
        QCOMPARE(exits, 1);
        QCOMPARE(dialogs.texts("confirm"), QStringList({"Exit Software?", "Exit Software?"}));
    }

    void escapeDoesNotClose()
    {
        TfrmLogin &w = make();
        w.show();
        // A QDialog normally hides on Escape, and close() would hide it too. Both must leave this
        // window open, because the way out is the exit button with its question.
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        QVERIFY(!w.isHidden());
    }

    void showPasswordButton()
    {
        TfrmLogin &w = make();
        w.show();
        QVERIFY(w.sbShowPassword->isHidden());
        QTest::keyClicks(w.edtPassword, "abc");
        QVERIFY(!w.sbShowPassword->isHidden());
        // Moves the caret to the start, so that finding it at 3, the length of "abc", proves the
        // press put it at the end.
        w.edtPassword->setCursorPosition(0);
        QTest::mousePress(w.sbShowPassword, Qt::LeftButton);
        QCOMPARE(w.edtPassword->echoMode(), QLineEdit::Normal);
        QCOMPARE(w.edtPassword->cursorPosition(), 3);
        // The text is readable only while the button is held, so press and release are sent
        // separately instead of as a click.
        QTest::mouseRelease(w.sbShowPassword, Qt::LeftButton);
        QCOMPARE(w.edtPassword->echoMode(), QLineEdit::Password);
        w.edtPassword->clear();
        // The button is there only while the box has text, so clearing the box hides it again.
        QVERIFY(w.sbShowPassword->isHidden());
    }

    void caretAfterChangeUser()
    {
        writeIni("[Set]\nUserName=alice\n");
        TfrmLogin &w = make();
        // Must be set before show(), where the caret is placed. Without it the stored name would
        // send the caret to the password box.
        w.FocusUserName = true;
        w.show();
        QCOMPARE(w.focusWidget(), w.edtUserName);
    }

    void localLogin()
    {
        writeIni("[Set]\nRemoteMode=0\n");
        TfrmLogin &w = make();
        w.show();
        QCOMPARE(w.focusWidget(), w.cboCom);
        backend.open = true;
        w.btnLogin->click();
        QCOMPARE(backend.closes, 1); // local closes the server connection first
        // No port is chosen yet, so the login stops with this message and OpenCom() is not
        // reached.
        QCOMPARE(dialogs.texts("information"), QStringList({"Please select a serial port."}));
        QVERIFY(backend.opened.isEmpty());

        // The list is rebuilt from the machine's ports when it drops down, "Close" last.
        w.cboCom->rebuildItems();
        // The fake offers COM1 and COM3, so with "Close" added there are three entries: index 1 is
        // COM3 and index 2 is "Close".
        QCOMPARE(w.cboCom->count(), 3);
        QCOMPARE(w.cboCom->itemText(2), QString("Close"));
        w.cboCom->setCurrentIndex(2);
        w.btnLogin->click();
        // For "Close" the fake reports status 1 through channelOpened, and a status other than 0
        // counts as a failed open. COM3 gets openStatus, which is 0.
        QCOMPARE(dialogs.texts("error"), QStringList({"Open Com Fail"}));
        QVERIFY(!w.isHidden());
        QCOMPARE(backend.localComCreated, 1);
        // The link and the catalogs are already there after this failed try, which is why the
        // counts are still 1 after the login that succeeds.
        QCOMPARE(backend.catalogLoads, 1);

        w.cboCom->setCurrentIndex(1);
        QTest::keyClick(w.cboCom, Qt::Key_Return); // Enter in the list logs in too
        QCOMPARE(backend.opened, QStringList({"Close", "COM3"}));
        QVERIFY(w.isHidden());
        QCOMPARE(w.lblLoadHint->text(), QString());
        QCOMPARE(ClientConfig(iniPath()).ReadString("Set", "ComName", ""), QString("COM3"));
        // The second local login of the run reuses the link and the catalogs.
        QCOMPARE(backend.localComCreated, 1);
        QCOMPARE(backend.catalogLoads, 1);

        // Shown again: the stored port is put back when the machine still has it.
        w.cboCom->clear();
        // The list was emptied, so the text can only come from the stored ComName and a fresh list
        // of ports.
        w.show();
        QCOMPARE(w.cboCom->currentText(), QString("COM3"));
        // COM3 is now gone from the machine. The stored name must then not be selected, and the
        // caret waits in the empty list.
        backend.ports = {"COM1"};
        w.hide();
        w.cboCom->clear();
        w.show();
        QCOMPARE(w.cboCom->currentText(), QString());
        QCOMPARE(w.focusWidget(), w.cboCom);

        // Remote after local closes the serial port before connecting.
        w.btnConfig->click();
        w.rdoRemote->click();
        w.edtUserName->setText("alice");
        w.btnLogin->click();
        QCOMPARE(backend.comCloses, 1);
        // The local logins sent nothing to the server, so the remote request is the only entry.
        QCOMPARE(backend.sent, QStringList({"*09alice;@*"}));
    }

    void logoFollowsCanvasSelect_data()
    {
        QTest::addColumn<int>("canvas");
        QTest::newRow("none 0") << 0;
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
        QTest::newRow("none 3") << 3;
    }
    void logoFollowsCanvasSelect()
    {
        QFETCH(int, canvas);
        // Set before make(), since the window picks its logo from this value: 1 and 2 each show
        // their own picture, and values on either side show none.
        session->CanvasSelect = canvas;
        backend.logoPosition = "192 52 25 45";
        TfrmLogin &w = make();
        w.show();
        QCOMPARE(!w.imgLogoPic1->isHidden(), canvas == 1);
        QCOMPARE(!w.imgLogoPic2->isHidden(), canvas == 2);
        QLabel *logo = w.selectedLogo();
        QCOMPARE(logo != nullptr, canvas == 1 || canvas == 2);
        if (logo) {
            // The text gives width, height, top and left, in that order, so "192 52 25 45" becomes
            // a rectangle at x 45, y 25 of size 192 by 52.
            QCOMPARE(logo->geometry(), QRect(45, 25, 192, 52));
            QVERIFY(LogoHoldsPicture(logo));
        }
        dialogs.confirmAnswers = {false};
        w.btnExit->click();
        // The geometry is written although the exit question was answered with no. The numbers
        // come out in the same order they were read in, and without a selected logo nothing is
        // written.
        QCOMPARE(backend.logoWrites, logo ? QStringList({"192 52 25 45"}) : QStringList());
    }

    void logoFile()
    {
        QTemporaryDir folder;
        QLabel picture;
        // A starting geometry unlike either text below, so that an ignored text can be told from
        // one that was applied.
        picture.setGeometry(27, 18, 171, 47);
        // An unknown extension is removed and the geometry text needs four numbers.
        QFile gif(folder.filePath("loginlogo.gif"));
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.close();
        QString ext;
        LoadLogoPic(&picture, folder.path(), "10 20 x 40", ext);
        QVERIFY(!QFile::exists(gif.fileName()));
        // The third part, "x", is not a number, so the whole text is dropped and the two good
        // numbers before it change nothing.
        QCOMPARE(picture.geometry(), QRect(27, 18, 171, 47));

        // Another letter case is not the logo file.
        QFile upper(folder.filePath("LoginLogo.png"));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.close();
        LoadLogoPic(&picture, folder.path(), "", ext);
        // The file must neither be loaded nor removed, unlike the gif above, which had the right
        // base name but an extension that is not accepted.
        QVERIFY(QFile::exists(upper.fileName()));
        QVERIFY(picture.pixmap().isNull());

        // A stored picture is undone byte by byte on reading.
        QByteArray png;
        {
            // Builds a real PNG in memory, of an odd little size that is easy to recognise once
            // the file has been read back.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QPixmap(8, 6).save(&buffer, "PNG");
        }
        // XOR with the same key is its own inverse, so applying it here gives the stored form, and
        // LoadLogoPic() gets the PNG back by applying it once more.
        for (char &c : png)
            c = char(uchar(c) ^ LogoFileKey);
        QFile logo(folder.filePath("loginlogo.png"));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.write(png);
        logo.close();
        LoadLogoPic(&picture, folder.path(), "192 52 25 45", ext);
        // The size shows the bytes were decoded as the picture made above. The extension is
        // reported with its dot, and this time the four numbers are applied.
        QCOMPARE(picture.pixmap().size(), QSize(8, 6));
        QCOMPARE(ext, QString(".png"));
        QCOMPARE(picture.geometry(), QRect(45, 25, 192, 52));
    }
};

// Registers the class for runRegisteredTests() in main. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
TALVEX_TEST_CLASS(TestLogin)
#include "tst_login.moc"
