#pragma once
// The client's session: its values (SessionState) and its catalog, which every window and link
// of the run reads through a reference, and the session side of the main window: its host (the
// settings, the login window's texts), the login window and its backend over the window's
// links, Change User.

#include "Catalog.h"
#include "ClientSettings.h"
#include "IMainHost.h"
#include "LinkLoginBackend.h"
#include "PublicU.h"
#include "TfrmLogin.h"

#include <memory>

class ISessionWindow;

class ClientSession : public IMainHost
{
public:
    ClientSession();
    ~ClientSession() override;

    // The one set of session values, the one catalog and the one settings file of the run; made
    // before the windows that take them.
    SessionState &state() { return m_state; }
    Catalog &catalog() { return m_catalog; }
    ClientSettings &settings() { return m_settings; }

    // Becomes the window's host, reads its settings (settings() must be open)
    // and makes the login window over its links. One window at a time: a second attach is ignored
    // until the first window has gone (mainWindowGone), taking the login window and its backend.
    void attach(ISessionWindow &window);

    // From attach until the window goes.
    LinkLoginBackend &backend() { return *m_backend; }
    TfrmLogin &login() { return *m_login; }

    // IMainHost
    QString readSetting(const QString &key, const QString &def) const override;
    void writeSetting(const QString &key, const QString &value) override;
    QString loginServerAddress() const override;
    QString loginComPort() const override;
    void closeLocalCom() override;
    void openLocalCom(const QString &port) override;
    void runLogin() override;
    void changeUser() override;
    void releaseSettings() override;
    void mainWindowGone() override;

private:
    SessionState m_state;
    Catalog m_catalog;
    ClientSettings m_settings;
    ISessionWindow *m_window = nullptr;
    std::unique_ptr<LinkLoginBackend> m_backend;
    std::unique_ptr<TfrmLogin> m_login;
};
