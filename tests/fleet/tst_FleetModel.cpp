// The fleet model: building both views from the lists, per-code state across reloads and
// scopes, the alarm life cycle with acknowledgement and standing alarms, tree operations, and
// the model contract under QAbstractItemModelTester.
#include "FleetModel.h"
#include "FleetRows.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Fills a FleetModel from row lists, drives it with site states, answers and tree edits, and reads
// the outcome back through roles, counts and signal spies. Rows come from buildAccount or buildAll
// through reload, while on-line and alarm state is found by booster code; so state can outlive a
// reload, exist for a code that has no row, and show on two rows at once. Where signals are
// counted exactly, the spies are created after the loading, so that its own signals are not among
// them.
class TestFleetModel : public QObject
{
    Q_OBJECT

    // Alpha at the top, folder North with Beta, Alpha filed a second time under North.
    static QList<FleetRow> account()
    {
        return {booster("u", {}, "A1", "Alpha", "03", "Main street 5"), folderRow("u", "North"),
                booster("u", "North", "B2", "Beta", "05")};
    }
    // The second must be 0 to 59, as QTime is invalid beyond that. Larger values are later times,
    // which gives the answers in a test their order.
    static const QDateTime at(int s) { return QDateTime(QDate(2026, 5, 1), QTime(8, 0, s)); }

private slots:
    void buildsOneAccount_data()
    {
        QTest::addColumn<QList<FleetRow>>("rows");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("booster, folder with its booster")
            << account() << QStringList{"Alpha", "North", "  Beta"};
        // The booster names a folder whose own record comes later in the list, so the result must
        // not depend on the order of the rows.
        QTest::newRow("folder record after its booster")
            << QList<FleetRow>{booster("u", "North", "B2", "Beta"), folderRow("u", "North")}
            << QStringList{"North", "  Beta"};
        // Beta names the folder Gone, for which the list has no folder row. Beta is dropped and no
        // folder is made up for it; Alpha, with an empty folder, stays at the top.
        QTest::newRow("filed booster without folder record left out")
            << QList<FleetRow>{booster("u", "Gone", "B2", "Beta"), booster("u", {}, "A1", "Alpha")}
            << QStringList{"Alpha"};
        QTest::newRow("empty list") << QList<FleetRow>{} << QStringList{};
    }
    void buildsOneAccount()
    {
        QFETCH(QList<FleetRow>, rows);
        QFETCH(QStringList, texts);
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.reload(FleetModel::buildAccount(rows));
        QCOMPARE(treeTexts(m), texts);
    }

