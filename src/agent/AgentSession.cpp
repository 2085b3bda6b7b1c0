/*
 * Runs the agent as a chain of callbacks: connect, log in, fetch the equipment lists, ask for the
 * site states, then sample the on-line boosters on a timer. Server replies reach the fleet through
 * numbered handlers, and the fleet's change signals become webhook events in post(). m_loggedIn
 * changes only in setLoggedIn and gates sampling, new connection attempts and /healthz. m_session
 * is shared with the link and the dispatcher, so the login is written there before connecting.
 * Nothing is sent until start() has loaded the catalog, opened the history and bound the metrics
 * port.
 */
#include "AgentSession.h"

#include "Backoff.h"
#include "Exposition.h"

#include "Catalog.h"
#include "HistoryStore.h"
#include "PublicU.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAgent, "talvex.agent")

using namespace ServerMessages;

// Members are built in the order the header declares them, so m_catalog and m_session must stay
// declared above the members that take them. The catalog is still empty here; start() assigns into
// the same object.
AgentSession::AgentSession(const AgentOptions &options, IWebhookTransport &transport, QObject *parent)
    : QObject(parent), m_options(options), m_link(m_session, QStringLiteral("UTF-8")),
      m_dispatch(m_session, m_catalog), m_fleet(m_catalog), m_recorder(m_catalog),
      m_sampler(m_catalog, m_dispatch, *this), m_webhooks(options.webhooks, transport)
{
    connect(&m_link, &ServerLink::logLine, this, [](const QString &text, int colour) {
        if (colour == LogColour::Red)
            qCWarning(lcAgent).noquote() << text;
        else
            qCInfo(lcAgent).noquote() << text;
    });
    connect(&m_link, &ServerLink::connectFinished, this, &AgentSession::connectFinished);
    m_dispatch.attachTo(m_link);
    // The agent shows no pages: the reply cache only has to stay small.
    m_dispatch.lstHistoryQueryPack.setLimits(16 * 1024, 16);
    connect(&m_dispatch, &DeviceDispatch::serverTextReady, this, &AgentSession::textSent);
    connect(&m_dispatch, &DeviceDispatch::answerDecoded, this, &AgentSession::answered);
    m_recorder.attach(m_dispatch);
    connect(&m_recorder, &HistoryRecorder::writeFailed, this, [this] { ++m_historyErrors; });

    m_link.registerHandler(0x09, [this](const QString &p) { loginAnswered(p); });
    m_link.registerHandler(0x16, [this](const QString &p) { reLoginAnswered(p); });
    // The list reply of an ordinary account. The fleet is loaded before the status request goes
    // out, so the site states that come back find their boosters.
    m_link.registerHandler(0x10, [this](const QString &p) {
        m_fleet.loadAccount(ParseEquipmentRows(p));
        const Message status = StatusRequest(m_options.user, false);
        if (status.ok())
            m_link.SendText(status.text);
    });
    m_link.registerHandler(0x15, [this](const QString &p) { allLists(p); });
    m_link.registerHandler(0x12, [this](const QString &p) { siteStates(p); });
    // Open queries are forgotten here, so a lost connection does not make them count as unanswered
    // later. The m_loggedIn test has to come before setLoggedIn(false). It also means that failed
    // attempts after the first loss post no further server_lost.
    connect(&m_link, &ServerLink::connectionDropped, this, [this] {
        m_awaiting.clear();
        m_dispatch.clearBackgroundQueue();
        if (m_loggedIn) {
            m_lost = true;
            post(QStringLiteral("server_lost"), nullptr);
        }
        setLoggedIn(false);
    });

    // The fleet hands out a copy in an optional. If it does not know the code, the event still
    // goes out, without booster details.
    connect(&m_fleet, &AgentFleet::onlineChanged, this, [this](const QString &code, bool online) {
        const std::optional<AgentBooster> b = m_fleet.booster(code);
        post(online ? QStringLiteral("online") : QStringLiteral("offline"), b ? &*b : nullptr);
    });
    connect(&m_fleet, &AgentFleet::alarmsChanged, this,
            [this](const QString &code, const QStringList &raised, const QStringList &cleared) {
                const std::optional<AgentBooster> b = m_fleet.booster(code);
                if (!b)
                    return;
                // Both events can follow from one change. Each carries the booster's alarm list as
                // the fleet holds it at that moment, not the codes that were raised or cleared.
                if (!raised.isEmpty())
                    post(QStringLiteral("alarm_raised"), &*b, b->alarms);
                if (!cleared.isEmpty())
                    post(QStringLiteral("alarm_cleared"), &*b, b->alarms);
            });
    connect(&m_webhooks, &WebhookQueue::failed, this, [](const QUrl &url, const QString &why) {
        qCWarning(lcAgent).noquote() << "webhook" << WebhookQueue::shownUrl(url) << "failed:" << why;
    });

    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &AgentSession::connectAndLogin);
    m_loginWait.setSingleShot(true);
    // An unanswered login counts as a failure. The link is stopped first, so the next attempt
    // starts with a new connection.
    connect(&m_loginWait, &QTimer::timeout, this, [this] {
        ++m_loginFailures;
        m_link.stopRemote();
        retryLater(QStringLiteral("the server did not answer the login"));
    });
    connect(&m_sample, &QTimer::timeout, this, [this] { sampleRound(false); });

    m_http.route("/metrics", [this] { return HttpResponse{200, Exposition::kContentType, metrics()}; });
    // Answers 503 while the agent runs without a login, so a probe can tell a live process from a
    // working one.
    m_http.route("/healthz", [this] {
        return m_loggedIn ? HttpResponse{200, "text/plain; charset=utf-8", "logged in\n"}
                          : HttpResponse{503, "text/plain; charset=utf-8", "not logged in\n"};
    });
    connect(&m_http, &HttpServer::connectionRefused, this, [this] { ++m_httpRefused; });
}

