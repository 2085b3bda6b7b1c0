#include "ServerLink.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "HexDigit.h"
#include "LinksLog.h"
#include "PublicU.h"
#include "ServerMessages.h"
#include "SqliteDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

// Diagnostics for measuring the client from outside: with TALVEX_TRACE_TIMING=1 every handled reply
// logs when it was cut and when its handler returned (wall clock, ms since the epoch).
Q_LOGGING_CATEGORY(lcTiming, "talvex.timing")

namespace
{
bool traceTiming()
{
    static const bool on = qEnvironmentVariableIntValue("TALVEX_TRACE_TIMING") != 0;
    return on;
}

// With the timing trace on: a 2 ms timer on the thread's event loop, whose late ticks tell how
// long the loop was kept from running; every turn above 20 ms is logged with when it ended.
void watchEventLoopTurns(QObject *parent)
{
    auto *tick = new QTimer(parent);
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(2);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(tick, &QTimer::timeout, parent, [clock] {
        const qint64 turn = clock->restart();
        if (turn > 20)
            qCInfo(lcTiming, "event loop turn %lld ms ended %lld", turn, QDateTime::currentMSecsSinceEpoch());
    });
    QObject::connect(tick, &QObject::destroyed, [clock] { delete clock; });
    tick->start();
}

// The code's number; -1 when it is not two hexadecimal digits.
int replyCode(QStringView code)
{
    return code.size() == 2 ? hexPair(code[0], code[1]) : -1;
}

bool isListCode(int code)
{
    return code == 0x0D || code == 0x10 || code == 0x15;
}

void traceDone(const QList<CutReply> &replies, const QList<qint64> &cuts)
{
    const qint64 done = QDateTime::currentMSecsSinceEpoch();
    for (qsizetype i = 0; i < replies.size() && i < cuts.size(); ++i)
        qCInfo(lcTiming, "reply %s cut %lld done %lld (%lld characters)", qPrintable(replies[i].code),
               cuts[i], done, qint64(replies[i].payload.size()));
}

QTimer *makeTimer(QObject *parent, const char *name, int interval)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    return t;
}
} // namespace

ServerLink::ServerLink(SessionState &session, const QString &wireEncoding, QObject *parent)
    : QObject(parent), m_session(session)
{
    setWireEncoding(wireEncoding);

    useSocket(false);

    timRecPackage = makeTimer(this, "timRecPackage", kRecPackageMs);
    timKeepConnect = makeTimer(this, "timKeepConnect", kKeepConnectMs);
    timTryConnect = makeTimer(this, "timTryConnect", kTryConnectMs);
    connect(timRecPackage, &QTimer::timeout, this, &ServerLink::timRecPackageTimer);
    connect(timKeepConnect, &QTimer::timeout, this, &ServerLink::timKeepConnectTimer);
    connect(timTryConnect, &QTimer::timeout, this, &ServerLink::timTryConnectTimer);
    replySliceTimer = makeTimer(this, "replySliceTimer", 0);
    replySliceTimer->setSingleShot(true);
    connect(replySliceTimer, &QTimer::timeout, this, &ServerLink::workOffReplies);
    timConnectWait = makeTimer(this, "timConnectWait", kConnectPolls * kConnectPollMs);
    timConnectWait->setSingleShot(true);
    connect(timConnectWait, &QTimer::timeout, this, [this] { finishConnect(false); });
    m_clock.start();

    if (traceTiming())
        watchEventLoopTurns(this);

    registerHandler(0x16, [this](const QString &p) { ServerCdsAgainConnectServer(p); });
    registerHandler(0x21, [this](const QString &p) { writeLog(p); });
    registerHandler(0x41, [this](const QString &p) { keepAliveAnswered(p); });
}

ServerLink::~ServerLink()
{
    m_selfClose = true;
    ClientSocket->abort();
}

bool ServerLink::setWireEncoding(const QString &name)
{
    QStringEncoder encoder;
    QStringDecoder decoder;
    bool known = false;
    if (!name.trimmed().isEmpty()) {
        const QByteArray n = name.trimmed().toLatin1();
        encoder = QStringEncoder(n.constData());
        decoder = QStringDecoder(n.constData());
        known = encoder.isValid() && decoder.isValid();
    }
    if (!known) {
        encoder = QStringEncoder(QStringConverter::System);
        decoder = QStringDecoder(QStringConverter::System);
    }
    m_encoder = std::move(encoder);
    m_decoder = std::move(decoder);
    m_encodingName = known ? name.trimmed() : QString();
    return known || name.trimmed().isEmpty();
}

