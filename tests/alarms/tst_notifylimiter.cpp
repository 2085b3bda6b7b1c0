// The notification rate limit against a clock the test moves: one notification at once, the
// rest of an interval summed up when it has passed.
#include "NotifyLimiter.h"
#include "TestRegistry.h"

#include <QTest>

class TestNotifyLimiter : public QObject
{
    Q_OBJECT
private slots:
    // Each step: "o<ms>:<name>" offers a new alarm, "p<ms>" polls; every text shown is recorded.
    void sequence_data()
    {
        // In both columns the order counts: the steps run one after another on a single limiter,
        // and the recorded texts are compared as a whole list, so an extra notification fails a
        // row as surely as a missing one.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one alarm shows at once")
            << QStringList{"o0:Alpha", "p20000"} << QStringList{"New alarm: Alpha"};
        // A is shown at 1000, so the interval ends at 1000 + 10000 = 11000. The poll at 10999 is
        // one millisecond early and stays silent; the one at 11000 sums up B, C and D. The poll at
        // 30000 finds nothing waiting.
        QTest::newRow("storm of four: one, then the sum")
            << QStringList{"o1000:A", "o1500:B", "o2000:C", "o9000:D", "p10999", "p11000", "p30000"}
            << QStringList{"New alarm: A", "3 new alarms"};
        QTest::newRow("one waiting is named")
            << QStringList{"o0:A", "o5000:B", "p10000"} << QStringList{"New alarm: A", "New alarm: B"};
        // B comes exactly 10000 ms after A, which already counts as a passed interval.
        QTest::newRow("after a quiet interval the next shows at once")
            << QStringList{"o0:A", "o10000:B", "o25000:C"}
            << QStringList{"New alarm: A", "New alarm: B", "New alarm: C"};
        QTest::newRow("an offer after the interval takes the waiting ones along")
            << QStringList{"o0:A", "o3000:B", "o4000:C", "o12000:D"}
            << QStringList{"New alarm: A", "3 new alarms"};
        // The poll at 10000 shows B and starts a new interval, so C, offered at 15000, waits until
        // 20000 and not merely until 15000.
        QTest::newRow("the sum restarts the interval")
            << QStringList{"o0:A", "o1000:B", "p10000", "o15000:C", "p19999", "p20000"}
            << QStringList{"New alarm: A", "New alarm: B", "New alarm: C"};
    }
    void sequence()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        NotifyLimiter limiter(10000);
        QStringList out;
        for (const QString &step : steps) {
            // For "o1500:B" this leaves "1500:B", which splits into the time 1500 and the name B.
            // A poll such as "p10999" has no colon, so section 0 is the whole number.
            const QString rest = step.mid(1);
            const qint64 t = rest.section(':', 0, 0).toLongLong();
            const std::optional<QString> text =
                step.startsWith('o') ? limiter.offer(rest.section(':', 1), t) : limiter.poll(t);
            if (text)
                out << *text;
        }
        QCOMPARE(out, shown);
    }

    void dueAtFollowsTheWaiting()
    {
        NotifyLimiter limiter(10000);
        QVERIFY(!limiter.dueAt());
        QVERIFY(limiter.offer("A", 500));
        QVERIFY(!limiter.dueAt()); // nothing waits
        QVERIFY(!limiter.offer("B", 700));
        // A was shown at 500, so B is due at 500 + 10000 = 10500. The time of B's own offer, 700,
        // plays no part.
        QCOMPARE(limiter.dueAt(), std::optional<qint64>(10500));
        QCOMPARE(limiter.waiting(), 1);
        QVERIFY(limiter.poll(10500));
        QVERIFY(!limiter.dueAt());
    }
};

TALVEX_TEST_CLASS(TestNotifyLimiter)
#include "tst_notifylimiter.moc"
