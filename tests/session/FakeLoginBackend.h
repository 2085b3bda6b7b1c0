#pragma once
// A login backend that records what the login window asked for and answers from its fields.

#include "Catalog.h"
#include "LoginBackend.h"
#include "PublicU.h"

// What the fake records and answers with; reset by assignment between tests.
struct FakeLoginState {
    bool replyTimer = false;
    bool open = false;
    bool connectSucceeds = true;
    int connects = 0;
    int closes = 0;
    QStringList connectAddresses;
    QList<int> connectPorts; // the session's ServerPort at each connect
    QString openHost;
    QStringList sent;
    std::function<void(const QString &)> loginReply;
    bool localCom = false;
    int localComCreated = 0;
    QStringList opened;
    int comCloses = 0;
    uint8_t openStatus = 0;
    int catalogLoads = 0;
    bool catalogFails = false;
    QStringList ports{"COM1", "COM3"};
    QString logoPosition;
    QStringList logoWrites;
    // With connectHangs no answer comes until finishConnect() is called.
    bool connectHangs = false;
    bool connecting = false;
    int connectCancels = 0;
};

class FakeLoginBackend : public LoginBackend, public FakeLoginState
{
public:
    void reset() { static_cast<FakeLoginState &>(*this) = FakeLoginState(); }
    // The session whose port each connect records; the test sets it with the window's.
    const SessionState *session = nullptr;

    void setReplyTimerEnabled(bool enabled) override { replyTimer = enabled; }
    bool serverOpen() const override { return open; }
    QString serverHost() const override { return openHost; }
    void beginConnect(const QString &address) override
    {
        ++connects;
        connectAddresses << address;
        connectPorts << (session ? session->ServerPort : 0);
        openHost = address;
        connecting = true;
        if (!connectHangs)
            finishConnect(connectSucceeds);
    }
    void finishConnect(bool ok)
    {
        connecting = false;
        open = ok;
        emit connectFinished(ok);
    }
    void cancelConnect() override
    {
        if (connecting)
            ++connectCancels;
        connecting = false;
    }
    void closeServer() override
    {
        ++closes;
        open = false;
    }
    void sendServerText(const QString &text) override { sent << text; }
    void setLoginReplyHandler(std::function<void(const QString &)> handler) override { loginReply = handler; }
    bool localComExists() const override { return localCom; }
    void createLocalCom() override
    {
        ++localComCreated;
        localCom = true;
    }
    void OpenCom(const QString &port) override
    {
        opened << port;
        if (localCom)
            emit channelOpened(port == "Close" ? 1 : openStatus);
    }
    void CloseCom() override { ++comCloses; }
    void LoadLocalParameterList() override
    {
        ++catalogLoads;
        if (catalogFails)
            throw ECatalogError("Catalog broken");
    }
    QStringList GetComPortList() override { return ports; }
    QString readLogoPosition() override { return logoPosition; }
    void writeLogoPosition(const QString &value) override { logoWrites << value; }
};
