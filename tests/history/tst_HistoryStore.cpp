// The history file: half-day reduction of a booster's month, gaps, the worst state per half
// day, a month boundary in local time, retention, answers of the same second, and files of the
// former row-per-value layout converted on opening.
#include "HistoryStore.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <ctime>

namespace
{

// Reads the parts as local time, so the result depends on TZ. It must run after initTestCase() has
// set the zone, which holds for test and data functions but would not for a static initialiser.
qint64 localTime(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// One value at one second. Code 0 means no value, only a state; state is the number of an
// AlarmState, with 0 normal, 1 alert and 2 oscillation.
struct Sample {
    qint64 time;
    quint16 code;
    qint64 value;
    int state = 0;
};

// Every sample becomes an answer of its own, even when two share a second, so samples of the same
// time also go through the store's merging of answers.
void writeSamples(HistoryStore &store, const QString &booster, const QList<Sample> &samples)
{
    QList<HistoryAnswer> answers;
    for (const Sample &s : samples) {
        HistoryAnswer a;
        a.booster = booster;
        a.time = s.time;
        a.state = AlarmState(s.state);
        // Code 0 leaves the answer without values, which is how a state-only answer reaches the
        // store.
        if (s.code)
            a.samples.append({s.code, s.value});
        answers.append(a);
    }
    store.writeAll(answers);
}

} // namespace

// Lets these lists travel as columns of the data tables and come back through QFETCH.
Q_DECLARE_METATYPE(QList<Sample>)
Q_DECLARE_METATYPE(QList<HistoryAnswer>)

class TestHistoryStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The zone belongs to the whole process, so the value found at the start is put back at the
    // end.
    QByteArray m_oldTz;

private slots:
    void initTestCase()
    {
        // A zone with daylight saving, so half days of a changeover day are checked as well.
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        // The C library keeps the zone it has read; without tzset() the new value of TZ might go
        // unnoticed.
        tzset();
    }
    void cleanupTestCase()
    {
        // An unset and an empty TZ both arrive here as an empty array, and both are restored by
        // unsetting it.
        if (m_oldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }
    void opensInWalMode();
    void fileOfAnotherLayoutIsNotKeptOpen();
    void month_data();
    void month();
    void worstStatePerHalfDay();
    void otherBoosterAndMonthLeftOut();
    void retention();
    void alarmBookPerServerAndAccount();
    void olderFileGainsAlarmBook();
    void sameSecond_data();
    void sameSecond();
    void valuesText_data();
    void valuesText();
    void convertsFormerLayout();
    void convertsFormerLayoutOnce();
    void unreadableFileIsNotOpen();
};

void TestHistoryStore::opensInWalMode()
{
    HistoryStore store;
    // All tests of the class share one directory, so each opens files under names of its own; a
    // reused name would bring in another test's rows.
    store.open(m_dir.filePath("wal.db"));
    QCOMPARE(store.db().selectTexts("PRAGMA journal_mode").value(0).value(0), QString("wal"));
    QVERIFY(!store.hasSamples("B1"));
    writeSamples(store, "B1", {{localTime(2026, 5, 3, 8), 0x0542, -60}});
    QVERIFY(store.hasSamples("B1"));
}

void TestHistoryStore::fileOfAnotherLayoutIsNotKeptOpen()
{
    const QString path = m_dir.filePath("viewlayout.db");
    {
        // The block closes this connection before the store opens the file.
        SqliteDb other;
        other.open(path, true);
        // samples is a view, as in the current layout, but the answers table under it lacks the
        // alarm and vals columns, so the store cannot work with the file.
        other.exec("CREATE TABLE answers (booster TEXT, t INTEGER); "
                   "CREATE VIEW samples AS SELECT booster, t FROM answers;");
    }
    HistoryStore store;
    QVERIFY_THROWS_EXCEPTION(ESqliteError, store.open(path));
    // The same object is used again below: a failed open must neither count as open nor prevent
    // the next one.
    QVERIFY(!store.isOpen());
    // A file of its own still opens afterwards.
    store.open(m_dir.filePath("own.db"));
    QVERIFY(store.isOpen());
    writeSamples(store, "B1", {{localTime(2026, 5, 3, 8), 0x0542, -60}});
    QVERIFY(store.hasSamples("B1"));
}

// A line is the code in hex, a colon, then two characters per half day from the 1st on: the value
// as a signed byte in two's complement, or two dashes where there was none. It ends at the last
// half day with a value. The slot is (day - 1) * 2, plus 1 from noon on.
void TestHistoryStore::month_data()
{
    QTest::addColumn<int>("monthNumber");
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QStringList>("lines");

    // 9:00 on the 1st is slot 0, and -10 as a byte is 256 - 10 = 246, F6.
    QTest::newRow("one morning sample")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 9), 0x0542, -10}} << QStringList{"0542:F6"};
    // Both times fall in slot 0; the later 61 is 3D, while the first value would have given 32.
    QTest::newRow("last value of the half day wins")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 1), 0x0544, 50}, {localTime(2026, 5, 1, 11, 59), 0x0544, 61}}
        << QStringList{"0544:3D"};
    // A half day includes its start and not its end: 11:59 goes to slot 0 and 12:00 to slot 1, one
    // minute apart but two bytes in the line.
    QTest::newRow("noon opens the second half day")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 11, 59), 0x0541, 1}, {localTime(2026, 5, 1, 12), 0x0541, 2}}
        << QStringList{"0541:0102"};
    // 8:00 on the 1st is slot 0 and 20:00 on the 2nd is slot 3, so slots 1 and 2 are dashes. A
    // zero there would read as a measured value of 0.
    QTest::newRow("gap left as a marker, not as zero")
        << 5
        << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0542, -50}, {localTime(2026, 5, 2, 20), 0x0542, -52}}
        << QStringList{"0542:CE----CC"};
    // 13:00 on the 2nd is slot 3, so three markers come before 70, which is 46 in hex.
    QTest::newRow("leading half days without samples")
        << 5 << QList<Sample>{{localTime(2026, 5, 2, 13), 0x0565, 70}} << QStringList{"0565:------46"};
    // The higher code is written first, so the order of the lines cannot come from the order of
    // writing. -128 is the lowest value a byte holds, 80.
    QTest::newRow("codes in ascending order, each its own line")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0585, 1}, {localTime(2026, 5, 1, 8), 0x0542, -128}}
        << QStringList{"0542:80", "0585:01"};
    // 300 is held at 127, 7F. Merely cutting off the high bits would give 44, 2C, a believable but
    // false reading.
    QTest::newRow("out of range values clamp to a signed byte")
        << 5 << QList<Sample>{{localTime(2026, 5, 1, 8), 0x0541, 300}} << QStringList{"0541:7F"};
    // 31 March 23:30 in New York is 1 April 03:30 UTC: still March here.
    QTest::newRow("month boundary in local time, March")
        << 3
        << QList<Sample>{{localTime(2026, 3, 31, 23, 30), 0x0542, -40},
                         {localTime(2026, 4, 1, 0, 0), 0x0542, -41}}
        << QStringList{"0542:" + QString("--").repeated(61) + "D8"};
    // The same two samples as in the March row: midnight on the 1st opens slot 0 of April, and the
    // one half an hour earlier must not appear. In March that one fills the last of the 62 slots,
    // hence 61 markers before it.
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
    // The row's tag is part of the file name, so every row starts from an empty store.
    store.open(m_dir.filePath(QString("month-%1.db").arg(QTest::currentDataTag())));
    writeSamples(store, "B1", samples);
    const HistoryMonth m = store.month("B1", 2026, monthNumber);
    // The count covers the whole month, 62 for May and 60 for April, although the lines stop at
    // the last value; a reader needs it to know how many half days are open at the end.
    QCOMPARE(m.halfDays, QDate(2026, monthNumber, 1).daysInMonth() * 2);
    QCOMPARE(m.lines, lines);
}

