/*
 * Connects the main window to the settings store, the login window and the login backend. The
 * order of construction matters: withSettings runs while the first member is initialised, then the
 * backend is built over the main window's links, then the login window, which reads settings and
 * uses the backend in its constructor. Control later flows back through hooks that the main window
 * calls.
 */
#include "TClientSession.h"

#include "ClientSettings.h"
#include "TServerLink.h"
#include "TfrmMain.h"

#include <QColor>

namespace
{

// The main window's settings hooks must be in place before the login window reads them.
TfrmMain &withSettings(TfrmMain &main)
{
    main.readSetting = [](const QString &key, const QString &def) { return ReadSetting(key, def); };
    main.writeSetting = [](const QString &key, const QString &value) { WriteSetting(key, value); };
    main.onReleaseSettings = [] { ReleaseClientSettings(); };
    main.LoadSettings();
    main.serverLink().setWireEncoding(ReadSetting(QStringLiteral("WireEncoding"), QString()));
    return main;
}

} // namespace

TClientSession::TClientSession(TfrmMain &main)
    : m_main(withSettings(main)), m_backend(
                                      main.serverLink(), main.deviceDispatch(),
                                      [&main](const QString &text, int colour) {
                                          main.CommInfoHint(text, QColor::fromRgb(static_cast<QRgb>(colour)));
                                      },
                                      [&main](const QString &text) { main.SendServerText(text); }),
      m_login(m_backend)
{
    // The same dialog object is run again on each call, so its fields keep their contents between
    // logins.
    main.onShowLogin = [this] { m_login.exec(); };
    main.loginServerAddress = [this] { return m_login.serverAddress(); };
    main.loginComPort = [this] { return m_login.comPortText(); };
    main.onChangeUser = [this] { m_login.FocusUserName = true; };
}

TClientSession::~TClientSession()
{
    // These hooks capture this and the main window outlives the session, so they are emptied here.
    // The settings hooks capture nothing and stay in place.
    m_main.onShowLogin = nullptr;
    m_main.loginServerAddress = nullptr;
    m_main.loginComPort = nullptr;
    m_main.onChangeUser = nullptr;
}
