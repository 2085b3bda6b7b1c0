/*
 * Checks how the main window turns site-state replies and alarm answers into tree icons, alarm
 * register entries and signals to the page window. No server is involved: replies go as text into
 * SiteLineState or the link's receive buffer, and alarm summaries into TreeIconCheckShow. Each
 * test starts from a new window with the same small tree and a shortened alarm string for type 03.
 * An on-line report has to come before an alarm summary, because it creates the register entry the
 * summary writes to. The later tests cover the flashing lamps, the repeat query with its menu, and
 * the click guard.
 */
#include "IPageWindow.h"
#include "DeviceDispatch.h"
#include "MainFixture.h"
#include "Named.h"
#include "RoundLamp.h"
#include "ServerLink.h"

#include <QAction>
#include <QFrame>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <limits>

// The fixture lives as long as the class, while its window is renewed for each test. Most tests
// call the window's slots directly, so results can be compared at once. Only replies read on
// another thread, or tests of a running timer, have to wait.
class TestSiteState : public QObject
{
    Q_OBJECT
    MainFixture f;
    // What the page window was told about the selected booster, in order of arrival. Filled by the
    // connection made in init.
    QList<SelectedSiteItem> reactions;

    // Boosters A100 (type 03) and B200 (type 05) at the top, C300 in folder F.
    void loadTree()
    {
        // The rows carry the same user name as the session. The row without a code makes folder F
        // itself, and the one after it puts C300 inside. Loading also selects the first node,
        // Alpha, which the tests of the page reaction rely on.
        f.session->OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A100", "Alpha", "Main street 5", "03") +
                                        EquipmentListRow("u", "", "B200", "Bravo", "Addr", "05") +
                                        EquipmentListRow("u", "F", "", "") +
                                        EquipmentListRow("u", "F", "C300", "Charlie", "Addr", "01"));
    }
    // Looks the node up by its shown text at each call, so a test never holds on to an index from
    // before a change.
    QPersistentModelIndex node(const char *text) { return FindNode(f.w->treeView(), text); }