// The three answers of the first morning are normal, alert, normal: the half day counts as alert,
// and the later normal one does not take that back.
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
    // Half days counted by their worst state, in the order normal, alert, oscillation: the
    // afternoon of the 2nd, the morning of the 1st and its afternoon. A half day without an answer
    // is counted nowhere.
    QCOMPARE(m.stateHalfDays, (std::array<int, 3>{1, 1, 1}));
    QCOMPARE(m.lines, QStringList{"0542:CE----CE"}); // the state-only row adds no value
    QVERIFY(store.month("B1", 2026, 7).empty());
}

// The samples differ in booster or month but for the most part share the time and the code, so a
// query missing one of its conditions would mix -50, -60 and -70.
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
    // A fixed moment, so the 13-month limit lies at 15 November 2025, 10:00, whatever day the test
    // runs. The first two samples stand one minute on either side of it.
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
        // prune() returns how many it removed; the second call with the same moment must find
        // nothing left.
        QCOMPARE(store.prune(now), 1);
        QCOMPARE(store.prune(now), 0);
    }
    // Read through a fresh store after the first has closed, so the rows checked are those in the
    // file.
    HistoryStore again;
    again.open(path);
    const QList<QStringList> rows = again.db().selectTexts("SELECT value FROM samples ORDER BY t");
    QCOMPARE(rows, (QList<QStringList>{{"-2"}, {"-3"}}));
}

