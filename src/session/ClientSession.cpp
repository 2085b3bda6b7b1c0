#include "ClientSession.h"

#include "ClientSettings.h"
#include "ServerLink.h"
#include "TfrmMain.h"

#include <QColor>

namespace
{

// The main window's settings must be read before the login window reads its own.
TfrmMain &withSettings(TfrmMain &main, IMainHost *host)
{
    main.setHost(host);
    main.LoadSettings();
    main.serverLink().setWireEncoding(ReadSetting(QStringLiteral("WireEncoding"), QString()));
    return main;
}

} // namespace

ClientSession::ClientSession(TfrmMain &main)
    : m_main(withSettings(main, this)),
      m_backend(main.serverLink(), main.deviceDispatch()), m_login(m_backend)
{
    QObject::connect(&m_backend, &LinkLoginBackend::logLine, &main, [&main](const QString &text, int colour) {
        main.CommInfoHint(text, QColor::fromRgb(static_cast<QRgb>(colour)));
    });
    // Direct connections: the show handler goes on once the login window has closed.
    QObject::connect(&main, &TfrmMain::showLoginRequested, &m_login, [this] { m_login.exec(); });
    QObject::connect(&main, &TfrmMain::changeUserRequested, &m_login,
                     [this] { m_login.FocusUserName = true; });
    // A pulled serial cable: the status bar says so until the booster is back.
    QObject::connect(&m_backend, &LinkLoginBackend::serialStatus, &main,
                     [this, saved = QString()](const QString &status) mutable {
                         if (status.isEmpty()) {
                             m_main.setStatusText(saved);
                             return;
                         }
                         saved = m_main.statusText();
                         m_main.setStatusText(status);
                     });
    // The settings object belongs to the run, not to this session.
    QObject::connect(&main, &TfrmMain::releaseSettingsRequested, &main, [] { ReleaseClientSettings(); });
}

ClientSession::~ClientSession()
{
    // The one pointer a connection cannot take back by itself.
    if (m_main.host() == this)
        m_main.setHost(nullptr);
}

QString ClientSession::readSetting(const QString &key, const QString &def) const
{
    return ReadSetting(key, def);
}

void ClientSession::writeSetting(const QString &key, const QString &value)
{
    WriteSetting(key, value);
}

QString ClientSession::loginServerAddress() const
{
    return m_login.serverAddress();
}

QString ClientSession::loginComPort() const
{
    return m_login.comPortText();
}