private slots:
    void init()
    {
        // The window has to be new before the connection below, which is made to this window's
        // page window.
        f.fresh();
        reactions.clear();
        connect(&f.w->pageWindow(), &IPageWindow::selectedSiteState, this,
                [this](const SelectedSiteItem &s) { reactions << s; });
        // A short alarm string for type 03: two alarm codes.
        f.catalog.lstTypeParameterString.insert(QStringLiteral("03"), QStringLiteral("054A:0354:;00"));
        // Loaded after the catalog change, so whatever the window looks up for type 03 from here
        // on is the short string.
        loadTree();
    }
    void cleanup()
    {
        f.release();
        // The catalog belongs to the fixture, not to the window. Without this, strings that a test
        // inserts or removes would still be changed in the next one.
        f.catalog = ShippedCatalog();
    }

    void onlineAndOffline()
    {
        // A length that neither reply carries, so the 500 below can only come from the reply.
        f.session->MaxPackageLen = 123;
        // Items read code@type&state, with 01 for on line and 00 for off line. The last part,
        // after "#", is the frame length.
        f.w->SiteLineState(QStringLiteral("A100@03&01,B200@05&00,#500"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOnline));
        QCOMPARE(node("Alpha").data(FleetModel::SelectedImageRole).toInt(), int(imgOnlineSel));
        QCOMPARE(node("Bravo").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QCOMPARE(node("Charlie").data(FleetModel::ImageRole).toInt(), int(imgOffline)); // not listed: unchanged
        QCOMPARE(f.session->MaxPackageLen, 500);
        f.w->SiteLineState(QStringLiteral("A100@03&00,C300@01&01,#250"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QCOMPARE(node("Charlie").data(FleetModel::ImageRole).toInt(), int(imgOnline));
        QCOMPARE(f.session->MaxPackageLen, 250);
        // Without "#" there is no item and no frame length.
        f.w->SiteLineState(QStringLiteral("A100@03&01"));
        // Alpha is still off line from the reply before, although this one lists it as on line.
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QCOMPARE(f.session->MaxPackageLen, 250);
    }

    void typeTopBitCleared()
    {
        // The suffix is set first to see whether the reply keeps it.
        f.w->fleet().setClassSuffix(node("Alpha"), QStringLiteral("01"));
        // The types are hex: 83 without its top bit is 03, Alpha's own type, and 86 is 06, which
        // replaces Bravo's 05.
        f.w->SiteLineState(QStringLiteral("A100@83&01,B200@86&01,#500"));
        QCOMPARE(NodeData(node("Alpha")), QStringLiteral("A100@03Main street 5*01")); // same type: kept
        QCOMPARE(NodeData(node("Bravo")), QStringLiteral("B200@06Addr*"));
        // The entry has the alarm string of type 03, so the register too is given the type with
        // its top bit cleared.
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;00"));
        f.w->fleet().setClassSuffix(node("Alpha"), QStringLiteral("01"));
        // 94 without its top bit is 14. That differs from 03, so the node gets a new type and
        // loses its suffix.
        f.w->SiteLineState(QStringLiteral("A100@94&01,#500"));
        QCOMPARE(NodeData(node("Alpha")), QStringLiteral("A100@14Main street 5*")); // suffix dropped
    }

    void alarmRegister()
    {
        f.w->SiteLineState(QStringLiteral("A100@03&01,B200@05&01,X999@03&01,#500"));
        // Type 05 has an alarm string in the catalog; X999 is not in the tree but registered.
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;00"));
        QVERIFY(f.w->alertImages().contains("X999"));
        // Both the string and the existing entry have to go. An on-line report keeps an entry that
        // is already there, which would hide that none is created.
        f.catalog.lstTypeParameterString.remove(QStringLiteral("05"));
        f.w->alertImages().remove("B200");
        f.w->SiteLineState(QStringLiteral("B200@05&01,#500"));
        QVERIFY(!f.w->alertImages().contains("B200")); // no alarm string: no entry

        // A summary holds code:level pairs. 0354 is the second cell of the entry, so the second
        // digit changes.
        f.w->TreeIconCheckShow("A100", "0354:1;");
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;01"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));
        QCOMPARE(node("Alpha").data(FleetModel::SelectedImageRole).toInt(), int(imgAlarmSel));
        // An on-line report keeps the digits and with them the alarm icon.
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;01"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));
        QCOMPARE(node("Alpha").data(FleetModel::SelectedImageRole).toInt(), int(imgAlarmSel));
        // Now both digits are 1. The icon was in alarm already and stays so.
        f.w->TreeIconCheckShow("A100", "054A:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));
        // The normal icon comes back only when no digit is 1 any more, so both codes are cleared
        // in one summary.
        f.w->TreeIconCheckShow("A100", "054A:0;0354:0;");
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;00"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOnline));

        // Off line deletes the entry; on line again starts with all digits "0".
        f.w->TreeIconCheckShow("A100", "0354:1;");
        f.w->SiteLineState(QStringLiteral("A100@03&00,#500"));
        QVERIFY(!f.w->alertImages().contains("A100"));
        // There is no entry to write to, so this summary is lost. Had it been kept, the next
        // on-line report would show 01 instead of 00.
        f.w->TreeIconCheckShow("A100", "0354:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;00"));
    }

    // Each row gives one summary for an entry that starts as 00, with the entry and the icon it
    // leads to.
    void alarmSummaries_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("image");
        QTest::newRow("second cell") << "0354:1;"
                                     << "A100#054A:0354:;01" << int(imgAlarm);
        // The level is stored as it comes, but a digit of 2 doesn't count as an alarm.
        QTest::newRow("first cell, level 2") << "054A:2;"
                                             << "A100#054A:0354:;20" << int(imgOnline);
        QTest::newRow("code not in cells") << "0999:1;0111:1;"
                                           << "A100#054A:0354:;00" << int(imgOnline);
        // A digit belongs to the cell of its code, not to the place in the summary. Here 0354
        // comes first and still sets the second digit.
        QTest::newRow("both, in order") << "0354:1;054A:1;"
                                        << "A100#054A:0354:;11" << int(imgAlarm);
        // A code without a level leaves its digit at 0.
        QTest::newRow("no level") << "0354:;"
                                  << "A100#054A:0354:;00" << int(imgOnline);
    }

    void alarmSummaries()
    {
        QFETCH(QString, summary);
        QFETCH(QString, entry);
        QFETCH(int, image);
        // Creates the entry with the digits 00 and puts Alpha on line. Without it the summary
        // would have nothing to write to.
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        f.w->TreeIconCheckShow("A100", summary);
        QCOMPARE(f.w->alertImages().entry("A100"), entry);
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), image);
    }

    // Answers ("a:" + summary) and site states of A100 ("s:01" on line, "s:00" off line) in turn;
    // the icon follows the alarm register.
    void alarmIconSequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("entry"); // empty: no register entry

        QTest::newRow("alarm stays through site states")
            << QStringList{"a:0354:1;", "s:01", "s:01", "s:01"} << int(imgAlarm) << "A100#054A:0354:;01";
        // The third answer also names 054A with level 0, so a cleared code next to the alarm must
        // not end it.
        QTest::newRow("same alarm digits in every answer")
            << QStringList{"a:0354:1;", "s:01", "a:0354:1;", "s:01", "a:054A:0;0354:1;", "s:01"}
            << int(imgAlarm) << "A100#054A:0354:;01";
        QTest::newRow("clearing answer")
            << QStringList{"a:0354:1;", "s:01", "a:0354:0;"} << int(imgOnline) << "A100#054A:0354:;00";
        // The digits go from 11 to 01, and the one left is enough for the alarm icon.
        QTest::newRow("one of two alarms clears")
            << QStringList{"a:054A:1;0354:1;", "s:01", "a:054A:0;"} << int(imgAlarm) << "A100#054A:0354:;01";
        QTest::newRow("asleep is no alarm")
            << QStringList{"a:0354:2;", "s:01"} << int(imgOnline) << "A100#054A:0354:;02";
        QTest::newRow("off line drops the entry")
            << QStringList{"a:0354:1;", "s:01", "s:00"} << int(imgOffline) << QString();
        // Going off line removed the entry and its digits, so the alarm doesn't return with the
        // connection, only with the next answer.
        QTest::newRow("back on line: normal until an answer")
            << QStringList{"a:0354:1;", "s:00", "s:01"} << int(imgOnline) << "A100#054A:0354:;00";
        QTest::newRow("back on line, alarm answer")
            << QStringList{"a:0354:1;", "s:00", "s:01", "s:01", "a:0354:1;", "s:01"} << int(imgAlarm)
            << "A100#054A:0354:;01";
        // The answer comes while there is no entry, so it leaves none behind and the icon stays
        // off line.
        QTest::newRow("answer while off line")
            << QStringList{"s:00", "a:0354:1;", "s:00"} << int(imgOffline) << QString();
    }

    void alarmIconSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, image);
        QFETCH(QString, entry);
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        // The first two characters tell the kind of step, and the rest is the summary or the
        // state. Site states also list B200 as on line, to have a second booster that must not be
        // affected.
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("a:")))
                f.w->TreeIconCheckShow("A100", step.mid(2));
            else
                f.w->SiteLineState("A100@03&" + step.mid(2) + ",B200@05&01,#500");
        }
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), image);
        // Relies on each selected icon having the value right after its plain one.
        QCOMPARE(node("Alpha").data(FleetModel::SelectedImageRole).toInt(), image + 1);
        QCOMPARE(f.w->alertImages().entry("A100"), entry);
        // Bravo is on line only through the "s:" steps, as the first reply doesn't list it. A row
        // without such a step would fail here.
        QCOMPARE(node("Bravo").data(FleetModel::ImageRole).toInt(), int(imgOnline)); // others untouched
    }

    // A code listed more than once in a reply: the register takes the items in order, the node
    // shows the first item, in alarm only while the register holds one after the whole reply.
    // Also with two nodes of the code, and for a reply read on another thread and applied in
    // slices. A100 starts on line with an alarm.
    void repeatedCodes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("twoNodes");
        QTest::addColumn<bool>("sliced");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("entry"); // empty: no register entry

        // Node and register can end up different. With on line followed by off line, the node
        // shows the first item, on line, while the entry is gone and with it the alarm. The other
        // way round the node is off line, yet the register has a new entry with 00.
        const struct {
            const char *name, *reply;
            bool twoNodes;
            int image;
            const char *entry;
        } cases[] = {
            {"on line twice keeps the alarm", "A100@03&01,A100@03&01,#500", false, imgAlarm,
             "A100#054A:0354:;01"},
            {"on line, then off line", "A100@03&01,A100@03&00,#500", false, imgOnline, ""},
            {"off line, then on line", "A100@03&00,A100@03&01,#500", false, imgOffline, "A100#054A:0354:;00"},
            {"alarm dropped and back among others", "A100@03&01,B200@05&01,A100@03&00,A100@03&01,#500", false,
             imgOnline, "A100#054A:0354:;00"},
            {"two nodes of the code", "B200@05&01,A100@03&01,#500", true, imgAlarm, "A100#054A:0354:;01"},
            {"two nodes, repeated", "A100@03&01,A100@03&00,A100@03&01,#500", true, imgOnline,
             "A100#054A:0354:;00"},
        };
        // Both ways of reading a reply have to give the same result, so the cases run twice. The
        // suffix keeps the row names distinct.
        for (bool sliced : {false, true})
            for (const auto &c : cases)
                QTest::addRow("%s%s", c.name, sliced ? ", sliced" : "")
                    << QString::fromLatin1(c.reply) << c.twoNodes << sliced << c.image
                    << QString::fromLatin1(c.entry);
    }
    void repeatedCodes()
    {
        QFETCH(QString, reply);
        QFETCH(bool, twoNodes);
        QFETCH(bool, sliced);
        QFETCH(int, image);
        QFETCH(QString, entry);
        // Added before the first report, so that the second node goes through the same on-line and
        // alarm steps as Alpha.
        if (twoNodes)
            f.w->fleet().addBooster(node("F"), -1, "Alpha 2", "A100", "03", "Addr");
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        f.w->TreeIconCheckShow("A100", "0354:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));

        // Replies longer than this limit are read on another thread: 0 sends this reply there, the
        // largest value keeps it on the GUI thread. The limit is static, and the rollback restores
        // it even when a failed check leaves the function early.
        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars,
                                                    sliced ? 0 : std::numeric_limits<qsizetype>::max());
        f.w->SiteLineState(reply);
        // In the sliced rows the link holds until the reply is applied, and nothing may be
        // compared before that. Otherwise this passes at once.
        QTRY_VERIFY(!f.w->serverLink().isHolding());
        QCOMPARE(f.w->alertImages().entry("A100"), entry);
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), image);
        QCOMPARE(node("Alpha").data(FleetModel::SelectedImageRole).toInt(), image + 1);
        if (twoNodes)
            QCOMPARE(node("Alpha 2").data(FleetModel::ImageRole).toInt(), image);
        // The replies above don't mention Bravo, so it is on line only if this one lists it.
        QCOMPARE(node("Bravo").data(FleetModel::ImageRole).toInt(),
                 reply.contains(QLatin1String("B200")) ? int(imgOnline) : int(imgOffline));
    }

    // A large reply over an empty register fills it the same way whatever happens to the
    // register or the catalog while the reply is being read.
    void firstFill_data()
    {
        QTest::addColumn<QString>("touch");
        for (const char *t : {"nothing", "entry added", "register cleared", "catalog changed"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void firstFill()
    {
        QFETCH(QString, touch);
        // X999 goes off and then on, so it ends with an entry. Y1 goes on and then off, so it ends
        // with none. C300 has type 01, the one whose alarm string the catalog change replaces.
        const QString reply =
            QStringLiteral("A100@03&01,X999@03&00,B200@05&01,X999@03&01,C300@01&01,Y1@03&01,"
                           "Y1@03&00,#500");
        // Used in both passes, so that the change is the same and only its moment differs: before
        // the reply, then during it.
        const auto touched = [&] {
            if (touch == QLatin1String("entry added"))
                f.w->alertImages().setStatus(QStringLiteral("Z9"), QStringLiteral("054A:;1"));
            else if (touch == QLatin1String("register cleared"))
                f.w->alertImages().clear();
            else if (touch == QLatin1String("catalog changed"))
                f.catalog.lstTypeParameterString.insert(QStringLiteral("01"), QStringLiteral("0111:;0"));
        };
        // Kept to undo the catalog change between the two passes.
        const QHash<QString, QString> before = f.catalog.lstTypeParameterString;
        QCOMPARE(f.w->alertImages().count(), 0);
        // What the reply makes when read on the GUI thread after the same change.
        touched();
        f.w->SiteLineState(reply);
        // The expected entries come from the first pass and are not written out, because they
        // depend on the change. The two checks after this make sure that the pass did fill the
        // register.
        const QStringList expected = f.w->alertImages().entries();
        QVERIFY(expected.contains(QStringLiteral("A100#054A:0354:;00")));
        QVERIFY(!expected.join(QLatin1Char(',')).contains(QLatin1String("Y1#")));
        // The second pass has to start from an empty register and the unchanged catalog again, or
        // it would not be a first fill.
        f.w->alertImages().clear();
        f.catalog.lstTypeParameterString = before;

        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars, 0);
        f.w->SiteLineState(reply);
        // Proves that the reply is still being read, so the change that follows really falls into
        // that time.
        QVERIFY(f.w->serverLink().isHolding());
        touched();
        QTRY_VERIFY(!f.w->serverLink().isHolding());
        // Whatever was prepared from the old register or catalog must not show in the result.
        QCOMPARE(f.w->alertImages().entries(), expected);
        QCOMPARE(node("Charlie").data(FleetModel::ImageRole).toInt(), int(imgOnline));
    }

    // A booster that stays in alarm is no change for the shown page; coming on line is.
    void selectedAlarmIsNoNews()
    {
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        f.w->TreeIconCheckShow("A100", "0354:1;");
        // Drops the reaction to the report that put Alpha on line.
        reactions.clear();
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        f.w->SiteLineState(QStringLiteral("A100@03&00,#500"));
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        QCOMPARE(reactions.size(), 3);
        // The node showed the alarm icon before this reply, but the reaction gives it as on line.
        // To the page the booster was on line before and after.
        QCOMPARE(reactions[0].NodeImage, int(imgOnline));
        QCOMPARE(reactions[1].NodeImage, int(imgOnline));
        // The one before this took Alpha off line, so here the page can see a change from off line
        // to on line.
        QCOMPARE(reactions[2].NodeImage, int(imgOffline));
        // Off line ended the alarm, and the new entry starts without one.
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOnline));
    }

    void offlineNeverAlarm()
    {
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        // Changes only the node. The register entry stays, unlike after a reply that reports the
        // booster off line.
        f.w->fleet().setOnline("A100", false); // shown off line by a lost link
        f.w->TreeIconCheckShow("A100", "0354:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        // The digits are recorded although the icon stays off line.
        QCOMPARE(f.w->alertImages().entry("A100"), QStringLiteral("A100#054A:0354:;01"));
    }

    // The dispatch's summary reaches the tree through the hook.
    void dispatchFeedsTreeIcons()
    {
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        // Emitted by hand, so the test covers the connection to the tree and needs no device
        // answer.
        emit f.w->deviceDispatch().alarmSummary("A100", "0354:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));
    }

    void selectedBoosterReaction()
    {
        // The first node (Alpha) is selected after loading.
        QCOMPARE(f.session->OperateEquipmentCode, QStringLiteral("A100"));
        f.w->SiteLineState(QStringLiteral("B200@05&01,#500"));
        QVERIFY(reactions.isEmpty()); // selected booster not listed
        // Alpha is listed twice with different types and states. The page hears once, with the
        // first item: on line, and 83 given as type 03.
        f.w->SiteLineState(QStringLiteral("B200@05&01,A100@83&01,A100@04&00,#500"));
        QCOMPARE(reactions.size(), 1);
        const SelectedSiteItem &s = reactions.first();
        QCOMPARE(s.Code, QStringLiteral("A100"));
        QCOMPARE(s.Type, QStringLiteral("03")); // first item of the code
        QVERIFY(s.Online);
        // This is the type of the node in the tree, whereas Type above comes from the reply.
        QCOMPARE(s.NodeType, QStringLiteral("03"));
        QCOMPARE(s.NodeImage, int(imgOffline)); // as before this reply
        QCOMPARE(s.Node, node("Alpha"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOnline));
        // A folder selected: no reaction.
        f.w->treeView()->setCurrentNode(node("F"));
        // A100 is in the reply again, but it is no longer the selected node.
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        QCOMPARE(reactions.size(), 1);
    }

    // Site-state replies arriving together are applied as one; the result is that of applying
    // them one after the other, the selected page hears once.
    void burstAppliedAsOne_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QList<int>>("images"); // Alpha, Bravo, Charlie
        QTest::addColumn<QString>("entry");     // A100's register entry; empty: none
        QTest::addColumn<int>("maxPackageLen");
        QTest::addColumn<int>("reactions");
        const QString inAlarm = QStringLiteral("A100#054A:0354:;01");
        // The first reply already has A100 on line, so its alarm stays. B200 goes on and then off,
        // and the frame length is that of the last reply.
        QTest::newRow("last state wins")
            << QStringList{"A100@03&01,B200@05&01,#500", "B200@05&00,C300@01&01,#400"}
            << QList<int>{imgAlarm, imgOffline, imgOnline} << inAlarm << 400 << 1;
        // Although the burst ends with A100 on line, the first reply removed its entry. Keeping
        // just the last state would wrongly leave the alarm standing.
        QTest::newRow("off line on the way ends the alarm")
            << QStringList{"A100@03&00,#500", "B200@05&01,#450", "A100@03&01,#500"}
            << QList<int>{imgOnline, imgOnline, imgOffline} << QStringLiteral("A100#054A:0354:;00") << 500
            << 1;
        QTest::newRow("off line at the end")
            << QStringList{"A100@03&01,#500", "A100@03&00,#500"}
            << QList<int>{imgOffline, imgOffline, imgOffline} << QString() << 500 << 1;
        // The second reply has no "#" and the third has a type that is not hex, so neither changes
        // a node: A100 keeps its alarm and C300 stays off line. The frame length of the third
        // still counts, hence 300. No applied reply lists A100, so the page hears nothing.
        QTest::newRow("dropped replies leave the others")
            << QStringList{"B200@05&01,#500", "A100@03&00", "C300@01&01,B200@ZZ&00,#300"}
            << QList<int>{imgAlarm, imgOnline, imgOffline} << inAlarm << 300 << 0;
    }
    void burstAppliedAsOne()
    {
        QFETCH(QStringList, replies);
        QFETCH(QList<int>, images);
        QFETCH(QString, entry);
        QFETCH(int, maxPackageLen);
        // Hides the member of the same name in this function, which is why the recorded reactions
        // are read through this.
        QFETCH(int, reactions);
        f.w->SiteLineState(QStringLiteral("A100@03&01,#500"));
        f.w->TreeIconCheckShow("A100", "0354:1;");
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgAlarm));
        // Removes the reaction to the report above, so that only the burst is counted.
        this->reactions.clear();
        ServerLink &link = f.w->serverLink();
        QSignalSpy batches(&link, &ServerLink::batchDispatched);
        // Each reply is framed as "*12", its body and "*". All of them go into one text, so that a
        // single tick finds them together.
        QString text;
        for (const QString &r : replies)
            text += "*12" + r + "*";
        link.appendReceived(text);
        // The tick is called directly, so the burst can't be split over two timer events.
        link.timRecPackageTimer();
        QTRY_VERIFY(!link.isHolding());
        QCOMPARE(batches.size(), 1);
        // The second argument is the number of replies in the batch, and dropped ones are counted
        // too.
        QCOMPARE(batches.first().at(1).toInt(), replies.size());
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), images[0]);
        QCOMPARE(node("Bravo").data(FleetModel::ImageRole).toInt(), images[1]);
        QCOMPARE(node("Charlie").data(FleetModel::ImageRole).toInt(), images[2]);
        QCOMPARE(f.w->alertImages().entry("A100"), entry);
        const FleetBooster *a = f.w->fleet().booster(QStringLiteral("A100"));
        QVERIFY(a);
        // A booster in alarm counts as on line in the model, so only the off-line icon goes with
        // false.
        QCOMPARE(a->online, images[0] != imgOffline);
        QCOMPARE(f.session->MaxPackageLen, maxPackageLen);
        QCOMPARE(this->reactions.size(), reactions);
    }

    void badTypeEndsSilently()
    {
        // The bad type is in the second item, yet the valid first one has no effect either: no
        // icon change and no register entry.
        f.w->SiteLineState(QStringLiteral("A100@03&01,B200@ZZ&01,#400"));
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QVERIFY(!f.w->alertImages().contains("A100"));
    }

    void connectionLostShowsOffline()
    {
        QSignalSpy offline(&f.w->pageWindow(), &IPageWindow::showOffline);
        f.w->SiteLineState(QStringLiteral("A100@03&01,C300@01&01,#500"));
        f.w->TreeIconCheckShow("A100", "0354:1;");
        // Started here only to see that losing the connection stops it.
        named<QTimer>(*f.w, "timRepeatQuery")->start();
        emit f.w->serverLink().connectionLost();
        // The alarm icon gives way as well. A booster that can't be reached is shown off line,
        // whatever its last answer said.
        QCOMPARE(node("Alpha").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QCOMPARE(node("Charlie").data(FleetModel::ImageRole).toInt(), int(imgOffline));
        QCOMPARE(offline.size(), 1);
        QVERIFY(!named<QTimer>(*f.w, "timRepeatQuery")->isActive());
    }

    void alarmFlashPhases()
    {
        QSignalSpy spy(&f.w->pageWindow(), &IPageWindow::alarmFlash);
        auto phases = [&spy] {
            QList<bool> out;
            for (const QList<QVariant> &args : std::as_const(spy))
                out << args.at(0).toBool();
            return out;
        };
        // Types are hex numbers, so with 20 page types 14 (20) still has a page and 15 (21) has
        // none.
        f.w->setTypeFormCount(20);
        f.session->OperateEquipmentType = QStringLiteral("03");
        f.w->timAlarmFlashTimer();
        f.w->timAlarmFlashTimer();
        f.w->timAlarmFlashTimer();
        QCOMPARE(phases(), (QList<bool>{true, false, true}));
        // No page type, or the test panel in place of the page area: nothing, phase kept.
        f.session->OperateEquipmentType = QStringLiteral("15");
        f.w->timAlarmFlashTimer();
        // This type has a page, so the hidden frame alone is what holds the next tick back.
        f.session->OperateEquipmentType = QStringLiteral("14");
        named<QFrame>(*f.w, "pnParam1")->hide();
        f.w->timAlarmFlashTimer();
        named<QFrame>(*f.w, "pnParam1")->show();
        f.w->timAlarmFlashTimer();
        // Four of the six ticks reach the page, and the phase goes on from the last one sent.
        QCOMPARE(phases(), (QList<bool>{true, false, true, false}));
    }

    void alarmFlashWalk()
    {
        // The walk goes by control tags: a container or lamp with tag 0 is passed over. The
        // widgets below pair each kind of container with a red lamp, so that only the tag or the
        // container decides.
        QFrame root;
        setControlTag(&root, 1);
        auto lamp = [](QWidget *parent, const QColor &c, int tag) {
            auto *s = new RoundLamp(parent);
            s->setBrushColor(c);
            setControlTag(s, tag);
            return s;
        };
        RoundLamp *red = lamp(&root, QColor(255, 0, 0), 1);
        // Yellow flashes like red. Green, below, is left alone whatever its tag.
        RoundLamp *yellow = lamp(&root, QColor(255, 255, 0), 2);
        RoundLamp *green = lamp(&root, QColor(0, 255, 0), 1);
        RoundLamp *untagged = lamp(&root, QColor(255, 0, 0), 0);
        auto *panel = new QFrame(&root);
        setControlTag(panel, 1);
        RoundLamp *nested = lamp(panel, QColor(255, 0, 0), 1);
        auto *ignored = new QFrame(&root); // tag 0: not walked
        RoundLamp *inIgnored = lamp(ignored, QColor(255, 0, 0), 1);
        auto *box = new QScrollArea(&root);
        setControlTag(box, 1);
        // The content widget gets no tag of its own, and its lamp must be found all the same
        // through the tagged scroll area.
        auto *content = new QWidget;
        RoundLamp *inBox = lamp(content, QColor(255, 0, 0), 1);
        box->setWidget(content);
        auto *tabs = new QTabWidget(&root);
        setControlTag(tabs, 1);
        // The page added first becomes the current one, so page0 is active and page1 is not.
        auto *page0 = new QWidget, *page1 = new QWidget;
        RoundLamp *onActive = lamp(page0, QColor(255, 0, 0), 1);
        RoundLamp *onOther = lamp(page1, QColor(255, 0, 0), 1);
        tabs->addTab(page0, "a");
        tabs->addTab(page1, "b");

        TfrmMain::AlarmFlashSum(&root, false);
        // isHidden tells whether a widget was hidden explicitly. The root is never shown, so
        // isVisible would be false for every lamp here.
        for (RoundLamp *s : {red, yellow, nested, inBox, onActive})
            QVERIFY(s->isHidden());
        for (RoundLamp *s : {green, untagged, inIgnored, onOther})
            QVERIFY(!s->isHidden());
        // With this property set, the walk takes in all pages of the tab widget and not just the
        // current one.
        tabs->setProperty("skinned", true);
        TfrmMain::AlarmFlashSum(&root, false);
        QVERIFY(onOther->isHidden());
        // The other phase shows the same lamps again, so none stays hidden after a full flash.
        TfrmMain::AlarmFlashSum(&root, true);
        for (RoundLamp *s : {red, yellow, nested, inBox, onActive, onOther})
            QVERIFY(!s->isHidden());
    }

    void alarmFlashMenu()
    {
        QAction *flash = named<QAction>(*f.w, "miAlarmFlash");
        // Ticking the item starts the timer and stores the setting at once. The second trigger
        // undoes both.
        flash->trigger();
        QVERIFY(flash->isChecked());
        QVERIFY(named<QTimer>(*f.w, "timAlarmFlash")->isActive());
        QCOMPARE(named<QTimer>(*f.w, "timAlarmFlash")->interval(), 900);
        flash->trigger();
        QVERIFY(!named<QTimer>(*f.w, "timAlarmFlash")->isActive());
        QCOMPARE(f.host.written, (QStringList{"AlarmFlash=1", "AlarmFlash=0"}));

        // A stored value other than 1 also counts as ticked.
        f.host.settings.insert(QStringLiteral("AlarmFlash"), QStringLiteral("2"));
        // Loading ticks the item but leaves the timer alone. FormShow starts it later, going by
        // the tick.
        f.w->LoadSettings();
        QVERIFY(flash->isChecked());
        QVERIFY(!named<QTimer>(*f.w, "timAlarmFlash")->isActive()); // started with the window
        f.w->FormShow();
        QVERIFY(named<QTimer>(*f.w, "timAlarmFlash")->isActive());
    }

    void repeatInterval_data()
    {
        QTest::addColumn<QStringList>("answers"); // empty: cancelled
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("caption");
        QTest::newRow("3 seconds") << QStringList{"3"} << 3000 << "3 seconds";
        // 3 is accepted and 2 is not, so the limit lies between them. A refused or cancelled input
        // leaves the 60 seconds as they were.
        QTest::newRow("2 refused") << QStringList{"2"} << 60000 << "60 seconds";
        QTest::newRow("not a number") << QStringList{"ten"} << 60000 << "60 seconds";
        QTest::newRow("negative") << QStringList{"-5"} << 60000 << "60 seconds";
        QTest::newRow("cancelled") << QStringList{} << 60000 << "60 seconds";
    }

    void repeatInterval()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, interval);
        QFETCH(QString, caption);
        // Queued for the input dialog, which takes its text from here. An empty list stands for a
        // cancelled dialog.
        f.dialogs.textAnswers = answers;
        QAction *item = named<QAction>(*f.w, "miIntervalTime");
        // The interval item is shown only while the repeat query is ticked, so it has to be opened
        // before it can be triggered.
        QVERIFY(!item->isVisible());
        named<QAction>(*f.w, "miOpenQuery")->trigger();
        QVERIFY(item->isVisible());
        item->trigger();
        // One prompt in every row: a refused text is not asked for again.
        QCOMPARE(f.dialogs.texts("textInput"), QStringList{"Please input interval time(seconds):"});
        QCOMPARE(named<QTimer>(*f.w, "timRepeatQuery")->interval(), interval);
        QCOMPARE(item->text(), caption);
        named<QAction>(*f.w, "miOpenQuery")->trigger();
        QVERIFY(!item->isVisible());
    }

    void repeatTick()
    {
        QSignalSpy refreshes(&f.w->pageWindow(), &IPageWindow::refreshShowingPageRequested);
        // The tick is called directly at first, so each condition can be tested without waiting
        // for the timer.
        f.w->timRepeatQueryTimer();
        QCOMPARE(refreshes.size(), 0); // "Open" not ticked
        named<QAction>(*f.w, "miOpenQuery")->trigger();
        f.w->timRepeatQueryTimer();
        QCOMPARE(refreshes.size(), 1);
        named<QFrame>(*f.w, "pnParam1")->hide(); // test panel in its place
        f.w->timRepeatQueryTimer();
        QCOMPARE(refreshes.size(), 1);
        // Through the real timer, shortened.
        named<QFrame>(*f.w, "pnParam1")->show();
        named<QTimer>(*f.w, "timRepeatQuery")->setInterval(10);
        named<QTimer>(*f.w, "timRepeatQuery")->start();
        // One refresh was counted before, so the second has to come from the running timer.
        QTRY_VERIFY(refreshes.size() >= 2);
    }

    void clickGuard()
    {
        QSignalSpy refreshes(&f.w->pageWindow(), &IPageWindow::refreshShowingPageRequested);
        // The first half tests the timer running out by itself, which must not ask for a refresh.
        // The count below includes this part.
        named<QTimer>(*f.w, "timIntervalClick")->setInterval(5);
        named<QTimer>(*f.w, "timIntervalClick")->start();
        QTRY_VERIFY(!named<QTimer>(*f.w, "timIntervalClick")->isActive()); // stops at its first tick
        // Far longer than the test runs, so only the answer to the last set command can stop the
        // timer now.
        named<QTimer>(*f.w, "timIntervalClick")->setInterval(100000);
        named<QTimer>(*f.w, "timIntervalClick")->start();
        emit f.w->deviceDispatch().lastSetAnswered();
        QVERIFY(!named<QTimer>(*f.w, "timIntervalClick")->isActive());
        QCOMPARE(refreshes.size(), 1);
        // With the frame hidden there is no page to refresh, so a further answer leaves the count
        // at 1.
        named<QFrame>(*f.w, "pnParam1")->hide();
        emit f.w->deviceDispatch().lastSetAnswered();
        QCOMPARE(refreshes.size(), 1);
    }
};

TALVEX_TEST_CLASS(TestSiteState)

#include "tst_sitestate.moc"