// An entry belongs to a server, an account and a booster together. The same alarm b is stored
// under three pairs of server and account, so a key missing either part would make one entry
// overwrite another.
void TestHistoryStore::alarmBookPerServerAndAccount()
{
    const QString path = m_dir.filePath("book.db");
    // The apostrophe in the note would break a statement that had the text pasted into it; it has
    // to come back unchanged.
    const StandingAlarm a{"A1", "Alpha", {"054A", "0354"}, 100, 160, "op", 150, "crew sent, it's raining"};
    // The same kind of entry without an acknowledgement: its empty texts and zero must survive the
    // round trip as well.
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
        // Same server, account and booster as the earlier b, so the account ends up with two
        // entries and not three, the second carrying the acknowledgement.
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
    // Only this one entry may go: b2 stays in the same account, and the other server's book is not
    // touched.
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
        // Built with plain SQL, since the store itself now creates a different layout. The block
        // closes the connection before the store opens the file.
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
    // 1346 in the insert is 0x0542 in decimal. The query is the one that fitted the old table, and
    // it still has to give the value after the file was opened by the store.
    QCOMPARE(store.db().selectTexts("SELECT value FROM samples"), (QList<QStringList>{{"-70"}}));
    // The old file had no table for standing alarms, so this works only if opening added one.
    store.putStanding("s", "u", {"B1", "Beta", {"0354"}, 5, 5, {}, 0, {}});
    QCOMPARE(store.standing("s", "u").size(), 1);
}

using Answers = QList<HistoryAnswer>;
using Rows = QList<QStringList>;