void ServerLink::registerHandler(int code, Handler handler)
{
    m_batchHandlers.remove(code);
    m_handlers.insert(code, std::move(handler));
}

void ServerLink::registerBatchHandler(int code, BatchHandler handler, qsizetype maxChars)
{
    m_handlers.remove(code);
    m_batchHandlers.insert(code, Batch{std::move(handler), maxChars});
}

qsizetype ServerLink::batchLimit(int code) const
{
    const auto it = m_batchHandlers.constFind(code);
    return it == m_batchHandlers.constEnd() ? -1 : it->maxChars;
}

void ServerLink::unregisterHandler(int code)
{
    m_handlers.remove(code);
    m_batchHandlers.remove(code);
}

bool ServerLink::isConnected() const
{
    // Before the certificate is accepted nothing may be written: QSslSocket would hold it and
    // send it once the handshake is done, whatever the pin says.
    return ClientSocket->state() == QAbstractSocket::ConnectedState && (!sslSocket() || m_tlsVerified);
}

void ServerLink::writeLog(const QString &text, int colour)
{
    emit logLine(text, colour);
}

bool ServerLink::openSocket()
{
    m_refusal.clear();
    const TlsSettings tls = m_session.ServerTls;
    QSslConfiguration configuration;
    QString error;
    if (tls.useTls && !TlsConfig::clientConfiguration(tls, configuration, &error)) {
        refuse(error);
        return false;
    }
    m_tls = tls;
    useSocket(tls.useTls);
    // A dotted address is used as it stands; anything else is a host name to resolve. The
    // socket layer does both from the one text; with TLS it is also the name the certificate
    // must carry.
    if (QSslSocket *ssl = sslSocket()) {
        ssl->setSslConfiguration(configuration);
        ssl->connectToHostEncrypted(m_address.trimmed(), quint16(m_session.ServerPort));
    } else {
        ClientSocket->connectToHost(m_address.trimmed(), quint16(m_session.ServerPort));
    }
    return true;
}

void ServerLink::closeSocket()
{
    m_selfClose = true;
    ClientSocket->abort();
    m_selfClose = false;
    m_wasConnected = false;
    m_tlsVerified = false;
}

void ServerLink::beginConnect(const QString &address)
{
    cancelConnect();
    closeSocket();
    m_armed = 0;
    m_address = address;
    backoff.reset(); // a new login, not a server that keeps dropping us
    m_connecting = true;
    timConnectWait->start(connectPolls * connectPollMs);
    if (!openSocket())
        finishConnect(false);
}

void ServerLink::cancelConnect()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    timConnectWait->stop();
    closeSocket();
}

void ServerLink::finishConnect(bool connected)
{
    if (!m_connecting)
        return;
    m_connecting = false;
    timConnectWait->stop();
    if (!connected) {
        if (sslSocket() && m_refusal.isEmpty() && ClientSocket->state() == QAbstractSocket::ConnectedState)
            refuse(QStringLiteral("No TLS handshake from %1 (is it a TLS server?)").arg(m_address.trimmed()));
        closeSocket();
    }
    emit connectFinished(connected);
}

void ServerLink::SendText(const QString &message)
{
    if (!isConnected())
        return;
    ClientSocket->write(m_encoder.encode(message));
    emit textSent(message);
}

void ServerLink::stopRemote()
{
    timRecPackage->stop();
    timKeepConnect->stop();
    timTryConnect->stop();
    restoreTryInterval();
    backoff.reset();
    replySliceTimer->stop();
    cancelConnect();
    closeSocket();
}

void ServerLink::ClientSocketConnect()
{
    const bool reconnection = m_armed == 1;
    // What the previous connection left half sent can never be completed by this one.
    m_cutter.dropUnfinished();
    m_decoder.resetState();
    m_armed = 1;
    m_wasConnected = true;
    backoff.connected(m_clock.elapsed());
    if (reconnection) {
        const ServerMessages::Message m =
            ServerMessages::ReLogin(m_session.LoginName(), m_session.OperatePassword);
        if (m.ok())
            SendText(m.text);
    }
    writeLog(QStringLiteral("Server Connected"));
    emit connected(reconnection);
    finishConnect(true);
}

void ServerLink::ClientSocketRead()
{
    if (takeReceived())
        workOffReplies();
}

bool ServerLink::takeReceived()
{
    if (ClientSocket->bytesAvailable() > 0)
        m_cutter.append(m_decoder.decode(ClientSocket->readAll()));
    return !(overPendingBound() && dropOversized());
}

