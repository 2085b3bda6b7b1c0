// The history file: half-day reduction of a booster's month, gaps, the worst state per half
// day, a month boundary in local time, retention.
#include "HistoryStore.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <ctime>

namespace
{

qint64 localTime(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

struct Sample {
    qint64 time;
    quint16 code;
    qint64 value;
    int state = 0;
};

void writeSamples(HistoryStore &store, const QString &booster, const QList<Sample> &samples)
{
    QList<HistoryAnswer> answers;
    for (const Sample &s : samples) {
        HistoryAnswer a;
        a.booster = booster;
        a.time = s.time;
        a.state = AlarmState(s.state);
        if (s.code)
            a.samples.append({s.code, s.value});
        answers.append(a);
    }
    store.writeAll(answers);
}

} // namespace

Q_DECLARE_METATYPE(QList<Sample>)

class TestHistoryStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_oldTz;

private slots:
    void initTestCase()
    {
        // A zone with daylight saving, so half days of a changeover day are checked as well.
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
    }
    void cleanupTestCase()
    {
        if (m_oldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }
    void opensInWalMode();
    void month_data();
    void month();
    void worstStatePerHalfDay();
    void otherBoosterAndMonthLeftOut();
    void retention();
    void alarmBookPerServerAndAccount();
    void olderFileGainsAlarmBook();
};

void TestHistoryStore::opensInWalMode()
{
    HistoryStore store;
    store.open(m_dir.filePath("wal.db"));
    QCOMPARE(store.db().selectTexts("PRAGMA journal_mode").value(0).value(0), QString("wal"));
    QVERIFY(!store.hasSamples("B1"));
    writeSamples(store, "B1", {{localTime(2026, 5, 3, 8), 0x0542, -60}});
    QVERIFY(store.hasSamples("B1"));
}

void TestHistoryStore::month_data()
{
    QTest::addColumn<int>("monthNumber");
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one morning sample")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 9), 0x0542, -10}} << QStringList{"0542:F6"};
    QTest::newRow("last value of the half day wins")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 1), 0x0544, 50}, {localTime(2026, 5, 1, 11, 59), 0x0544, 61}}
        << QStringList{"0544:3D"};
    QTest::newRow("noon opens the second half day")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 11, 59), 0x0541, 1}, {localTime(2026, 5, 1, 12), 0x0541, 2}}
        << QStringList{"0541:0102"};
    QTest::newRow("gap left as a marker, not as zero")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0542, -50}, {localTime(2026, 5, 2, 20), 0x0542, -52}}
        << QStringList{"0542:CE----CC"};
    QTest::newRow("leading half days without samples")
        << 5 << QList<Sample>{{localTime(2026, 5, 2, 13), 0x0565, 70}} << QStringList{"0565:------46"};
    QTest::newRow("codes in ascending order, each its own line")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0585, 1}, {localTime(2026, 5, 1, 8), 0x0542, -128}}
        << QStringList{"0542:80", "0585:01"};
    QTest::newRow("out of range values clamp to a signed byte")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0541, 300}} << QStringList{"0541:7F"};
    // 31 March 23:30 in New York is 1 April 03:30 UTC: still March here.
    QTest::newRow("month boundary in local time, March")
        << 3
        << QList<Sample>{{localTime(2026, 3, 31, 23, 30), 0x0542, -40},
                         {localTime(2026, 4, 1, 0, 0), 0x0542, -41}}
        << QStringList{"0542:" + QString("--").repeated(61) + "D8"};
    QTest::newRow("month boundary in local time, April")
        << 4
        << QList<Sample>{{localTime(2026, 3, 31, 23, 30), 0x0542, -40},
                         {localTime(2026, 4, 1, 0, 0), 0x0542, -41}}
        << QStringList{"0542:D7"};
    // 8 March 2026: clocks go forward at 02:00, the morning has 11 hours.
    QTest::newRow("daylight saving day") << 3
                                         << QList<Sample>{{localTime(2026, 3, 8, 11, 30), 0x0542, -30},
                                                          {localTime(2026, 3, 8, 12, 30), 0x0542, -31}}
                                         << QStringList{"0542:" + QString("--").repeated(14) + "E2E1"};
}

void TestHistoryStore::month()
{
    QFETCH(int, monthNumber);
    QFETCH(QList<Sample>, samples);
    QFETCH(QStringList, lines);
    HistoryStore store;
    store.open(m_dir.filePath(QString("month-%1.db").arg(QTest::currentDataTag())));
    writeSamples(store, "B1", samples);
    const HistoryMonth m = store.month("B1", 2026, monthNumber);
    QCOMPARE(m.halfDays, QDate(2026, monthNumber, 1).daysInMonth() * 2);
    QCOMPARE(m.lines, lines);
}

void TestHistoryStore::worstStatePerHalfDay()
{
    HistoryStore store;
    store.open(m_dir.filePath("state.db"));
    writeSamples(store, "B1",
                 {
                     {localTime(2026, 6, 1, 1), 0x0542, -50, 0},
                     {localTime(2026, 6, 1, 5), 0x0542, -50, 1}, // alert in the first half day
                     {localTime(2026, 6, 1, 9), 0x0542, -50, 0},
                     {localTime(2026, 6, 1, 14), 0, 0, 2}, // a state-only row: oscillation
                     {localTime(2026, 6, 2, 14), 0x0542, -50, 0},
                 });
    const HistoryMonth m = store.month("B1", 2026, 6);
    QCOMPARE(m.stateHalfDays, (std::array<int, 3>{1, 1, 1}));
    QCOMPARE(m.lines, QStringList{"0542:CE----CE"}); // the state-only row adds no value
    QVERIFY(store.month("B1", 2026, 7).empty());
}