// The expected rows are what the samples view shows: codes in decimal, 0x0542 being 1346, 0x0545
// 1349 and 0x0561 1377, and every field as text.
void TestHistoryStore::sameSecond_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Rows>("rows"); // code, value, alarm of the second, by code

    const qint64 t = localTime(2026, 5, 1, 9);
    // The repeated code yields one row, and the position in the answer decides, not the size of
    // the value.
    QTest::newRow("a code twice in one answer: the last value")
        << Answers{{"B1", t, {{0x0542, -1}, {0x0545, 5}, {0x0542, -2}}, AlarmState::Normal}}
        << Rows{{"1346", "-2", "0"}, {"1349", "5", "0"}};
    // The state belongs to the second and not to a value: 1349 is kept from the first answer, yet
    // its alarm also changes from alert to normal.
    QTest::newRow("a later answer replaces its own codes, keeps the others, sets the state")
        << Answers{{"B1", t, {{0x0542, -1}, {0x0545, 5}}, AlarmState::Alert},
                   {"B1", t, {{0x0542, -3}, {0x0561, 7}}, AlarmState::Normal}}
        << Rows{{"1346", "-3", "0"}, {"1349", "5", "0"}, {"1377", "7", "0"}};
    // The kept value takes on the later state, 2 for oscillation.
    QTest::newRow("a state-only answer after values keeps them")
        << Answers{{"B1", t, {{0x0542, -1}}, AlarmState::Normal}, {"B1", t, {}, AlarmState::Oscillation}}
        << Rows{{"1346", "-1", "2"}};
    // With no values at all the second still needs a row to hold its state: code 0 with NULL, read
    // as an empty text. The last state wins here; the worst is sought only in the monthly
    // reduction.
    QTest::newRow("state-only answers: one row of code 0")
        << Answers{{"B1", t, {}, AlarmState::Alert}, {"B1", t, {}, AlarmState::Normal}}
        << Rows{{"0", "", "0"}};
    // Both ends of the 64-bit range, which would be rounded if they passed through a double with
    // its 53 bits of precision.
    QTest::newRow("extreme values kept whole")
        << Answers{{"B1", t, {{0x0542, LLONG_MIN}, {0x0545, LLONG_MAX}}, AlarmState::Normal}}
        << Rows{{"1346", QString::number(LLONG_MIN), "0"}, {"1349", QString::number(LLONG_MAX), "0"}};
}

// Runs the same answers through writeAll() and through write() one by one, so the merging has to
// work both within a batch and against what is already in the file.
void TestHistoryStore::sameSecond()
{
    QFETCH(Answers, answers);
    QFETCH(Rows, rows);
    HistoryStore store;
    store.open(m_dir.filePath(QString("second-%1.db").arg(QTest::currentDataTag())),
               SqliteDb::Threads::OneThread);
    // One batch and one transaction per answer come to the same.
    store.writeAll(answers);
    HistoryStore single;
    single.open(m_dir.filePath(QString("second-single-%1.db").arg(QTest::currentDataTag())));
    for (const HistoryAnswer &a : answers)
        single.write(a);
    for (HistoryStore *s : {&store, &single})
        QCOMPARE(s->db().selectTexts("SELECT code, value, alarm FROM samples ORDER BY code"), rows);
    // The rows for the month are derived from the same table. Code 0 is left out because it only
    // carries a state, and monthRows() returns values.
    QList<HistoryStore::Row> expected;
    for (const QStringList &r : rows)
        if (r[0] != "0")
            expected.append({answers[0].time, quint16(r[0].toUInt()), r[1].toLongLong()});
    const QList<HistoryStore::Row> got = store.monthRows("B1", 2026, 5);
    // Comes before the loop, which indexes both lists with the same i and would run past the end
    // of the shorter one.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].time, expected[i].time);
        QCOMPARE(got[i].code, expected[i].code);
        QCOMPARE(got[i].value, expected[i].value);
    }
}

// Feeds the reader texts of the vals column, an object of decimal codes and whole numbers, in
// forms the store need not have written itself.
void TestHistoryStore::valuesText_data()
{
    QTest::addColumn<QString>("vals");
    QTest::addColumn<Rows>("rows"); // code, value in code order
    QTest::addColumn<QStringList>("lines");

    // 1349 stands first in the text but second in the result: the reader's order is by code and
    // not by position.
    QTest::newRow("as written") << R"({"1349":7,"1346":-5})" << Rows{{"1346", "-5"}, {"1349", "7"}}
                                << QStringList{"0542:FB", "0545:07"};
    QTest::newRow("with blanks") << R"({ "1346" : -5 , "1349" : 7 })" << Rows{{"1346", "-5"}, {"1349", "7"}}
                                 << QStringList{"0542:FB", "0545:07"};
    // Reading stops at 1.5 and keeps what came before it. The entry for 1350 is well formed but
    // lies behind that point, so it is lost too.
    QTest::newRow("read up to what is not a whole number")
        << R"({"1346":-5,"1349":1.5,"1350":1})" << Rows{{"1346", "-5"}} << QStringList{"0542:FB"};
    // Cut to 16 bits, 70000 would turn into 4464 and pass for another code; the entry has to be
    // dropped instead.
    QTest::newRow("code beyond 16 bits") << R"({"70000":1})" << Rows{} << QStringList{};
    QTest::newRow("empty object") << "{}" << Rows{} << QStringList{};
    QTest::newRow("not an object") << "[1346,-5]" << Rows{} << QStringList{};
}

