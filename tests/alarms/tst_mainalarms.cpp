// The alarm side of the main window: the list and the counters after every site state and
// answer of a scripted sequence, acknowledgement through the window, the list's double-click,
// notifications and their setting, the events in the history file, and the tree filter box.
#include "../mainwindow/MainFixture.h"
#include "AlarmHub.h"
#include "DeviceDispatch.h"
#include "Named.h"
#include "ServerLink.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using Counts = std::array<int, 4>; // on line, off line, in alarm, not acknowledged
// The alias is needed for more than brevity: the comma in std::array<int, 4> would split the
// macro's argument in two.
Q_DECLARE_METATYPE(Counts)

class TestMainAlarms : public QObject
{
    Q_OBJECT
    MainFixture f;

    void feed(const QString &message)
    {
        f.w->serverLink().appendReceived(message);
        f.w->serverLink().timRecPackageTimer();
    }
    AlarmHub &hub() { return *f.w->alarms(); }
    // What the answers' alarm levels do: the dispatch's call after an answer.
    void answer(const QString &code, const QString &summary)
    {
        emit f.w->deviceDispatch().alarmSummary(code, summary);
    }
    QString button(const char *name)
    {
        auto *b = f.w->statusBar()->findChild<QToolButton *>(QString::fromLatin1(name));
        return b ? b->text() : QString();
    }

    // Alpha and Bravo (type 03) at the top, Charlie (type 05) in folder F.
    void loadTree()
    {
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A100", "Alpha", "Main street 5", "03") +
             EquipmentListRow("u", "", "B200", "Bravo", "Harbour road", "03") +
             EquipmentListRow("u", "F", "", "") +
             EquipmentListRow("u", "F", "C300", "Charlie", "Hill top", "05") + QStringLiteral("*"));
    }

