// The main window against the simulator: the real server's lists and site states build the tree.
#include "DeviceDispatch.h"
#include "MainFixture.h"
#include "ServerLink.h"
#include "SimProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// The query of every alarm parameter in a register entry's code cells ("054A:0354:;01").
QString AlarmQuery(const Catalog &catalog, const QString &status)
{
    // Unlike the status string, each object puts the low byte of the code first. With a Len of
    // "04", code 054A becomes "04" + "4A" + "05" and 2 * (4 - 3) = 2 zeros, so "044A0500".
    QString objects;
    for (const QString &code :
         status.section(QLatin1Char(';'), 0, 0).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const auto it = catalog.lstParamProperty.constFind(code);
        // A code the catalog doesn't know has no length to build an object from, so it is left out
        // of the query.
        if (it == catalog.lstParamProperty.constEnd())
            continue;
        // Len is hex text. Text that doesn't parse gives 0, and qMax then keeps the number of
        // zeros from going negative.
        const int len = it->Len.toInt(nullptr, 16);
        objects += it->Len + code.mid(2, 2) + code.left(2) + QString(2 * qMax(0, len - 3), QLatin1Char('0'));
    }
    return objects;
}
} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT
    MainFixture f;
    // Started once in initTestCase and shared by the tests. alarmSurvivesSiteStates runs a second
    // one with other options.
    SimProcess sim;
    int port = 0;