void TestHistoryStore::valuesText()
{
    QFETCH(QString, vals);
    QFETCH(Rows, rows);
    QFETCH(QStringList, lines);
    HistoryStore store;
    store.open(m_dir.filePath(QString("vals-%1.db").arg(QTest::currentDataTag())));
    const qint64 t = localTime(2026, 5, 1, 9);
    // Inserted past writeAll(), so the text arrives exactly as the row gives it. The alarm is 1 in
    // every case.
    store.db().execute("INSERT INTO answers (booster, t, alarm, vals) VALUES ('B1', ?1, 1, ?2)", {t, vals});
    Rows got;
    for (const HistoryStore::Row &r : store.monthRows("B1", 2026, 5)) {
        QCOMPARE(r.time, t);
        got.append({QString::number(r.code), QString::number(r.value)});
    }
    QCOMPARE(got, rows);
    const HistoryMonth m = store.month("B1", 2026, 5);
    QCOMPARE(m.lines, lines);
    // One alert half day even where no value could be read, so the state must not depend on the
    // parsing of vals.
    QCOMPARE(m.stateHalfDays, (std::array<int, 3>{0, 1, 0})); // the state counts whatever the values
}

namespace
{

// A file as the client wrote it while every value had a row of its own.
void writeFormerLayout(const QString &path, const QList<QVariantList> &rows)
{
    // Local to this function, so the file is closed again when the caller opens it through the
    // store.
    SqliteDb db;
    db.open(path, true);
    // The tables, the index and one event go in as a single script; the samples follow one at a
    // time because they need bound values.
    db.exec("CREATE TABLE samples (booster TEXT NOT NULL, t INTEGER NOT NULL, code INTEGER NOT NULL,"
            " value INTEGER, alarm INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (booster, t, code)) WITHOUT ROWID;"
            "CREATE INDEX samples_t ON samples (t);"
            "CREATE TABLE events (id INTEGER PRIMARY KEY, booster TEXT NOT NULL, t INTEGER NOT NULL,"
            " kind INTEGER NOT NULL, alarms TEXT NOT NULL DEFAULT '', operator TEXT NOT NULL DEFAULT '',"
            " note TEXT NOT NULL DEFAULT '');"
            "INSERT INTO events (booster, t, kind, alarms) VALUES ('B1', 100, 1, '030E')");
    // Each list is bound in the order booster, t, code, value, alarm. An empty QVariant becomes
    // NULL, the former way of storing a state without a value.
    for (const QVariantList &r : rows)
        db.execute("INSERT INTO samples (booster, t, code, value, alarm) VALUES (?1, ?2, ?3, ?4, ?5)", r);
}

} // namespace

