#pragma once
// Device commands to the selected booster and its answers: splitting object lists into frame
// pieces, stop-and-wait delivery through the server or paced delivery to the serial link, the
// checks and log lines of relayed frames, the tree icon summary, the reply cache and the
// routing of answers to the windows.

#include "IAnswerSink.h"
#include "LinkLog.h"
#include "PublicU.h"
#include "ReplyCache.h"
#include "TLocalBase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class Catalog;
class ServerLink;
class TLocalCom;

// Pending pieces of the latest remote command to one booster.
class TSendDataInfo
{
public:
    int AllRecord = 0;    // pieces of the latest command
    int RecRecord = 0;    // query/set answers received since it was sent
    QStringList lstValue; // complete request texts still to be sent, in order
    QString command;      // command unit of the pieces, for the log
    QStringList pieces;   // object lists of lstValue, in the same order, for the log
};

enum class AnswerRole { Antenna, EditBooster, TestPanel }; // in routing order

class DeviceDispatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFrameOverhead = 34; // characters a frame adds to its object list
    static constexpr int kMinRemainder = 5;   // a rest this short is not an object
    static constexpr int kLocalFirstWaitMs = 800;
    static constexpr int kLocalSecondWaitMs = 300;
    // Spacing of the pieces of one command on the serial link, for the booster to answer each;
    // tests shorten it.
    static inline int LocalPieceSpacingMs = kLocalFirstWaitMs + kLocalSecondWaitMs;
    // How long a booster has to answer a piece before noAnswer; tests shorten it.
    static inline int AnswerTimeoutMs = 15000;

    // session: the mode, selected booster and frame limit commands go out with; catalog: the
    // names answers are decoded with. Both kept by the owner for the dispatch's life.
    explicit DeviceDispatch(SessionState &session, const Catalog &catalog, QObject *parent = nullptr);
    ~DeviceDispatch() override;

    // Pieces of an object list for frames of at most maxPackageLen bytes. Objects are never cut;
    // a zero length byte ends the walk (the rest is not sent); a rest of 5 characters or fewer
    // is dropped.
    static QStringList SplitDictate(const QString &dictate, int maxPackageLen);

    // Sends a command ("02" query, "03" set) to the session's selected booster
    // (session.OperateEquipmentCode, session.OperateEquipmentName): remote mode as serverTextReady, local
    // mode to the serial link, one piece every LocalPieceSpacingMs (later commands queue behind). Local mode:
    // an EConvertError of the first piece reaches the caller; one of a later piece is logged and drops the
    // rest of the queue.
    void SendDataToAdd(const QString &OperateFlag, const QString &Dictate);
    int localPiecesQueued() const { return int(m_localPieces.size()); }

    // Handler of reply 01.
    void NetPackageShow(const QString &payload);
    // command "^" equipment code "#" object list.
    void AddToRecQueryPack(const QString &text);
    // Routes decoded items of a booster to the windows (only the selected booster's are shown).
    void OnRecQueryPack(const QString &equipmentCode, const CommPackList &items);

    // Registers NetPackageShow for reply 01 and, unless the owner sends serverTextReady itself,
    // sends remote pieces through the link.
    void attachTo(ServerLink &link, bool sendThroughLink = true);
    // Local pieces go to this link's SendToEquipment; its answers end the wait for them.
    void setLocalCom(TLocalCom *localCom);

    void setAnswerConsumer(AnswerRole role, IAnswerConsumer *consumer);
    void setPageSink(IPageAnswerSink *sink) { m_pages = sink; }

    QHash<QString, TSendDataInfo> lstSendData;
    ReplyCache lstHistoryQueryPack;

    // ---- queries behind the operator's (history sampler) ----
    // Longest an operator command holds the background queue back while its answers are due.
    static constexpr int kOperatorWaitMs = 10000;
    // Queues a query to any booster (remote mode) that goes out only while no operator command
    // waits for its answers, at most one per spacing; it takes no part in lstSendData.
    void queueBehindOperator(const QString &equipmentCode, const QString &equipmentName,
                             const QString &dictate);
    void setBackgroundSpacing(int ms) { m_backgroundSpacingMs = ms; }
    int backgroundPending() const { return int(m_background.size()); }
    void clearBackgroundQueue() { m_background.clear(); }
    bool operatorBusy() const;
    // A local-link answer: announces it as answerDecoded with its object list rebuilt.
    void noteLocalAnswer(const QString &equipmentCode, const CommPackList &items);
    // A piece is waiting for this booster's answer.
    bool awaitingAnswer(const QString &equipmentCode) const;

signals:
    void logLine(const QString &text, int colour);
    // A request text for the server (attachTo sends it through the link).
    void serverTextReady(const QString &text);
    // The alarm summary "code:level;..." of a booster's answer, for its tree icon (remote mode).
    void alarmSummary(const QString &equipmentCode, const QString &summary);
    // The last piece of a set was answered.
    void lastSetAnswered();
    // A relayed frame passed every check and its objects were distributed.
    void answerAccepted(const QString &equipmentCode, const QString &operateFlag);
    // Every decoded answer (remote or local) with its raw object list, for the history.
    void answerDecoded(const QString &equipmentCode, const QString &objects);
    // A piece of a command got no answer in AnswerTimeoutMs. Through the server, the pieces
    // after it stay queued until the next command to the booster replaces them; on the serial
    // link the next piece has gone out regardless.
    void noAnswer(const QString &equipmentCode, const QString &operateFlag);
    // An answer (relayed or serial) whose NP or response flag says error, with the flag's meaning.
    void answerFlagError(const QString &equipmentCode, const QString &reason);

private:
    void writeLog(const QString &text, int colour = LogColour::Normal);
    // In diagnostic mode, the log line of a piece sent through the server: the frame as this
    // client composes it, addressed with the station and equipment numbers of the booster's
    // latest answer ("00" before one arrives). The server builds the frame that goes out.
    void logSentPiece(const QString &equipmentCode, const QString &command, const QString &piece);
    // Starts (or restarts) the wait for the booster's answer to the piece just sent.
    void awaitAnswer(const QString &equipmentCode, const QString &command);
    void stopAwaiting(const QString &equipmentCode);
    // Sends the next queued local piece and keeps the spacing for the one after it.
    void sendLocalPiece();
    void clearLocalLink();
    void clearLocalQueue();

    struct LocalPiece {
        QString command, piece;
    };
    QList<LocalPiece> m_localPieces;
    const Catalog &m_catalog;
    QTimer m_localSpacing;
    TLocalCom *m_localCom = nullptr;

    struct FrameAddress {
        QString site = QStringLiteral("00");
        QString equipment = QStringLiteral("00"); // two hex digits
    };
    QHash<QString, FrameAddress> m_addresses; // by equipment code, from accepted frames
    QHash<QString, QTimer *> m_answerWaits;   // by equipment code; the command in "command"
    SessionState &m_session;
    TLocalBase m_composer;

    struct BackgroundQuery {
        QString code, name, dictate;
    };
    void pumpBackground();
    QList<BackgroundQuery> m_background;
    QTimer m_backgroundTimer;
    QElapsedTimer m_sinceBackground; // since the last background query went out
    QElapsedTimer m_sinceOperator;   // since the operator command still waiting went out
    QString m_operatorWaiting;       // booster of that command; empty when none waits
    int m_backgroundSpacingMs = 1000;

    IAnswerConsumer *m_consumers[3] = {nullptr, nullptr, nullptr};
    IPageAnswerSink *m_pages = nullptr;
};
