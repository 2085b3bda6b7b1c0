#pragma once
// talvex-agent's run: the server link with its login, re-login and back-off, the equipment
// lists and site states into the fleet, the status sampling into the history, the events to
// the webhooks and the metrics server.

#include "AgentFleet.h"
#include "AgentMetrics.h"
#include "AgentOptions.h"
#include "Catalog.h"
#include "DeviceDispatch.h"
#include "HistoryRecorder.h"
#include "HistorySampler.h"
#include "HttpServer.h"
#include "ServerLink.h"
#include "WebhookQueue.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

class AgentSession : public QObject, private ISampleTargets
{
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 60000;
    static constexpr int kLoginAnswerMs = 15000;

    AgentSession(const AgentOptions &options, IWebhookTransport &transport, QObject *parent = nullptr);
    ~AgentSession() override;

    // Loads the catalog, opens the history, binds the metrics server and starts connecting;
    // false with *error when one of the first three fails.
    bool start(QString *error);

    bool loggedIn() const { return m_loggedIn; }
    quint16 httpPort() const { return m_http.port(); }
    AgentCounters counters() const;
    QByteArray metrics() const;
    const AgentFleet &fleet() const { return m_fleet; }
    ServerLink &link() { return m_link; }

    // Tests shorten these.
    int firstRetryMs = kFirstRetryMs;
    int lastRetryMs = kLastRetryMs;
    int loginAnswerMs = kLoginAnswerMs;

signals:
    void loggedInChanged(bool loggedIn);
    void eventPosted(const WebhookEvent &event);

private:
    QList<SampleTarget> onlineBoosters() const override;

    // The link reads the login for its automatic re-login from the session values.
    void applyLinkLogin();
    void connectAndLogin();
    void connectFinished(bool up);
    void retryLater(const QString &why);
    void loginAnswered(const QString &payload);
    void reLoginAnswered(const QString &payload);
    void setLoggedIn(bool on);
    void requestLists();
    void siteStates(const QString &payload);
    void allLists(const QString &payload);
    void sampleRound(bool first);
    void answered(const QString &code, const QString &objects);
    void textSent(const QString &text);
    void post(const QString &event, const AgentBooster *booster, const QStringList &alarmCodes = {});

    AgentOptions m_options;
    Catalog m_catalog; // its own, loaded by start()
    // The agent's own session values, which its link and dispatch read.
    SessionState m_session;
    ServerLink m_link;
    DeviceDispatch m_dispatch;
    AgentFleet m_fleet;
    HistoryRecorder m_recorder;
    HistorySampler m_sampler;
    WebhookQueue m_webhooks;
    HttpServer m_http;

    QTimer m_retry;
    QTimer m_loginWait;
    QTimer m_sample;
    int m_retryMs = 0;
    bool m_connecting = false;
    bool m_loggedIn = false;
    bool m_lost = false;    // the logged-in session's connection went; server_back follows
    bool m_sampled = false; // a round ran since the login
    bool m_superUser = false;
    QList<ServerMessages::EquipmentRow> m_allBoosters; // reply 15 part 1, until part 2 comes
    QHash<QString, qint64> m_awaiting;                 // queried boosters -> when, until they answer

    quint64 m_loginFailures = 0;
    quint64 m_replies = 0;
    quint64 m_queries = 0;
    quint64 m_noAnswer = 0;
    quint64 m_historyErrors = 0;
    quint64 m_httpRefused = 0;
};