qsizetype ServerLink::pendingBound() const
{
    return isListCode(replyCode(m_cutter.unfinishedCode())) ? std::max(maxPending, maxListPending)
                                                            : maxPending;
}

bool ServerLink::overPendingBound() const
{
    return m_cutter.pendingSize() > maxPending && !m_cutter.hasComplete() &&
           m_cutter.pendingSize() > pendingBound();
}

bool ServerLink::dropOversized()
{
    if (!isConnected())
        return false;
    writeLog(QStringLiteral("Server sent %1 characters without a complete reply; reconnecting")
                 .arg(m_cutter.pendingSize()),
             LogColour::Red);
    m_cutter.clear();
    m_decoder.resetState();
    // Handled like a drop by the peer: logged, told, and the reconnect countdown armed.
    ClientSocketDisconnect();
    return true;
}

void ServerLink::ClientSocketDisconnect()
{
    if (m_selfClose)
        return;
    if (m_connecting && m_armed == 0) {
        finishConnect(false);
        return;
    }
    // A drop of an established connection starts a fresh outage; a failed attempt continues
    // the one under way.
    const bool drop = m_wasConnected;
    closeSocket();
    int delayMs = 0;
    if (drop) {
        m_attempts = 0;
        writeLog(QStringLiteral("Server connection lost"), LogColour::Red);
        emit connectionDropped();
        restoreTryInterval();
        delayMs = backoff.dropped(m_clock.elapsed(), timTryConnect->interval());
    }
    if (m_session.RemoteMode && m_armed == 1) {
        ServerDisconnect(delayMs);
        if (const QString why = backoff.statusText(timTryConnect->interval()); drop && !why.isEmpty()) {
            writeLog(why, LogColour::Red);
            emit reconnectDelayed(why);
        }
    }
}

void ServerLink::ClientSocketError()
{
    // No error reaches the operator: the socket is closed like on a disconnect.
    ClientSocketDisconnect();
}

void ServerLink::ServerDisconnect(int delayMs)
{
    timTryConnect->stop();
    restoreTryInterval();
    if (delayMs > timTryConnect->interval()) {
        m_normalTryMs = timTryConnect->interval();
        timTryConnect->setInterval(delayMs);
    }
    timTryConnect->start();
}

void ServerLink::restoreTryInterval()
{
    if (m_normalTryMs > 0)
        timTryConnect->setInterval(m_normalTryMs);
    m_normalTryMs = 0;
}

void ServerLink::timTryConnectTimer()
{
    timTryConnect->stop();
    restoreTryInterval();
    if (m_attempts == kFailuresBeforeOffline)
        emit connectionLost();
    if (m_attempts < 3)
        ++m_attempts;
    closeSocket();
    // Settings that cannot be used stay so; the countdown goes on, as after a failed connect.
    if (!openSocket() && m_session.RemoteMode && m_armed == 1)
        ServerDisconnect();
}

void ServerLink::timKeepConnectTimer()
{
    SendText(ServerMessages::KeepAlive().text);
}

void ServerLink::restartKeepConnect()
{
    timKeepConnect->stop();
    timKeepConnect->start();
}

void ServerLink::timRecPackageTimer()
{
    // The socket does not repeat its read event for bytes that came while a handler ran a nested
    // event loop inside it: the tick takes them.
    ClientSocketRead();
}

