#pragma once
// The login window's backend over the real links: the main window's server link and device
// dispatch, the serial link it creates once, and the data module.

#include "LoginBackend.h"

#include <QString>
#include <memory>

class Catalog;
class ClientSettings;
class QTimer;
class ServerLink;
class DeviceDispatch;
class TLocalCom;
struct SessionState;

class LinkLoginBackend : public LoginBackend
{
    Q_OBJECT
public:
    // session: what the serial link sets as it identifies a booster; catalog: loaded at each
    // login, its store keeps the logo position; settings: the serial link's "BaudRate". All five
    // outlive the backend.
    LinkLoginBackend(SessionState &session, Catalog &catalog, const ClientSettings &settings, ServerLink &link,
                     DeviceDispatch &dispatch);
    ~LinkLoginBackend() override;

    // Local mode: a cable pulled and plugged back in. The link keeps trying the same port name
    // and identifies the booster again by itself; the backend logs each step and says what the
    // status bar shows meanwhile (serialStatus).
    static constexpr int kReplugPollMs = 2000;
    bool waitingForPort() const { return m_replug != Replug::None; }
    QTimer *replugTimer() const { return m_replugTimer; }

    void setReplyTimerEnabled(bool enabled) override;
    bool serverOpen() const override;
    QString serverHost() const override;
    void beginConnect(const QString &host) override;
    void cancelConnect() override;
    void closeServer() override;
    QString serverEncryption() const override;
    QString serverRefusal() const override;
    void sendServerText(const QString &text) override;
    void setLoginReplyHandler(std::function<void(const QString &)> handler) override;
    bool localComExists() const override { return m_localCom != nullptr; }
    void createLocalCom() override;
    void OpenCom(const QString &port) override;
    void CloseCom() override;
    void LoadLocalParameterList() override;
    QStringList GetComPortList() override;
    QString readLogoPosition() override;
    void writeLogoPosition(const QString &value) override;

    // The serial link of the run, created at the first local login (nullptr until then).
    TLocalCom *localCom() const { return m_localCom.get(); }

signals:
    // The communication log (the serial link's lines and the backend's own).
    void logLine(const QString &text, int colour);
    // Booster identified or lost on the serial link (the pages show its page).
    void ComEquipmentWin(const QString &equipmentType, const QString &equipmentCode);
    // What the status bar shows while the port is away ("Serial: waiting for PORT"); empty when
    // the booster is back.
    void serialStatus(const QString &status);

private:
    enum class Replug { None, Waiting, Reopened };
    void comEquipmentWin(const QString &type, const QString &code);
    void replugPoll();

    Replug m_replug = Replug::None;
    QString m_comPort; // as the operator chose it
    QTimer *m_replugTimer = nullptr;

    SessionState &m_session;
    const ClientSettings &m_settings;
    Catalog &m_catalog;
    ServerLink &m_link;
    DeviceDispatch &m_dispatch;
    std::unique_ptr<TLocalCom> m_localCom;
};
