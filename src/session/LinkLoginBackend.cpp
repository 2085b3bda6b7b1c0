#include "LinkLoginBackend.h"

#include "ClientSettings.h"
#include "ComPortList.h"
#include "DeviceDispatch.h"
#include "ServerLink.h"
#include "TLocalCom.h"
#include "TdmNet.h"

#include <QTimer>

namespace
{
const QString LogoPositionItem = QStringLiteral("LogoPosition");
}

LinkLoginBackend::LinkLoginBackend(ServerLink &link, DeviceDispatch &dispatch, LogSink log,
                                   std::function<void(const QString &)> sendText)
    : m_replugTimer(new QTimer), m_link(link), m_dispatch(dispatch), m_log(std::move(log)),
      m_send(std::move(sendText))
{
    m_replugTimer->setObjectName(QStringLiteral("timReplug"));
    m_replugTimer->setInterval(kReplugPollMs);
    QObject::connect(m_replugTimer, &QTimer::timeout, [this] { replugPoll(); });
    connect(&m_link, &ServerLink::connectFinished, this, &LoginBackend::connectFinished);
}

LinkLoginBackend::~LinkLoginBackend()
{
    delete m_replugTimer;
    if (m_localCom)
        m_dispatch.setLocalCom(nullptr);
}

void LinkLoginBackend::setReplyTimerEnabled(bool enabled)
{
    if (!m_link.timRecPackage)
        return;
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

bool LinkLoginBackend::ConnectToSocketServer(const QString &host)
{
    return m_link.ConnectToSocketServer(host);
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
    if (m_send)
        m_send(text);
    else
        m_link.SendText(text);
}

void LinkLoginBackend::setLoginReplyHandler(std::function<void(const QString &)> handler)
{
    if (handler)
        m_link.registerHandler(0x09, std::move(handler));
    else
        m_link.unregisterHandler(0x09);
}

void LinkLoginBackend::createLocalCom(std::function<void(uint8_t)> onChannelOpen)
{
    if (m_localCom)
        return;
    m_localCom = std::make_unique<TLocalCom>(
        [this](const QString &text, int colour) {
            if (m_log)
                m_log(text, colour);
        },
        [this](const QString &code, const CommPackList &items) {
            m_dispatch.noteLocalAnswer(code, items);
            m_dispatch.OnRecQueryPack(code, items);
        },
        [this](const QString &type, const QString &code) { comEquipmentWin(type, code); },
        std::move(onChannelOpen));
    if (localComWait)
        m_localCom->blockingWait = localComWait;
    m_dispatch.setLocalCom(m_localCom.get());
}

void LinkLoginBackend::OpenCom(const QString &port)
{
    if (!m_localCom)
        return;
    m_localCom->BaudRate = ReadSettingInt(QStringLiteral("BaudRate"), TLocalCom::kDefaultBaudRate);
    m_comPort = port;
    m_localCom->OpenCom(port);
}

void LinkLoginBackend::CloseCom()
{
    // Closed on purpose: nothing to wait for.
    m_replugTimer->stop();
    const bool waiting = waitingForPort();
    m_replug = Replug::None;
    if (m_localCom)
        m_localCom->CloseCom();
    if (waiting && onSerialStatus)
        onSerialStatus(QString());
}

void LinkLoginBackend::comEquipmentWin(const QString &type, const QString &code)
{
    if (code.isEmpty() && m_localCom && !m_localCom->FComm().isOpen() && m_replug == Replug::None) {
        // The line broke: the link tries the port again with every identification query.
        m_replug = Replug::Waiting;
        if (m_log)
            m_log(QStringLiteral("Serial: %1 lost, waiting for it to come back").arg(m_comPort),
                  TLocalCom::kLogColour);
        if (onSerialStatus)
            onSerialStatus(QStringLiteral("Serial: waiting for %1").arg(m_comPort));
        m_replugTimer->start();
    } else if (!code.isEmpty() && m_replug != Replug::None) {
        replugPoll(); // the answer may come before the poll saw the port open
        m_replugTimer->stop();
        m_replug = Replug::None;
        if (m_log)
            m_log(QStringLiteral("Serial: booster %1 identified again on %2").arg(code, m_comPort),
                  TLocalCom::kLogColour);
        if (onSerialStatus)
            onSerialStatus(QString());
    }
    if (onComEquipmentWin)
        onComEquipmentWin(type, code);
}

void LinkLoginBackend::replugPoll()
{
    if (!m_localCom || m_replug != Replug::Waiting || !m_localCom->FComm().isOpen())
        return;
    m_replug = Replug::Reopened;
    if (m_log)
        m_log(QStringLiteral("Serial: %1 is back, reopened").arg(m_comPort), TLocalCom::kLogColour);
}

void LinkLoginBackend::LoadLocalParameterList()
{
    dmNet.LoadLocalParameterList();
}

QStringList LinkLoginBackend::GetComPortList()
{
    return ::GetComPortList();
}

QString LinkLoginBackend::readLogoPosition()
{
    return dmNet.isOpen() ? dmNet.ReadNormalParam(LogoPositionItem) : QString();
}

void LinkLoginBackend::writeLogoPosition(const QString &value)
{
    if (dmNet.isOpen())
        dmNet.WriteNormalParam(LogoPositionItem, value);
}
