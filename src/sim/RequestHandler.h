#pragma once
// Answers the requests of one client connection from the data file and the virtual boosters.

#include "SimMessage.h"

#include <QString>
#include <QStringList>

class SimStore;
class BoosterFleet;
class VirtualBooster;

struct SimSession {
    int id = 0;
    bool loggedIn = false;
    QString user;
    bool super = false;
    // Which site states the connection asked for ("00" one account, "01" all); empty: none yet.
    QString statusMode;
    QString statusUser;

    // The connection may act on this account's data.
    bool mayUse(const QString &account) const { return loggedIn && (super || account == user); }
};

// The other connections, as far as a request acts on them.
class SessionControl
{
public:
    virtual ~SessionControl() = default;
    // Closes every connection logged in to account, each with a log line; how many there were.
    virtual int endSessions(const QString &account, const QString &why) = 0;
};

class RequestHandler
{
public:
    RequestHandler(SimStore &store, BoosterFleet &fleet) : m_store(store), m_fleet(fleet) {}

    // Without one, a suspension ends no session (a handler tested alone).
    void setSessionControl(SessionControl *control) { m_sessions = control; }

    void setMaxPackage(int bytes) { m_maxPackage = bytes; }
    int maxPackage() const { return m_maxPackage; }

    // The complete reply messages to one request (none for requests without reply and for
    // refused ones; refusals are logged).
    QStringList handle(SimSession &session, const SimRequest &request);

    // Reply 12 for what the session asked for; "" when it has not asked.
    QString siteStates(const SimSession &session) const;
    // Reply 01 carrying a booster's frame (true frame, escaped here).
    static QString relayReply(const VirtualBooster &booster, const QString &name, const QString &trueFrame);
    // The request text as it may be logged: passwords masked.
    static QString loggable(const SimRequest &request);

private:
    QStringList login(SimSession &s, const SimRequest &r);
    QStringList relay(SimSession &s, const QString &body);
    QStringList statusRequest(SimSession &s, const QString &body);
    void refuse(const SimSession &s, const SimRequest &r, const QString &why) const;

    SimStore &m_store;
    BoosterFleet &m_fleet;
    SessionControl *m_sessions = nullptr;
    int m_maxPackage = 500;
    uint16_t m_commandSerial = 0;
};