    void buildsAllAccounts()
    {
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last field of u2's row is true, which gives that account the suspended icon below.
        // Folder F is recorded for u1 only.
        QList<FleetRow> accounts{booster("u1", {}, "A1", "Alpha"), folderRow("u1", "F"),
                                 FleetRow{"u2", {}, "C3", "Gamma", "05", {}, true}};
        QList<FleetRow> boosters{booster("u1", "F", "D4", "Delta"), booster("u2", "F", "E5", "Echo")};
        m.reload(FleetModel::buildAll(accounts, boosters));
        QCOMPARE(treeTexts(m), (QStringList{"u1", "  Alpha", "  F", "    Delta", "u2", "  Gamma"}));
        QCOMPARE(m.index(0, 0).data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgUser));
        QCOMPARE(m.index(1, 0).data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgUserSuspended));
        QCOMPARE(m.boosterAccount("D4"), QStringLiteral("u1"));
        QCOMPARE(m.indexOfCode("D4").data(FleetModel::FolderRole).toString(), QStringLiteral("F"));
        // Echo names folder F too, but under u2, which has no such folder. Folders are matched
        // within their account, so Echo is left out although u1 has an F.
        QVERIFY(!m.indexOfCode("E5").isValid());
    }

    void nodeDataAndImages()
    {
        FleetModel m;
        m.setScope("srv", "u");
        m.reload(FleetModel::buildAccount(account()));
        // A plain index, kept because the calls below change data but no rows. After a reload it
        // would have to be looked up again.
        const QModelIndex alpha = m.indexOfCode("A1");
        // The text is the code, an @, the type, the address and a *. A class suffix, once set,
        // follows the *, as the next comparison shows.
        QCOMPARE(alpha.data(FleetModel::NodeDataRole).toString(), QStringLiteral("A1@03Main street 5*"));
        m.setClassSuffix(alpha, "01");
        QCOMPARE(alpha.data(FleetModel::NodeDataRole).toString(), QStringLiteral("A1@03Main street 5*01"));
        QCOMPARE(m.index(1, 0).data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgFolder));
        QCOMPARE(alpha.data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOffline));
        QCOMPARE(alpha.data(FleetModel::SelectedImageRole).toInt(), int(FleetModel::ImgOfflineSel));

        // A new type from the site states replaces the type and drops the class suffix.
        m.applySiteStates({{"A1", "07", true}});
        QCOMPARE(alpha.data(FleetModel::NodeDataRole).toString(), QStringLiteral("A1@07Main street 5*"));
        QCOMPARE(alpha.data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        const QStringList alarms{"0354"};
        // The booster is on line at this point, so the alarm icon expected next also shows that an
        // alarm takes precedence over the on-line state.
        m.noteAnswer("A1", at(1), &alarms);
        QCOMPARE(alpha.data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgAlarm));
        QCOMPARE(alpha.data(FleetModel::SelectedImageRole).toInt(), int(FleetModel::ImgAlarmSel));
        QCOMPARE(alpha.data(FleetModel::LastAnswerRole).toDateTime(), at(1));
    }

    // What a screen reader hears of each node: its icon's meaning, the acknowledgement of an alarm.
    void accessibleDescription_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("alarms");
        QTest::addColumn<bool>("acknowledge");
        QTest::addColumn<QString>("description");
        QTest::newRow("off line") << false << QStringList{} << false << "off line";
        QTest::newRow("on line") << true << QStringList{} << false << "on line";
        QTest::newRow("in alarm") << true << QStringList{"0354"} << false << "in alarm";
        QTest::newRow("acknowledged") << true << QStringList{"0354"} << true << "in alarm, acknowledged";
    }
    void accessibleDescription()
    {
        QFETCH(bool, online);
        QFETCH(QStringList, alarms);
        QFETCH(bool, acknowledge);
        QFETCH(QString, description);
        FleetModel m;
        m.reload(FleetModel::buildAll({booster("u1", {}, "A1", "Alpha"), folderRow("u1", "F"),
                                       FleetRow{"u2", {}, "C3", "Gamma", "05", {}, true}},
                                      {}));
        const QModelIndex alpha = m.indexOfCode("A1");
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setOnline("A1", online);
        // The empty case makes no call at all, because an empty list handed to noteAnswer is
        // itself an answer: it says that there are no alarms.
        if (!alarms.isEmpty())
            m.noteAnswer("A1", at(1), &alarms);
        if (acknowledge)
            QVERIFY(m.acknowledge("A1", "op", at(2), {}));
        QCOMPARE(alpha.data(Qt::AccessibleDescriptionRole).toString(), description);
        // The booster starts off line, so setting it off line again changes nothing and must emit
        // no dataChanged. Only the first data row leaves the spy empty.
        QCOMPARE(changed.isEmpty(), !online && alarms.isEmpty());
        QCOMPARE(m.index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("account"));
        QCOMPARE(m.index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("suspended account"));
        QCOMPARE(m.index(1, 0, m.index(0, 0)).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("folder"));
    }

    void siteStatesAndAlarmSignals()
    {
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.reload(FleetModel::buildAccount(account()));
        QSignalSpy online(&m, &FleetModel::onlineChanged);
        QSignalSpy raised(&m, &FleetModel::alarmRaised);
        QSignalSpy cleared(&m, &FleetModel::alarmCleared);
        QSignalSpy changed(&m, &FleetModel::dataChanged);

        // Z9 is in no row of the list. Its change is still announced, which makes three signals,
        // but it stays out of the counts, which show two on line.
        m.applySiteStates({{"A1", {}, true}, {"B2", {}, true}, {"Z9", {}, true}});
        QCOMPARE(online.size(), 3);
        QVERIFY(changed.size() >= 2);
        // The four counts are on line, off line, in alarm, and in alarm without an
        // acknowledgement. For example, one unacknowledged alarm with both boosters on line gives
        // 2, 0, 1, 1, and acknowledging it changes only the last number to 0.
        QCOMPARE(m.counts(), (FleetModel::Counts{2, 0, 0, 0}));

        const QStringList alarms{"054A", "0354"};
        m.noteAnswer("B2", at(1), &alarms);
        QCOMPARE(raised.size(), 1);
        m.noteAnswer("B2", at(2), &alarms); // the same alarms again raise nothing
        QCOMPARE(raised.size(), 1);
        QCOMPARE(m.counts(), (FleetModel::Counts{2, 0, 1, 1}));
        QVERIFY(m.acknowledge("B2", "op", at(3), "crew sent"));
        QCOMPARE(m.counts(), (FleetModel::Counts{2, 0, 1, 0}));
        QVERIFY(!m.acknowledge("A1", "op", at(3), "no alarm")); // nothing to acknowledge

        // Off line ends the alarm and its acknowledgement; a new alarm is unacknowledged.
        m.applySiteStates({{"B2", {}, false}});
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(m.counts(), (FleetModel::Counts{1, 1, 0, 0}));
        m.applySiteStates({{"B2", {}, true}});
        m.noteAnswer("B2", at(4), &alarms);
        QVERIFY(m.booster("B2")->ackBy.isEmpty());
        // Passed by address, an empty list is an answer without alarms: it ends the alarm while
        // the booster stays on line, which is the second way to reach alarmCleared after going off
        // line.
        const QStringList none;
        m.noteAnswer("B2", at(5), &none);
        QCOMPARE(cleared.size(), 2);
    }

    // Site states may name their codes as raw data of the reply: what the model keeps and
    // announces is its own copy.
    void siteStatesFromRawData()
    {
        FleetModel m;
        m.reload(FleetModel::buildAccount(account()));
        QStringList announced;
        connect(&m, &FleetModel::onlineChanged, this, [&](const QString &code, bool) { announced << code; });
        QString reply = QStringLiteral("B2,") + QStringLiteral("Z9"); // storage of its own, changed below
        // The reply reads B2,Z9, so the first code is the two characters at offset 0 and the
        // second the two at offset 3. fromRawData copies nothing: both strings point into reply
        // and hold their text only as long as its characters are left alone.
        m.applySiteStates({{QString::fromRawData(reply.constData(), 2), {}, true},
                           {QString::fromRawData(reply.constData() + 3, 2), QStringLiteral("05"), true}});
        // Overwrites those characters in place. Any code that the model or the receiver had kept
        // without a copy of its own would read xx from here on.
        reply.fill(QLatin1Char('x'));
        QCOMPARE(announced, QStringList({"B2", "Z9"}));
        QVERIFY(m.booster("B2") && m.booster("B2")->online);
        // No row lists Z9, yet booster() finds it: a site state for an unlisted code creates an
        // entry, with the type the state carried.
        QVERIFY(m.booster("Z9") && m.booster("Z9")->online);
        QCOMPARE(m.booster("Z9")->code, QStringLiteral("Z9"));
        QCOMPARE(m.booster("Z9")->type, QStringLiteral("05"));
        QVERIFY(!m.booster("xx"));
    }

    void stateAcrossReloadsAndScopes()
    {
        FleetModel m;
        QSignalSpy reloaded(&m, &FleetModel::reloaded);
        m.setScope("srv", "u");
        m.reload(FleetModel::buildAccount(account()));
        m.applySiteStates({{"B2", {}, true}});
        const QStringList alarms{"0354"};
        m.noteAnswer("B2", at(1), &alarms);
        m.acknowledge("B2", "op", at(2), "seen");

        // The same account on the same server: alarm, acknowledgement and icon stay.
        m.setScope("srv", "u");
        // The reload builds the rows anew, so B2's index is looked up again by code. The icon
        // comes back as alarm only because the state is kept apart from the rows.
        m.reload(FleetModel::buildAccount(account()));
        QCOMPARE(m.indexOfCode("B2").data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgAlarm));
        QCOMPARE(m.booster("B2")->ackNote, QStringLiteral("seen"));
        // B2 is on line and in alarm, and its acknowledgement survived, so the last count is 0. A1
        // is the one off line.
        QCOMPARE(m.counts(), (FleetModel::Counts{1, 1, 1, 0}));

        // Another account starts from nothing.
        m.setScope("srv", "other");
        // The change of scope alone drops both the states and the rows; no reload follows before
        // these checks.
        QVERIFY(!m.booster("B2"));
        QCOMPARE(m.rowCount(), 0);
        // A lower bound only: the test calls reload twice and changes the scope, and leaves the
        // exact number of signals open.
        QVERIFY(reloaded.size() >= 3);
    }

    void standingAlarms_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<bool>("inAlarm");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("answer confirms") << QStringList{"0354"} << true << true;
        QTest::newRow("answer clears") << QStringList{} << false << false;
    }
    void standingAlarms()
    {
        QFETCH(QStringList, answer);
        QFETCH(bool, inAlarm);
        QFETCH(bool, acknowledged);
        FleetModel m;
        m.reload(FleetModel::buildAccount(account()));
        // An alarm known from before this session, put together by hand with its acknowledgement.
        // It shows as an alarm at once, but stays unconfirmed until the booster itself answers.
        FleetBooster standing;
        standing.code = "A1";
        standing.alarms = {"0354"};
        standing.ackBy = "op";
        standing.ackAt = at(1);
        standing.ackNote = "known fault";
        m.restoreStanding(standing);
        const QModelIndex alpha = m.indexOfCode("A1");
        QVERIFY(alpha.data(FleetModel::InAlarmRole).toBool());
        QVERIFY(!alpha.data(FleetModel::ConfirmedRole).toBool());
        QCOMPARE(m.counts().inAlarm, 1);

        QSignalSpy changed(&m, &FleetModel::alarmChanged);
        // An answer naming the same code 0354 confirms the alarm and keeps the acknowledgement. An
        // empty answer confirms as well, but ends the alarm and the acknowledgement with it.
        m.noteAnswer("A1", at(2), &answer);
        QVERIFY(alpha.data(FleetModel::ConfirmedRole).toBool());
        QCOMPARE(alpha.data(FleetModel::InAlarmRole).toBool(), inAlarm);
        QCOMPARE(alpha.data(FleetModel::AcknowledgedRole).toBool(), acknowledged);
        QVERIFY(!changed.isEmpty());

        // What this session's answers said is not overridden by an older book.
        m.restoreStanding(standing);
        QCOMPARE(alpha.data(FleetModel::InAlarmRole).toBool(), inAlarm);
        QCOMPARE(m.alarmedCodes(), inAlarm ? QStringList{"A1"} : QStringList{});

        // A new login makes what is known unconfirmed again.
        m.markUnconfirmed();
        // Only a booster in alarm loses its confirmation. After the 0354 answer the role turns
        // false; after the empty answer there is no alarm left to doubt and it stays true.
        QCOMPARE(alpha.data(FleetModel::ConfirmedRole).toBool(), !inAlarm);
    }

    void treeOperations()
    {
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.reload(FleetModel::buildAccount(account()));
        // An invalid parent means the top level and the position -1 means after the last row, so
        // South lands below North.
        const QModelIndex south = m.addFolder({}, -1, "South");
        const QModelIndex gamma = m.addBooster(south, 0, "Gamma", "C3", "05", "Quay");
        QCOMPARE(treeTexts(m), (QStringList{"Alpha", "North", "  Beta", "South", "  Gamma"}));
        QCOMPARE(m.boosterCount(), 3);

        // Both indexes are taken before the move, while North is still row 1. Once Alpha has left
        // the top level North is row 0 and South row 1, which is why the next call names South as
        // row 1.
        QVERIFY(m.moveNode(m.indexOfCode("A1"), m.index(1, 0), 0)); // into North
        QCOMPARE(treeTexts(m), (QStringList{"North", "  Alpha", "  Beta", "South", "  Gamma"}));
        QVERIFY(m.moveNode(m.index(1, 0), {}, 0)); // South up
        QCOMPARE(treeTexts(m), (QStringList{"South", "  Gamma", "North", "  Alpha", "  Beta"}));
        // A move within one parent, from row 1 to row 0. North itself is at row 1 again, since
        // South was put above it.
        QVERIFY(m.moveNode(m.indexOfCode("B2"), m.index(1, 0), 0)); // Beta up within North
        QCOMPARE(treeTexts(m), (QStringList{"South", "  Gamma", "North", "  Beta", "  Alpha"}));
        // C3 lies under South, so the move would hang the folder below itself. It is refused by
        // the return value.
        QVERIFY(!m.moveNode(m.index(0, 0), m.indexOfCode("C3"), 0)); // a folder into its own child

        m.setBoosterInfo(m.indexOfCode("C3"), "Gamma 2", "Pier");
        QCOMPARE(m.boosterName("C3"), QStringLiteral("Gamma 2"));
        QCOMPARE(m.indexOfCode("C3").data(FleetModel::AddressRole).toString(), QStringLiteral("Pier"));
        // Removing a folder takes its boosters along: the code lookup no longer finds C3, and the
        // count falls from 3 to 2.
        m.removeNode(m.index(0, 0)); // South with Gamma
        QVERIFY(!m.indexOfCode("C3").isValid());
        QCOMPARE(m.boosterCount(), 2);
        Q_UNUSED(gamma);

        // One account's subtree refreshed in the all-accounts view.
        m.reload(FleetModel::buildAll({booster("u1", {}, "A1", "Alpha"), booster("u2", {}, "C3", "Gamma")}, {}));
        // The rows for one account come from buildAccount, without an account level, and replace
        // what was below u2. The u2 node stays, and Echo gets its account from it.
        m.reloadAccount(m.index(1, 0), FleetModel::buildAccount({booster("u2", {}, "E5", "Echo")}));
        QCOMPARE(treeTexts(m), (QStringList{"u1", "  Alpha", "u2", "  Echo"}));
        QCOMPARE(m.boosterAccount("E5"), QStringLiteral("u2"));
    }

    void boosterFiledTwiceCountsOnce()
    {
        FleetModel m;
        m.reload(FleetModel::buildAccount(account()));
        // A second row for the code A1, under North and with another name. The state belongs to
        // the code, so both rows share it.
        m.addBooster(m.index(1, 0), -1, "Alpha again", "A1", {}, {});
        QCOMPARE(m.indexesOfCode("A1").size(), 2);
        m.setOnline("A1", true);
        // One on line is Alpha and one off line is Beta. Counting rows instead of codes would give
        // two on line.
        QCOMPARE(m.counts(), (FleetModel::Counts{1, 1, 0, 0}));
        for (const QModelIndex &i : m.indexesOfCode("A1"))
            QCOMPARE(i.data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        // The two rows carry different names; asked by code, the model gives the name of the first
        // one in the tree.
        QCOMPARE(m.boosterName("A1"), QStringLiteral("Alpha"));
    }

    // Accounts of one folder with one booster each, all on line in one call.
    static QList<FleetModel::SiteState> fleetOfFolders(FleetModel &m, int folders)
    {
        QList<FleetRow> accounts, boosters;
        QList<FleetModel::SiteState> states;
        for (int f = 0; f < folders; ++f) {
            // Each booster sits alone in its folder, so no two changed rows share a parent and
            // their ranges cannot be joined. The number of folders is thus the number of ranges a
            // call with all the states changes.
            const QString user = QStringLiteral("u%1").arg(f), code = QStringLiteral("C%1").arg(f);
            accounts << folderRow(user, "F");
            boosters << booster(user, "F", code, code);
            states.append({code, {}, true});
        }
        m.reload(FleetModel::buildAll(accounts, boosters));
        return states;
    }

    // The view finds every changed range among its rows: many ranges are told as one layout
    // change instead.
    void changedRangesOrOneLayoutSignal_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("dataChanged");
        QTest::addColumn<int>("layoutChanged");
        QTest::newRow("one folder") << 1 << 1 << 0;
        // The limit itself still gives one dataChanged for each range. One range more switches to
        // a single layoutChanged with no dataChanged at all.
        QTest::newRow("as many as told one by one") << FleetModel::kChangedRangesTold << FleetModel::kChangedRangesTold << 0;
        QTest::newRow("one more") << FleetModel::kChangedRangesTold + 1 << 0 << 1;
    }
    void changedRangesOrOneLayoutSignal()
    {
        QFETCH(int, folders);
        QFETCH(int, dataChanged);
        QFETCH(int, layoutChanged);
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<FleetModel::SiteState> states = fleetOfFolders(m, folders);
        QSignalSpy changed(&m, &FleetModel::dataChanged);
        QSignalSpy layout(&m, &FleetModel::layoutChanged);
        m.applySiteStates(states);
        QCOMPARE(changed.size(), dataChanged);
        QCOMPARE(layout.size(), layoutChanged);
        // Read from the inside out: the last account, its folder F, the booster in it. Its icon
        // must be current even when the change was told only as a layout change.
        const QModelIndex last = m.index(0, 0, m.index(0, 0, m.index(folders - 1, 0)));
        QCOMPARE(last.data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        QCOMPARE(m.counts(), (FleetModel::Counts{folders, 0, 0, 0}));
    }

    // A reply applied in slices: the rows are told once, at the release; the data is current
    // all the while.
    void heldSiteStateChanges()
    {
        FleetModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<FleetModel::SiteState> states = fleetOfFolders(m, 3);
        QSignalSpy changed(&m, &FleetModel::dataChanged);
        QSignalSpy layout(&m, &FleetModel::layoutChanged);
        QSignalSpy counts(&m, &FleetModel::countsChanged);
        // From here to the release the model takes in states without telling the rows or the
        // counts. The two calls below stand for the slices, one state and then the other two.
        m.holdSiteStateChanges();
        m.applySiteStates(states.mid(0, 1));
        m.applySiteStates(states.mid(1));
        // Sizes are never negative, so a sum of 0 means that each of the three spies is empty.
        QCOMPARE(changed.size() + layout.size() + counts.size(), 0);
        QCOMPARE(m.indexOfCode("C2").data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        m.releaseSiteStateChanges();
        // Both slices are told together, by one layout change and one change of the counts.
        QCOMPARE(layout.size(), 1);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(changed.size(), 0);

        // Nothing changed while held: nothing to tell; after the release single changes are
        // told as before.
        m.holdSiteStateChanges();
        // The same states again: the boosters are on line already, so nothing is noted as changed
        // and the release stays silent.
        m.applySiteStates(states);
        m.releaseSiteStateChanges();
        QCOMPARE(layout.size(), 1);
        QCOMPARE(counts.size(), 1);
        m.releaseSiteStateChanges(); // not held: nothing
        // A real change after the release. It is told at once by its own dataChanged, and the
        // counts signal for the second time, so the hold has ended.
        m.setOnline("C0", false);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(counts.size(), 2);
    }

    // The list's type as it was sent: the node data's address starts after it.
    void typesAsListed_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("two digits") << "03" << "A1@03Main*";
        QTest::newRow("one digit") << "7" << "A1@7Main*";
        QTest::newRow("lower case") << "0a" << "A1@0aMain*";
        // An empty type comes out as 00, whereas the single digit 7 is not padded and 0a keeps its
        // case.
        QTest::newRow("none") << "" << "A1@00Main*";
    }
    void typesAsListed()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        FleetModel m;
        m.reload(FleetModel::buildAccount({booster("u", {}, "A1", "Alpha", type, "Main"),
                                           booster("u", {}, "B2", "Beta", "05", "Side")}));
        QCOMPARE(m.indexOfCode("A1").data(FleetModel::NodeDataRole).toString(), data);
        // Beta's type and address must be untouched by whatever length the type of the row before
        // it has.
        QCOMPARE(m.indexOfCode("B2").data(FleetModel::NodeDataRole).toString(), QStringLiteral("B2@05Side*"));
        // A reload that keeps the state takes the list's type again.
        m.setType("A1", "14");
        m.reload(FleetModel::buildAccount({booster("u", {}, "A1", "Alpha", type, "Main")}));
        QCOMPARE(m.indexOfCode("A1").data(FleetModel::NodeDataRole).toString(), data);
        // The second list has no row for B2, so its row goes and the booster count follows the
        // list.
        QVERIFY(!m.indexOfCode("B2").isValid());
        QCOMPARE(m.boosterCount(), 1);
    }
};

TALVEX_TEST_CLASS(TestFleetModel)
#include "tst_FleetModel.moc"
