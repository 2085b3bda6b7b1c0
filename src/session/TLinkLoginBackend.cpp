/*
 * Serves the login window's requests from three sources: the server link, a serial channel and the
 * dmNet store. Server calls go straight to the link. The serial channel is built on demand by
 * createLocalCom and then shared through the dispatcher and the global LocalCom, while this object
 * keeps ownership. Opening or closing a port before that call does nothing.
 */
#include "TLinkLoginBackend.h"

#include "ComPortList.h"
#include "TDeviceDispatch.h"
#include "TLocalCom.h"
#include "TServerLink.h"
#include "TdmNet.h"

#include <QTimer>

namespace
{
const QString LogoPositionItem = QStringLiteral("LogoPosition");
}

TLinkLoginBackend::TLinkLoginBackend(TServerLink &link, TDeviceDispatch &dispatch, TLogSink log,
                                     std::function<void(const QString &)> sendText)
    : m_link(link), m_dispatch(dispatch), m_log(std::move(log)), m_send(std::move(sendText))
{
}

TLinkLoginBackend::~TLinkLoginBackend()
{
    // The global is cleared only while it still points at this object's channel. Both shared
    // pointers go before the member itself is destroyed, so neither is left dangling.
    if (LocalCom == m_localCom.get())
        LocalCom = nullptr;
    if (m_localCom)
        m_dispatch.setLocalCom(nullptr);
}

void TLinkLoginBackend::setReplyTimerEnabled(bool enabled)
{
    if (!m_link.timRecPackage)
        return;
    // Starting a QTimer that is already active would begin its interval again, so a running one is
    // left alone.
    if (enabled && !m_link.timRecPackage->isActive())
        m_link.timRecPackage->start();
    else if (!enabled)
        m_link.timRecPackage->stop();
}

bool TLinkLoginBackend::serverOpen() const
{
    return m_link.isConnected();
}

QString TLinkLoginBackend::serverHost() const
{
    return m_link.serverAddress();
}

bool TLinkLoginBackend::ConnectToSocketServer(const QString &host)
{
    return m_link.ConnectToSocketServer(host);
}

void TLinkLoginBackend::closeServer()
{
    m_link.stopRemote();
}

void TLinkLoginBackend::sendServerText(const QString &text)
{
    // The sender given at construction comes first; the link is used directly only when that
    // function is empty.
    if (m_send)
        m_send(text);
    else
        m_link.SendText(text);
}

void TLinkLoginBackend::setLoginReplyHandler(std::function<void(const QString &)> handler)
{
    // An empty function means "remove the handler", which is how the login window signs off in its
    // destructor.
    if (handler)
        m_link.registerHandler(0x09, std::move(handler));
    else
        m_link.unregisterHandler(0x09);
}

void TLinkLoginBackend::createLocalCom(std::function<void(uint8_t)> onChannelOpen)
{
    // A second call keeps the existing channel and its callbacks; the new onChannelOpen is
    // dropped.
    if (m_localCom)
        return;
    m_localCom = std::make_unique<TLocalCom>(
        [this](const QString &text, int colour) {
            if (m_log)
                m_log(text, colour);
        },
        [this](const QString &code, const TCommPackList &items) { m_dispatch.OnRecQueryPack(code, items); },
        [this](const QString &type, const QString &code) {
            // The hook is looked up at the time of the event, so it may be set or changed after
            // the channel was created.
            if (onComEquipmentWin)
                onComEquipmentWin(type, code);
        },
        std::move(onChannelOpen));
    // The wait function is put in place before the channel is handed to the dispatcher and the
    // global.
    if (localComWait)
        m_localCom->blockingWait = localComWait;
    m_dispatch.setLocalCom(m_localCom.get());
    LocalCom = m_localCom.get();
}

void TLinkLoginBackend::OpenCom(const QString &port)
{
    if (m_localCom)
        m_localCom->OpenCom(port);
}

void TLinkLoginBackend::CloseCom()
{
    if (m_localCom)
        m_localCom->CloseCom();
}

void TLinkLoginBackend::LoadLocalParameterList()
{
    dmNet.LoadLocalParameterList();
}

QStringList TLinkLoginBackend::GetComPortList()
{
    // The leading colons pick the free function; without them the method would call itself without
    // end.
    return ::GetComPortList();
}

QString TLinkLoginBackend::readLogoPosition()
{
    // A closed store reads as an empty position, and a write to it is dropped without notice.
    // Errors of an open store are not caught here, so callers must expect them.
    return dmNet.isOpen() ? dmNet.ReadNormalParam(LogoPositionItem) : QString();
}

void TLinkLoginBackend::writeLogoPosition(const QString &value)
{
    if (dmNet.isOpen())
        dmNet.WriteNormalParam(LogoPositionItem, value);
}
