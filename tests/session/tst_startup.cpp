// The main window wired to the session against a running talvex-sim: first showing leads
// through the login window, Change User leads through it again.
#include "ClientSession.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "EquipmentTree.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "SessionTests.h"
#include "SimProcess.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QFile>
#include <QLineEdit>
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

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(), qPrintable(sim.output));
        QVERIFY(dmNet.DataModuleCreate(dir.filePath("LocalData.db")));
    }
    void init()
    {
        Session = SessionState();
        Dialogs::setInstance(&dialogs);
    }
    void cleanup()
    {
        Dialogs::setInstance(nullptr);
        ReleaseClientSettings();
    }

    void loginThenChangeUser()
    {
        QFile ini(dir.filePath("ClientConfig.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Set]\nUserName=demo\nServerIp=127.0.0.1\nServerPort=%1\n")
                      .arg(sim.port)
                      .toUtf8());
        ini.close();
        OpenClientSettings(ini.fileName());
        QCOMPARE(ServerPort, sim.port);

        TfrmMain main;
        ClientSession session(main);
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
        QCOMPARE(OperateUserName, QString("demo"));
        QVERIFY(!SuperUser);
        QVERIFY(main.statusText().startsWith(" Server Address:127.0.0.1   UserName:demo   LoginTime:"));
        QVERIFY(main.serverLink().timKeepConnect->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(main.TreeView->fleet().rowCount() > 0, 10000);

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
        QVERIFY(SuperUser);
        QCOMPARE(SuperOperateUserName, QString("admin"));
        QVERIFY(main.statusText().contains("   UserName:SuperUser   LoginTime:"));
        QVERIFY(main.pnAddBooster->isHidden());
        QCOMPARE(ClientConfig(ini.fileName()).ReadString("Set", "UserName", ""), QString("admin"));
    }

    // The program shows its main window from inside the application's event loop; "Exit" in
    // the login window that this opens ends that loop (and with it the program's main).
    void loginExitEndsTheEventLoop()
    {
        dialogs = RecordingDialogs();
        OpenClientSettings(dir.filePath("ClientConfig.ini"));
        TfrmMain main;
        ClientSession session(main);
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

    void mainWindowOutlivesSession()
    {
        OpenClientSettings(dir.filePath("ClientConfig.ini"));
        TfrmMain main;
        {
            ClientSession session(main);
            QCOMPARE(main.host(), &session);
        }
        QCOMPARE(main.host(), nullptr);
        // No login window is left to show or to ask for its texts.
        emit main.showLoginRequested();
        emit main.changeUserRequested();
        RemoteMode = false;
        main.ArrangeForMode();
        QVERIFY(main.statusText().startsWith(" Local:   LoginTime:"));
    }
};

TALVEX_TEST_CLASS(TestStartup)
#include "tst_startup.moc"