void ServerLink::workOffReplies()
{
    // A handler running a nested event loop: what arrives meanwhile waits for it to return, so
    // no later reply overtakes the one being handled.
    if (m_dispatching || m_holds > 0)
        return;
    QElapsedTimer slice;
    slice.start();
    // Replies of one code with a batch handler, cut but not yet handed over.
    QList<CutReply> batch;
    int batchCode = -1;
    QList<qint64> cuts; // when each was cut, for the timing trace
    // After a hand-over: false when the slice ends here.
    const auto goOn = [&] {
        if (m_holds > 0)
            return false; // the releasing handler continues
        if (slice.elapsed() >= replySliceMs) {
            if (m_cutter.hasComplete())
                replySliceTimer->start();
            return false;
        }
        return true;
    };
    // Hands over what was collected; false when the slice ends here.
    const auto handOver = [&](QList<CutReply> &replies) {
        {
            const QScopedValueRollback<bool> dispatching(m_dispatching, true);
            const QList<CutReply> traced = traceTiming() ? replies : QList<CutReply>();
            dispatchBatch(replies);
            if (m_holds > 0)
                m_heldCut = cuts.isEmpty() ? 0 : cuts.first();
            else if (!traced.isEmpty())
                traceDone(traced, cuts);
        }
        replies.clear();
        cuts.clear();
        batchCode = -1;
        return goOn();
    };
    CutReply reply;
    for (;;) {
        // A batch ends before a reply of another code or a long one, and where the text received
        // so far ends.
        if (!batch.isEmpty()) {
            const QStringView next = m_cutter.nextReply();
            if ((replyCode(next.left(2)) != batchCode || next.size() - 2 >= batchLimit(batchCode)) &&
                !handOver(batch))
                return;
        }
        const CutResult r = m_cutter.next(reply);
        if (r == CutResult::Incomplete) {
            // Bytes a nested event loop left unannounced in the socket.
            if (ClientSocket->bytesAvailable() > 0 && takeReceived())
                continue;
            break;
        }
        if (r != CutResult::Complete)
            continue;
        const int code = replyCode(reply.code);
        if (code >= 0 && reply.payload.size() < batchLimit(code)) {
            if (traceTiming())
                cuts.append(QDateTime::currentMSecsSinceEpoch());
            batch.append(std::move(reply));
            reply = {};
            batchCode = code;
            if (slice.elapsed() >= replySliceMs && !handOver(batch))
                return;
            continue;
        }
        {
            const QScopedValueRollback<bool> dispatching(m_dispatching, true);
            const qint64 cut = traceTiming() ? QDateTime::currentMSecsSinceEpoch() : 0;
            dispatch(reply);
            if (cut && m_holds > 0)
                m_heldCut = cut;
            else if (cut)
                traceDone({reply}, {cut});
        }
        if (!goOn())
            return;
    }
    if (!batch.isEmpty() && !handOver(batch))
        return;
    if (overPendingBound())
        dropOversized();
}

void ServerLink::holdReplies()
{
    ++m_holds;
}

void ServerLink::releaseReplies()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    const QList<CutReply> held = std::exchange(m_heldReplies, {});
    if (m_heldCut) {
        traceDone(held, QList<qint64>(held.size(), m_heldCut));
        m_heldCut = 0;
    }
    for (const CutReply &r : held)
        emit replyDispatched(r.code, r.payload);
    if (!held.isEmpty())
        announceHandOver(held.first().code, int(held.size()));
    // Replies that came meanwhile; the tick would find them too, but later.
    replySliceTimer->start();
}

template <typename Call> void ServerLink::guarded(const QString &code, Call call)
{
    // A handler that fails drops its reply; the buffer has already moved past it.
    try {
        call();
    } catch (const EConvertError &e) {
        qCWarning(lcLinks).noquote() << "reply" << code << "dropped:" << e.text();
    } catch (const ECatalogError &e) {
        qCWarning(lcLinks).noquote() << "reply" << code << "dropped:" << e.text();
    } catch (const ESqliteError &e) {
        qCWarning(lcLinks).noquote() << "reply" << code << "dropped:" << e.text();
    }
}

void ServerLink::dispatch(const CutReply &reply)
{
    const int code = replyCode(reply.code);
    if (code >= 0 && m_batchHandlers.contains(code)) {
        QList<CutReply> one{reply};
        dispatchBatch(one);
        return;
    }
    const int holdsBefore = m_holds;
    if (const auto it = m_handlers.constFind(code); code >= 0 && it != m_handlers.constEnd() && *it) {
        const Handler handler = *it; // a handler may re-register itself
        guarded(reply.code, [&] { handler(reply.payload); });
    }
    if (m_holds > holdsBefore && m_heldReplies.isEmpty()) {
        m_heldReplies = {reply}; // observers hear of it once its handler has finished with it
        return;
    }
    emit replyDispatched(reply.code, reply.payload);
    announceHandOver(reply.code, 1);
}

void ServerLink::dispatchBatch(QList<CutReply> &batch)
{
    if (batch.isEmpty())
        return;
    const QString &codeText = batch.first().code;
    const int code = replyCode(codeText);
    const int holdsBefore = m_holds;
    if (const auto b = m_batchHandlers.constFind(code); code >= 0 && b != m_batchHandlers.constEnd() && b->handler) {
        const BatchHandler handler = b->handler; // a handler may re-register itself
        QList<QString> payloads;
        payloads.reserve(batch.size());
        for (const CutReply &r : std::as_const(batch))
            payloads.append(r.payload);
        guarded(codeText, [&] { handler(payloads); });
    }
    if (m_holds > holdsBefore && m_heldReplies.isEmpty()) {
        // Observers hear of them once their handler has finished with them.
        m_heldReplies = std::move(batch);
        return;
    }
    for (const CutReply &r : std::as_const(batch))
        emit replyDispatched(r.code, r.payload);
    announceHandOver(codeText, int(batch.size()));
}