AgentSession::~AgentSession() = default;

// Everything local is set up before the server is contacted. True means only that connecting has
// begun; the login follows later and may still fail.
bool AgentSession::start(QString *error)
{
    try {
        m_catalog = LoadCatalogFile(m_options.databasePath);
    } catch (const ECatalogError &e) {
        *error = QStringLiteral("catalog %1: %2").arg(m_options.databasePath, e.text());
        return false;
    }
    // Has to wait for the catalog, which was empty when the recorder was built.
    m_recorder.loadAlarmCodes();
    const QString history =
        m_options.historyPath.isEmpty() ? HistoryStore::defaultPath() : m_options.historyPath;
    if (!m_recorder.open(history)) {
        *error = QStringLiteral("history file %1 cannot be opened").arg(history);
        return false;
    }
    QString why;
    if (!m_http.listen(m_options.listenAddress, quint16(m_options.listenPort), &why)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(m_options.listenText(), why);
        return false;
    }
    if (m_options.listensBeyondLoopback())
        qCWarning(lcAgent).noquote() << "metrics served on" << m_options.listenText()
                                     << "- reachable from other machines, without authentication";
    else
        qCInfo(lcAgent).noquote() << "metrics served on" << m_options.listenText();
    for (const QUrl &url : m_options.webhooks)
        qCInfo(lcAgent).noquote() << "webhook" << WebhookQueue::shownUrl(url);
    connectAndLogin();
    return true;
}

// Called before each connection attempt and again after a login, when the answer has told whether
// the account is a super user. For an ordinary account SuperOperateUserName is empty.
void AgentSession::applyLinkLogin()
{
    m_session.ServerTls = m_options.tls;
    m_session.ServerPort = m_options.serverPort;
    m_session.RemoteMode = true;
    m_session.OperateUserName = m_options.user;
    m_session.OperatePassword = m_options.password;
    m_session.SuperUser = m_superUser;
    m_session.SuperOperateUserName = m_superUser ? m_options.user : QString();
}

void AgentSession::connectAndLogin()
{
    // A tick while the connect is under way must not start a second one.
    if (m_connecting || m_loggedIn)
        return;
    // Set before beginConnect, because connectFinished ignores a result that arrives while this is
    // false.
    m_connecting = true;
    applyLinkLogin();
    m_link.beginConnect(m_options.serverHost);
}

void AgentSession::connectFinished(bool up)
{
    if (!m_connecting)
        return; // a reconnection of the link's own
    m_connecting = false;
    if (!up) {
        const QString refusal = m_link.lastRefusal();
        retryLater(
            QStringLiteral("cannot reach %1:%2%3")
                .arg(m_options.serverHost)
                .arg(m_options.serverPort)
                .arg(refusal.isEmpty() ? QString() : QStringLiteral(" (") + refusal + QLatin1Char(')')));
        return;
    }
    m_link.timRecPackage->start();
    const Message login = Login(m_options.user, m_options.password);
    // No retry is armed here: the user name and password do not change during the run, so the next
    // attempt would fail in the same way.
    if (!login.ok()) {
        qCCritical(lcAgent).noquote() << login.error;
        m_link.stopRemote();
        return;
    }
    m_link.SendText(login.text);
    // Stopped by either login answer, first or repeated; otherwise its timeout drops the link and
    // tries again.
    m_loginWait.start(loginAnswerMs);
}

