// What an answer leaves in the history: the report's codes with their signed raw values, the
// booster's alarm state kept across answers, objects with an error digit skipped, and the
// writes reaching the file.
#include "DeviceDispatch.h"
#include "HistoryRecorder.h"
#include "PublicU.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// One object: length, code low byte first, value.
QString obj(const QString &code, const QString &value)
{
    // The length counts itself, the two code bytes and the value, hence the 3. The value must be
    // whole bytes in hex: for code 0542 and value F6 the length is 3 + 1, and the object reads
    // 044205F6.
    return QStringLiteral("%1").arg(3 + value.size() / 2, 2, 16, QLatin1Char('0')).toUpper() +
           code.mid(2, 2) + code.left(2) + value;
}

using Samples = QList<QPair<int, qint64>>;
Samples samplesOf(const HistoryAnswer &a)
{
    Samples out;
    for (const HistorySample &s : a.samples)
        out.append({s.code, s.value});
    return out;
}

// Rows of the samples table, read through a connection of its own as the report reads.
int sampleRows(const QString &path)
{
    // A store of its own sees only what has reached the file, not what a recorder still holds. The
    // value(0) calls give a default for a missing row or column, so a query without a result
    // counts as 0.
    HistoryStore store;
    store.open(path);
    return store.db().selectTexts("SELECT count(*) FROM samples").value(0).value(0).toInt();
}
} // namespace

// Feeds answers to a HistoryRecorder and checks them at two points: what extract() makes of the
// hex objects, and which rows later stand in the database file. Recorded answers wait in the
// recorder until a batch is full, its timer fires, flush() is called or it is destroyed, so a test
// that reads the file must first bring one of these about.
class TestHistoryRecorder : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    // QTest runs this once before the first test, so each recorder below is built on a filled
    // catalogue.
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void extract_data();
    void extract();
    void stateKeptAcrossAnswers();
    void recordsDispatchedAnswers();
    void openingPrunes();
    void batchWritten_data();
    void batchWritten();
    void writtenOnDestruction();
    void readerSeesPendingAnswers();
    void alarmStatesKeepTheirOrder();
};

void TestHistoryRecorder::extract_data()
{
    QTest::addColumn<QString>("objects");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("kept");

    // F6 is 246, and as a signed byte 246 - 256 = -10.
    QTest::newRow("signed byte") << obj("0542", "F6") << Samples{{0x0542, -10}} << 0 << true;
    QTest::newRow("unmapped codes left out")
        << obj("0003", "01") + obj("0541", "0C") + obj("0102", "01") << Samples{{0x0541, 12}} << 0 << true;
    // The bytes 38 FF are read as 0xFF38, which is 65336, and 65336 - 65536 = -200.
    QTest::newRow("two-byte value little-endian")
        << obj("0544", "38FF") << Samples{{0x0544, -200}} << 0 << true;
    // Error digit 1 in the top nibble of the code's second byte.
    QTest::newRow("object with an error digit skipped")
        << "04421580" + obj("0545", "40") << Samples{{0x0545, 64}} << 0 << true;
    // 030E set gives state 1 and no sample of its own. C0 is 192, and 192 - 256 = -64.
    QTest::newRow("alert") << obj("030E", "01") + obj("0542", "C0") << Samples{{0x0542, -64}} << 1 << true;
    // There are no samples here, yet the answer is kept: an alarm state alone is enough.
    QTest::newRow("oscillation outranks an alert")
        << obj("030E", "01") + obj("0358", "01") << Samples{} << 2 << true;
    QTest::newRow("nothing to keep") << obj("0003", "01") << Samples{} << 0 << false;
    // The last object announces four bytes but ends after two. It is dropped without losing the
    // one before it.
    QTest::newRow("truncated last object dropped")
        << obj("0542", "F6") + "0441" << Samples{{0x0542, -10}} << 0 << true;
}

void TestHistoryRecorder::extract()
{
    QFETCH(QString, objects);
    QFETCH(Samples, samples);
    QFETCH(int, state);
    QFETCH(bool, kept);
    // A new recorder for each data row, because extract() remembers alarms by booster and every
    // row uses B1.
    HistoryRecorder recorder(m_catalog);
    const HistoryAnswer a = recorder.extract("B1", objects, 1000);
    QCOMPARE(samplesOf(a), samples);
    QCOMPARE(int(a.state), state);
    // An empty booster in the result is the mark for an answer with nothing to keep.
    QCOMPARE(!a.booster.isEmpty(), kept);
}

void TestHistoryRecorder::stateKeptAcrossAnswers()
{
    HistoryRecorder recorder(m_catalog);
    QCOMPARE(int(recorder.extract("B1", obj("0358", "01"), 1).state), 2);
    // An answer without alarm objects keeps the booster's last known alarms.
    QCOMPARE(int(recorder.extract("B1", obj("0542", "C0"), 2).state), 2);
    // The same objects as for B1 just before, but no alarm was ever reported for B2: the memory is
    // kept by booster.
    QCOMPARE(int(recorder.extract("B2", obj("0542", "C0"), 2).state), 0);
    // One answer clears 0358 and sets 030E, so the state falls from 2 to 1. The two alarms are
    // remembered separately, and clearing 030E next brings it to 0.
    QCOMPARE(int(recorder.extract("B1", obj("0358", "00") + obj("030E", "01"), 3).state), 1);
    QCOMPARE(int(recorder.extract("B1", obj("030E", "00"), 4).state), 0);
}

