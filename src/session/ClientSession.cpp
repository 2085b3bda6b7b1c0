/*
 * Joins the main window to the session values, the settings and the login. attach builds the
 * backend over the window's links and the login dialog over that backend; the host methods the
 * window calls later pass on to them or to the settings. Before attach and after mainWindowGone
 * both are null, and the methods that need them do nothing or return empty text.
 */
#include "ClientSession.h"

#include "ISessionWindow.h"
#include "ServerLink.h"

#include <QColor>

ClientSession::ClientSession() = default;

// A window that has been given another host keeps it. The window must still exist here unless
// mainWindowGone has cleared m_window.
ClientSession::~ClientSession()
{
    // The one pointer a connection cannot take back by itself.
    if (m_window && m_window->host() == this)
        m_window->setHost(nullptr);
}

void ClientSession::attach(ISessionWindow &window)
{
    if (m_window)
        return;
    m_window = &window;
    // The main window's settings must be read before the login window reads its own.
    window.setHost(this);
    window.LoadSettings();
    // Set before the login exists, so the encoding is in place when the dialog first uses the
    // link.
    window.serverLink().setWireEncoding(m_settings.read(QStringLiteral("WireEncoding"), QString()));
    m_backend = std::make_unique<LinkLoginBackend>(m_state, m_catalog, m_settings, window.serverLink(),
                                                   window.deviceDispatch());
    m_login = std::make_unique<TfrmLogin>(m_state, *m_backend, m_settings);

    // The backend is sender and context at once, so the connection ends with it and the captured
    // window is not used after mainWindowGone.
    QObject::connect(m_backend.get(), &LinkLoginBackend::logLine, m_backend.get(),
                     [&window](const QString &text, int colour) {
                         window.CommInfoHint(text, QColor::fromRgb(static_cast<QRgb>(colour)));
                     });
    // A pulled serial cable: the status bar says so until the booster is back.
    QObject::connect(m_backend.get(), &LinkLoginBackend::serialStatus, m_backend.get(),
                     [&window, saved = QString()](const QString &status) mutable {
                         if (status.isEmpty()) {
                             window.setStatusText(saved);
                             return;
                         }
                         saved = window.statusText();
                         window.setStatusText(status);
                     });
}

QString ClientSession::readSetting(const QString &key, const QString &def) const
{
    return m_settings.read(key, def);
}

void ClientSession::writeSetting(const QString &key, const QString &value)
{
    m_settings.write(key, value);
}

QString ClientSession::loginServerAddress() const
{
    return m_login ? m_login->serverAddress() : QString();
}

QString ClientSession::loginComPort() const
{
    return m_login ? m_login->comPortText() : QString();
}

void ClientSession::closeLocalCom()
{
    if (m_backend)
        m_backend->CloseCom();
}

void ClientSession::openLocalCom(const QString &port)
{
    if (m_backend)
        m_backend->OpenCom(port);
}

void ClientSession::runLogin()
{
    if (m_login)
        m_login->exec();
}

void ClientSession::changeUser()
{
    // Only sets a flag; the dialog opens in runLogin.
    if (m_login)
        m_login->FocusUserName = true;
}

void ClientSession::releaseSettings()
{
    m_settings.release();
}

void ClientSession::mainWindowGone()
{
    // The login goes before the backend it was built on. Clearing m_window lets attach take a new
    // window.
    m_login.reset();
    m_backend.reset();
    m_window = nullptr;
}
