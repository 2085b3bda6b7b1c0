// The whole client against talvex-sim with its faults switched on: late answers, a booster that
// never answers, connections dropped at the worst moments, small frames, and a busy server
// (reports, boosters coming and going, notices) whose replies come split and with junk between.
#include "../mainwindow/TreeNodes.h"
#include "ClientUnderTest.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "E2eSupport.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PageBinding.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ReplyCache.h"
#include "ServerLink.h"
#include "SimProcess.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

namespace
{

struct Booster {
    QString code;
    QString type;
};

// Every booster node, in tree order.
QList<QPersistentModelIndex> BoosterNodes(EquipmentTree *tree)
{
    QList<QPersistentModelIndex> out;
    const FleetModel &fleet = tree->fleet();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < fleet.rowCount(parent); ++r) {
            const QModelIndex i = fleet.index(r, 0, parent);
            if (IsBoosterNode(i))
                out << i;
            walk(i);
        }
    };
    walk({});
    return out;
}

bool Online(const QModelIndex &n)
{
    const int image = NodeImage(n);
    return image == imgOnline || image == imgOnlineSel || image == imgAlarm || image == imgAlarmSel;
}

QStringList OnlineCodes(EquipmentTree *tree)
{
    QStringList out;
    for (const QPersistentModelIndex &n : BoosterNodes(tree))
        if (Online(n))
            out << NodeCode(n);
    out.sort();
    return out;
}

QString TypeOf(const QModelIndex &n)
{
    return n.data(FleetModel::TypeRole).toString();
}

// Texts of the bound value controls of the page in front, by name; empty ones left out.
QMap<QString, QString> ShownTexts(ClientUnderTest &client)
{
    static const QRegularExpression bound(QStringLiteral("^(edt|cbo|lbl)[0-9A-F]{4}$"));
    QMap<QString, QString> out;
    DevicePage *page = client.pages().registry().showingPage();
    if (!page)
        return out;
    for (QWidget *w : page->pnParam1->findChildren<QWidget *>(bound)) {
        const QString text = controlText(w);
        if (!text.isEmpty() && controlTag(w) != 0)
            out.insert(w->objectName(), text);
    }
    return out;
}

QStringList RelaysTo(const QStringList &sent, const QString &code, const QString &command, qsizetype from = 0)
{
    QStringList out;
    for (qsizetype i = from; i < sent.size(); ++i)
        if (sent[i].startsWith(QStringLiteral("*01") + code + QLatin1Char('@') + command))
            out << sent[i];
    return out;
}

QStringList TreeTexts(ClientUnderTest &client)
{
    static const QRegularExpression icon(QStringLiteral("\\[\\d+\\]$"));
    QStringList lines = client.treeLines();
    for (QString &l : lines)
        l.remove(icon);
    return lines;
}

// Who is on line: the boosters on line at the start, changed by every "goes on line" or "goes
// off line" the simulator printed.
QStringList ExpectedOnline(const QStringList &atStart, const QStringList &known, const QString &output)
{
    static const QRegularExpression churn(QStringLiteral("booster (\\S+) goes (on|off) line"));
    QSet<QString> online(atStart.cbegin(), atStart.cend());
    for (auto it = churn.globalMatch(output); it.hasNext();) {
        const auto m = it.next();
        if (!known.contains(m.captured(1)))
            continue;
        if (m.captured(2) == QLatin1String("on"))
            online.insert(m.captured(1));
        else
            online.remove(m.captured(1));
    }
    QStringList out(online.cbegin(), online.cend());
    out.sort();
    return out;
}

const QString kNoAnswer = QStringLiteral("   No answer from the booster since ");

} // namespace

