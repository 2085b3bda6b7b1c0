// The wait before reconnecting to a server that keeps closing the connection, over timelines of
// connections and drops.
#include "LinksTests.h"
#include "ReconnectBackoff.h"

#include <QTest>

using Timeline = QList<QPair<qint64, qint64>>; // (connected at, dropped at) in s

class TestReconnectBackoff : public QObject
{
    Q_OBJECT
private slots:
    void waits_data();
    void waits();
    void statusText();
    void resetStartsAgain();
};

void TestReconnectBackoff::waits_data()
{
    QTest::addColumn<int>("normalMs");
    QTest::addColumn<Timeline>("timeline");
    QTest::addColumn<QList<int>>("waits"); // ms after each drop

    QTest::newRow("one drop: the normal interval") << 8000 << Timeline{{0, 300}} << QList<int>{8000};
    QTest::newRow("drops an hour apart never back off")
        << 8000 << Timeline{{0, 3600}, {3608, 7200}, {7208, 10800}} << QList<int>{8000, 8000, 8000};
    QTest::newRow("quick drops double from 1 s, no shorter than the normal interval of 1 s")
        << 1000 << Timeline{{0, 1}, {2, 3}, {4, 5}, {9, 10}, {14, 15}}
        << QList<int>{1000, 1000, 2000, 4000, 8000};
    QTest::newRow("normal interval 8 s holds until the back-off passes it")
        << 8000 << Timeline{{0, 5}, {13, 18}, {26, 31}, {39, 44}, {52, 57}, {65, 70}, {86, 91}}
        << QList<int>{8000, 8000, 8000, 8000, 8000, 16000, 32000};
    QTest::newRow("capped at 60 s") << 1000 << Timeline{{0, 1},   {2, 3},   {4, 5},   {7, 8},     {12, 13},
                                                        {21, 22}, {38, 39}, {71, 72}, {132, 133}, {193, 194}}
                                    << QList<int>{1000,  1000,  2000,  4000,  8000,
                                                  16000, 32000, 60000, 60000, 60000};
    QTest::newRow("a connection that lasts a minute starts the count again")
        << 1000 << Timeline{{0, 1}, {2, 3}, {4, 5}, {7, 67}, {68, 69}, {70, 71}}
        << QList<int>{1000, 1000, 2000, 1000, 1000, 2000};
    QTest::newRow("just under a minute still counts")
        << 1000 << Timeline{{0, 1}, {2, 3}, {4, 63}} << QList<int>{1000, 1000, 2000};
}

void TestReconnectBackoff::waits()
{
    QFETCH(int, normalMs);
    QFETCH(Timeline, timeline);
    QFETCH(QList<int>, waits);
    ReconnectBackoff b;
    QList<int> got;
    for (const auto &[up, down] : timeline) {
        b.connected(up * 1000);
        got << b.dropped(down * 1000, normalMs);
    }
    QCOMPARE(got, waits);
}

void TestReconnectBackoff::statusText()
{
    ReconnectBackoff b;
    b.connected(0);
    const int first = b.dropped(2000, 8000);
    QCOMPARE(b.statusText(first), QString()); // one drop says nothing more than the drop itself
    qint64 t = 2000 + first;
    int wait = 0;
    for (int i = 0; i < 5; ++i) {
        b.connected(t);
        wait = b.dropped(t + 2000, 8000);
        t += 2000 + wait;
    }
    QCOMPARE(b.drops(), 6);
    QCOMPARE(b.statusText(wait),
             QStringLiteral("Server closed the connection 6 times in 1 minute; next attempt in 16 s"));
    QCOMPARE(b.statusText(1500),
             QStringLiteral("Server closed the connection 6 times in 1 minute; next attempt in 2 s"));
}

void TestReconnectBackoff::resetStartsAgain()
{
    ReconnectBackoff b(10, 100, 1000);
    for (int i = 0; i < 6; ++i) {
        b.connected(i * 200);
        b.dropped(i * 200 + 1, 0);
    }
    QCOMPARE(b.drops(), 6);
    b.reset();
    QCOMPARE(b.drops(), 0);
    b.connected(5000);
    QCOMPARE(b.dropped(5001, 5), 5);
    // A drop without a connection seen first (the clock went unnoticed) is a first drop.
    QCOMPARE(b.dropped(5002, 5), 5);
    QCOMPARE(b.drops(), 1);
}

TALVEX_TEST_CLASS(TestReconnectBackoff)
#include "tst_ReconnectBackoff.moc"
