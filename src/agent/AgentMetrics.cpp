#include "AgentMetrics.h"

#include "AgentFleet.h"
#include "Exposition.h"

QByteArray agentMetrics(const AgentFleet &fleet, const AgentCounters &c)
{
    using Type = ExpositionWriter::Type;
    ExpositionWriter w;
    w.family(QStringLiteral("talvex_server_connected"),
             QStringLiteral("1 while the connection to the management server is up."), Type::Gauge);
    w.sample(c.connected ? 1 : 0);
    w.family(QStringLiteral("talvex_agent_logged_in"),
             QStringLiteral("1 while the agent's account is logged in on the server."), Type::Gauge);
    w.sample(c.loggedIn ? 1 : 0);
    w.family(QStringLiteral("talvex_login_failures_total"),
             QStringLiteral("Logins and re-logins the server refused or did not answer."), Type::Counter);
    w.sample(double(c.loginFailures));

    const QList<AgentBooster> boosters = fleet.boosters();
    const auto ident = [&fleet](const AgentBooster &b) {
        return MetricLabels{{QStringLiteral("code"), b.code},
                            {QStringLiteral("name"), b.name},
                            {QStringLiteral("account"), b.account},
                            {QStringLiteral("type"), fleet.typeName(b.type)}};
    };
    w.family(QStringLiteral("talvex_booster_online"), QStringLiteral("1 while the booster is on line."),
             Type::Gauge);
    for (const AgentBooster &b : boosters)
        w.sample(ident(b), b.online ? 1 : 0);
    w.family(QStringLiteral("talvex_booster_alarm"),
             QStringLiteral("1 while the booster's answers report at least one parameter in alarm."),
             Type::Gauge);
    for (const AgentBooster &b : boosters)
        w.sample(ident(b), b.alarms.isEmpty() ? 0 : 1);
    w.family(QStringLiteral("talvex_booster_alarm_active"),
             QStringLiteral("One series per parameter in alarm, by the booster's last answers."),
             Type::Gauge);
    for (const AgentBooster &b : boosters)
        for (const QString &code : b.alarms)
            w.sample({{QStringLiteral("code"), b.code},
                      {QStringLiteral("parameter"), fleet.parameterName(code, b.type)}},
                     1);
    w.family(QStringLiteral("talvex_booster_value"),
             QStringLiteral("Measured values of the booster's last answer that carried any."), Type::Gauge);
    for (const AgentBooster &b : boosters)
        for (const AgentValue &v : b.values)
            w.sample({{QStringLiteral("code"), b.code},
                      {QStringLiteral("parameter"), v.name},
                      {QStringLiteral("unit"), v.unit}},
                     v.value);
    w.family(QStringLiteral("talvex_booster_last_answer_timestamp_seconds"),
             QStringLiteral("When the booster last answered, seconds since 1970 UTC."), Type::Gauge);
    for (const AgentBooster &b : boosters)
        if (b.lastAnswer.isValid())
            w.sample({{QStringLiteral("code"), b.code}}, double(b.lastAnswer.toMSecsSinceEpoch()) / 1000.0);

    int online = 0, alarm = 0;
    for (const AgentBooster &b : boosters) {
        online += b.online ? 1 : 0;
        alarm += b.alarms.isEmpty() ? 0 : 1;
    }
    w.family(QStringLiteral("talvex_boosters"), QStringLiteral("Boosters of the account by state."),
             Type::Gauge);
    w.sample({{QStringLiteral("state"), QStringLiteral("online")}}, online);
    w.sample({{QStringLiteral("state"), QStringLiteral("offline")}}, double(boosters.size() - online));
    w.sample({{QStringLiteral("state"), QStringLiteral("alarm")}}, alarm);

    w.family(QStringLiteral("talvex_agent_replies_total"), QStringLiteral("Booster answers decoded."),
             Type::Counter);
    w.sample(double(c.replies));
    w.family(QStringLiteral("talvex_agent_queries_total"),
             QStringLiteral("Status queries relayed to boosters."), Type::Counter);
    w.sample(double(c.queries));
    w.family(QStringLiteral("talvex_agent_errors_total"),
             QStringLiteral("Errors: a queried booster that had not answered by its next query (no_answer), "
                            "a history write that failed (history_write)."),
             Type::Counter);
    w.sample({{QStringLiteral("kind"), QStringLiteral("no_answer")}}, double(c.noAnswer));
    w.sample({{QStringLiteral("kind"), QStringLiteral("history_write")}}, double(c.historyErrors));
    w.family(QStringLiteral("talvex_agent_webhooks_sent_total"), QStringLiteral("Webhook posts delivered."),
             Type::Counter);
    w.sample(double(c.webhooksSent));
    w.family(QStringLiteral("talvex_agent_webhook_failures_total"),
             QStringLiteral("Webhook posts that failed (each retry counts)."), Type::Counter);
    w.sample(double(c.webhookFailures));
    w.family(QStringLiteral("talvex_agent_webhooks_dropped_total"),
             QStringLiteral("Webhook events dropped because a receiver's queue was full."), Type::Counter);
    w.sample(double(c.webhooksDropped));
    w.family(QStringLiteral("talvex_agent_webhooks_queued"), QStringLiteral("Webhook events waiting."),
             Type::Gauge);
    w.sample(c.webhooksQueued);
    w.family(QStringLiteral("talvex_agent_http_refused_total"),
             QStringLiteral("Metrics connections turned away at the connection limit."), Type::Counter);
    w.sample(double(c.httpRefused));
    return w.text();
}