void TestHistoryStore::otherBoosterAndMonthLeftOut()
{
    HistoryStore store;
    store.open(m_dir.filePath("other.db"));
    writeSamples(store, "B1", {{localTime(2026, 6, 1, 1), 0x0542, -50}});
    writeSamples(store, "B2", {{localTime(2026, 6, 1, 1), 0x0542, -60}});
    writeSamples(store, "B1", {{localTime(2026, 7, 1, 1), 0x0542, -70}});
    QCOMPARE(store.month("B1", 2026, 6).lines, QStringList{"0542:CE"});
    QCOMPARE(store.month("B2", 2026, 6).lines, QStringList{"0542:C4"});
    QCOMPARE(store.monthRows("B1", 2026, 7).size(), 1);
}

void TestHistoryStore::retention()
{
    const QString path = m_dir.filePath("retention.db");
    const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
    {
        HistoryStore store;
        store.open(path);
        writeSamples(store, "B1",
                     {
                         {now.addMonths(-13).addSecs(-60).toSecsSinceEpoch(), 0x0542, -1}, // too old
                         {now.addMonths(-13).addSecs(60).toSecsSinceEpoch(), 0x0542, -2},  // just kept
                         {now.addDays(-1).toSecsSinceEpoch(), 0x0542, -3},
                     });
        QCOMPARE(store.prune(now), 1);
        QCOMPARE(store.prune(now), 0);
    }
    HistoryStore again;
    again.open(path);
    const QList<QStringList> rows = again.db().selectTexts("SELECT value FROM samples ORDER BY t");
    QCOMPARE(rows, (QList<QStringList>{{"-2"}, {"-3"}}));
}

void TestHistoryStore::alarmBookPerServerAndAccount()
{
    const QString path = m_dir.filePath("book.db");
    const StandingAlarm a{"A1", "Alpha", {"054A", "0354"}, 100, 160, "op", 150, "crew sent, it's raining"};
    const StandingAlarm b{"B2", "Beta", {"0354"}, 120, 120, {}, 0, {}};
    {
        HistoryStore store;
        store.open(path);
        store.putStanding("10.0.0.5:5212", "demo", a);
        store.putStanding("10.0.0.5:5212", "demo", b);
        store.putStanding("10.0.0.5:5212", "field", b);
        store.putStanding("other:5212", "demo", b);
        StandingAlarm b2 = b;
        b2.ackBy = "op2";
        b2.ackNote = "seen";
        store.putStanding("10.0.0.5:5212", "demo", b2); // replaces
    }
    // A restart reads back what the session left, per server and account.
    HistoryStore store;
    store.open(path);
    StandingAlarm b2 = b;
    b2.ackBy = "op2";
    b2.ackNote = "seen";
    QCOMPARE(store.standing("10.0.0.5:5212", "demo"), (QList<StandingAlarm>{a, b2}));
    QCOMPARE(store.standing("10.0.0.5:5212", "field"), QList<StandingAlarm>{b});
    QVERIFY(store.standing("10.0.0.5:5212", "nobody").isEmpty());
    store.dropStanding("10.0.0.5:5212", "demo", "A1");
    QCOMPARE(store.standing("10.0.0.5:5212", "demo"), QList<StandingAlarm>{b2});
    QCOMPARE(store.standing("other:5212", "demo"), QList<StandingAlarm>{b});
    // Pruning the history leaves the book alone.
    store.prune(QDateTime::currentDateTime());
    QCOMPARE(store.standing("other:5212", "demo").size(), 1);
}

void TestHistoryStore::olderFileGainsAlarmBook()
{
    // A file as an earlier client left it: samples and events only, with a row each.
    const QString path = m_dir.filePath("older.db");
    {
        SqliteDb db;
        db.open(path, true);
        db.exec("CREATE TABLE samples (booster TEXT NOT NULL, t INTEGER NOT NULL, code INTEGER NOT NULL,"
                " value INTEGER, alarm INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (booster, t, code)) WITHOUT ROWID;"
                "CREATE TABLE events (id INTEGER PRIMARY KEY, booster TEXT NOT NULL, t INTEGER NOT NULL,"
                " kind INTEGER NOT NULL, alarms TEXT NOT NULL DEFAULT '', operator TEXT NOT NULL DEFAULT '',"
                " note TEXT NOT NULL DEFAULT '');"
                "INSERT INTO samples VALUES ('B1', 5, 1346, -70, 0);"
                "INSERT INTO events (booster, t, kind) VALUES ('B1', 5, 1);");
    }
    HistoryStore store;
    store.open(path);
    QCOMPARE(store.events(0, 10).size(), 1);
    QCOMPARE(store.db().selectTexts("SELECT value FROM samples"), (QList<QStringList>{{"-70"}}));
    store.putStanding("s", "u", {"B1", "Beta", {"0354"}, 5, 5, {}, 0, {}});
    QCOMPARE(store.standing("s", "u").size(), 1);
}

TALVEX_TEST_CLASS(TestHistoryStore)
#include "tst_HistoryStore.moc"
