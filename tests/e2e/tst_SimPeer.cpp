// The whole client against the real talvex-sim: the demo account's tree and the selected
// booster's values, the same when the simulator splits its replies and puts junk between them,
// a new login after every drop, and a local login on the simulator's serial booster.
#include "Catalog.h"
#include "ClientUnderTest.h"
#include "Controls.h"
#include "Dialogs.h"
#include "E2eSupport.h"
#include "SimProcess.h"
#include "PublicU.h"
#include "TDevicePage.h"
#include "TEquipmentTree.h"
#include "TPageController.h"
#include "TPageRegistry.h"
#include "TPanel.h"
#include "TReplyCache.h"
#include "TServerLink.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{


// Alarm icons come and go with the boosters' answers and the periodic site states; the tree's
// shape and who is on line do not.
QStringList WithoutAlarms(QStringList lines)
{
    for (QString &l : lines)
        l.replace(QStringLiteral("[4]"), QStringLiteral("[2]"))
            .replace(QStringLiteral("[5]"), QStringLiteral("[3]"));
    return lines;
}

int CountOf(const QStringList &lines, const QString &icon)
{
    return int(
        std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.endsWith(icon); }));
}

// Bound edit boxes (edt + parameter code) of the page on show that hold a value.
int ShownValues(ClientUnderTest &client)
{
    static const QRegularExpression bound(QStringLiteral("^edt[0-9A-F]{4}$"));
    TDevicePage *page = client.pages().registry().showingPage();
    if (!page)
        return 0;
    int n = 0;
    for (const QLineEdit *e : page->pnParam1->findChildren<QLineEdit *>(bound))
        n += e->text().isEmpty() ? 0 : 1;
    return n;
}

} // namespace

