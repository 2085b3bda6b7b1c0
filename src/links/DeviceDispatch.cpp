#include "DeviceDispatch.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "HexDigit.h"
#include "LinksLog.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "TLocalCom.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

namespace
{
// Value of two hex digits at pos, -1 when they are not.
int hexByteAt(const QString &s, qsizetype pos)
{
    // A lone last digit counts as unreadable too.
    if (pos + 2 > s.size())
        return -1;
    return hexPair(s[pos], s[pos + 1]);
}
} // namespace

DeviceDispatch::DeviceDispatch(SessionState &session, const Catalog &catalog, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_session(session), m_composer(session)
{
    m_localSpacing.setSingleShot(true);
    connect(&m_localSpacing, &QTimer::timeout, this, [this] {
        try {
            sendLocalPiece();
        } catch (const EConvertError &e) {
            clearLocalQueue();
            qCWarning(lcLinks).noquote() << "local piece not sent:" << e.text();
            writeLog(QStringLiteral("Send frame error:") + e.text(), LogColour::Red);
        }
    });
    m_backgroundTimer.setSingleShot(true);
    m_backgroundTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_backgroundTimer, &QTimer::timeout, this, &DeviceDispatch::pumpBackground);
}

DeviceDispatch::~DeviceDispatch() = default;

void DeviceDispatch::writeLog(const QString &text, int colour)
{
    emit logLine(text, colour);
}

void DeviceDispatch::logSentPiece(const QString &equipmentCode, const QString &command, const QString &piece)
{
    // Composing moves the frame counter: only when the line is written.
    if (!m_session.DictateTest || !isSignalConnected(QMetaMethod::fromSignal(&DeviceDispatch::logLine)))
        return;
    const FrameAddress address = m_addresses.value(equipmentCode);
    m_composer.OperateSiteNumber = address.site;
    m_composer.OperateEquipmentNumber = address.equipment;
    QString frame;
    try {
        frame = m_composer.CombinationDataPackage(command, piece);
    } catch (const EConvertError &) {
        return; // not hexadecimal: there is no frame to show
    }
    const QString escaped = BytesToHex(SendTransFormatBytes(frame));
    const QString shown =
        escaped == frame ? frame : escaped + QStringLiteral("(Truly ") + frame + QLatin1Char(')');
    // The server builds the frame it relays; this is the frame as composed here, for analysis.
    writeLog(QStringLiteral("Client->Server (Norvane ID Code:") + equipmentCode +
             QStringLiteral("  StationNo.:0x") + address.site + QStringLiteral("  EquipmentNo.:") +
             QString::number(address.equipment.toInt(nullptr, 16)) + QStringLiteral("  SerialId:") +
             QString::number(m_session.HandPackFlagNumber) + QStringLiteral(")\r") + shown);
}

// Keeps one timer per booster, made on first use. A new command to the same booster restarts it
// and replaces the command that noAnswer would report.
void DeviceDispatch::awaitAnswer(const QString &equipmentCode, const QString &command)
{
    QTimer *&timer = m_answerWaits[equipmentCode];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // Connected once per timer, so the command is read from the property at timeout; a
        // captured one would stay that of the first wait.
        connect(timer, &QTimer::timeout, this, [this, equipmentCode, timer] {
            emit noAnswer(equipmentCode, timer->property("command").toString());
        });
    }
    timer->setProperty("command", command);
    timer->start(AnswerTimeoutMs);
}

void DeviceDispatch::stopAwaiting(const QString &equipmentCode)
{
    // The timer stays in the map for the next wait. A booster that was never asked has none.
    if (QTimer *timer = m_answerWaits.value(equipmentCode))
        timer->stop();
}

bool DeviceDispatch::awaitingAnswer(const QString &equipmentCode) const
{
    const QTimer *timer = m_answerWaits.value(equipmentCode);
    return timer && timer->isActive();
}

