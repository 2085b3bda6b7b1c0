// The webhook queue over a recording transport: order, retries with a growing pause, the bound
// with the oldest dropped, refusals; and the JSON of an event.
#include "TestRegistry.h"
#include "WebhookQueue.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace
{
using Outcome = IWebhookTransport::Outcome;

// Holds every post until the test answers it.
struct HeldTransport : IWebhookTransport {
    struct Post {
        QUrl url;
        QByteArray body;
        std::function<void(Outcome, QString)> done;
        qint64 at;
    };
    QList<Post> posts;
    QElapsedTimer clock;
    HeldTransport() { clock.start(); }
    void post(const QUrl &url, const QByteArray &body, std::function<void(Outcome, QString)> done) override
    {
        posts.append({url, body, std::move(done), clock.elapsed()});
    }
    void answer(int i, Outcome o)
    {
        posts[i].done(o, o == Outcome::Delivered ? QString() : QStringLiteral("HTTP 500"));
    }
};

WebhookEvent makeEvent(const QString &code)
{
    return {QStringLiteral("alarm_raised"),
            QDateTime::fromSecsSinceEpoch(1798848000, Qt::UTC),
            code,
            QStringLiteral("Alpha"),
            QStringLiteral("demo"),
            QStringLiteral("Stratt5"),
            {QStringLiteral("Over Power")}};
}

QString codeOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object().value("code").toString();
}
} // namespace

class TestWebhookQueue : public QObject
{
    Q_OBJECT
private slots:
    void json()
    {
        const QJsonObject o = QJsonDocument::fromJson(makeEvent("A1").toJson()).object();
        QCOMPARE(o.value("event").toString(), QString("alarm_raised"));
        QCOMPARE(o.value("time").toString(), QString("2027-01-02T00:00:00Z"));
        QCOMPARE(o.value("code").toString(), QString("A1"));
        QCOMPARE(o.value("name").toString(), QString("Alpha"));
        QCOMPARE(o.value("account").toString(), QString("demo"));
        QCOMPARE(o.value("type").toString(), QString("Stratt5"));
        QCOMPARE(o.value("alarms").toArray(), QJsonArray{"Over Power"});
    }

    void urls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http") << "http://127.0.0.1:8080/hook" << true;
        QTest::newRow("http with name") << "http://alerts.example.org/talvex" << true;
        QTest::newRow("https") << "https://alerts.example.org/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("not a URL") << "http://exa mple/" << false;
    }
    void urls()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(WebhookQueue::checkUrl(QUrl(url, QUrl::StrictMode)).isEmpty(), accepted);
    }

    void shownUrlHidesUserInfo()
    {
        QCOMPARE(WebhookQueue::shownUrl(QUrl("http://bot:s3cret@example.org/x")),
                 QString("http://example.org/x"));
    }

    // In order, one at a time per receiver; a dead receiver holds up no other.
    void inOrderPerReceiver()
    {
        HeldTransport t;
        WebhookQueue q({QUrl("http://a/"), QUrl("http://b/")}, t);
        q.enqueue(makeEvent("1"));
        q.enqueue(makeEvent("2"));
        QCOMPARE(t.posts.size(), 2); // the first event to each receiver
        QCOMPARE(q.queued(), 4);
        t.answer(1, Outcome::Delivered); // b takes 1, then gets 2
        QCOMPARE(t.posts.size(), 3);
        QCOMPARE(t.posts[2].url, QUrl("http://b/"));
        QCOMPARE(codeOf(t.posts[2].body), QString("2"));
        t.answer(2, Outcome::Delivered);
        QCOMPARE(q.delivered(), 2u);
        QCOMPARE(q.queued(), 2); // a still holds both
    }

    void retriesWithGrowingPause()
    {
        HeldTransport t;
        WebhookQueue q({QUrl("http://a/")}, t);
        q.firstRetryMs = 50;
        q.lastRetryMs = 200;
        QSignalSpy failed(&q, &WebhookQueue::failed);
        q.enqueue(makeEvent("1"));
        for (int attempt = 0; attempt < 4; ++attempt) {
            QTRY_COMPARE(t.posts.size(), attempt + 1);
            t.answer(attempt, Outcome::Retry);
        }
        QTRY_COMPARE(t.posts.size(), 5);
        QCOMPARE(q.failures(), 4u);
        QCOMPARE(failed.size(), 4);
        // 50, 100, 200, 200 ms apart (at least).
        const QList<int> least{50, 100, 200, 200};
        for (int i = 0; i < least.size(); ++i)
            QVERIFY2(t.posts[i + 1].at - t.posts[i].at >= least[i] - 5, qPrintable(QString::number(i)));
        QCOMPARE(codeOf(t.posts.last().body), QString("1")); // the same event again
        t.answer(4, Outcome::Delivered);
        QCOMPARE(q.delivered(), 1u);
        QCOMPARE(q.queued(), 0);
        // After a delivery the pause starts small again.
        q.enqueue(makeEvent("2"));
        t.answer(5, Outcome::Retry);
        QElapsedTimer since;
        since.start();
        QTRY_COMPARE(t.posts.size(), 7);
        QVERIFY(since.elapsed() < 190);
    }

    void refusedEventIsNotRetried()
    {
        HeldTransport t;
        WebhookQueue q({QUrl("http://a/")}, t);
        q.enqueue(makeEvent("1"));
        q.enqueue(makeEvent("2"));
        t.answer(0, Outcome::Rejected);
        QCOMPARE(t.posts.size(), 2);
        QCOMPARE(codeOf(t.posts[1].body), QString("2"));
        QCOMPARE(q.failures(), 1u);
    }

    void boundDropsOldest()
    {
        HeldTransport t;
        WebhookQueue q({QUrl("http://a/")}, t);
        for (int i = 0; i < WebhookQueue::kMaxQueued + 5; ++i)
            q.enqueue(makeEvent(QString::number(i)));
        QCOMPARE(q.queued(), WebhookQueue::kMaxQueued);
        QCOMPARE(q.dropped(), 5u);
        // The one under way stays; events 1..5 went; the rest follow in order.
        t.answer(0, Outcome::Delivered);
        QCOMPARE(codeOf(t.posts[1].body), QString("6"));
        for (int i = 1; i < WebhookQueue::kMaxQueued; ++i)
            t.answer(i, Outcome::Delivered);
        QCOMPARE(codeOf(t.posts.last().body), QString::number(WebhookQueue::kMaxQueued + 4));
        QCOMPARE(q.queued(), 0);
    }
};

TALVEX_TEST_CLASS(TestWebhookQueue)
#include "tst_Webhook.moc"