// The delay is worked out from the previous one and kept in m_retryMs, which a successful login
// sets back to 0 so that the next trouble starts afresh. The log shows seconds: 1500 ms reads as
// 1.5 s.
void AgentSession::retryLater(const QString &why)
{
    m_retryMs = nextBackoffMs(m_retryMs, firstRetryMs, lastRetryMs);
    qCWarning(lcAgent).noquote() << why << QStringLiteral("- next attempt in %1 s").arg(m_retryMs / 1000.0);
    m_retry.start(m_retryMs);
}

void AgentSession::loginAnswered(const QString &payload)
{
    m_loginWait.stop();
    const LoginResult result = ParseLoginResult(payload);
    if (IsLoginFailure(result)) {
        ++m_loginFailures;
        m_link.stopRemote();
        retryLater(QStringLiteral("login of %1 refused: %2").arg(m_options.user, LoginResultText(result)));
        return;
    }
    // The order matters from here on: the super user flag goes into the session values, the fleet
    // gets its scope before lists arrive, and the logged-in state is set before the lists are
    // requested, because siteStates starts sampling only when logged in.
    m_superUser = result == LoginResult::SuperUser;
    applyLinkLogin();
    m_retryMs = 0;
    m_link.restartKeepConnect();
    m_fleet.setScope(m_options.serverHost + QLatin1Char(':') + QString::number(m_options.serverPort),
                     m_options.user);
    qCInfo(lcAgent).noquote() << "logged in as" << m_options.user << (m_superUser ? "(all accounts)" : "");
    setLoggedIn(true);
    requestLists();
}

// Here the link has reconnected and logged in by itself, and the agent only follows. After a
// refusal the link is stopped and the agent's own connect and back-off cycle takes over.
void AgentSession::reLoginAnswered(const QString &payload)
{
    m_loginWait.stop();
    const LoginResult result = ParseLoginResult(payload);
    if (IsLoginFailure(result)) {
        ++m_loginFailures;
        m_link.stopRemote();
        retryLater(QStringLiteral("re-login of %1 refused: %2").arg(m_options.user, LoginResultText(result)));
        return;
    }
    // The link asks for the lists again; their replies bring the status request.
    m_link.ServerCdsAgainConnectServer(payload);
    m_superUser = result == LoginResult::SuperUser;
    m_retryMs = 0;
    qCInfo(lcAgent).noquote() << "logged in again as" << m_options.user;
    setLoggedIn(true);
}

void AgentSession::setLoggedIn(bool on)
{
    // Repeated calls with the same value do nothing, so loggedInChanged and server_back come once
    // per real change.
    if (on == m_loggedIn)
        return;
    m_loggedIn = on;
    if (on) {
        // Makes the first site states after this login start a sampling round at once.
        m_sampled = false;
        // server_back is posted only after a server_lost, so the first login of a run posts
        // neither.
        if (m_lost) {
            m_lost = false;
            post(QStringLiteral("server_back"), nullptr);
        }
    } else {
        // siteStates starts the timer again after the next login.
        m_sample.stop();
    }
    emit loggedInChanged(on);
}

void AgentSession::requestLists()
{
    // A super user's lists come in two parts, and allLists asks for the second; an ordinary
    // account needs this one request.
    const Message m = m_superUser ? AllAccountsList(1) : EquipmentList(m_options.user);
    if (m.ok())
        m_link.SendText(m.text);
}

void AgentSession::allLists(const QString &payload)
{
    const Parsed<AllListsReply> r = ParseAllListsReply(payload);
    if (!r.ok())
        return;
    // Part 1 brings the booster rows, which wait in m_allBoosters while part 2, the account rows,
    // is requested. Any other part number is taken as the second, and both go into the fleet
    // together.
    if (r->part == 1) {
        m_allBoosters = ParseEquipmentRows(r->rest);
        m_link.SendText(AllAccountsList(2).text);
        return;
    }
    m_fleet.loadAll(m_allBoosters, ParseAccountRows(r->rest));
    m_allBoosters.clear();
    const Message status = StatusRequest(m_options.user, true);
    if (status.ok())
        m_link.SendText(status.text);
}

