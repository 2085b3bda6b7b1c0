// The whole client against the real talvex-sim: the demo account's tree and the selected
// booster's values, the same when the simulator splits its replies and puts junk between them,
// a new login after every drop, a server killed and started again, and a local login on the
// simulator's serial booster.
#include "../mainwindow/TreeNodes.h"
#include "Catalog.h"
#include "ClientUnderTest.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "DockPanel.h"
#include "E2eSupport.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ReplyCache.h"
#include "RoundLamp.h"
#include "ServerLink.h"
#include "SimProcess.h"
#include "TLocalCom.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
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

// Object names of the bound lamps of a page that show an alert level's colour.
QStringList ColouredLamps(DevicePage *page)
{
    QStringList out;
    for (const RoundLamp *lamp : page->pnParam1->findChildren<RoundLamp *>())
        if (controlTag(lamp) != 0 &&
            (lamp->brushColor() == QColor(0, 128, 0) || lamp->brushColor() == QColor(255, 0, 0) ||
             lamp->brushColor() == QColor(255, 255, 0)))
            out << lamp->objectName();
    return out;
}

} // namespace

class TestSimPeer : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    QStringList plainTree;

    QStringList demoTreeOfPlainSim()
    {
        if (plainTree.isEmpty()) {
            SimProcess sim;
            if (!sim.start({"--quiet"}))
                return {};
            ClientUnderTest client(dir.path());
            client.startDemo(sim.port);
            if (client.demoLogin())
                plainTree = WithoutAlarms(client.treeLines());
        }
        return plainTree;
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_SIM_BUILT();
        QVERIFY(dir.isValid());
    }
    void init() { E2e::AnswerDialogs(dialogs); }
    void cleanup() { E2e::ExpectNoDialogs(dialogs); }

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
        client.startDemo(sim.port);
        QVERIFY(client.demoLogin());
        QCOMPARE(WithoutAlarms(client.treeLines()), expected);
        QCOMPARE(client.sent.mid(0, 3), QStringList({"*09demo;@demo*", "*10demo*", "*0000demo*"}));
        QCOMPARE(client.session().OperateUserName, QString("demo"));

        // The selected booster is on line: its page asks for its values through the relay, and
        // the simulator's booster answers them onto the page.
        QVERIFY(client.sent.size() >= 4);
        QVERIFY2(client.sent[3].startsWith("*01" + client.session().OperateEquipmentCode + "@02"),
                 qPrintable(client.sent[3]));
        QTRY_VERIFY_WITH_TIMEOUT(client.shownValues() > 0, 10000);
        QVERIFY(!client.pages().replyCache().keysOfCode(client.session().OperateEquipmentCode).isEmpty());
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
        client.startDemo(sim.port);
        QSignalSpy connected(&client.link(), &ServerLink::connected);
        QSignalSpy dropped(&client.link(), &ServerLink::connectionDropped);
        // Login, list and site states are the three replies of the first connection.
        QVERIFY(client.demoLogin());
        QCOMPARE(WithoutAlarms(client.treeLines()), expected);
        QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 1, 10000);

        // The next connection logs in again and reloads the tree.
        QSignalSpy lists(&client.link(), &ServerLink::replyDispatched);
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

    // The server is killed and started again on its port: meanwhile the client says so in the log
    // and the status bar, and marks the page as not current; the automatic re-login brings back
    // the status text, the selected booster and the open folders, and the values are read anew
    // rather than taken from before the restart.
    void serverRestart()
    {
        auto sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--quiet"}), qPrintable(sim->output));
        const int port = sim->port;
        ClientUnderTest client(dir.path());
        client.startDemo(port);
        QVERIFY(client.demoLogin());
        TfrmMain &main = client.main();
        main.Panel3DblClick(); // diagnostic mode: the log shows its lines
        const QString normalStatus = main.statusText();
        QVERIFY(normalStatus.startsWith(" Server Address:127.0.0.1   UserName:demo   LoginTime:"));

        // An on-line booster in a folder, of a type whose page has lamps: its folder open, every
        // other one closed.
        EquipmentTree *tree = main.treeView();
        const FleetModel &fleet = main.fleet();
        QPersistentModelIndex booster;
        QStringList folders;
        auto hasLamps = [&](const QModelIndex &n) {
            const DevicePage *p = client.pages().registry().pageOfType(n.data(FleetModel::TypeRole).toString());
            if (!p)
                return false;
            const QList<RoundLamp *> lamps = p->pnParam1->findChildren<RoundLamp *>();
            return std::any_of(lamps.cbegin(), lamps.cend(),
                               [](const RoundLamp *l) { return controlTag(l) == 1 || controlTag(l) == 2; });
        };
        for (int i = 0; i < fleet.rowCount(); ++i) {
            const QModelIndex top = fleet.index(i, 0);
            if (NodeImage(top) != imgFolder)
                continue;
            folders << NodeText(top);
            for (int k = 0; k < fleet.rowCount(top) && !booster.isValid(); ++k) {
                const QModelIndex n = fleet.index(k, 0, top);
                if ((NodeImage(n) == imgOnline || NodeImage(n) == imgAlarm) && hasLamps(n))
                    booster = n;
            }
        }
        QVERIFY2(booster.isValid() && folders.size() == 2,
                 "the demo account has an on-line booster with lamps in a folder");
        const QString code = NodeCode(booster);
        const QString folder = NodeText(booster.parent());
        // Another on-line booster seen before: its answers are cached.
        QString other;
        for (int i = 0; i < fleet.rowCount() && other.isEmpty(); ++i)
            if (NodeImage(fleet.index(i, 0)) == imgOnline)
                other = NodeCode(fleet.index(i, 0));
        QVERIFY(!other.isEmpty());
        tree->setCurrentNode(NodesOfCode(tree, other).value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!client.pages().replyCache().keysOfCode(other).isEmpty(), 10000);
        tree->setNodeExpanded(booster.parent(), true);
        tree->setCurrentNode(booster);
        QCOMPARE(client.session().OperateEquipmentCode, code);
        QTRY_VERIFY_WITH_TIMEOUT(client.shownValues() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!client.pages().replyCache().keysOfCode(code).isEmpty(), 10000);
        static const QRegularExpression valuesOf(QStringLiteral("^(.+)   Values of \\d\\d:\\d\\d:\\d\\d$"));
        QTRY_VERIFY(valuesOf.match(main.siteHeading()).hasMatch());
        const QString heading = valuesOf.match(main.siteHeading()).captured(1);
        QVERIFY(heading.contains("   Name: " + NodeText(booster) + "   Address: "));
        DevicePage *page = client.pages().registry().showingPage();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!ColouredLamps(page).isEmpty(), 10000);
        // Every piece of the answer is in.
        QTRY_VERIFY_WITH_TIMEOUT(client.main().deviceDispatch().lstSendData.value(code).lstValue.isEmpty(),
                                 10000);
        const int shown = client.shownValues();

        sim->process.kill();
        QVERIFY(sim->process.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(main.statusText(), QString("Disconnected \u2014 reconnecting"), 10000);
        QVERIFY(client.logLines().contains("Server connection lost"));
        static const QRegularExpression notCurrent(
            QStringLiteral("^(.+)   Not current since \\d\\d:\\d\\d:\\d\\d$"));
        const auto marked = notCurrent.match(main.siteHeading());
        QVERIFY2(marked.hasMatch(), qPrintable(main.siteHeading()));
        QCOMPARE(marked.captured(1), heading);
        // The values stay, their lamps no longer say anything.
        QCOMPARE(client.pages().registry().showingPage(), page);
        QCOMPARE(client.shownValues(), shown);
        QCOMPARE(ColouredLamps(page), QStringList());
        const QList<RoundLamp *> lamps = page->pnParam1->findChildren<RoundLamp *>();
        QVERIFY(std::any_of(lamps.cbegin(), lamps.cend(), [](const RoundLamp *l) {
            return l->brushColor() == QColor(0xA0, 0xA0, 0xA0) && !l->isHidden();
        }));
        QCOMPARE(client.pages().replyCache().size(), 0);
        // The outage goes on: the tree shows the boosters off line, the status stays.
        QTRY_VERIFY_WITH_TIMEOUT(CountOf(client.treeLines(), "[2]") + CountOf(client.treeLines(), "[4]") == 0,
                                 10000);
        QCOMPARE(main.statusText(), QString("Disconnected \u2014 reconnecting"));

        // Back on the same port: re-login, reload, selection and folders as they were.
        const qsizetype sentBefore = client.sent.size();
        auto restarted = std::make_unique<SimProcess>();
        QVERIFY2(restarted->start({"--quiet", "--port", QString::number(port)}),
                 qPrintable(restarted->output));
        QTRY_COMPARE_WITH_TIMEOUT(main.statusText(), normalStatus, 15000);
        QVERIFY(client.sent.indexOf("*16demo;@demo*", sentBefore) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(client.sent.indexOf("*10demo*", sentBefore) >= 0, 10000);
        auto selected = [&] { return NodeCode(tree->currentNode()); };
        QTRY_COMPARE_WITH_TIMEOUT(selected(), code, 10000);
        QCOMPARE(client.session().OperateEquipmentCode, code);
        for (int i = 0; i < fleet.rowCount(); ++i) {
            const QModelIndex top = fleet.index(i, 0);
            if (NodeImage(top) == imgFolder)
                QCOMPARE(tree->isNodeExpanded(top), NodeText(top) == folder);
        }
        QVERIFY(!named<QFrame>(main, "pnSite")->isHidden());
        // Nothing from before the restart is replayed: the booster is asked again.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(client.sent.cbegin() + sentBefore, client.sent.cend(),
                        [&](const QString &m) { return m.startsWith("*01" + code + "@02"); }),
            15000);
        QTRY_VERIFY_WITH_TIMEOUT(valuesOf.match(main.siteHeading()).hasMatch(), 10000);
        QCOMPARE(valuesOf.match(main.siteHeading()).captured(1), heading);
        QTRY_VERIFY_WITH_TIMEOUT(!ColouredLamps(page).isEmpty(), 10000);

        // The other booster, seen just before the restart, is asked again too.
        const QPersistentModelIndex otherNode = NodesOfCode(tree, other).value(0);
        QVERIFY(otherNode.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(NodeImage(otherNode) == imgOnline || NodeImage(otherNode) == imgAlarm,
                                 15000);
        const qsizetype sentAtOther = client.sent.size();
        tree->setCurrentNode(otherNode);
        QVERIFY(std::any_of(client.sent.cbegin() + sentAtOther, client.sent.cend(),
                            [&](const QString &m) { return m.startsWith("*01" + other + "@02"); }));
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
        // No settling time after opening the port here.
        const QScopedValueRollback<int> settle(TLocalCom::OpenWaitMs, 0);
        QString offered;
        const QDateTime start = QDateTime::currentDateTime();
        const bool closed = client.showAndLogin([&](TfrmLogin &l) {
            offered = l.cboCom->currentText();
            QTest::keyClick(l.cboCom, Qt::Key_Return);
        });
        const QDateTime end = QDateTime::currentDateTime();
        QVERIFY(closed);
        QCOMPARE(offered, port);
        QVERIFY(!client.session().RemoteMode);
        TfrmMain &main = client.main();
        static const QRegularExpression status(
            QStringLiteral("^ Local:(.*)   LoginTime:(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)$"));
        const auto m = status.match(main.statusText());
        QVERIFY2(m.hasMatch(), qPrintable(main.statusText()));
        QCOMPARE(m.captured(1), port);
        const QDateTime loginTime = QDateTime::fromString(m.captured(2), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(loginTime >= start.addMSecs(-start.time().msec()) && loginTime <= end);
        QVERIFY(main.treeView()->isHidden());
        QVERIFY(!named<QFrame>(main, "pnSite")->isHidden());
        QVERIFY(!client.link().timRecPackage->isActive());
        QVERIFY(client.sent.isEmpty());

        // The identification answer names the booster's type and code.
        QTRY_VERIFY_WITH_TIMEOUT(main.siteHeading().contains("   Norvane ID Code: "), 10000);
        const SessionState &session = client.session();
        QVERIFY(session.OperateEquipmentType != "00");
        const QString heading =
            "   Type: " +
            client.catalog().EquipmentTypeToName(session.OperateEquipmentType.toInt(nullptr, 16)) +
            "   Norvane ID Code: " + session.OperateEquipmentCode;
        QVERIFY(main.siteHeading().startsWith(heading));
        // Its page is filled without a click on Refresh.
        QTRY_VERIFY_WITH_TIMEOUT(client.shownValues() > 0, 20000);
        QTRY_VERIFY(main.siteHeading().startsWith(heading + "   Values of "));
    }
};

TALVEX_TEST_CLASS(TestSimPeer)
#include "tst_SimPeer.moc"
