#pragma once
// Ties the session layer to the main window: the settings hooks, the login window and its
// backend over the main window's links, Change User.

#include "TLinkLoginBackend.h"
#include "TfrmLogin.h"

class TfrmMain;

class TClientSession
{
public:
    // FParamIni must be open (OpenClientSettings). Fills the main window's settings and login
    // hooks and reads its settings.
    explicit TClientSession(TfrmMain &main);
    ~TClientSession();

    TfrmMain &main() { return m_main; }
    TLinkLoginBackend &backend() { return m_backend; }
    TfrmLogin &login() { return m_login; }

private:
    TfrmMain &m_main;
    TLinkLoginBackend m_backend;
    TfrmLogin m_login;
};
