// The main window against the simulator: the real server's lists and site states build the tree.
#include "MainFixture.h"
#include "TServerLink.h"
#include "SimProcess.h"

#include <QFile>
#include <QtTest>

class TestSimulator : public QObject
{
    Q_OBJECT
    MainFixture f;
    SimProcess sim;
    int port = 0;

    bool login(const QString &user, const QString &password, QString &result)
    {
        result.clear();
        f.w->serverLink().registerHandler(0x09, [&result](const QString &r) { result = r; });
        if (!f.w->serverLink().isConnected() &&
            !f.w->serverLink().ConnectToSocketServer(QStringLiteral("127.0.0.1")))
            return false;
        f.w->SendServerText(QStringLiteral("*09") + user + QStringLiteral(";@") + password +
                            QStringLiteral("*"));
        return QTest::qWaitFor([&] { return !result.isEmpty(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(SimProcess::program()))
            QSKIP("talvex-sim is not built");
        QVERIFY2(sim.start({QStringLiteral("--quiet"), QStringLiteral("--site-interval"), QStringLiteral("0"),
                            QStringLiteral("--database"), f.dir.filePath(QStringLiteral("sim.db"))}),
                 qPrintable(sim.output));
        port = sim.port;
    }
    void init()
    {
        f.fresh();
        f.w->sendText = nullptr; // through the real connection
        ServerPort = port;
        f.w->serverLink().timRecPackage->setInterval(5);
        f.w->serverLink().timRecPackage->start();
    }
    void cleanup() { f.release(); }

    void ordinaryAccount()
    {
        QString result;
        QVERIFY(login(QStringLiteral("demo"), QStringLiteral("demo"), result));
        QCOMPARE(result, QStringLiteral("00"));
        OperateUserName = QStringLiteral("demo");
        f.w->LoadUserTreeView(OperateUserName);
        QTRY_VERIFY_WITH_TIMEOUT(f.w->TreeView->hasNodes(), 10000);
        const QStringList lines = TreeLines(f.w->TreeView);
        QVERIFY2(lines.contains(QStringLiteral("North Campus[8]")), qPrintable(lines.join('|')));
        QTreeWidgetItem *library = FindNode(f.w->TreeView, QStringLiteral("Library DualStratt"));
        QVERIFY(library);
        QCOMPARE(library->parent()->text(0), QStringLiteral("North Campus"));
        QCOMPARE(NodeData(library).left(14), QStringLiteral("NV03-100103@03"));
        // The first node was selected and the status request answered with site states.
        QCOMPARE(OperateEquipmentCode, QStringLiteral("NV01-100101"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (TTreeNode *n : f.w->TreeView->codeIndex())
                    if (n->imageIndex() == imgOnline || n->imageIndex() == imgAlarm)
                        return true;
                return false;
            }(),
            10000);
    }

    void superUser()
    {
        QString result;
        QVERIFY(login(QStringLiteral("admin"), QStringLiteral("admin"), result));
        QCOMPARE(result, QStringLiteral("10"));
        SuperUser = true;
        SuperOperateUserName = QStringLiteral("admin");
        f.w->LoadAllTreeView();
        QTRY_VERIFY_WITH_TIMEOUT(f.w->TreeView->hasNodes(), 10000);
        QTreeWidgetItem *demo = FindNode(f.w->TreeView, QStringLiteral("demo"));
        QVERIFY(demo);
        QVERIFY(!demo->parent());
        QCOMPARE(NodeImage(demo), int(imgUser));
        QVERIFY(FindNode(f.w->TreeView, QStringLiteral("Library DualStratt")));
        QTreeWidgetItem *paused = FindNode(f.w->TreeView, QStringLiteral("paused"));
        QVERIFY(paused);
        QCOMPARE(NodeImage(paused), int(imgUserSuspended));
    }
};

int runSimulatorTests(int argc, char **argv)
{
    TestSimulator t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_simulator.moc"