void TestHistoryRecorder::recordsDispatchedAnswers()
{
    SessionState session;
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(path));
    DeviceDispatch dispatch(session, m_catalog);
    recorder.attach(dispatch);
    session.RemoteMode = true;
    session.OperateEquipmentType = "01";
    dispatch.AddToRecQueryPack("02^B7#" + obj("0542", "D0") + obj("0545", "3C"));
    // The serial link's answers come as decoded items.
    CommPackList items;
    // Here the code is written high byte first, unlike in the hex objects. C8 is 200, stored as
    // 200 - 256 = -56.
    items.append({.ParamCode = "0562", .SourceContent = "C8"});
    dispatch.noteLocalAnswer("L1", items);
    // Two answers are too few for a batch, so without this the file could still be empty when it
    // is read.
    recorder.flush();

    HistoryStore store;
    store.open(path);
    const QList<QStringList> rows =
        store.db().selectTexts("SELECT booster, code, value FROM samples ORDER BY booster, code");
    // Codes are stored as numbers and come back as decimal text, 0x0542 as 1346 for instance.
    QCOMPARE(rows, (QList<QStringList>{{"B7", QString::number(0x0542), "-48"},
                                       {"B7", QString::number(0x0545), "60"},
                                       {"L1", QString::number(0x0562), "-56"}}));
}

void TestHistoryRecorder::openingPrunes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    const QDateTime now = QDateTime::currentDateTime();
    {
        HistoryStore store;
        store.open(path);
        // Fourteen months back must be gone after the recorder opens the file, two months back
        // must stay. The exact limit between them is not pinned down here.
        store.write({"B1", now.addMonths(-14).toSecsSinceEpoch(), {{0x0542, -1}}, AlarmState::Normal});
        store.write({"B1", now.addMonths(-2).toSecsSinceEpoch(), {{0x0542, -2}}, AlarmState::Normal});
    }
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(path));
    recorder.flush();
    HistoryStore store;
    store.open(path);
    QCOMPARE(store.db().selectTexts("SELECT value FROM samples"), QList<QStringList>{{"-2"}});
    QVERIFY(!recorder.open(dir.filePath("no/such/folder/History.db")));
}

void TestHistoryRecorder::batchWritten_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("leftPending");
    // Below the batch size everything waits for the timer.
    QTest::newRow("one answer") << 1 << 1;
    QTest::newRow("a few answers") << 7 << 7;
    // A full batch goes at once; the rest waits for the timer.
    QTest::newRow("a full batch and more") << HistoryRecorder::kBatchAnswers + 3 << 3;
}

void TestHistoryRecorder::batchWritten()
{
    QFETCH(int, answers);
    QFETCH(int, leftPending);
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(path));
    QSignalSpy failed(&recorder, &HistoryRecorder::writeFailed);
    // Each answer holds two objects and so ends as two rows, whereas pending() counts answers.
    for (int i = 0; i < answers; ++i)
        recorder.record(QStringLiteral("B%1").arg(i), obj("0542", "F6") + obj("0545", "40"));
    QCOMPARE(recorder.pending(), leftPending);
    if (answers < HistoryRecorder::kBatchAnswers)
        QCOMPARE(sampleRows(path), 0);
    // No flush: the timer hands the rest over.
    QTRY_COMPARE_WITH_TIMEOUT(sampleRows(path), 2 * answers, 5000);
    // The wait above also runs the event loop, which the recorder's timer needs in order to fire.
    QCOMPARE(recorder.pending(), 0);
    QCOMPARE(failed.count(), 0);
}

void TestHistoryRecorder::writtenOnDestruction()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    {
        HistoryRecorder recorder(m_catalog);
        QVERIFY(recorder.open(path));
        for (int i = 0; i < 3; ++i)
            recorder.record(QStringLiteral("B%1").arg(i), obj("0542", "F6"));
        // All three are still unwritten when the block ends, so the rows counted after it come
        // from the destructor.
        QCOMPARE(recorder.pending(), 3);
    }
    QCOMPARE(sampleRows(path), 3);
}

void TestHistoryRecorder::readerSeesPendingAnswers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(path));
    HistoryStore reader;
    reader.open(path);
    recorder.record("B1", obj("0542", "F6"));
    QVERIFY(!reader.hasSamples("B1"));
    recorder.flush();
    QCOMPARE(recorder.pending(), 0);
    // The reader was opened before the answer was recorded and must see the new row without being
    // opened again.
    QVERIFY(reader.hasSamples("B1"));
    const QDate today = QDate::currentDate();
    const QList<HistoryStore::Row> rows = reader.monthRows("B1", today.year(), today.month());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value, -10);
}

void TestHistoryRecorder::alarmStatesKeepTheirOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(path));
    // Raised, cleared and raised again within the same second: the last answer's state is the
    // one kept, as when every answer had its own transaction.
    const QStringList answers{obj("030E", "01") + obj("0542", "F6"), obj("030E", "00") + obj("0542", "F6"),
                              obj("0358", "01") + obj("0542", "F6")};
    for (const QString &a : answers)
        recorder.record("B1", a);
    recorder.record("B2", obj("030E", "01"));
    recorder.record("B2", obj("030E", "00"));
    recorder.flush();
    HistoryStore store;
    store.open(path);
    // Each booster's latest second (a second may have passed between the answers).
    const QList<QStringList> rows = store.db().selectTexts(
        "SELECT booster, code, alarm FROM samples s "
        "WHERE t = (SELECT max(t) FROM samples WHERE booster = s.booster) ORDER BY booster, code");
    // B1's last answer set 0358, hence state 2, in a single row for 0542. B2 sent no samples, so
    // its state stands in a row with code 0, and the clearing came last.
    QCOMPARE(rows, (QList<QStringList>{{"B1", QString::number(0x0542), "2"}, {"B2", "0", "0"}}));
}

TALVEX_TEST_CLASS(TestHistoryRecorder)
#include "tst_HistoryRecorder.moc"