// Cuts a command into pieces at object boundaries, so no object is spread over two frames. Sizes
// are in hex characters, two per byte. Each object starts with a length byte that counts itself:
// "044205B5" has length 4 and takes 8 characters.
QStringList DeviceDispatch::SplitDictate(const QString &dictate, int maxPackageLen)
{
    const qsizetype budget = 2 * qsizetype(maxPackageLen);
    // A command that fits is returned as it stands, blanks included and its length bytes
    // unchecked.
    if (dictate.size() + kFrameOverhead <= budget)
        return {dictate};

    QStringList pieces;
    QString piece;
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        while (pos < dictate.size() && dictate[pos].unicode() <= 0x20)
            ++pos;
    };
    skipBlanks();
    qsizetype end = dictate.size();
    while (end > pos && dictate[end - 1].unicode() <= 0x20)
        --end;
    // A rest of kMinRemainder characters or fewer is not taken as an object and is left out.
    while (end - pos > kMinRemainder) {
        const int len = hexByteAt(dictate, pos);
        // A zero (or unreadable) length byte cannot advance the walk: the rest is not sent.
        if (len <= 0)
            break;
        // A length reaching past the end takes what is left, so the walk cannot leave the text.
        const qsizetype chars = qMin<qsizetype>(2 * qsizetype(len), end - pos);
        // The piece is closed before the object that would overflow it. An object too large by
        // itself still goes out, alone in its piece, because an empty piece takes any object.
        if (!piece.isEmpty() && piece.size() + kFrameOverhead + 2 * qsizetype(len) > budget) {
            pieces.append(piece);
            piece.clear();
        }
        piece += QStringView(dictate).mid(pos, chars);
        pos += chars;
        skipBlanks();
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

void DeviceDispatch::SendDataToAdd(const QString &OperateFlag, const QString &Dictate)
{
    const QStringList pieces = SplitDictate(Dictate, m_session.MaxPackageLen);
    if (pieces.isEmpty())
        return;

    if (!m_session.RemoteMode) {
        for (const QString &piece : pieces)
            m_localPieces.append({OperateFlag, piece});
        if (!m_localSpacing.isActive()) {
            try {
                sendLocalPiece();
            } catch (const EConvertError &) {
                clearLocalQueue();
                throw;
            }
        }
        return;
    }

    QStringList texts;
    for (const QString &piece : pieces) {
        const ServerMessages::Message m = ServerMessages::DeviceRelay(
            m_session.OperateEquipmentCode, OperateFlag, piece, m_session.OperateEquipmentName);
        if (!m.ok()) {
            writeLog(m.error, LogColour::Red);
            return;
        }
        texts.append(m.text);
    }
    emit serverTextReady(texts.first());
    logSentPiece(m_session.OperateEquipmentCode, OperateFlag, pieces.first());
    awaitAnswer(m_session.OperateEquipmentCode, OperateFlag);
    TSendDataInfo &info = lstSendData[m_session.OperateEquipmentCode];
    info.AllRecord = int(texts.size());
    info.RecRecord = 0;
    info.lstValue = texts.mid(1);
    info.command = OperateFlag;
    info.pieces = pieces.mid(1);
    m_operatorWaiting = m_session.OperateEquipmentCode;
    m_sinceOperator.start();
}

void DeviceDispatch::NetPackageShow(const QString &payload)
{
    const ServerMessages::Parsed<ServerMessages::RelayReply> r = ServerMessages::ParseRelayReply(payload);
    if (!r.ok()) {
        qCWarning(lcLinks).noquote() << "reply 01 dropped:" << r.error;
        return;
    }
    try {
        const QString trueFrame = ReceiveTransFormat(r->frame);
        const QString shown = trueFrame == r->frame
                                  ? r->frame
                                  : r->frame + QStringLiteral("(Truly ") + trueFrame + QLatin1Char(')');
        const qsizetype n = trueFrame.size();
        if (n < 8)
            return;
        // The frame carries the checksum low byte first.
        const QString received = trueFrame.mid(n - 4, 2) + trueFrame.mid(n - 6, 2);
        const QString computed = GetCRC16(trueFrame.mid(2, n - 8));
        const QString head = QStringLiteral("Receive (Equipment:") + r->name +
                             QStringLiteral("  EquipmentIP:") + r->ip + QStringLiteral("  EquipmentPort:") +
                             r->port;
        if (received.toUpper() != computed.toUpper()) {
            writeLog(head + QStringLiteral(")\r") + shown + QStringLiteral("  Check code error"));
            return;
        }

        const TOnePackRecord rec = ResolveOnePackRecord(m_catalog, trueFrame);
        m_addresses.insert(
            r->equipmentCode,
            {rec.SiteNum, QStringLiteral("%1").arg(rec.EquipmentNum, 2, 16, QLatin1Char('0')).toUpper()});
        writeLog(head + QStringLiteral("  StationNo.:0x") + rec.SiteNum + QStringLiteral("  EquipmentNo.:") +
                 QString::number(rec.EquipmentNum) + QStringLiteral("  SerialId:") +
                 QString::number(rec.SerialId) + QStringLiteral(")\r") + shown);

        const QString &cmd = rec.OperateFlag;
        const bool report = cmd == QLatin1String("01");
        if (!(rec.NPEachFlag == QLatin1String("00") || (report && rec.NPEachFlag == QLatin1String("80")))) {
            const QString reason =
                QStringLiteral("NP interact flag error(error code:0x") + rec.NPEachFlag + QLatin1Char(')');
            writeLog(reason, LogColour::Red);
            emit answerFlagError(r->equipmentCode, reason);
            return;
        }
        QString flagError;
        if (!(rec.ResponseFlag == QLatin1String("00") ||
              (report && rec.ResponseFlag == QLatin1String("FF")))) {
            flagError = QStringLiteral("Response error:") + m_catalog.GetResponseFlag(rec.ResponseFlag);
            writeLog(flagError, LogColour::Red);
            const int value = hexByteAt(rec.ResponseFlag, 0);
            if (value != 1) {
                emit answerFlagError(r->equipmentCode, flagError);
                return;
            }
        }
        if (report && (rec.SerialId < 0x8000 || rec.SerialId > 0x8FFF)) {
            writeLog(QStringLiteral("Serial number error"), LogColour::Red);
            return;
        }
        const bool answer = cmd == QLatin1String("02") || cmd == QLatin1String("03");
        if (!report && !answer)
            return;

        QString objects = rec.ObjStr;
        if (report)
            objects = objects.mid(8).trimmed(); // the report's leading object
        AddToRecQueryPack(cmd + QLatin1Char('^') + r->equipmentCode + QLatin1Char('#') + objects);
        // After the items (flag 1 still carries them), so the page's heading ends on the error.
        if (!flagError.isEmpty())
            emit answerFlagError(r->equipmentCode, flagError);
        emit answerAccepted(r->equipmentCode, cmd);

        if (!answer)
            return;
        auto it = lstSendData.find(r->equipmentCode);
        if (it == lstSendData.end())
            return;
        ++it->RecRecord;
        if (r->equipmentCode == m_operatorWaiting && it->RecRecord >= it->AllRecord) {
            m_operatorWaiting.clear();
            pumpBackground();
        }
        if (!it->lstValue.isEmpty()) {
            const QString next = it->lstValue.takeFirst();
            const QString piece = it->pieces.isEmpty() ? QString() : it->pieces.takeFirst();
            emit serverTextReady(next);
            logSentPiece(r->equipmentCode, it->command, piece);
            awaitAnswer(r->equipmentCode, it->command);
            return;
        }
        stopAwaiting(r->equipmentCode);
        if (cmd == QLatin1String("03"))
            emit lastSetAnswered();
    } catch (const EConvertError &e) {
        // A frame holding a pair that is not hexadecimal.
        qCWarning(lcLinks).noquote() << "relayed frame of" << r->equipmentCode << "dropped:" << e.text();
        writeLog(QStringLiteral("Receive frame error:") + e.text(), LogColour::Red);
    }
}

void DeviceDispatch::AddToRecQueryPack(const QString &text)
{
    const qsizetype caret = text.indexOf(QLatin1Char('^'));
    if (caret < 0)
        return;
    const qsizetype hash = text.indexOf(QLatin1Char('#'), caret + 1);
    if (hash < 0)
        return;
    const QString cmd = text.left(caret);
    const QString code = text.mid(caret + 1, hash - caret - 1);
    const QString objects = text.mid(hash + 1).trimmed();
    emit answerDecoded(code, objects);

    // Decoded with the selected booster's type, whichever booster answered.
    const CommPackList items = ResolveCommPack(m_catalog, objects, m_session.OperateEquipmentType);

    if (m_session.RemoteMode) {
        QString summary;
        for (const auto &item : items) {
            if (item.ErrorHint().isEmpty())
                summary += item.ParamCode() + QLatin1Char(':') + QString::number(item.AlertLevel()) +
                           QLatin1Char(';');
        }
        emit alarmSummary(code, summary);
    }
    if (code == m_session.OperateEquipmentCode)
        OnRecQueryPack(code, items);
    if (cmd == QLatin1String("02")) {
        const int tab = m_pages ? m_pages->showingPageTab() : -1;
        lstHistoryQueryPack.append(ReplyCache::Key(code, tab), objects);
    }
}

void DeviceDispatch::OnRecQueryPack(const QString &equipmentCode, const CommPackList &items)
{
    Q_UNUSED(equipmentCode);
    bool okType = false;
    const int type = m_session.OperateEquipmentType.toInt(&okType, 16);
    bool consumed = false;
    QString hideList;
    for (const auto &item : items) {
        IAnswerConsumer *consumer = nullptr;
        for (IAnswerConsumer *c : m_consumers) {
            if (c && c->takesAnswers()) {
                consumer = c;
                break;
            }
        }
        if (consumer) {
            consumer->takeAnswerItem(item);
            consumed = true;
        } else if (okType && type == 20 && item.ParamCode() == QLatin1String("031F")) {
            if (m_pages)
                m_pages->type20PageSwitch(item.SourceContent());
            break;
        } else if (!item.ErrorHint().isEmpty()) {
            hideList += QStringLiteral("pn") + item.ParamCode();
        }
    }
    if (!consumed && !items.empty() && m_pages)
        m_pages->showAnswer(items, hideList);
}

void DeviceDispatch::attachTo(ServerLink &link, bool sendThroughLink)
{
    if (sendThroughLink)
        connect(this, &DeviceDispatch::serverTextReady, &link, &ServerLink::SendText);
    // What was sent before a drop is lost with the connection: no booster is at fault.
    connect(&link, &ServerLink::connectionDropped, this, [this] {
        for (QTimer *timer : std::as_const(m_answerWaits))
            timer->stop();
    });
    link.registerHandler(0x01, [this](const QString &payload) { NetPackageShow(payload); });
}

void DeviceDispatch::setLocalCom(TLocalCom *localCom)
{
    clearLocalLink();
    m_localCom = localCom;
    if (!localCom)
        return;
    // An answer ends the wait for it; a link that goes takes its queued pieces along.
    connect(localCom, &TLocalCom::RecQueryPack, this,
            [this](const QString &code, const CommPackList &) { stopAwaiting(code); });
    connect(localCom, &TLocalCom::answerFlagError, this, &DeviceDispatch::answerFlagError);
    connect(localCom, &QObject::destroyed, this, [this] {
        m_localCom = nullptr;
        clearLocalLink();
    });
}

void DeviceDispatch::clearLocalLink()
{
    if (m_localCom)
        m_localCom->disconnect(this);
    clearLocalQueue();
}

void DeviceDispatch::clearLocalQueue()
{
    m_localPieces.clear();
    m_localSpacing.stop();
}

void DeviceDispatch::sendLocalPiece()
{
    if (m_localPieces.isEmpty())
        return;
    const LocalPiece next = m_localPieces.takeFirst();
    // Spacing first: a piece that cannot be sent still leaves the booster its time.
    m_localSpacing.start(LocalPieceSpacingMs);
    if (m_localCom)
        m_localCom->SendToEquipment(next.command, next.piece);
    awaitAnswer(m_session.OperateEquipmentCode, next.command);
}

void DeviceDispatch::setAnswerConsumer(AnswerRole role, IAnswerConsumer *consumer)
{
    // One consumer per role, not owned. A null clears the role, which has to happen before the
    // consumer is destroyed.
    m_consumers[int(role)] = consumer;
}

bool DeviceDispatch::operatorBusy() const
{
    // The time limit keeps a booster that stays silent from blocking background queries for good.
    return !m_operatorWaiting.isEmpty() && m_sinceOperator.isValid() &&
           m_sinceOperator.elapsed() < kOperatorWaitMs;
}

void DeviceDispatch::queueBehindOperator(const QString &equipmentCode, const QString &equipmentName,
                                         const QString &dictate)
{
    if (!m_session.RemoteMode)
        return; // the serial link has one booster, the operator's own
    m_background.append({equipmentCode, equipmentName, dictate});
    if (!m_backgroundTimer.isActive())
        pumpBackground();
}

void DeviceDispatch::pumpBackground()
{
    if (m_background.isEmpty() || !m_session.RemoteMode)
        return;
    if (operatorBusy()) {
        // Picked up by the operator's last answer, or when its wait runs out.
        m_backgroundTimer.start(int(kOperatorWaitMs - m_sinceOperator.elapsed()) + 1);
        return;
    }
    if (m_sinceBackground.isValid() && m_sinceBackground.elapsed() < m_backgroundSpacingMs) {
        m_backgroundTimer.start(int(m_backgroundSpacingMs - m_sinceBackground.elapsed()));
        return;
    }
    const BackgroundQuery q = m_background.takeFirst();
    // A booster still receiving the pieces of an operator command is asked next round.
    const auto pending = lstSendData.constFind(q.code);
    if (pending != lstSendData.cend() && !pending->lstValue.isEmpty()) {
        pumpBackground();
        return;
    }
    for (const QString &piece : SplitDictate(q.dictate, m_session.MaxPackageLen)) {
        const ServerMessages::Message m =
            ServerMessages::DeviceRelay(q.code, QStringLiteral("02"), piece, q.name);
        if (m.ok())
            emit serverTextReady(m.text);
    }
    m_sinceBackground.start();
    if (!m_background.isEmpty())
        m_backgroundTimer.start(m_backgroundSpacingMs);
}

// Rebuilds the object text of a local answer from its decoded items, so listeners of answerDecoded
// get the same layout as from relayed frames. Items with an error are left out.
void DeviceDispatch::noteLocalAnswer(const QString &equipmentCode, const CommPackList &items)
{
    QString objects;
    for (const auto &item : items) {
        const QString code = item.ParamCode();
        if (code.size() != 4 || !item.ErrorHint().isEmpty())
            continue;
        const QString value = item.SourceContent();
        // Length byte, code with its low byte first, then the value. Code 0542 with value "B5" has
        // length 3 + 1 = 4 and gives "044205B5".
        objects += QStringLiteral("%1").arg(3 + value.size() / 2, 2, 16, QLatin1Char('0')).toUpper() +
                   code.mid(2, 2) + code.left(2) + value;
    }
    emit answerDecoded(equipmentCode, objects);
}