class TestSimFaults : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    int answerTimeout = 0;

    // Of a plain simulator: the demo account's boosters on line at the start, and the values
    // the page of the booster selected at login shows.
    QList<Booster> plainOnline;
    QString plainSelected;
    QMap<QString, QString> plainValues;
    QString twoLists; // an on-line booster with two lists on its page
    QStringList plainOnlineCodes;
    QStringList plainTreeTexts; // the tree's lines without their icons

    // Every piece sent to the selected booster has been answered.
    static bool settled(ClientUnderTest &client)
    {
        const DeviceDispatch &d = client.main().deviceDispatch();
        const TSendDataInfo info = d.lstSendData.value(client.session().OperateEquipmentCode);
        return !d.awaitingAnswer(client.session().OperateEquipmentCode) && info.lstValue.isEmpty() &&
               !named<QTimer>(client.main(), "timIntervalClick")->isActive();
    }

    static bool select(ClientUnderTest &client, const QString &code)
    {
        const QPersistentModelIndex n = NodesOfCode(client.main().treeView(), code).value(0);
        if (!n.isValid())
            return false;
        client.main().treeView()->setCurrentNode(n);
        return client.session().OperateEquipmentCode == code;
    }

    bool learnPlainSim()
    {
        if (!plainOnline.isEmpty())
            return true;
        SimProcess sim;
        if (!sim.start({"--quiet", "--site-interval", "0"}))
            return false;
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        if (!client.demoLogin())
            return false;
        plainSelected = client.session().OperateEquipmentCode;
        if (!QTest::qWaitFor([&] { return settled(client) && !ShownTexts(client).isEmpty(); }, 10000))
            return false;
        plainValues = ShownTexts(client);
        for (const QPersistentModelIndex &n : BoosterNodes(client.main().treeView()))
            if (Online(n) && client.pages().registry().pageOfType(TypeOf(n)))
                plainOnline << Booster{NodeCode(n), TypeOf(n)};
        twoLists = boosterWithTwoLists(client);
        plainOnlineCodes = OnlineCodes(client.main().treeView());
        plainTreeTexts = TreeTexts(client);
        return !plainOnline.isEmpty() && !plainValues.isEmpty();
    }

    // An on-line booster other than the one selected at login, whose page has at least two
    // lists with items (a set of two objects can be made there).
    QString boosterWithTwoLists(ClientUnderTest &client)
    {
        for (const Booster &b : std::as_const(plainOnline)) {
            if (b.code == plainSelected)
                continue;
            const DevicePage *p = client.pages().registry().pageOfType(b.type);
            int lists = 0;
            for (const QComboBox *c : p->pnParam1->findChildren<QComboBox *>(
                     QRegularExpression(QStringLiteral("^cbo[0-9A-F]{4}$"))))
                lists += controlTag(c) != 0 && c->count() > 0 ? 1 : 0;
            if (lists >= 2)
                return b.code;
        }
        return {};
    }

    // Two lists of the page in front get a value and the edited mark.
    static int editTwoLists(ClientUnderTest &client)
    {
        DevicePage *page = client.pages().registry().showingPage();
        int edited = 0;
        for (QComboBox *c : page->pnParam1->findChildren<QComboBox *>(
                 QRegularExpression(QStringLiteral("^cbo[0-9A-F]{4}$")))) {
            if (edited == 2 || controlTag(c) == 0 || c->count() == 0 || !isShown(c))
                continue;
            c->setCurrentIndex(0);
            markEdited(c);
            ++edited;
        }
        return edited;
    }

    static bool isShown(const QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (w->isHidden())
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_SIM_BUILT();
        QVERIFY(dir.isValid());
        answerTimeout = DeviceDispatch::AnswerTimeoutMs;
        DeviceDispatch::AnswerTimeoutMs = 400;
        QVERIFY(learnPlainSim());
    }
    void cleanupTestCase() { DeviceDispatch::AnswerTimeoutMs = answerTimeout; }
    void init() { E2e::AnswerDialogs(dialogs); }
    void cleanup() { E2e::ExpectNoDialogs(dialogs); }

    // Every reply comes late: the answer of the booster selected before lands while the next one
    // is selected, and shows nowhere.
    void lateAnswerAfterNextSelection()
    {
        // Late, not silent: the answers come well within the wait for them.
        const QScopedValueRollback<int> wait(DeviceDispatch::AnswerTimeoutMs, 10000);
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet", "--site-interval", "0", "--delay", "1500"}), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        QVERIFY(client.demoLogin());
        QTRY_VERIFY_WITH_TIMEOUT(settled(client), 15000);

        // Two boosters not seen yet, of one type when there are such: they share a page.
        QString a, b;
        for (const Booster &x : std::as_const(plainOnline))
            for (const Booster &y : std::as_const(plainOnline))
                if (a.isEmpty() && x.code != y.code && x.type == y.type && x.code != plainSelected &&
                    y.code != plainSelected) {
                    a = x.code;
                    b = y.code;
                }
        QVERIFY2(!a.isEmpty(), "the demo account has two on-line boosters of one type");

        struct Seen {
            int values;
            QString heading;
        };
        QList<Seen> atAnswerOfA;
        QSignalSpy accepted(&client.main().deviceDispatch(), &DeviceDispatch::answerAccepted);
        QObject::connect(
            &client.main().deviceDispatch(), &DeviceDispatch::answerAccepted, &client.main(),
            [&](const QString &code, const QString &flag) {
                if (code == a && flag == "02")
                    atAnswerOfA << Seen{int(ShownTexts(client).size()), client.main().siteHeading()};
            });
        QVERIFY(select(client, a));
        QCOMPARE(RelaysTo(client.sent, a, "02").size(), 1);
        QTRY_VERIFY(!named<QTimer>(client.main(), "timIntervalClick")->isActive());
        QVERIFY(atAnswerOfA.isEmpty()); // the delay holds it back
        QVERIFY(select(client, b));
        QCOMPARE(RelaysTo(client.sent, b, "02").size(), 1);
        const QString headingOfB = client.main().siteHeading();
        QVERIFY(ShownTexts(client).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!atAnswerOfA.isEmpty(), 10000);
        // B's page still waits for B's answer: B's heading, with the waiting note once it is due.
        const QString waitingForB = headingOfB + QStringLiteral("   Waiting for the booster's answer\u2026");
        for (const Seen &s : std::as_const(atAnswerOfA)) {
            QCOMPARE(s.values, 0);
            QVERIFY2(s.heading == headingOfB || s.heading == waitingForB, qPrintable(s.heading));
        }
        // A's answer is kept under A's code, B's page fills with B's own answer.
        QVERIFY(!client.pages().replyCache().keysOfCode(a).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(settled(client) && !ShownTexts(client).isEmpty(), 15000);
        QCOMPARE(client.session().OperateEquipmentCode, b);
        QVERIFY(client.main().siteHeading().startsWith(headingOfB + "   Values of "));
        QVERIFY(!client.main().siteHeading().contains(kNoAnswer));
    }

    void silentBooster_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("page refresh") << "02";
        QTest::newRow("multi-piece set") << "03";
    }
    // A booster that never answers, with frames so small that every object is a piece of its
    // own: only the first piece goes out, the rest stay queued, the page says the booster did
    // not answer, and the next command replaces what was queued.
    void silentBooster()
    {
        QFETCH(QString, command);
        QVERIFY2(!twoLists.isEmpty(), "the demo account has an on-line booster with two lists on its page");
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet", "--site-interval", "0", "--max-package", "17", "--silent", twoLists}),
                 qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        QVERIFY(client.demoLogin());
        QCOMPARE(client.session().MaxPackageLen, 17);
        QTRY_VERIFY_WITH_TIMEOUT(settled(client), 15000);
        DeviceDispatch &dispatch = client.main().deviceDispatch();
        QSignalSpy noAnswer(&dispatch, &DeviceDispatch::noAnswer);

        QVERIFY(select(client, twoLists));
        const QString heading = client.main().siteHeading();
        QCOMPARE(RelaysTo(client.sent, twoLists, "02").size(), 1);
        if (command == "03") {
            QTRY_VERIFY_WITH_TIMEOUT(noAnswer.size() == 1, 5000);
            QTRY_VERIFY(!named<QTimer>(client.main(), "timIntervalClick")->isActive());
            QCOMPARE(editTwoLists(client), 2);
            client.pages().registry().showingPage()->btnSet2->click();
        }
        QCOMPARE(RelaysTo(client.sent, twoLists, command).size(), 1);
        const TSendDataInfo first = dispatch.lstSendData.value(twoLists);
        QVERIFY(first.AllRecord >= 2);
        QCOMPARE(first.RecRecord, 0);
        QCOMPARE(first.lstValue.size(), first.AllRecord - 1);
        QVERIFY(dispatch.awaitingAnswer(twoLists));

        const qsizetype before = noAnswer.size();
        QTRY_VERIFY_WITH_TIMEOUT(noAnswer.size() == before + 1, 5000);
        QCOMPARE(noAnswer.last()[0].toString(), twoLists);
        QCOMPARE(noAnswer.last()[1].toString(), command);
        QVERIFY2(client.main().siteHeading().startsWith(heading + kNoAnswer),
                 qPrintable(client.main().siteHeading()));
        // Nothing more went to it: no later piece, and no read-back of a set never confirmed.
        QCOMPARE(RelaysTo(client.sent, twoLists, command).size(), 1);
        QCOMPARE(RelaysTo(client.sent, twoLists, "02").size(), 1);
        QCOMPARE(dispatch.lstSendData.value(twoLists).lstValue, first.lstValue);

        // The next command to it replaces the queued pieces instead of adding to them.
        QTRY_VERIFY(!named<QTimer>(client.main(), "timIntervalClick")->isActive());
        client.pages().registry().showingPage()->btnQuery2->click();
        QCOMPARE(client.main().siteHeading(), heading);
        const TSendDataInfo next = dispatch.lstSendData.value(twoLists);
        QCOMPARE(next.command, QString("02"));
        QCOMPARE(next.lstValue.size(), next.AllRecord - 1);
        QCOMPARE(next.RecRecord, 0);
        QCOMPARE(RelaysTo(client.sent, twoLists, "02").size(), 2);

        // A booster that answers, selected while the silent one is still awaited: what the
        // silent one did not answer is not said on the other's page.
        QTRY_VERIFY(!named<QTimer>(client.main(), "timIntervalClick")->isActive());
        QVERIFY(select(client, plainSelected));
        QTRY_VERIFY_WITH_TIMEOUT(noAnswer.size() == before + 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(client) && !ShownTexts(client).isEmpty(), 15000);
        QVERIFY(client.main().siteHeading().contains("   Values of "));
        QVERIFY(!client.main().siteHeading().contains(kNoAnswer));
        QVERIFY(dispatch.lstSendData.value(plainSelected).AllRecord >= 2);
    }

    void drop_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("queued");
        // Every connection ends after its first reply: the login result, then the re-login one.
        QTest::newRow("right after the login reply") << QStringList{"--drop-after", "1"} << false;
        // Login, list, site states and the answer to the first piece of the page's query: the
        // connection ends with the other pieces queued.
        QTest::newRow("while a multi-piece command is queued")
            << QStringList{"--drop-after", "4", "--max-package", "40"} << true;
    }
    // A new connection logs in again by itself, never with the first login's request; what was
    // queued when the connection went is neither sent later nor sent twice: each connection's
    // first relayed request starts a command of its own.
    void drop()
    {
        QFETCH(QStringList, faults);
        QFETCH(bool, queued);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--quiet", "--site-interval", "0"} + faults), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        ServerLink &link = client.link();
        QList<qsizetype> connectedAt; // index into sent where each connection begins
        QObject::connect(&link, &ServerLink::connected, &link, [&](bool reconnection) {
            // A new connection's re-login request is on its way when it says so.
            connectedAt << client.sent.size() - (reconnection ? 1 : 0);
        });
        QSignalSpy dropped(&link, &ServerLink::connectionDropped);
        QVERIFY(client.loginAsDemo());
        QCOMPARE(client.session().OperateUserName, QString("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(connectedAt.size() >= 4, 20000);
        QVERIFY(dropped.size() >= 3);

        QCOMPARE(client.sent.count("*09demo;@demo*"), 1);
        QCOMPARE(client.sent.indexOf("*09demo;@demo*"), connectedAt[0]);
        for (int c = 1; c < connectedAt.size(); ++c)
            QCOMPARE(client.sent.value(connectedAt[c]), QString("*16demo;@demo*"));
        if (!queued) {
            QCOMPARE(client.treeLines(), QStringList()); // no list ever got through
            return;
        }

        // The first connection: the first piece answered, the second sent as the link went.
        const QString code = plainSelected;
        QCOMPARE(client.session().OperateEquipmentCode, code);
        const QStringList firstConnection = RelaysTo(client.sent.mid(0, connectedAt[1]), code, "02");
        QCOMPARE(firstConnection.size(), 2);
        const QString firstPiece = firstConnection[0];
        const TSendDataInfo info = client.main().deviceDispatch().lstSendData.value(code);
        QVERIFY2(info.AllRecord >= 3, "the page's query takes three pieces or more");
        for (int c = 1; c + 1 < connectedAt.size(); ++c) {
            const QStringList pieces =
                RelaysTo(client.sent.mid(connectedAt[c], connectedAt[c + 1] - connectedAt[c]), code, "02");
            // The tree came back, the selection with it, and its page asked the booster anew.
            QVERIFY2(!pieces.isEmpty(), qPrintable(client.sent.mid(connectedAt[c]).join(' ')));
            QCOMPARE(pieces.first(), firstPiece);
            QVERIFY(pieces.size() <= 2);
            if (pieces.size() == 2)
                QCOMPARE(pieces[1], firstConnection[1]);
        }
        QCOMPARE(client.main().deviceDispatch().lstSendData.value(code).AllRecord, info.AllRecord);
    }

    // Frames of 40 bytes: the page's query goes in many pieces, one after each answer, and the
    // page fills the same controls as with the usual frame size.
    void smallMaxPackage()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet", "--site-interval", "0", "--max-package", "40"}),
                 qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        QVERIFY(client.demoLogin());
        QCOMPARE(client.session().MaxPackageLen, 40);
        QCOMPARE(client.session().OperateEquipmentCode, plainSelected);
        QTRY_VERIFY_WITH_TIMEOUT(settled(client), 20000);
        const TSendDataInfo info = client.main().deviceDispatch().lstSendData.value(plainSelected);
        QVERIFY(info.AllRecord > 2);
        QCOMPARE(info.RecRecord, info.AllRecord);
        static const QRegularExpression relay(QStringLiteral("^\\*01[^@]*@02([0-9A-F]*)#"));
        const QStringList pieces = RelaysTo(client.sent, plainSelected, "02");
        QCOMPARE(pieces.size(), info.AllRecord);
        for (const QString &p : pieces) {
            const QString objects = relay.match(p).captured(1);
            QVERIFY2(objects.size() + DeviceDispatch::kFrameOverhead <= 2 * 40 ||
                         objects.size() == 2 * objects.left(2).toInt(nullptr, 16),
                     qPrintable(p)); // too long only when it is one object
        }
        // Measured values move between runs; which controls got one does not.
        QCOMPARE(ShownTexts(client).keys(), plainValues.keys());
    }

    // A busy server whose replies come in small pieces with junk between them: reports,
    // boosters going on and off line, notices. The tree keeps its shape and follows who is on
    // line, every notice is logged as sent, and no frame is taken for a broken one.
    void busyServerSplitWithJunk()
    {
        const QString notice = QStringLiteral("Maintenance window tonight, 22:00 to 23:00");
        SimProcess sim;
        QVERIFY2(sim.start({"--site-interval", "1", "--report-interval", "0.3", "--churn", "0.7",
                            "--notice-interval", "0.5", "--notice-text", notice, "--split", "--garbage"}),
                 qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        QSignalSpy accepted(&client.main().deviceDispatch(), &DeviceDispatch::answerAccepted);
        QVERIFY(client.demoLogin());
        TfrmMain &main = client.main();
        main.Panel3DblClick(); // diagnostic mode: the log shows its lines
        QVERIFY(client.session().DictateTest);

        auto reports = [&] {
            return std::count_if(accepted.cbegin(), accepted.cend(),
                                 [](const auto &a) { return a[1].toString() == "01"; });
        };
        auto changes = [&] { return sim.output.count(QStringLiteral(" goes ")); };
        QTRY_VERIFY_WITH_TIMEOUT(reports() >= 3 && changes() >= 4 && client.logLines().count(notice) >= 3,
                                 30000);

        QCOMPARE(TreeTexts(client), plainTreeTexts);
        const QStringList known = [&] {
            QStringList codes;
            for (const QPersistentModelIndex &n : BoosterNodes(main.treeView()))
                codes << NodeCode(n);
            return codes;
        }();
        QTRY_COMPARE_WITH_TIMEOUT(OnlineCodes(main.treeView()),
                                  ExpectedOnline(plainOnlineCodes, known, sim.output), 10000);
        QCOMPARE(client.session().MaxPackageLen, 500);

        const QStringList log = client.logLines();
        for (const QString &line : log) {
            if (line.contains(notice))
                QCOMPARE(line, notice);
            for (const char *fault : {"Check code error", "Serial number error", "NP interact flag error",
                                      "Response error:", "Receive frame error:"})
                QVERIFY2(!line.contains(QLatin1String(fault)), qPrintable(line));
        }
        // Booster reports are logged as received frames, one line each.
        QVERIFY(std::count_if(log.cbegin(), log.cend(), [](const QString &l) {
                    return l.startsWith("Receive (Equipment:");
                }) >= reports());
    }
};

TALVEX_TEST_CLASS(TestSimFaults)
#include "tst_SimFaults.moc"
