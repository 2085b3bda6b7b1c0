#pragma once
// What GET /metrics shows: the server link, the fleet and the agent's own counters.

#include <QByteArray>
#include <QtGlobal>

class AgentFleet;

struct AgentCounters {
    bool connected = false;
    bool loggedIn = false;
    quint64 loginFailures = 0;
    quint64 replies = 0;       // booster answers decoded
    quint64 queries = 0;       // queries relayed to boosters
    quint64 noAnswer = 0;      // queried boosters that had not answered by their next query
    quint64 historyErrors = 0; // history writes that failed
    quint64 webhooksSent = 0;
    quint64 webhookFailures = 0;
    quint64 webhooksDropped = 0;
    int webhooksQueued = 0;
    quint64 httpRefused = 0; // connections turned away at the limit
};

QByteArray agentMetrics(const AgentFleet &fleet, const AgentCounters &counters);
