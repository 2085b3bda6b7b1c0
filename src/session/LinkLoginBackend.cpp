/*
 * Serves the login window over the server link, the serial link and the data module. Server calls
 * go straight to the link, while the serial side keeps state of its own: createLocalCom makes the
 * link and wires its signals, and OpenCom does nothing before that. After a loss, comEquipmentWin
 * moves m_replug from None to Waiting, replugPoll moves it to Reopened once the port is open, and
 * a new identification or CloseCom sets it back to None.
 */
#include "LinkLoginBackend.h"

#include "Catalog.h"
#include "ClientSettings.h"
#include "ComPortList.h"
#include "DeviceDispatch.h"
#include "ServerLink.h"
#include "TLocalCom.h"

#include <QTimer>

namespace
{
const QString LogoPositionItem = QStringLiteral("LogoPosition");
}

LinkLoginBackend::LinkLoginBackend(SessionState &session, Catalog &catalog, const ClientSettings &settings,
                                   ServerLink &link, DeviceDispatch &dispatch)
    : m_replugTimer(new QTimer), m_session(session), m_settings(settings), m_catalog(catalog), m_link(link),
      m_dispatch(dispatch)
{
    m_replugTimer->setObjectName(QStringLiteral("timReplug"));
    m_replugTimer->setInterval(kReplugPollMs);
    QObject::connect(m_replugTimer, &QTimer::timeout, [this] { replugPoll(); });
    connect(&m_link, &ServerLink::connectFinished, this, &LoginBackend::connectFinished);
}

LinkLoginBackend::~LinkLoginBackend()
{
    // The timer has no parent, so it is deleted here; that also ends the connection whose lambda
    // holds this.
    delete m_replugTimer;
    if (m_localCom)
        m_dispatch.setLocalCom(nullptr);
}

void LinkLoginBackend::setReplyTimerEnabled(bool enabled)
{
    if (!m_link.timRecPackage)
        return;
    // Starting a running QTimer restarts its interval, so only an idle one is started.
    if (enabled && !m_link.timRecPackage->isActive())
        m_link.timRecPackage->start();
    else if (!enabled)
        m_link.timRecPackage->stop();
}

bool LinkLoginBackend::serverOpen() const
{
    return m_link.isConnected();
}

QString LinkLoginBackend::serverHost() const
{
    return m_link.serverAddress();
}

void LinkLoginBackend::beginConnect(const QString &host)
{
    m_link.beginConnect(host);
}

void LinkLoginBackend::cancelConnect()
{
    m_link.cancelConnect();
}

QString LinkLoginBackend::serverEncryption() const
{
    return m_link.encryptionText();
}

QString LinkLoginBackend::serverRefusal() const
{
    return m_link.lastRefusal();
}

void LinkLoginBackend::closeServer()
{
    m_link.stopRemote();
}

void LinkLoginBackend::sendServerText(const QString &text)
{
    m_link.SendText(text);
}

void LinkLoginBackend::setLoginReplyHandler(std::function<void(const QString &)> handler)
{
    // An empty function takes the handler away again, as the login window does in its destructor.
    if (handler)
        m_link.registerHandler(0x09, std::move(handler));
    else
        m_link.unregisterHandler(0x09);
}

void LinkLoginBackend::createLocalCom()
{
    if (m_localCom)
        return;
    m_localCom = std::make_unique<TLocalCom>(m_session, m_catalog);
    // First the dispatch: an answer ends its wait before the windows see it.
    m_dispatch.setLocalCom(m_localCom.get());
    connect(m_localCom.get(), &TLocalCom::CommInfoHint, this, &LinkLoginBackend::logLine);
    connect(m_localCom.get(), &TLocalCom::RecQueryPack, this, [this](const QString &code, const CommPackList &items) {
        m_dispatch.noteLocalAnswer(code, items);
        m_dispatch.OnRecQueryPack(code, items);
    });
    connect(m_localCom.get(), &TLocalCom::ComEquipmentWin, this, &LinkLoginBackend::comEquipmentWin);
    connect(m_localCom.get(), &TLocalCom::ChannelOpen, this, &LoginBackend::channelOpened);
}

void LinkLoginBackend::OpenCom(const QString &port)
{
    if (!m_localCom)
        return;
    // Read at each opening, so a changed rate applies from the next OpenCom on, and set before the
    // port opens.
    m_localCom->BaudRate = m_settings.readInt(QStringLiteral("BaudRate"), TLocalCom::kDefaultBaudRate);
    m_comPort = port;
    m_localCom->OpenCom(port);
}

void LinkLoginBackend::CloseCom()
{
    // Closed on purpose: nothing to wait for.
    m_replugTimer->stop();
    // Must be read before m_replug is reset, because waitingForPort() is computed from it.
    const bool waiting = waitingForPort();
    m_replug = Replug::None;
    if (m_localCom)
        m_localCom->CloseCom();
    if (waiting)
        emit serialStatus(QString());
}

void LinkLoginBackend::comEquipmentWin(const QString &type, const QString &code)
{
    // An empty code counts as a loss only when the port is closed too. The test for None lets
    // repeated reports of one loss start a single wait.
    if (code.isEmpty() && m_localCom && !m_localCom->FComm().isOpen() && m_replug == Replug::None) {
        // The line broke: the link tries the port again with every identification query.
        m_replug = Replug::Waiting;
        emit logLine(QStringLiteral("Serial: %1 lost, waiting for it to come back").arg(m_comPort),
                  TLocalCom::kLogColour);
        emit serialStatus(QStringLiteral("Serial: waiting for %1").arg(m_comPort));
        m_replugTimer->start();
    } else if (!code.isEmpty() && m_replug != Replug::None) {
        replugPoll(); // the answer may come before the poll saw the port open
        m_replugTimer->stop();
        m_replug = Replug::None;
        emit logLine(QStringLiteral("Serial: booster %1 identified again on %2").arg(code, m_comPort),
                  TLocalCom::kLogColour);
        emit serialStatus(QString());
    }
    emit ComEquipmentWin(type, code);
}

void LinkLoginBackend::replugPoll()
{
    // Only Waiting passes, so the return of the port is logged once per loss; later ticks do
    // nothing until comEquipmentWin or CloseCom stops the timer.
    if (!m_localCom || m_replug != Replug::Waiting || !m_localCom->FComm().isOpen())
        return;
    m_replug = Replug::Reopened;
    emit logLine(QStringLiteral("Serial: %1 is back, reopened").arg(m_comPort), TLocalCom::kLogColour);
}

void LinkLoginBackend::LoadLocalParameterList()
{
    m_catalog.dmNet.LoadLocalParameterList(m_catalog);
}

QStringList LinkLoginBackend::GetComPortList()
{
    // The leading :: names the free function, which the member of the same name would otherwise
    // hide.
    return ::GetComPortList(m_session.ExtraComPorts);
}

QString LinkLoginBackend::readLogoPosition()
{
    // A closed store gives an empty text, which LoadLogoPic takes as "leave the picture where it
    // is".
    return m_catalog.dmNet.isOpen() ? m_catalog.dmNet.ReadNormalParam(LogoPositionItem) : QString();
}

void LinkLoginBackend::writeLogoPosition(const QString &value)
{
    if (m_catalog.dmNet.isOpen())
        m_catalog.dmNet.WriteNormalParam(LogoPositionItem, value);
}
