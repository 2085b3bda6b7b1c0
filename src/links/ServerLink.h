#pragma once
// The one TCP connection to the management server: connecting within a time limit, the
// receive buffer and its cutter, dispatch by reply code, keep-alive, reconnection with automatic
// re-login.
//
// Every read, and the tick as a safety net, works off all complete replies in arrival order,
// in slices of a few milliseconds so the window stays responsive during a burst. A handler that
// runs a nested event loop holds back every later reply until it returns. Consecutive replies of
// a code with a batch handler are handed over together, so a burst costs one update, not one
// per reply.
//
// Windows take part only by registering handlers for reply codes and through its signals;
// this class knows none of them.

#include "LinkLog.h"
#include "ReconnectBackoff.h"
#include "ReplyCutter.h"
#include "TlsConfig.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>

class QSslError;
class QSslSocket;
struct SessionState;
class QTcpSocket;
class QTimer;

class ServerLink : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &payload)>;
    using BatchHandler = std::function<void(const QList<QString> &payloads)>;

    static constexpr int kRecPackageMs = 300;
    static constexpr int kKeepConnectMs = 100000;
    static constexpr int kTryConnectMs = 8000;
    static constexpr int kConnectPolls = 31;
    static constexpr int kConnectPollMs = 180;
    // Reconnect attempts that must fail in a row before the link is shown as lost.
    static constexpr int kFailuresBeforeOffline = 2;
    // Work done on replies before the event loop gets a turn; at least one reply per slice.
    static constexpr int kReplySliceMs = 5;
    // Received text (characters) without a complete reply after which the peer is dropped.
    static constexpr qsizetype kMaxPending = 64 * 1024 * 1024;
    // The same while the reply being received is an equipment list (codes 0D, 10, 15): the
    // all-accounts list of a million boosters is about 100 million characters.
    static constexpr qsizetype kMaxListPending = 320 * 1024 * 1024;

    // session: the mode, port and login the link connects and logs in again with, kept by the
    // owner for the link's life. wireEncoding: name of the wire text's encoding (setting
    // "WireEncoding"); empty or unknown: the system's encoding.
    explicit ServerLink(SessionState &session, const QString &wireEncoding = {}, QObject *parent = nullptr);
    ~ServerLink() override;

    // False (and the system encoding kept in use) when the name is not known.
    bool setWireEncoding(const QString &name);
    QString wireEncoding() const { return m_encodingName; }

    // Reply code (as the number its two hex digits give) -> handler; a later registration
    // replaces an earlier one. Codes 16, 21 and 41 are handled here unless replaced: 21 logs the
    // notice as it came, 41 logs that the keep-alive was answered.
    void registerHandler(int code, Handler handler);
    // Consecutive replies of the code shorter than maxChars, cut in one slice, go to handler at
    // once, in arrival order; a longer one is handed over alone. Replaces a handler of the code
    // registered before (either kind).
    void registerBatchHandler(int code, BatchHandler handler, qsizetype maxChars);
    void unregisterHandler(int code);

    // Opens the connection to address (dotted IPv4 or a host name) on session.ServerPort; the address
    // is kept for reconnections. connectFinished follows, at the latest after the connect wait (connectPolls
    // × connectPollMs); it may come before this returns.
    void beginConnect(const QString &address);
    // Ends a connect under way at once: the socket is closed, connectFinished does not follow.
    void cancelConnect();
    bool isConnecting() const { return m_connecting; }
    // Sends one complete message ("*" code body "*"); lost when not connected.
    void SendText(const QString &message);
    // Connected, and with UseTls the server's certificate verified (chain, host name, pin).
    bool isConnected() const;
    // Local mode: stops the three timers and closes the connection without arming a reconnect.
    void stopRemote();

    // Socket events.
    void ClientSocketConnect();
    void ClientSocketRead();
    void ClientSocketDisconnect();
    void ClientSocketError();
    // Arms the reconnect timer: the normal interval, or delayMs when that is longer.
    void ServerDisconnect(int delayMs = 0);

    // Timer handlers. The tick works off the buffer like a read does.
    void timRecPackageTimer();
    void timKeepConnectTimer();
    void timTryConnectTimer();
    // The keep-alive interval counts anew from now.
    void restartKeepConnect();
    // Restarts the keep-alive count (after a device query or set).

    // Reply 16: result of the automatic re-login.
    void ServerCdsAgainConnectServer(const QString &reply);

    // Text as if received (tests, benchmarks): appended to the receive buffer.
    void appendReceived(const QString &text) { m_cutter.append(text); }
    QString RecServerPackStr() const { return m_cutter.pending(); }
    // Dispatches one cut reply by its code (a batch handler gets it alone).
    void dispatch(const CutReply &reply);
    // Cuts and dispatches complete replies until the buffer has none or the slice is used up
    // (then continues from a zero-time timer). Does nothing while a reply is being dispatched.
    void workOffReplies();
    bool isDispatching() const { return m_dispatching; }
    // A handler that goes on with its reply after returning (work on another thread, or in
    // slices) holds every later reply back until it releases them; holds count. The timing
    // trace logs a held reply as done when the last hold is released.
    void holdReplies();
    void releaseReplies();
    bool isHolding() const { return m_holds > 0; }

    // The armed flag: 0 until the first connect event, 1 afterwards.
    int armed() const { return m_armed; }
    int attemptCount() const { return m_attempts; }
    QString serverAddress() const { return m_address; }

    // ---- encryption (UseTls, read from ServerTls at every connect) ----
    // The link is encrypted and its certificate was accepted.
    bool isEncrypted() const;
    // Protocol and certificate of the encrypted link; empty when not encrypted.
    QString encryptionText() const;
    // Why the last attempt was refused (certificate, pin, authority file); empty when it was not.
    QString lastRefusal() const { return m_refusal; }

    QTcpSocket *ClientSocket = nullptr;
    QTimer *timRecPackage = nullptr;
    QTimer *timKeepConnect = nullptr;
    QTimer *timTryConnect = nullptr;
    // Single shot, zero time: continues a burst after the event loop had its turn.
    QTimer *replySliceTimer = nullptr;
    // Single shot: the longest beginConnect waits for the connect event.
    QTimer *timConnectWait = nullptr;

    // How long beginConnect waits for the connect event: connectPolls × connectPollMs (tests shorten it).
    int connectPolls = kConnectPolls;
    int connectPollMs = kConnectPollMs;
    // Tests shorten these.
    int replySliceMs = kReplySliceMs;
    qsizetype maxPending = kMaxPending;
    qsizetype maxListPending = kMaxListPending;
    // Waits after repeated drops by the server (tests shorten them).
    ReconnectBackoff backoff;