void ServerLink::announceHandOver(const QString &code, int replies)
{
    // Most replies have no one waiting for the hand-over's end: the emission is skipped then.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ServerLink::batchDispatched);
    if (isSignalConnected(signal))
        emit batchDispatched(code, replies);
}

void ServerLink::ServerCdsAgainConnectServer(const QString &reply)
{
    using namespace ServerMessages;
    const LoginResult result = ParseLoginResult(reply);
    if (IsLoginFailure(result))
        return;
    m_session.SuperUser = result == LoginResult::SuperUser;
    const Message reload =
        m_session.SuperUser ? AllAccountsList(1) : EquipmentList(m_session.OperateUserName);
    if (reload.ok())
        SendText(reload.text);
    m_attempts = 0;
    emit reLoggedIn();
}

void ServerLink::keepAliveAnswered(const QString &payload)
{
    static const QString echo = ServerMessages::KeepAlive().text.mid(3).chopped(1);
    QString line = QStringLiteral("Keep-alive answered by the server");
    // Anything but the echo of what was sent is worth seeing as it came.
    if (payload != echo)
        line += QStringLiteral(": ") + payload;
    writeLog(line);
}

void ServerLink::useSocket(bool tls)
{
    if (ClientSocket && (sslSocket() != nullptr) == tls)
        return;
    if (ClientSocket) {
        ClientSocket->disconnect(this);
        m_selfClose = true;
        ClientSocket->abort();
        m_selfClose = false;
        ClientSocket->deleteLater();
    }
    QTcpSocket *socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    ClientSocket = socket;
    socket->setObjectName(QStringLiteral("ClientSocket"));
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        // The link counts as connected only once the certificate has been accepted.
        connect(ssl, &QSslSocket::encrypted, this, &ServerLink::tlsEncrypted);
        connect(ssl, &QSslSocket::sslErrors, this, &ServerLink::tlsErrors);
        connect(ssl, &QTcpSocket::errorOccurred, this, &ServerLink::tlsSocketError);
    } else {
        connect(socket, &QTcpSocket::connected, this, &ServerLink::ClientSocketConnect);
    }
    connect(socket, &QTcpSocket::readyRead, this, &ServerLink::ClientSocketRead);
    connect(socket, &QTcpSocket::disconnected, this, &ServerLink::ClientSocketDisconnect);
    connect(socket, &QTcpSocket::errorOccurred, this, &ServerLink::ClientSocketError);
}

QSslSocket *ServerLink::sslSocket() const
{
    return qobject_cast<QSslSocket *>(ClientSocket);
}

bool ServerLink::isEncrypted() const
{
    const QSslSocket *ssl = sslSocket();
    return ssl && m_tlsVerified && ssl->isEncrypted();
}

QString ServerLink::encryptionText() const
{
    return isEncrypted() ? TlsConfig::describeSession(sslSocket()->sslConfiguration()) : QString();
}

void ServerLink::noteRefusal(const QString &why)
{
    m_refusal = why;
    qCWarning(lcLinks).noquote() << why;
    writeLog(why, LogColour::Red);
}

void ServerLink::refuse(const QString &why)
{
    noteRefusal(why);
    if (QSslSocket *ssl = sslSocket(); ssl && ssl->state() != QAbstractSocket::UnconnectedState)
        ssl->abort();
    if (m_connecting && m_armed == 0)
        finishConnect(false);
}

void ServerLink::tlsErrors(const QList<QSslError> &errors)
{
    // Never ignored: the socket ends the handshake itself once this returns.
    noteRefusal(TlsConfig::describeErrors(errors, m_address.trimmed(), m_tls));
}

void ServerLink::tlsSocketError()
{
    if (!m_refusal.isEmpty() || ClientSocket->error() != QAbstractSocket::SslHandshakeFailedError)
        return;
    noteRefusal(QStringLiteral("TLS handshake with %1 failed: %2")
                    .arg(m_address.trimmed(), ClientSocket->errorString()));
}

void ServerLink::tlsEncrypted()
{
    QSslSocket *ssl = sslSocket();
    const QString pin = TlsConfig::normalizedPin(m_tls.pinSha256);
    if (!pin.isEmpty() && TlsConfig::certificatePin(ssl->peerCertificate()) != pin) {
        refuse(TlsConfig::describePinMismatch(ssl->peerCertificate(), m_address.trimmed()));
        return;
    }
    m_tlsVerified = true;
    writeLog(QStringLiteral("Encrypted link: ") + encryptionText());
    ClientSocketConnect();
}
