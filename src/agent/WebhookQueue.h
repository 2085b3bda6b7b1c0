#pragma once
// Fleet events posted as JSON to the configured receivers: one queue per receiver (a dead one
// holds up no other), in order, one post at a time, retried with a growing pause, at most
// kMaxQueued waiting (the oldest is dropped first and counted).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

struct WebhookEvent {
    QString event; // alarm_raised, alarm_cleared, offline, online, server_lost, server_back
    QDateTime time;
    QString code, name, account, type;
    QStringList alarms; // parameter names
    QByteArray toJson() const;
};

// Posts one body; done(outcome) once it is known. Retry: try again later; Rejected: the receiver
// refused this event for good (a 4xx answer other than 408 and 429).
class IWebhookTransport
{
public:
    enum class Outcome { Delivered, Retry, Rejected };
    virtual ~IWebhookTransport() = default;
    virtual void post(const QUrl &url, const QByteArray &body,
                      std::function<void(Outcome, QString)> done) = 0;
};

class WebhookQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 100;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 60000;

    WebhookQueue(const QList<QUrl> &urls, IWebhookTransport &transport, QObject *parent = nullptr);
    ~WebhookQueue() override;

    // The receivers' URLs as logged: without user information.
    static QString shownUrl(const QUrl &url);
    // Refused: anything but an http URL with a host. Returns why; empty when accepted.
    static QString checkUrl(const QUrl &url);

    void enqueue(const WebhookEvent &event);

    quint64 delivered() const { return m_delivered; }
    quint64 failures() const { return m_failures; }
    quint64 dropped() const { return m_dropped; }
    int queued() const;

    // Tests shorten these.
    int firstRetryMs = kFirstRetryMs;
    int lastRetryMs = kLastRetryMs;

signals:
    void deliveredOne(const QUrl &url);
    void failed(const QUrl &url, const QString &why);

private:
    struct Receiver;
    void pump(Receiver &r);

    IWebhookTransport &m_transport;
    std::vector<std::unique_ptr<Receiver>> m_receivers;
    quint64 m_delivered = 0;
    quint64 m_failures = 0;
    quint64 m_dropped = 0;
};

class QNetworkAccessManager;

// Over HTTP with a time-out; redirects are not followed, so nothing goes to another address.
class NetworkWebhookTransport : public IWebhookTransport
{
public:
    static constexpr int kTimeoutMs = 10000;
    NetworkWebhookTransport();
    ~NetworkWebhookTransport() override;
    void post(const QUrl &url, const QByteArray &body, std::function<void(Outcome, QString)> done) override;

private:
    QNetworkAccessManager *m_manager;
};