class TestSimPeer : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    QStringList plainTree;

    static void startDemo(ClientUnderTest &client, int port)
    {
        client.start(
            {{"ServerIp", "127.0.0.1"}, {"ServerPort", QString::number(port)}, {"UserName", "demo"}});
    }

    // Logs in as demo and waits for the first site states after the tree was built.
    static bool demoLogin(ClientUnderTest &client)
    {
        QSignalSpy dispatched(&client.link(), &TServerLink::replyDispatched);
        const bool closed = client.showAndLogin([](TfrmLogin &l) {
            QTest::keyClicks(l.edtPassword, "demo");
            QTest::keyClick(l.edtPassword, Qt::Key_Return);
        });
        if (!closed)
            return false;
        auto statesAfterTree = [&] {
            bool tree = false;
            for (const auto &args : dispatched) {
                tree = tree || args[0].toString() == "10";
                if (tree && args[0].toString() == "12")
                    return true;
            }
            return false;
        };
        for (int i = 0; i < 300 && !statesAfterTree(); ++i)
            dispatched.wait(100);
        return statesAfterTree();
    }

    QStringList demoTreeOfPlainSim()
    {
        if (plainTree.isEmpty()) {
            SimProcess sim;
            if (!sim.start({"--quiet"}))
                return {};
            ClientUnderTest client(dir.path());
            startDemo(client, sim.port);
            if (demoLogin(client))
                plainTree = WithoutAlarms(client.treeLines());
        }
        return plainTree;
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo(SimProcess::program()).isExecutable())
            QSKIP("talvex-sim is not built");
        QVERIFY(dir.isValid());
    }
    void init()
    {
        dialogs = RecordingDialogs();
        Dialogs::setInstance(&dialogs);
    }
    void cleanup()
    {
        Dialogs::setInstance(nullptr);
        QStringList shown;
        for (const auto &c : dialogs.calls)
            shown << c.kind + ": " + c.text;
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join("; ")));
    }

    void demoTree_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("split") << QStringList{"--split"};
        QTest::newRow("junk") << QStringList{"--garbage"};
        QTest::newRow("split and junk") << QStringList{"--split", "--garbage"};
    }
    void demoTree()
    {
        QFETCH(QStringList, faults);
        const QStringList expected = demoTreeOfPlainSim();
        // The demo account: 22 boosters in two folders and at the top, some of them on line.
        QCOMPARE(CountOf(expected, "[8]"), 2);
        QCOMPARE(CountOf(expected, "[0]") + CountOf(expected, "[2]"), 22);
        QVERIFY(CountOf(expected, "[2]") > 0);

        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--quiet"} + faults), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        startDemo(client, sim.port);
        QVERIFY(demoLogin(client));
        QCOMPARE(WithoutAlarms(client.treeLines()), expected);
        QCOMPARE(client.sent.mid(0, 3), QStringList({"*09demo;@demo*", "*10demo*", "*0000demo*"}));
        QCOMPARE(OperateUserName, QString("demo"));

        // The selected booster is on line: its page asks for its values through the relay, and
        // the simulator's booster answers them onto the page.
        QVERIFY(client.sent.size() >= 4);
        QVERIFY2(client.sent[3].startsWith("*01" + OperateEquipmentCode + "@02"), qPrintable(client.sent[3]));
        QTRY_VERIFY_WITH_TIMEOUT(ShownValues(client) > 0, 10000);
        QVERIFY(!client.pages().replyCache().keysOfCode(OperateEquipmentCode).isEmpty());
    }

    void loginAgainAfterDrop_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("drop after 3 replies") << QStringList{"--drop-after", "3"};
        QTest::newRow("drop after 3, split and junk")
            << QStringList{"--drop-after", "3", "--split", "--garbage"};
    }
    void loginAgainAfterDrop()
    {
        QFETCH(QStringList, faults);
        const QStringList expected = demoTreeOfPlainSim();
        QVERIFY(!expected.isEmpty());
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--quiet"} + faults), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        startDemo(client, sim.port);
        QSignalSpy connected(&client.link(), &TServerLink::connected);
        QSignalSpy dropped(&client.link(), &TServerLink::connectionDropped);
        // Login, list and site states are the three replies of the first connection.
        QVERIFY(demoLogin(client));
        QCOMPARE(WithoutAlarms(client.treeLines()), expected);
        QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 1, 10000);

        // The next connection logs in again and reloads the tree.
        QSignalSpy lists(&client.link(), &TServerLink::replyDispatched);
        QTRY_VERIFY_WITH_TIMEOUT(connected.size() >= 2, 10000);
        QVERIFY(connected[1][0].toBool());
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(lists.cbegin(), lists.cend(), [](const auto &a) { return a[0].toString() == "10"; }),
            10000);
        const qsizetype relogin = client.sent.indexOf("*16demo;@demo*");
        QVERIFY(relogin > 0);
        QCOMPARE(client.sent.value(relogin + 1), QString("*10demo*"));
        QCOMPARE(client.sent.count("*09demo;@demo*"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(WithoutAlarms(client.treeLines()), expected, 10000);
    }

    // Local mode on the simulator's pseudo-terminal: the port from the settings, Enter in the
    // port list, the main window arranged for one booster, which identifies itself.
    void localLogin()
    {
        SimProcess sim;
        const QString port = sim.workDir.filePath("ttyNV0");
        QVERIFY2(sim.start({"--quiet", "--serial", port}), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.start({{"RemoteMode", "0"}, {"ExtraComPorts", port}, {"ComName", port}, {"UserName", "demo"}});
        // The settling time after opening the port blocks the UI thread; not here.
        const double scale = WaitScale;
        WaitScale = 0;
        QString offered;
        const QDateTime start = QDateTime::currentDateTime();
        const bool closed = client.showAndLogin([&](TfrmLogin &l) {
            offered = l.cboCom->currentText();
            QTest::keyClick(l.cboCom, Qt::Key_Return);
        });
        const QDateTime end = QDateTime::currentDateTime();
        WaitScale = scale;
        QVERIFY(closed);
        QCOMPARE(offered, port);
        QVERIFY(!RemoteMode);
        TfrmMain &main = client.main();
        static const QRegularExpression status(
            QStringLiteral("^ Local:(.*)   LoginTime:(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)$"));
        const auto m = status.match(main.statusText());
        QVERIFY2(m.hasMatch(), qPrintable(main.statusText()));
        QCOMPARE(m.captured(1), port);
        const QDateTime loginTime = QDateTime::fromString(m.captured(2), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(loginTime >= start.addMSecs(-start.time().msec()) && loginTime <= end);
        QVERIFY(main.TreeView->isHidden());
        QVERIFY(!main.pnSite->isHidden());
        QVERIFY(!client.link().timRecPackage->isActive());
        QVERIFY(client.sent.isEmpty());

        // The identification answer names the booster's type and code.
        QTRY_VERIFY_WITH_TIMEOUT(main.siteHeading().contains("   Norvane ID Code: "), 10000);
        QVERIFY(OperateEquipmentType != "00");
        QCOMPARE(main.siteHeading(),
                 "   Type: " + EquipmentTypeToName(OperateEquipmentType.toInt(nullptr, 16)) +
                     "   Norvane ID Code: " + OperateEquipmentCode);
    }
};

TALVEX_TEST_CLASS(TestSimPeer)
#include "tst_SimPeer.moc"