private slots:
    void init()
    {
        f.fresh();
        f.session->RemoteMode = true;
        f.session->OperateUserName = QStringLiteral("u");
        f.catalog.lstTypeParameterString.insert(QStringLiteral("03"), QStringLiteral("054A:0354:;00"));
        loadTree();
    }
    void cleanup()
    {
        f.release();
        f.catalog = ShippedCatalog();
    }

    void scriptedSequence()
    {
        QCOMPARE(hub().counts, (Counts{0, 3, 0, 0}));
        QCOMPARE(button("btnCountOffline"), QStringLiteral("Off line: 3"));

        feed("*12A100@03&01,B200@03&01,C300@05&00,#500*");
        QCOMPARE(hub().counts, (Counts{2, 1, 0, 0}));

        answer("A100", "054A:0;0354:1;"); // raise
        QCOMPARE(hub().counts, (Counts{2, 1, 1, 1}));
        const AlarmRow *row = hub().book.find("A100");
        QVERIFY(row);
        QCOMPARE(row->name, QStringLiteral("Alpha"));
        QCOMPARE(row->account, QStringLiteral("u"));
        QCOMPARE(row->alarms, QStringList{"0354"});
        QCOMPARE(button("btnCountInAlarm"), QStringLiteral("In alarm: 1"));
        QCOMPARE(button("btnCountUnacknowledged"), QStringLiteral("Not acknowledged: 1"));

        // A site state of a booster in alarm changes nothing of its alarm.
        feed("*12A100@03&01,#500*");
        QCOMPARE(hub().counts, (Counts{2, 1, 1, 1}));

        // Acknowledge through the window, with a note.
        AlarmsWindow &w = hub().window;
        QVERIFY(w.selectCode("A100"));
        f.dialogs.textAnswers << QStringLiteral("  crew sent  ");
        w.btnAcknowledge->click();
        QCOMPARE(f.dialogs.texts("textInput").size(), 1);
        row = hub().book.find("A100");
        QCOMPARE(row->ackBy, QStringLiteral("u"));
        QCOMPARE(row->ackNote, QStringLiteral("crew sent"));
        QVERIFY(row->ackAt.isValid());
        QCOMPARE(hub().counts, (Counts{2, 1, 1, 0}));
        QCOMPARE(w.table()->model()->index(0, AlarmBook::ColNote).data().toString(),
                 QStringLiteral("crew sent"));

        answer("B200", "054A:1;"); // a second booster
        QCOMPARE(hub().counts, (Counts{2, 1, 2, 1}));

        answer("A100", "0354:0;"); // clear
        QCOMPARE(hub().counts, (Counts{2, 1, 1, 1}));
        QVERIFY(!hub().book.find("A100"));

        answer("A100", "0354:1;"); // raise again: new, not acknowledged
        QCOMPARE(hub().counts, (Counts{2, 1, 2, 2}));
        QVERIFY(!hub().book.find("A100")->acknowledged());

        feed("*12B200@03&00,#500*"); // off line ends its alarm with its register entry
        QCOMPARE(hub().counts, (Counts{1, 2, 1, 1}));
        QVERIFY(!hub().book.find("B200"));

        emit f.w->serverLink().connectionLost();
        QCOMPARE(hub().counts, (Counts{0, 3, 1, 1}));
    }

    // A tree reload empties the register; the site states after it know nothing of alarms yet.
    void treeReloadKeepsTheAlarm()
    {
        feed("*12A100@03&01,#500*");
        answer("A100", "0354:1;");
        hub().book.acknowledge("A100", "u", "seen");
        const QDateTime first = hub().book.find("A100")->firstSeen;
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A100", "Alpha", "Main street 5", "03") +
             QStringLiteral("*"));
        // The red icon is back with the first site state, before any answer: the fleet kept the alarm.
        const QList<QPersistentModelIndex> nodes = NodesOfCode(f.w->treeView(), "A100");
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(nodes.first().data(FleetModel::ImageRole).toInt(), int(imgOffline));
        feed("*12A100@03&01,#500*");
        QVERIFY(f.w->alertImages().inAlarm("A100"));
        QCOMPARE(NodesOfCode(f.w->treeView(), "A100").first().data(FleetModel::ImageRole).toInt(),
                 int(imgAlarm));
        QVERIFY(hub().book.find("A100"));
        QCOMPARE(hub().counts, (Counts{1, 0, 1, 0}));
        QVERIFY(f.w->fleet().indexOfCode("A100").data(FleetModel::InAlarmRole).toBool());
        answer("A100", "0354:1;"); // the next answer confirms it: the same alarm, still acknowledged
        QCOMPARE(hub().book.find("A100")->firstSeen, first);
        QVERIFY(hub().book.find("A100")->acknowledged());
        QCOMPARE(hub().counts, (Counts{1, 0, 1, 0}));
    }

    void changeUserKeepsTheBookOfTheAccount()
    {
        // The test's own file, also for the sessions below (not the per-user one of the run).
        f.host.settings["HistoryFile"] = f.dir.filePath("Book.db");
        hub().openStore(f.dir.filePath("Book.db"));
        f.w->ArrangeForMode(); // the session of u
        feed("*12A100@03&01,B200@03&01,#500*");
        answer("A100", "0354:1;");
        answer("B200", "054A:1;");
        QVERIFY(hub().book.acknowledge("A100", "u", "crew sent"));

        // Change User to the same account: the list stays, unconfirmed until the next answers.
        f.w->ArrangeForMode();
        QCOMPARE(hub().book.inAlarmCount(), 2);
        QCOMPARE(hub().book.find("A100")->ackNote, QStringLiteral("crew sent"));
        QVERIFY(!hub().book.find("A100")->confirmed);
        QCOMPARE(hub().counts[3], 1);

        // Another account has its own (empty) book; coming back brings this one from the file.
        f.session->OperateUserName = QStringLiteral("field");
        f.w->ArrangeForMode();
        QCOMPARE(hub().book.inAlarmCount(), 0);
        f.session->OperateUserName = QStringLiteral("u");
        f.w->ArrangeForMode();
        QCOMPARE(hub().book.inAlarmCount(), 2);
        const AlarmRow *a = hub().book.find("A100");
        QVERIFY(a);
        QCOMPARE(a->ackBy, QStringLiteral("u"));
        QCOMPARE(a->ackNote, QStringLiteral("crew sent"));
        QVERIFY(!a->confirmed);

        // The tree and the site states of the new session: the icons are red again at once, and an
        // answer without the alarm clears it for good (also in the file).
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A100", "Alpha", "Main street 5", "03") +
             EquipmentListRow("u", "", "B200", "Bravo", "Harbour road", "03") + QStringLiteral("*"));
        feed("*12A100@03&01,B200@03&01,#500*");
        QCOMPARE(NodesOfCode(f.w->treeView(), "B200").first().data(FleetModel::ImageRole).toInt(),
                 int(imgAlarm));
        answer("B200", "054A:0;");
        QCOMPARE(NodesOfCode(f.w->treeView(), "B200").first().data(FleetModel::ImageRole).toInt(),
                 int(imgOnline));
        QCOMPARE(hub().store.standing(f.w->fleet().scopeServer(), "u").size(), 1);
        answer("A100", "0354:1;");
        QVERIFY(hub().book.find("A100")->confirmed);
        f.host.settings.remove("HistoryFile");
    }

    // A restart: the book comes from the file before the tree is there; its rows name the
    // booster's type and alarms as soon as the tree and site states know the booster, before
    // any answer confirms them.
    void restoredRowsLearnTheirType()
    {
        const QString file = f.dir.filePath("Restart.db");
        f.host.settings["HistoryFile"] = file;
        f.w->ArrangeForMode(); // a session starts: its tree comes next
        loadTree();
        feed("*12C300@05&01,#500*");
        answer("C300", "0354:1;");
        QVERIFY(hub().book.acknowledge("C300", "u", "crew sent"));
        const AlarmRow before = *hub().book.find("C300");
        QVERIFY(!before.type.isEmpty());
        QVERIFY(before.alarmNames != before.alarms); // named from the catalog, not the codes

        f.fresh(); // the next run of the client: a new window and session, the same file
        f.session->RemoteMode = true;
        f.session->OperateUserName = QStringLiteral("u");
        f.host.settings["HistoryFile"] = file;
        f.w->ArrangeForMode();
        const AlarmRow *row = hub().book.find("C300");
        QVERIFY(row);
        QVERIFY(row->type.isEmpty()); // not a made-up "00" while the type is unknown
        QCOMPARE(row->alarmNames, QStringList{"0354"}); // nor another type's name
        QCOMPARE(row->ackNote, QStringLiteral("crew sent"));

        loadTree();
        feed("*12C300@05&01,#500*");
        row = hub().book.find("C300");
        QCOMPARE(row->type, before.type);
        QCOMPARE(row->alarmNames, before.alarmNames);
        QVERIFY(!row->confirmed);
        QCOMPARE(row->ackNote, QStringLiteral("crew sent"));
        f.host.settings.remove("HistoryFile");
    }

    void localModeHasItsOwnCounters()
    {
        feed("*12A100@03&01,B200@03&01,#500*");
        answer("A100", "0354:1;");
        QCOMPARE(hub().counts, (Counts{2, 1, 1, 1}));
        f.session->RemoteMode = false;
        f.session->OperateEquipmentCode.clear();
        f.w->ArrangeForMode();
        QCOMPARE(hub().counts, (Counts{0, 0, 0, 0}));
        QCOMPARE(button("btnCountOnline"), QStringLiteral("On line: 0"));
        // The serial booster identified: its page heading is set.
        f.session->OperateEquipmentCode = QStringLiteral("NV01-900001");
        f.w->setSiteHeading(QStringLiteral("   Type: x"));
        QCOMPARE(hub().counts, (Counts{1, 0, 0, 0}));
        f.session->RemoteMode = true;
    }

    void cancelledAcknowledgementChangesNothing()
    {
        feed("*12A100@03&01,#500*");
        answer("A100", "0354:1;");
        QVERIFY(hub().window.selectCode("A100"));
        hub().window.btnAcknowledge->click(); // no answer: cancelled
        QVERIFY(!hub().book.find("A100")->acknowledged());
        QCOMPARE(hub().counts[3], 1);
    }

    void doubleClickShowsTheBooster()
    {
        feed("*12A100@03&01,B200@03&01,#500*");
        answer("B200", "0354:1;");
        // Hidden by the tree filter first: the double-click clears it.
        named<QLineEdit>(*f.w, "edtTreeFilter")->setText("alpha");
        QVERIFY(!IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Bravo")));
        AlarmsWindow &w = hub().window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView *t = w.table();
        QTRY_VERIFY(t->visualRect(t->model()->index(0, 0)).height() > 0);
        const QRect cell = t->visualRect(t->model()->index(0, 0));
        QSignalSpy act(&w, &AlarmsWindow::boosterActivated);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(act.count(), 1);
        QTRY_COMPARE(NodeText(f.w->treeView()->currentNode()), QStringLiteral("Bravo"));
        QVERIFY(IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Bravo")));
        QCOMPARE(f.session->OperateEquipmentCode, QStringLiteral("B200"));
        QVERIFY(named<QLineEdit>(*f.w, "edtTreeFilter")->text().isEmpty());
    }

    void counterClickFilters()
    {
        feed("*12A100@03&01,B200@03&01,#500*");
        answer("A100", "0354:1;");
        answer("B200", "0354:1;");
        // An empty note is enough to acknowledge; afterwards only Bravo's alarm is open.
        hub().book.acknowledge("A100", "u", {});
        hub().btnUnacknowledged->click();
        QVERIFY(hub().window.isVisible());
        QCOMPARE(hub().window.filter().rowCount(), 1);
        QCOMPARE(hub().window.filter().index(0, 0).data(AlarmBook::CodeRole).toString(),
                 QStringLiteral("B200"));
        // The second counter replaces the first one's filter instead of adding to it, so both
        // alarms are listed again.
        hub().btnInAlarm->click();
        QCOMPARE(hub().window.filter().rowCount(), 2);
        hub().window.close();
    }

    void notifications_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("shown");
        // The null string stands for a setting that was never stored, which tests the default,
        // while "0" is really inserted. The test tells them apart with isNull.
        QTest::newRow("default on: the first at once, the rest wait")
            << QString() << QStringList{"New alarm: Alpha"};
        QTest::newRow("switched off") << "0" << QStringList{};
    }
    void notifications()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, shown);
        // Stored before the first alarm, since that alarm may be announced at once.
        if (!setting.isNull())
            f.host.settings.insert("AlarmNotify", setting);
        feed("*12A100@03&01,B200@03&01,#500*");
        answer("A100", "0354:1;");
        answer("B200", "0354:1;");
        QCOMPARE(hub().notifications, shown);
        // The size of shown also serves as the expected number waiting. With notifications on,
        // Alpha is announced and Bravo waits, one each; switched off, nothing is announced and
        // nothing may queue up.
        QCOMPARE(hub().limiter.waiting(), shown.size()); // Bravo waits for the interval
        // The timer has work only while something waits, so it must not run when notifications are
        // off.
        QCOMPARE(hub().notifyTimer.isActive(), !shown.isEmpty());
    }

    void eventsKept()
    {
        // Opened before the first alarm, so that the raise is written to this file along with the
        // later events.
        hub().openStore(f.dir.filePath("History.db"));
        feed("*12A100@03&01,#500*");
        answer("A100", "0354:1;");
        hub().book.acknowledge("A100", "u", "note");
        // Going off line ends the alarm, which supplies the third event, the clear, without any
        // answer from the booster.
        feed("*12A100@03&00,#500*");
        const QList<AlarmEvent> events =
            hub().store.events(0, QDateTime::currentSecsSinceEpoch() + 10, "A100");
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].kind, AlarmEvent::Raised);
        QCOMPARE(events[1].kind, AlarmEvent::Acknowledged);
        QCOMPARE(events[1].note, QStringLiteral("note"));
        QCOMPARE(events[2].kind, AlarmEvent::Cleared);
    }

    void treeFilterBox()
    {
        f.w->show();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        loadTree(); // showing started the session afresh
        f.w->treeView()->setFocus();
        QTest::keyClick(f.w.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(named<QLineEdit>(*f.w, "edtTreeFilter")->hasFocus());
        QTest::keyClicks(named<QLineEdit>(*f.w, "edtTreeFilter"), "hill");
        QVERIFY(!IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Alpha")));
        QVERIFY(IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Charlie")));
        QVERIFY(IsShown(f.w->treeView(), FindNode(f.w->treeView(), "F"))); // its folder as context
        // A rebuilt tree is filtered again.
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A100", "Alpha", "Main street 5", "03") +
             EquipmentListRow("u", "", "D400", "Delta", "Hill side", "03") + QStringLiteral("*"));
        QVERIFY(!IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Alpha")));
        QVERIFY(IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Delta")));
        QTest::keyClick(named<QLineEdit>(*f.w, "edtTreeFilter"), Qt::Key_Escape);
        QVERIFY(named<QLineEdit>(*f.w, "edtTreeFilter")->text().isEmpty());
        QVERIFY(IsShown(f.w->treeView(), FindNode(f.w->treeView(), "Alpha")));
    }

    void toolsEntryOpensTheWindow()
    {
        QVERIFY(named<QMenu>(*f.w, "miTool")->actions().contains(named<QAction>(*f.w, "miAlarms")));
        QCOMPARE(named<QAction>(*f.w, "miAlarms")->text(), QStringLiteral("Alarms"));
        named<QAction>(*f.w, "miAlarms")->trigger();
        QVERIFY(hub().window.isVisible());
        QCOMPARE(hub().window.windowTitle(), QStringLiteral("Alarms"));
        hub().window.close();
    }
};

TALVEX_TEST_CLASS(TestMainAlarms)
#include "tst_mainalarms.moc"
