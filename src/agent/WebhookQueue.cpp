/*
 * Delivers events as JSON over HTTP, with a separate queue and retry timer for each receiver.
 * enqueue serialises an event once and appends it to every queue; pump posts the front body, and
 * the transport's callback decides whether that body is removed and the next one sent, or kept for
 * another try after a pause. The transport turns the HTTP status into that decision. It is held by
 * reference, so it must outlive the queue's use of it.
 */
#include "WebhookQueue.h"

#include "Backoff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <deque>

QByteArray WebhookEvent::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("event"), event);
    // Sent in UTC and without milliseconds: 14:00:05 at two hours ahead of UTC goes out as
    // 12:00:05Z.
    o.insert(QStringLiteral("time"), time.toUTC().toString(Qt::ISODate));
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("account"), account);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("alarms"), QJsonArray::fromStringList(alarms));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct WebhookQueue::Receiver {
    QUrl url;
    // The front body stays here while it is posted and leaves only when delivered or rejected, so
    // a retry sends the same one again.
    std::deque<QByteArray> bodies;
    bool posting = false;
    int pauseMs = 0; // the next retry's pause; 0 after a delivery
    QTimer retry;
};

WebhookQueue::WebhookQueue(const QList<QUrl> &urls, IWebhookTransport &transport, QObject *parent)
    : QObject(parent), m_transport(transport)
{
    for (const QUrl &url : urls) {
        auto r = std::make_unique<Receiver>();
        r->url = url;
        r->retry.setSingleShot(true);
        // The pointer stays good when m_receivers grows: the vector moves the unique_ptr, not the
        // Receiver, and nothing takes one out before the queue ends.
        Receiver *raw = r.get();
        connect(&r->retry, &QTimer::timeout, this, [this, raw] { pump(*raw); });
        m_receivers.push_back(std::move(r));
    }
}

WebhookQueue::~WebhookQueue() = default;

QString WebhookQueue::shownUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString WebhookQueue::checkUrl(const QUrl &url)
{
    if (!url.isValid())
        return QStringLiteral("not a valid URL: ") + url.errorString();
    if (url.scheme() != QLatin1String("http"))
        return QStringLiteral("only http:// URLs are accepted, not %1").arg(shownUrl(url));
    if (url.host().isEmpty())
        return QStringLiteral("no host in %1").arg(shownUrl(url));
    return {};
}

int WebhookQueue::queued() const
{
    // An event counts once for each receiver still holding it, the body being posted included.
    int n = 0;
    for (const auto &r : m_receivers)
        n += int(r->bodies.size());
    return n;
}

void WebhookQueue::enqueue(const WebhookEvent &event)
{
    const QByteArray body = event.toJson();
    for (const auto &r : m_receivers) {
        // The one being posted stays; the oldest waiting behind it goes.
        if (int(r->bodies.size()) >= kMaxQueued) {
            // With 100 bodies and a post under way, index 1 goes, because the callback will pop
            // the front. During a retry pause nothing is under way and index 0 goes.
            r->bodies.erase(r->bodies.begin() + (r->posting ? 1 : 0));
            ++m_dropped;
        }
        r->bodies.push_back(body);
        // A running retry timer will pump by itself; starting here as well would let each new
        // event cut the pause short.
        if (!r->posting && !r->retry.isActive())
            pump(*r);
    }
}

void WebhookQueue::pump(Receiver &r)
{
    if (r.posting || r.bodies.empty())
        return;
    r.posting = true;
    Receiver *raw = &r;
    // The callback may come after the queue is gone. raw belongs to the queue, so self has to be
    // tested before raw is touched.
    const QPointer<WebhookQueue> self(this);
    m_transport.post(r.url, r.bodies.front(),
                     [this, self, raw](IWebhookTransport::Outcome outcome, const QString &why) {
                         if (!self)
                             return;
                         raw->posting = false;
                         if (outcome == IWebhookTransport::Outcome::Retry) {
                             ++m_failures;
                             emit failed(raw->url, why);
                             // With the default limits the pauses run 1000, 2000, 4000 and so on
                             // to 32000, then stay at 60000.
                             raw->pauseMs = nextBackoffMs(raw->pauseMs, firstRetryMs, lastRetryMs);
                             raw->retry.start(raw->pauseMs);
                             return;
                         }
                         // A rejected body is removed like a delivered one, so it cannot block
                         // those behind it. m_failures counts tries, not events: two retries and
                         // then a delivery add two failures and one delivery.
                         raw->bodies.pop_front();
                         raw->pauseMs = 0;
                         if (outcome == IWebhookTransport::Outcome::Delivered) {
                             ++m_delivered;
                             emit deliveredOne(raw->url);
                         } else {
                             ++m_failures;
                             emit failed(raw->url, why);
                         }
                         // A slot on the signals above may have enqueued and so started the next
                         // post already; pump then returns at its posting test.
                         pump(*raw);
                     });
}

NetworkWebhookTransport::NetworkWebhookTransport() : m_manager(new QNetworkAccessManager) {}

NetworkWebhookTransport::~NetworkWebhookTransport()
{
    // Posts still under way end without calling back into a queue that may be gone.
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>())
        reply->disconnect();
    delete m_manager;
}

void NetworkWebhookTransport::post(const QUrl &url, const QByteArray &body,
                                   std::function<void(Outcome, QString)> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_manager->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        // Without an HTTP answer, as after a failed connection, the attribute is unset and the
        // status becomes 0, which leads to a retry with the network error as the reason.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
            done(Outcome::Delivered, {});
            return;
        }
        const QString why = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        // 404 is final, while 408, 429, 500 and an unfollowed 302 are tried again.
        const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
        done(refused ? Outcome::Rejected : Outcome::Retry, why);
    });
}