private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions of the whole class, so a build without
        // the simulator doesn't fail here.
        if (!QFile::exists(SimProcess::program()))
            QSKIP("talvex-sim is not built");
        // The database goes into the fixture's directory, and the simulator's own output is the
        // message if the start fails.
        QVERIFY2(sim.start({QStringLiteral("--quiet"), QStringLiteral("--site-interval"), QStringLiteral("0"),
                            QStringLiteral("--database"), f.dir.filePath(QStringLiteral("sim.db"))}),
                 qPrintable(sim.output));
        port = sim.port;
    }
    void init()
    {
        f.fresh();
        f.w->recording = false; // through the real connection
        f.session->ServerPort = port;
        // A short interval, so that received replies are picked up within milliseconds instead of
        // slowing down each wait below.
        f.w->serverLink().timRecPackage->setInterval(5);
        f.w->serverLink().timRecPackage->start();
    }
    void cleanup() { f.release(); }

    void ordinaryAccount()
    {
        QString result;
        QVERIFY(f.login(QStringLiteral("demo"), QStringLiteral("demo"), result));
        QCOMPARE(result, QStringLiteral("00"));
        f.session->OperateUserName = QStringLiteral("demo");
        f.w->LoadUserTreeView(f.session->OperateUserName);
        // The equipment list arrives through the event loop, so the tree is still empty when
        // LoadUserTreeView returns.
        QTRY_VERIFY_WITH_TIMEOUT(f.w->treeView()->hasNodes(), 10000);
        const QStringList lines = TreeLines(f.w->treeView());
        QVERIFY2(lines.contains(QStringLiteral("North Campus[8]")), qPrintable(lines.join('|')));
        const QPersistentModelIndex library = FindNode(f.w->treeView(), QStringLiteral("Library DualStratt"));
        QVERIFY(library.isValid());
        QCOMPARE(NodeText(library.parent()), QStringLiteral("North Campus"));
        // Node data starts with code, "@" and type: 11 + 1 + 2 = 14 characters. What follows them
        // is not compared.
        QCOMPARE(NodeData(library).left(14), QStringLiteral("NV03-100103@03"));
        // The first node was selected and the status request answered with site states.
        QCOMPARE(f.session->OperateEquipmentCode, QStringLiteral("NV01-100101"));
        // The lambda is called in place, so the macro runs the whole search again at each retry.
        // One booster on line or in alarm is enough.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString &code : f.w->fleet().codes())
                    if (const int image = NodeImage(f.w->fleet().indexOfCode(code)); image == imgOnline || image == imgAlarm)
                        return true;
                return false;
            }(),
            10000);
    }

    // A booster in alarm keeps its alarm icon through the periodic site states and through
    // answers that repeat the same alarm.
    void alarmSurvivesSiteStates()
    {
        // The shared simulator runs with a site interval of 0. This test needs states that keep
        // coming and boosters that report alarms, so it starts its own, which ends with the
        // function.
        SimProcess alarms;
        QVERIFY2(alarms.start({QStringLiteral("--quiet"), QStringLiteral("--site-interval"),
                               QStringLiteral("0.2"), QStringLiteral("--alarm-fraction"), QStringLiteral("1"),
                               QStringLiteral("--database"), f.dir.filePath(QStringLiteral("sim.db"))}),
                 qPrintable(alarms.output));
        // Has to come before the login, because init set the port of the shared simulator.
        f.session->ServerPort = alarms.port;
        QString result;
        QVERIFY(f.login(QStringLiteral("demo"), QStringLiteral("demo"), result));
        f.session->OperateUserName = QStringLiteral("demo");

        // Every site-state reply, with the icon of the watched booster right after it.
        QString watched;
        QList<int> iconsAfterSiteState;
        // The handler passes the reply on to SiteLineState itself, so the tree still follows it,
        // and reads the icon before any other event can change it. Nothing is recorded until a
        // booster is chosen.
        f.w->serverLink().registerHandler(0x12, [&](const QString &body) {
            f.w->SiteLineState(body);
            if (!watched.isEmpty())
                iconsAfterSiteState
                    << NodesOfCode(f.w->treeView(), watched).value(0).data(FleetModel::ImageRole).toInt();
        });
        f.w->LoadUserTreeView(f.session->OperateUserName);
        QTRY_VERIFY_WITH_TIMEOUT(f.w->alertImages().count() > 0, 10000);

        QSignalSpy answers(&f.w->deviceDispatch(), &DeviceDispatch::answerAccepted);
        // The query is built from the codes in the booster's current register entry. The result is
        // false if no answer is accepted within 10 seconds.
        auto askAlarms = [&](const QString &code) {
            answers.clear();
            f.w->deviceDispatch().SendDataToAdd(QStringLiteral("02"),
                                                AlarmQuery(f.catalog, f.w->alertImages().status(code)));
            return answers.wait(10000);
        };
        // The first booster whose answer reports an alarm among its register's codes.
        const QList<QString> codes = f.w->fleet().codes();
        // The codes are copied before the loop, since askAlarms runs the event loop while it
        // waits.
        for (const QString &code : codes) {
            const QPersistentModelIndex node = NodesOfCode(f.w->treeView(), code).value(0);
            // Without a register entry there are no codes to ask for, and a booster not shown on
            // line can't turn from normal to alarm here.
            if (!f.w->alertImages().contains(code) || node.data(FleetModel::ImageRole).toInt() != imgOnline)
                continue;
            // SendDataToAdd gets no booster code, so the booster has to be selected before the
            // query is sent.
            f.w->treeView()->setCurrentNode(node);
            QVERIFY(askAlarms(code));
            if (f.w->alertImages().inAlarm(code)) {
                watched = code;
                break;
            }
        }
        QVERIFY2(!watched.isEmpty(), "no booster of the account answers with an alarm");
        QCOMPARE(NodesOfCode(f.w->treeView(), watched).value(0).data(FleetModel::ImageRole).toInt(),
                 int(imgAlarm));

        // Three site states after the alarm show that an on-line report doesn't put the normal
        // icon back.
        QTRY_VERIFY_WITH_TIMEOUT(iconsAfterSiteState.size() >= 3, 10000);
        QVERIFY(askAlarms(watched)); // the same digits again
        // Counted after the second answer, so the next wait asks for three further site states on
        // top of those already seen.
        const qsizetype seen = iconsAfterSiteState.size();
        QTRY_VERIFY_WITH_TIMEOUT(iconsAfterSiteState.size() >= seen + 3, 10000);
        // Compares with a list of the same length filled with the alarm icon, so a single normal
        // icon in between fails the test.
        QCOMPARE(iconsAfterSiteState, QList<int>(iconsAfterSiteState.size(), int(imgAlarm)));
        QVERIFY(f.w->alertImages().inAlarm(watched));
    }

    void superUser()
    {
        QString result;
        QVERIFY(f.login(QStringLiteral("admin"), QStringLiteral("admin"), result));
        // The ordinary account above gets "00". The first digit is what differs for this one.
        QCOMPARE(result, QStringLiteral("10"));
        f.session->SuperUser = true;
        f.session->SuperOperateUserName = QStringLiteral("admin");
        f.w->LoadAllTreeView();
        QTRY_VERIFY_WITH_TIMEOUT(f.w->treeView()->hasNodes(), 10000);
        const QPersistentModelIndex demo = FindNode(f.w->treeView(), QStringLiteral("demo"));
        QVERIFY(demo.isValid());
        // In the tree of all users a user is a top-level node, so it has no valid parent.
        QVERIFY(!demo.parent().isValid());
        QCOMPARE(NodeImage(demo), int(imgUser));
        QVERIFY(FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).isValid());
        const QPersistentModelIndex paused = FindNode(f.w->treeView(), QStringLiteral("paused"));
        QVERIFY(paused.isValid());
        QCOMPARE(NodeImage(paused), int(imgUserSuspended));
    }
};

TALVEX_TEST_CLASS(TestSimulator)

#include "tst_simulator.moc"