// Opening alone must convert the file: two values of one second, a state-only row and a second
// booster go in as rows and have to give the same month and the same view as before.
void TestHistoryStore::convertsFormerLayout()
{
    const QString path = m_dir.filePath("former.db");
    const qint64 t1 = localTime(2026, 6, 1, 1);
    const qint64 t2 = localTime(2026, 6, 1, 14);
    const qint64 t3 = localTime(2026, 6, 2, 14);
    // t1 is slot 0 of June, t2 slot 1 and t3 slot 3. The two rows at t1 belong to one booster and
    // one second, so they have to end up together.
    writeFormerLayout(path, {
                                {"B1", t1, 0x0542, -50, 0},
                                {"B1", t1, 0x0545, 20, 0},
                                {"B1", t2, 0, QVariant(), 2}, // state-only: oscillation
                                {"B1", t3, 0x0542, -52, 1},
                                {"B2", t1, 0x0542, -60, 0},
                            });
    HistoryStore store;
    store.open(path);
    // -50 and -52 are CE and CC with slots 1 and 2 open between them; the state-only row at t2
    // adds no value. 20 is 14 in hex and has no later value, so its line ends there.
    const HistoryMonth m = store.month("B1", 2026, 6);
    QCOMPARE(m.lines, (QStringList{"0542:CE----CC", "0545:14"}));
    // t1 is normal, t3 alert and t2 oscillation, one half day each.
    QCOMPARE(m.stateHalfDays, (std::array<int, 3>{1, 1, 1}));
    QCOMPARE(store.month("B2", 2026, 6).lines, QStringList{"0542:C4"});
    // The view gives back the rows as they were.
    QCOMPARE(store.db().selectTexts("SELECT booster, t, code, value, alarm FROM samples ORDER BY booster, t, code"),
             (Rows{{"B1", QString::number(t1), "1346", "-50", "0"},
                   {"B1", QString::number(t1), "1349", "20", "0"},
                   {"B1", QString::number(t2), "0", "", "2"},
                   {"B1", QString::number(t3), "1346", "-52", "1"},
                   {"B2", QString::number(t1), "1346", "-60", "0"}}));
    // The name samples is still there but now belongs to a view, so the old table was really
    // replaced.
    QCOMPARE(store.db().selectTexts("SELECT type FROM sqlite_master WHERE name = 'samples'"), Rows{{"view"}});
    QCOMPARE(store.events(0, 1000).size(), 1);
    // New answers go in beside the converted ones.
    writeSamples(store, "B1", {{localTime(2026, 6, 3, 9), 0x0542, -54}});
    // 9:00 on the 3rd is slot 4, right behind slot 3, so -54 follows as CA without a marker. The
    // converted values before it are unchanged.
    QCOMPARE(store.month("B1", 2026, 6).lines, (QStringList{"0542:CE----CCCA", "0545:14"}));
}

// The second store opens the file while the first still has it open, the third after the first has
// closed; neither may convert again or fail on finding a view where the table was.
void TestHistoryStore::convertsFormerLayoutOnce()
{
    const QString path = m_dir.filePath("former-twice.db");
    const qint64 t = localTime(2026, 6, 1, 1);
    writeFormerLayout(path, {{"B1", t, 0x0542, -50, 0}});
    // Two connections open the old file; the second finds it converted.
    HistoryStore first;
    first.open(path);
    HistoryStore second;
    second.open(path);
    first.close();
    HistoryStore third;
    third.open(path);
    for (HistoryStore *s : {&second, &third})
        QCOMPARE(s->month("B1", 2026, 6).lines, QStringList{"0542:CE"});
    // The one old row gives one answer. A repeated conversion could leave more, which the month's
    // line alone would not show, as equal values in a half day reduce to one.
    QCOMPARE(third.db().selectTexts("SELECT count(*) FROM answers"), Rows{{"1"}});
}

// A file that is no database leaves the store closed, so nobody writes through statements it
// could not make.
void TestHistoryStore::unreadableFileIsNotOpen()
{
    const QString path = m_dir.filePath("garbage.db");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 8192 equal bytes carry no SQLite header, so the file has a plausible size but cannot be read
    // as a database.
    f.write(QByteArray(8192, 'x'));
    // Closed before the store opens it, so the bytes are on file and not still in the buffer of f;
    // an empty file would be accepted as a new database.
    f.close();
    HistoryStore store;
    QVERIFY_THROWS_EXCEPTION(ESqliteError, store.open(path));
    QVERIFY(!store.isOpen());
}

TALVEX_TEST_CLASS(TestHistoryStore)
#include "tst_HistoryStore.moc"
