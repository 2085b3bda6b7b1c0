// The main window wired to the session against a running talvex-sim: first showing leads
// through the login window, Change User leads through it again.
#include "Catalog.h"
#include "ClientSession.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "SessionTests.h"
#include "SimProcess.h"
#include "TfrmMain.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace
{

// Runs step once the login window is up inside its modal loop (show() does not return before).
void whenLoginShows(TfrmLogin &login, std::function<void()> step)
{
    auto *poll = new QTimer(&login);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &login, [poll, &login, step] {
        if (login.isHidden())
            return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
    SimProcess sim;
    QTemporaryDir dir;
    RecordingDialogs dialogs;

    // The session's catalog from the store in the test's folder (made by the first call), as the
    // program opens its data module right after making the session.
    bool openStore(ClientSession &session)
    {
        return session.catalog().dmNet.DataModuleCreate(dir.filePath("LocalData.db"));
    }
    // The store, then the settings file of the test's folder: the program's order before the
    // main window.
    bool openStoreAndSettings(ClientSession &session)
    {
        if (!openStore(session))
            return false;
        session.settings().open(session.state(), dir.filePath("ClientConfig.ini"));
        return true;
    }

private slots:
    void initTestCase() { QVERIFY2(sim.start(), qPrintable(sim.output)); }
    void init() { Dialogs::setInstance(&dialogs); }
    void cleanup() { Dialogs::setInstance(nullptr); }

    void loginThenChangeUser()
    {
        QFile ini(dir.filePath("ClientConfig.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Set]\nUserName=demo\nServerIp=127.0.0.1\nServerPort=%1\n")
                      .arg(sim.port)
                      .toUtf8());
        ini.close();
        // The program's order: the session's values and catalog, the data module, the settings,
        // the main window on them.
        ClientSession session;
        SessionState &state = session.state();
        QVERIFY(openStore(session));
        session.settings().open(state, ini.fileName());
        QCOMPARE(state.ServerPort, sim.port);

        TfrmMain main(state, session.catalog());
        QCOMPARE(&main.session(), &state);
        session.attach(main);
        TfrmLogin &login = session.login();
        QWidget *firstCaret = nullptr;
        whenLoginShows(login, [&] {
            firstCaret = login.focusWidget();
            login.edtPassword->setText("demo");
            login.btnLogin->click();
        });
        main.show(); // returns once the login window closed
        QVERIFY(login.isHidden());
        QCOMPARE(firstCaret, login.edtPassword);
        QCOMPARE(state.OperateUserName, QString("demo"));
        QVERIFY(!state.SuperUser);
        QVERIFY(main.statusText().startsWith(" Server Address:127.0.0.1   UserName:demo   LoginTime:"));
        QVERIFY(main.serverLink().timKeepConnect->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(main.treeView()->fleet().rowCount() > 0, 10000);

        QWidget *secondCaret = nullptr;
        whenLoginShows(login, [&] {
            secondCaret = login.focusWidget();
            login.edtUserName->setText("admin");
            login.edtPassword->setText("admin");
            login.btnLogin->click();
        });
        dialogs.confirmAnswers = {true};
        main.miChangeUserClick();
        QVERIFY(login.FocusUserName);
        QCOMPARE(secondCaret, login.edtUserName);
        QVERIFY(state.SuperUser);
        QCOMPARE(state.SuperOperateUserName, QString("admin"));
        QVERIFY(main.statusText().contains("   UserName:SuperUser   LoginTime:"));
        QVERIFY(named<QFrame>(main, "pnAddBooster")->isHidden());
        QCOMPARE(ClientConfig(ini.fileName()).ReadString("Set", "UserName", ""), QString("admin"));
    }

    // The program shows its main window from inside the application's event loop; "Exit" in
    // the login window that this opens ends that loop (and with it the program's main).
    void loginExitEndsTheEventLoop()
    {
        dialogs = RecordingDialogs();
        ClientSession session;
        QVERIFY(openStoreAndSettings(session));
        TfrmMain main(session.state(), session.catalog());
        session.attach(main);
        TfrmLogin &login = session.login();
        bool clicked = false;
        whenLoginShows(login, [&] {
            dialogs.confirmAnswers = {true};
            clicked = true;
            login.btnExit->click();
        });
        QTimer::singleShot(0, &main, [&main] { main.show(); });
        // Only for a broken exit, which would never end the loop; gone with the test.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(clicked);
        QCOMPARE(dialogs.texts("confirm"), QStringList{"Exit Software?"});
    }

    // Closing the main window, once confirmed, releases the run's settings through the session.
    void closingReleasesTheSettings()
    {
        dialogs = RecordingDialogs();
        ClientSession session;
        QVERIFY(openStoreAndSettings(session));
        TfrmMain main(session.state(), session.catalog());
        session.attach(main);
        dialogs.confirmAnswers = {false};
        QVERIFY(!main.close());
        QVERIFY(session.settings().isOpen());
        dialogs.confirmAnswers = {true};
        QVERIFY(main.close());
        QVERIFY(!session.settings().isOpen());
    }

    // The program makes the session first, so its main window goes first: the login window and
    // its backend, which lean on the window's links, go with the window.
    void sessionOutlivesMainWindow()
    {
        ClientSession session;
        QVERIFY(openStoreAndSettings(session));
        QPointer<TfrmLogin> login;
        {
            TfrmMain main(session.state(), session.catalog());
            session.attach(main);
            QCOMPARE(main.host(), &session);
            login = &session.login();
            login->edtServerIp->setText("10.0.0.9");
            QCOMPARE(session.loginServerAddress(), QString("10.0.0.9"));
        }
        QVERIFY(login.isNull());
        // Nothing is left to show or to ask for its texts.
        QCOMPARE(session.loginServerAddress(), QString());
        QCOMPARE(session.loginComPort(), QString());
        session.runLogin();
        session.changeUser();
        session.closeLocalCom();

        // A second window can take the session on.
        TfrmMain again(session.state(), session.catalog());
        session.attach(again);
        QCOMPARE(again.host(), &session);
    }
};

TALVEX_TEST_CLASS(TestStartup)
#include "tst_startup.moc"