signals:
    void logLine(const QString &text, int colour);
    // The reconnect tick found the link lost (kFailuresBeforeOffline attempts failed in a row).
    void connectionLost();
    // The connect begun by beginConnect was made (true) or failed or timed out (false).
    void connectFinished(bool connected);
    // After the armed flag went to 1 (first connection) or a reconnection was made.
    void connected(bool reconnection);
    // An established connection was closed by the peer or by an error.
    void connectionDropped();
    // The server keeps closing the connection: why the next attempt waits longer, for the
    // status bar.
    void reconnectDelayed(const QString &why);
    // The automatic re-login after a drop was accepted (the tree reload has been asked for).
    void reLoggedIn();
    // A message went out on the socket.
    void textSent(const QString &message);
    // A reply was cut and handed to its handler (or dropped when none); for observers. A
    // handler that holds the later replies has finished with its own when it releases them.
    void replyDispatched(const QString &code, const QString &payload);
    // After the replies of one hand-over (one reply, or consecutive ones of a code with a batch
    // handler) were announced one by one: for observers that follow a burst once, not per reply.
    void batchDispatched(const QString &code, int replies);

private:
    SessionState &m_session;
    // Makes ClientSocket a QSslSocket (tls) or a plain one, keeping it when it is one already.
    void useSocket(bool tls);
    QSslSocket *sslSocket() const;
    void tlsEncrypted();
    void tlsErrors(const QList<QSslError> &errors);
    void tlsSocketError();
    // Keeps the reason an attempt was refused and logs it (warning, communication log in red).
    void noteRefusal(const QString &why);
    // Ends the attempt: the reason noted and the socket aborted.
    void refuse(const QString &why);
    // False when the encryption settings cannot be used (the reason is in lastRefusal).
    bool openSocket();
    void closeSocket();
    void writeLog(const QString &text, int colour = LogColour::Normal);
    // Reply 41.
    void keepAliveAnswered(const QString &payload);
    // Appends what the socket holds; false when that made the peer be dropped.
    bool takeReceived();
    // Drops a peer that sent more than its bound without a complete reply.
    bool dropOversized();
    // maxPending, or maxListPending while an equipment list is coming.
    qsizetype pendingBound() const;
    bool overPendingBound() const;
    // Hands the replies of a code with a batch handler to it and tells the observers of each.
    void dispatchBatch(QList<CutReply> &batch);
    // batchDispatched, when anyone follows it.
    void announceHandOver(const QString &code, int replies);
    // Calls the handler, dropping the reply (logged) when it fails on the reply's content.
    template <typename Call> void guarded(const QString &code, Call call);

    QHash<int, Handler> m_handlers;
    struct Batch {
        BatchHandler handler;
        qsizetype maxChars = 0;
    };
    QHash<int, Batch> m_batchHandlers;
    // The batch handler's limit for the code; -1: the code has none.
    qsizetype batchLimit(int code) const;
    ReplyCutter m_cutter;
    QString m_encodingName;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    QString m_address;
    int m_armed = 0;
    int m_attempts = 0;
    bool m_wasConnected = false; // since the last (re)connect attempt
    bool m_selfClose = false;
    bool m_dispatching = false;
    int m_holds = 0;
    // The replies whose handler holds the others, announced by replyDispatched on release.
    QList<CutReply> m_heldReplies;
    // The same for the timing trace: when they were cut.
    qint64 m_heldCut = 0;
    // timTryConnect's own interval while it runs a longer, backed-off wait; 0 otherwise.
    int m_normalTryMs = 0;
    bool m_connecting = false;
    void finishConnect(bool connected);
    QElapsedTimer m_clock; // for the back-off: when connections were made and dropped
    void restoreTryInterval();
    TlsSettings m_tls;
    bool m_tlsVerified = false;
    QString m_refusal;
};
