// The alarm book on its own: register digits to alarm codes, the life of one alarm (raise,
// acknowledge, clear, raise again), re-arming, the list filter, and the events in the history file.
#include "AlarmBook.h"
#include "AlarmFilter.h"
#include "HistoryStore.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The type code stays "03" whatever typeName is given. A booster made with "Type 5" therefore
// differs from the others only in its type name, which is what the type case of filter() matches
// on.
AlarmBooster booster(const QString &name, const QString &account = QStringLiteral("u"),
                     const QString &typeName = QStringLiteral("Type 3"))
{
    return {name, account, QStringLiteral("03"), typeName};
}
} // namespace

// Each test makes its own book and hands it to setUp(), which ties it to the clock and the event
// list below. Tests move time by changing m_now and never wait for real seconds, so time stamps
// can be compared exactly.
class TestAlarmBook : public QObject
{
    Q_OBJECT
    QDateTime m_now;
    // Events in the order the book reported them. eventsInTheHistoryFile() sends its events to a
    // store instead.
    QList<AlarmEvent> m_events;

    // Call this before the first observe(), because rows and events take their times from the
    // clock set here. Both hooks capture this test object, which outlives the book local to each
    // test.
    void setUp(AlarmBook &book)
    {
        // Going back to 08:00 and emptying the list keeps one test, or one data row, from seeing
        // what the one before it left behind.
        m_now = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        m_events.clear();
        book.clock = [this] { return m_now; };
        book.eventSink = [this](const AlarmEvent &e) { m_events << e; };
    }

private slots:
    void codesInAlarm_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("codes");
        // Digits after the semicolon pair up by position with the codes before it. In "01" the 0
        // belongs to 054A and the 1 to 0354, so only 0354 is in alarm.
        QTest::newRow("none in alarm") << "054A:0354:;00" << QStringList{};
        QTest::newRow("second") << "054A:0354:;01" << QStringList{"0354"};
        // The digits 1, 0, 1 pick the first and third code, and the result keeps the order of the
        // cells.
        QTest::newRow("both in order") << "054A:0354:0358:;101" << QStringList{"054A", "0358"};
        // Only the digit 1 counts as an alarm: the 2 leaves 054A out, while the 1 after it still
        // reports 0354.
        QTest::newRow("asleep is no alarm") << "054A:0354:;21" << QStringList{"0354"};
        // A cell without a digit counts as not in alarm. The single 1 belongs to 054A and nothing
        // is left for 0354.
        QTest::newRow("fewer digits than cells") << "054A:0354:;1" << QStringList{"054A"};
        QTest::newRow("no semicolon") << "054A:0354:" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void codesInAlarm()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, codes);
        QCOMPARE(AlarmBook::codesInAlarm(status), codes);
    }

    // Walks one booster through raise, repeat, acknowledge, clear and raise again, a minute apart,
    // so that each time stamp can be told from the others.
    void lifeOfAnAlarm()
    {
        AlarmBook book;
        setUp(book);
        QSignalSpy raised(&book, &AlarmBook::raised);

        book.observe("A100", {"0354"}, booster("Alpha"));
        QCOMPARE(book.inAlarmCount(), 1);
        QCOMPARE(book.unacknowledgedCount(), 1);
        QCOMPARE(raised.count(), 1);
        const QDateTime first = m_now;

        // A repeat moves lastSeen to 08:01 but leaves firstSeen at 08:00. If it added an event,
        // each answer from a booster in alarm would lengthen the history.
        m_now = m_now.addSecs(60);
        book.observe("A100", {"0354"}, booster("Alpha")); // same alarm again: no new event
        QCOMPARE(book.find("A100")->lastSeen, m_now);
        QCOMPARE(book.find("A100")->firstSeen, first);
        QCOMPARE(m_events.size(), 1);

        m_now = m_now.addSecs(60);
        // Acknowledging changes only the unacknowledged count. The booster still has its alarm, so
        // inAlarmCount() stays at 1.
        QVERIFY(book.acknowledge("A100", "oper", "crew on the way"));
        const AlarmRow *row = book.find("A100");
        QCOMPARE(row->ackBy, QStringLiteral("oper"));
        QCOMPARE(row->ackNote, QStringLiteral("crew on the way"));
        QCOMPARE(row->ackAt, m_now);
        QCOMPARE(book.unacknowledgedCount(), 0);
        QCOMPARE(book.inAlarmCount(), 1);

        m_now = m_now.addSecs(60);
        // An empty code list is an answer without alarms. It removes the row altogether,
        // acknowledged or not, so find() gives null from here on.
        book.observe("A100", {}, booster("Alpha"));
        QCOMPARE(book.inAlarmCount(), 0);
        QVERIFY(!book.find("A100"));

        m_now = m_now.addSecs(60);
        book.observe("A100", {"0354"}, booster("Alpha"));
        // Looked up again because the row found before the clear no longer exists.
        row = book.find("A100");
        QVERIFY(row);
        QVERIFY(!row->acknowledged());
        QCOMPARE(row->firstSeen, m_now); // a new alarm, not the old one
        QCOMPARE(book.unacknowledgedCount(), 1);
        QCOMPARE(raised.count(), 2);

        // Five calls on the book leave four events, since the repeated observe() adds none.
        QList<AlarmEvent::Kind> kinds;
        for (const AlarmEvent &e : m_events)
            kinds << e.kind;
        // The inner parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(kinds, (QList<AlarmEvent::Kind>{AlarmEvent::Raised, AlarmEvent::Acknowledged,
                                                 AlarmEvent::Cleared, AlarmEvent::Raised}));
        QCOMPARE(m_events[1].operatorName, QStringLiteral("oper"));
        QCOMPARE(m_events[1].note, QStringLiteral("crew on the way"));
        // The acknowledgement event carries the codes standing at that moment, so it can be read
        // without the raise before it.
        QCOMPARE(m_events[1].alarms, QStringList{"0354"});
    }

    // Each case starts from 0354 and 0358, both acknowledged. The acknowledgement lasts as long as
    // the next answer brings no code outside those two.
    void newParameterRearms_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("one more parameter") << QStringList{"054A", "0354"} << false;
        // The number of alarms falls from two to one, yet 054A was not among the acknowledged
        // ones. The codes decide, not their count.
        QTest::newRow("another parameter") << QStringList{"054A"} << false;
        QTest::newRow("one of two cleared") << QStringList{"0354"} << true;
        QTest::newRow("unchanged") << QStringList{"0354", "0358"} << true;
    }
    void newParameterRearms()
    {
        QFETCH(QStringList, after);
        QFETCH(bool, acknowledged);
        AlarmBook book;
        setUp(book);
        book.observe("A100", {"0354", "0358"}, booster("Alpha"));
        book.acknowledge("A100", "oper", {});
        book.observe("A100", after, booster("Alpha"));
        // No case uses an empty list, which would remove the row and make find() return null here.
        QCOMPARE(book.find("A100")->acknowledged(), acknowledged);
        QCOMPARE(book.find("A100")->alarms, after);
    }

    // A restored row is one known from an earlier session. It counts as in alarm at once, but
    // stays marked unconfirmed until the booster answers.
    void restoredRowsAreUnconfirmed()
    {
        AlarmBook book;
        setUp(book);
        QSignalSpy raised(&book, &AlarmBook::raised);
        // Only the operator and the note are filled in, with no acknowledgement time, and the row
        // still counts as acknowledged after the restore.
        AlarmRow kept;
        kept.code = "A1";
        kept.name = "Alpha";
        kept.alarms = {"0354"};
        kept.ackBy = "op";
        kept.ackNote = "crew sent";
        book.restore(kept, "03");
        QCOMPARE(book.inAlarmCount(), 1);
        QCOMPARE(book.unacknowledgedCount(), 0);
        QVERIFY(m_events.isEmpty()); // nothing new happened
        QVERIFY(raised.isEmpty());
        // This index is read again after the next observe(), which works because the answer
        // updates the row in place.
        const QModelIndex alarms = book.index(0, AlarmBook::ColAlarms);
        QCOMPARE(alarms.data().toString(), "0354" + AlarmBook::kUnconfirmed);
        QVERIFY(!alarms.data(AlarmBook::ConfirmedRole).toBool());
        QCOMPARE(book.index(0, AlarmBook::ColNote).data().toString(), QStringLiteral("crew sent"));

        // The booster's next answer with the same alarm confirms it and keeps the note; the row
        // learns the type the tree knows by then.
        book.alarmName = [](const QString &code, const QString &type) { return type + "/" + code; };
        // The namer joins type and code, so "03/0354" shows that it was given the type code, and
        // that the unconfirmed mark is gone. The row's own type is the readable name, "Type 3".
        book.observe("A1", {"0354"}, booster("Alpha"));
        QCOMPARE(alarms.data().toString(), QStringLiteral("03/0354"));
        QCOMPARE(book.find("A1")->type, QStringLiteral("Type 3"));
        QCOMPARE(book.find("A1")->ackNote, QStringLiteral("crew sent"));

        // A new login: unconfirmed again; an answer without the alarm clears it.
        book.markUnconfirmed();
        QVERIFY(!book.find("A1")->confirmed);
        book.observe("A1", {}, booster("Alpha"));
        QCOMPARE(book.inAlarmCount(), 0);

        // A row this session made is not replaced by an older one.
        book.observe("B2", {"054A"}, booster("Beta"));
        // The older row carries 0354 where the live one has 054A, so a wrong replacement would
        // show in the codes as well as in the confirmed flag.
        AlarmRow older = kept;
        older.code = "B2";
        book.restore(older, "03");
        QCOMPARE(book.find("B2")->alarms, QStringList{"054A"});
        QVERIFY(book.find("B2")->confirmed);
    }

    // A booster without a row can be neither acknowledged nor cleared. The first returns false,
    // the second does nothing, and neither leaves an event.
    void acknowledgeWithoutRow()
    {
        AlarmBook book;
        setUp(book);
        QVERIFY(!book.acknowledge("A100", "oper", "x"));
        book.observe("A100", {}, booster("Alpha")); // clearing what was never raised
        QVERIFY(m_events.isEmpty());
    }

    void alarmNamesFromTheNamer()
    {
        AlarmBook book;
        setUp(book);
        // The namer knows one pair of code and type. For 0999 it returns an empty string, and the
        // book then falls back to the bare code.
        book.alarmName = [](const QString &code, const QString &type) {
            return code == QLatin1String("0354") && type == QLatin1String("03")
                       ? QStringLiteral("Power alarm")
                       : QString();
        };
        book.observe("A100", {"0354", "0999"}, booster("Alpha"));
        QCOMPARE(book.find("A100")->alarmNames, (QStringList{"Power alarm", "0999"}));
        QCOMPARE(book.index(0, AlarmBook::ColAlarms).data().toString(), QStringLiteral("Power alarm; 0999"));
    }

    // Empty account, type or text and an ack of 0 mean no restriction. The expected lists fix the
    // order of the shown rows too.
    void filter_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("ack");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("everything") << ""
                                    << "" << 0 << "" << QStringList{"A100", "B200", "C300"};
        QTest::newRow("account") << "v"
                                 << "" << 0 << "" << QStringList{"C300"};
        QTest::newRow("type") << ""
                              << "Type 5" << 0 << "" << QStringList{"B200"};
        QTest::newRow("not acknowledged") << ""
                                          << "" << 1 << "" << QStringList{"B200", "C300"};
        QTest::newRow("acknowledged") << ""
                                      << "" << 2 << "" << QStringList{"A100"};
        QTest::newRow("text in the name, any case") << ""
                                                    << "" << 0 << "bRAVO" << QStringList{"B200"};
        QTest::newRow("text in the note") << ""
                                          << "" << 0 << "ladder" << QStringList{"A100"};
        // All conditions must hold together: "300" occurs only in C300, and that booster belongs
        // to account v.
        QTest::newRow("text and account") << "u"
                                          << "" << 0 << "300" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, account);
        QFETCH(QString, type);
        QFETCH(int, ack);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        AlarmBook book;
        setUp(book);
        book.observe("A100", {"0354"}, booster("Alpha"));
        book.observe("B200", {"0354"}, booster("Bravo", "u", "Type 5"));
        book.observe("C300", {"0354"}, booster("Charlie", "v"));
        // Gives A100 the note that the "ladder" case searches for, and makes it the only
        // acknowledged row.
        book.acknowledge("A100", "oper", "needs a ladder");
        AlarmFilter f;
        f.setSourceModel(&book);
        f.setAccount(account);
        f.setType(type);
        // The data column holds a plain int: 1 keeps the rows not acknowledged, 2 the acknowledged
        // ones.
        f.setAck(AlarmFilter::Ack(ack));
        f.setText(text);
        QStringList shown;
        for (int r = 0; r < f.rowCount(); ++r)
            shown << f.index(r, 0).data(AlarmBook::CodeRole).toString();
        QCOMPARE(shown, codes);
    }

    void eventsInTheHistoryFile()
    {
        // Declared before the store, so it is destroyed after it, and the directory is removed
        // only once the store is gone.
        QTemporaryDir dir;
        HistoryStore store;
        store.open(dir.filePath("History.db"));
        AlarmBook book;
        setUp(book);
        // Replaces the sink from setUp(), so it has to come after that call.
        book.eventSink = [&store](const AlarmEvent &e) { store.writeEvent(e); };
        const QDateTime start = m_now;
        book.observe("A100", {"0354", "0358"}, booster("Alpha"));
        m_now = m_now.addSecs(10);
        book.observe("B200", {"054A"}, booster("Bravo"));
        book.acknowledge("A100", "oper", "a \"quoted\", note");
        m_now = m_now.addSecs(10);
        book.observe("A100", {}, booster("Alpha"));

        // Against t0 the file holds A100 raised at 0, B200 raised at 10, A100 acknowledged at 10
        // and A100 cleared at 20.
        const qint64 t0 = start.toSecsSinceEpoch();
        const QList<AlarmEvent> a = store.events(t0, t0 + 100, "A100");
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].kind, AlarmEvent::Raised);
        QCOMPARE(a[0].alarms, (QStringList{"0354", "0358"}));
        QCOMPARE(a[0].time, t0);
        QCOMPARE(a[1].kind, AlarmEvent::Acknowledged);
        QCOMPARE(a[1].note, QStringLiteral("a \"quoted\", note"));
        QCOMPARE(a[2].kind, AlarmEvent::Cleared);
        QCOMPARE(a[2].time, t0 + 20);
        // Without a booster code the query covers all boosters, which adds B200's event to the
        // three of A100.
        QCOMPARE(store.events(t0, t0 + 100).size(), 4);
        // Starting at t0 + 11 leaves out both events at 10 seconds, so only the clear at 20
        // remains.
        QCOMPARE(store.events(t0 + 11, t0 + 100).size(), 1); // the range is by time

        // Events share the samples' retention.
        AlarmEvent old;
        old.booster = "A100";
        // Fourteen months before the start is past the retention, so prune(start) removes this one
        // event and keeps the three recent ones of A100.
        old.time = start.addMonths(-14).toSecsSinceEpoch();
        store.writeEvent(old);
        QCOMPARE(store.events(0, t0 + 100, "A100").size(), 4);
        QCOMPARE(store.prune(start), 1);
        QCOMPARE(store.events(0, t0 + 100, "A100").size(), 3);
    }
};

// Q_OBJECT stands in a source file here, so the moc output has to be included below, after the
// class definition.
TALVEX_TEST_CLASS(TestAlarmBook)
#include "tst_alarmbook.moc"
