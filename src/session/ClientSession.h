#pragma once
// Ties the session layer to the main window: its host (the settings, the login window's texts),
// the login window and its backend over the main window's links, Change User.

#include "IMainHost.h"
#include "LinkLoginBackend.h"
#include "TfrmLogin.h"

class TfrmMain;

class ClientSession : public IMainHost
{
public:
    // FParamIni must be open (OpenClientSettings). Becomes the main window's host and reads its
    // settings; the main window must outlive the session.
    explicit ClientSession(TfrmMain &main);
    ~ClientSession() override;

    TfrmMain &main() { return m_main; }
    LinkLoginBackend &backend() { return m_backend; }
    TfrmLogin &login() { return m_login; }

    // IMainHost
    QString readSetting(const QString &key, const QString &def) const override;
    void writeSetting(const QString &key, const QString &value) override;
    QString loginServerAddress() const override;
    QString loginComPort() const override;
    void closeLocalCom() override { m_backend.CloseCom(); }
    void openLocalCom(const QString &port) override { m_backend.OpenCom(port); }

private:
    TfrmMain &m_main;
    LinkLoginBackend m_backend;
    TfrmLogin m_login;
};