void AgentSession::siteStates(const QString &payload)
{
    const Parsed<SiteStates> states = ParseSiteStates(payload);
    if (!states.ok())
        return;
    // Applied before the round below, which picks its boosters by these on-line states.
    m_fleet.applySiteStates(states->items);
    // The first round right after the login's first site states, then one per interval.
    if (m_loggedIn && !m_sampled) {
        m_sampled = true;
        sampleRound(true);
        // Started together with the first round, so the second one comes a full interval later.
        m_sample.start(m_options.sampleSeconds * 1000);
    }
}

// The sampler gets its targets through this interface. The fleet is read at each call, so a
// booster that came on line since the last round is included.
QList<SampleTarget> AgentSession::onlineBoosters() const
{
    QList<SampleTarget> out;
    for (const AgentBooster &b : m_fleet.boosters())
        if (b.online)
            out.append({b.code, b.name, b.type});
    return out;
}

void AgentSession::sampleRound(bool first)
{
    if (!m_loggedIn)
        return;
    // Spread over the interval, never faster than the client's sampler; the first round of a
    // login at that rate, so the alarms are known soon after a start.
    const qsizetype online = std::max<qsizetype>(1, onlineBoosters().size());
    // With 600 s and 20 boosters on line the spacing is 600000 / 20 = 30000 ms. The minimum of one
    // booster above avoids a division by zero. In the first round the 0 lets the fastest allowed
    // spacing win.
    const qint64 spread = first ? 0 : qint64(m_options.sampleSeconds) * 1000 / online;
    const int fastest = 60000 / HistorySampler::kDefaultRate;
    m_dispatch.setBackgroundSpacing(int(std::max<qint64>(fastest, spread)));
    m_sampler.sampleRound();
}

void AgentSession::textSent(const QString &text)
{
    // "*01" + code + "@02" ...: a query relayed to a booster.
    if (!text.startsWith(QLatin1String("*01")))
        return;
    ++m_queries;
    // The code lies between the three-character prefix and the first @: in "*01ABC@02" the @ is at
    // 6, so 6 - 3 = 3 characters are taken, "ABC".
    const QString code = text.mid(3, text.indexOf(QLatin1Char('@')) - 3);
    // A booster still listed has not answered its previous query, so that one is counted as missed
    // now. Silence is therefore noticed only when the next query goes out, and the last one before
    // a quiet spell stays uncounted.
    if (m_awaiting.contains(code))
        ++m_noAnswer;
    m_awaiting.insert(code, QDateTime::currentSecsSinceEpoch());
}

void AgentSession::answered(const QString &code, const QString &objects)
{
    ++m_replies;
    // Does nothing when the booster was not being waited for; such an answer still counts as a
    // reply.
    m_awaiting.remove(code);
    m_fleet.noteAnswer(code, objects, QDateTime::currentDateTimeUtc());
}

// A null booster marks an event about the server itself; it carries the agent's own account.
// Otherwise the booster's account replaces it, which can be a different one under a super user
// login.
void AgentSession::post(const QString &event, const AgentBooster *booster, const QStringList &alarmCodes)
{
    WebhookEvent e;
    e.event = event;
    e.time = QDateTime::currentDateTimeUtc();
    e.account = m_options.user;
    if (booster) {
        e.code = booster->code;
        e.name = booster->name;
        e.account = booster->account;
        e.type = m_fleet.typeName(booster->type);
        // Receivers get names instead of codes; the booster's type is needed for the lookup.
        for (const QString &c : alarmCodes)
            e.alarms.append(m_fleet.parameterName(c, booster->type));
    }
    qCInfo(lcAgent).noquote() << "event" << event << e.code << e.name;
    m_webhooks.enqueue(e);
    emit eventPosted(e);
}

// A snapshot taken at each call: the webhook figures are read from the queue and the connection
// state from the link, while the rest are counted here. Nothing is reset by reading.
AgentCounters AgentSession::counters() const
{
    AgentCounters c;
    c.connected = m_link.isConnected();
    c.loggedIn = m_loggedIn;
    c.loginFailures = m_loginFailures;
    c.replies = m_replies;
    c.queries = m_queries;
    c.noAnswer = m_noAnswer;
    c.historyErrors = m_historyErrors;
    c.webhooksSent = m_webhooks.delivered();
    c.webhookFailures = m_webhooks.failures();
    c.webhooksDropped = m_webhooks.dropped();
    c.webhooksQueued = m_webhooks.queued();
    c.httpRefused = m_httpRefused;
    return c;
}

QByteArray AgentSession::metrics() const
{
    return agentMetrics(m_fleet, counters());
}
