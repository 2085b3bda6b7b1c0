#include "TLocalCom.h"

#include "Catalog.h"
#include "ComPortList.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "LinkLog.h"
#include "LinksLog.h"
#include "QtSerialPort.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>

// Kept unescaped, so it has to go through SendTransFormatBytes before it is written.
const QString TLocalCom::IdentificationFrame = QStringLiteral(
    "7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000000000000000000000070101000000"
    "000402010048807E");

TLocalCom::TLocalCom(SessionState &session, const Catalog &catalog, std::unique_ptr<ISerialPort> port,
                     QObject *parent)
    : TLocalBase(session, parent), m_catalog(catalog), m_port(std::move(port))
{
    timGetProperty = new QTimer(this);
    timGetProperty->setObjectName(QStringLiteral("timGetProperty"));
    timGetProperty->setInterval(GetPropertyMs);
    connect(timGetProperty, &QTimer::timeout, this, [this] { timGetPropertyTimer(); });
    frameSliceTimer = new QTimer(this);
    frameSliceTimer->setObjectName(QStringLiteral("frameSliceTimer"));
    frameSliceTimer->setSingleShot(true);
    frameSliceTimer->setInterval(0);
    connect(frameSliceTimer, &QTimer::timeout, this, &TLocalCom::workOffFrames);
    openWaitTimer = new QTimer(this);
    openWaitTimer->setObjectName(QStringLiteral("openWaitTimer"));
    openWaitTimer->setSingleShot(true);
    connect(openWaitTimer, &QTimer::timeout, this, [this] { emit ChannelOpen(0); });

    m_session.OperateEquipmentType = QStringLiteral("00");
    m_session.OperateEquipmentCode = QStringLiteral("00");
    OperateSiteNumber = QStringLiteral("00");
    OperateEquipmentNumber = QStringLiteral("00");

    if (!m_port)
        m_port = std::make_unique<QtSerialPort>();
    connect(m_port.get(), &ISerialPort::received, this, &TLocalCom::OnCommReceiveData);
    connect(m_port.get(), &ISerialPort::hangup, this, &TLocalCom::OnCommRequestHangup);
    CommTypeFlag = QStringLiteral("01");
    CommChildTypeFlag = QStringLiteral("01");
}

TLocalCom::~TLocalCom()
{
    m_port->disconnect(this);
    m_port->close();
}

void TLocalCom::writeLog(const QString &text, int colour)
{
    emit CommInfoHint(text, colour);
}

void TLocalCom::closePort()
{
    m_port->close();
    m_received.clear();
}

void TLocalCom::OpenCom(const QString &Com)
{
    if (m_port->isOpen())
        m_port->close();
    m_received.clear();
    timGetProperty->stop();
    openWaitTimer->stop();
    m_portName = SerialPortSystemName(Com);
    if (m_port->open(m_portName, BaudRate)) {
        CheckGetEquipmentProperty = true;
        timGetProperty->start();
        m_session.MaxPackageLen = kLocalMaxPackageLen;
        openWaitTimer->start(openWaitMs);
    } else {
        emit ChannelOpen(1);
    }
}

void TLocalCom::CloseCom()
{
    closePort();
    timGetProperty->stop();
    openWaitTimer->stop();
}

void TLocalCom::timGetPropertyTimer()
{
    // A failed write is answered by reopening the same port. The timer keeps running, so the query
    // is tried again at the next tick, and FChannelOpen is not called for this.
    if (!m_port->write(SendTransFormatBytes(IdentificationFrame))) {
        closePort();
        m_port->open(m_portName, BaudRate);
    }
}

void TLocalCom::SendToEquipment(const QString &OperateFlag, const QString &BodyDictate)
{
    const QString frame = CombinationDataPackage(OperateFlag, BodyDictate);
    const QByteArray bytes = SendTransFormatBytes(frame);
    m_port->write(bytes);
    const QString escaped = BytesToHex(bytes);
    const QString shown =
        escaped == frame ? frame : escaped + QStringLiteral("(Truly ") + frame + QLatin1Char(')');
    bool ok = false;
    const int number = OperateEquipmentNumber.toInt(&ok, 16);
    writeLog(QStringLiteral("Client->Equipment (StationNo.:0x") + OperateSiteNumber +
             QStringLiteral("  EquipmentNo.:") + QString::number(ok ? number : 0) +
             QStringLiteral("  SerialId:") + QString::number(m_session.HandPackFlagNumber) +
             QStringLiteral(")\r") + shown);
}

void SerialFrameCutter::append(const QByteArray &bytes)
{
    m_buffer += bytes;
}

void SerialFrameCutter::clear()
{
    m_buffer.clear();
    m_overflowBytes = 0;
}

CutResult SerialFrameCutter::next(QString &frameHex)
{
    m_overflowBytes = 0;
    const qsizetype start = m_buffer.indexOf('\x7E');
    if (start < 0) {
        m_buffer.clear(); // nothing here can become a frame
        return CutResult::Incomplete;
    }
    if (start > 0)
        m_buffer.remove(0, start);
    const qsizetype end = m_buffer.indexOf('\x7E', 1);
    if (end < 0 || end >= kMaxPending) {
        if (end < 0 && m_buffer.size() < kMaxPending)
            return CutResult::Incomplete;
        // No frame is this long: whatever held the flags apart is not a frame. Always the same
        // count, so the log does not depend on how the line cut the bytes into chunks.
        m_overflowBytes = kMaxPending;
        m_buffer.remove(0, m_overflowBytes);
        return CutResult::Invalid;
    }
    if ((end + 1) * 2 < kMinFrameChars) {
        m_buffer.remove(0, end); // the closing flag may open the next frame
        return CutResult::Invalid;
    }
    frameHex = BytesToHex(m_buffer.left(end + 1));
    m_buffer.remove(0, end + 1);
    return CutResult::Complete;
}

void TLocalCom::OnCommReceiveData(const QByteArray &Buffer)
{
    m_received.append(Buffer);
    workOffFrames();
}

void TLocalCom::workOffFrames()
{
    // A handler that lets events run may bring more bytes: the running loop takes them in
    // turn, so no later frame overtakes an earlier one.
    if (m_cutting)
        return;
    // The guard is reset on every way out, including an exception from a handler; if it stayed
    // set, no further frame would be handled.
    const QScopedValueRollback<bool> cutting(m_cutting, true);
    QElapsedTimer slice;
    slice.start();
    QString frame;
    for (;;) {
        const CutResult r = m_received.next(frame);
        if (r == CutResult::Incomplete)
            break;
        if (r == CutResult::Complete) {
            ComPackageShow(frame);
            if (slice.elapsed() >= frameSliceMs) {
                // The rest waits for the timer, so a long burst cannot block the event loop. If
                // only half a frame is left, that extra pass just ends at Incomplete.
                if (m_received.pendingSize() > 0)
                    frameSliceTimer->start();
                break;
            }
        } else if (const qsizetype dropped = m_received.overflowBytes()) {
            writeLog(QStringLiteral("Serial receive buffer overflow: ") + QString::number(dropped) +
                     QStringLiteral(" bytes without a frame end flag dropped"));
        }
    }
}

void TLocalCom::ComPackageShow(const QString &s)
{
    try {
        const QString trueFrame = ReceiveTransFormat(s);
        const TOnePackRecord rec = ResolveOnePackRecord(m_catalog, trueFrame);
        const QString &objects = rec.ObjStr;
        const QString &cmd = rec.OperateFlag;
        const bool report = cmd == QLatin1String("01");
        const QString shown =
            s == trueFrame ? s : s + QStringLiteral("(Truly ") + trueFrame + QLatin1Char(')');
        const QString head = QStringLiteral("Equipment->Client (StationNo.:0x") + rec.SiteNum +
                             QStringLiteral("  EquipmentNo.:") + QString::number(rec.EquipmentNum) +
                             QStringLiteral("  SerialId:") + QString::number(rec.SerialId) +
                             QStringLiteral(")\r") + shown;

        // A bit error on the line: nothing of the frame may be believed, not even that it is
        // the booster's identification or a report to confirm.
        if (!CheckFrame(m_catalog, rec).crcOk) {
            const uint8_t received[2] = {rec.CheckCode[1], rec.CheckCode[0]};
            writeLog(head + QStringLiteral("  Check code error: received ") + BytesToHex(received, 2) +
                         QStringLiteral(", computed ") + rec.CrcCheckHex,
                     LogColour::Red);
            return;
        }

        QString error;
        if (report && (rec.SerialId < 0x8000 || rec.SerialId > 0x8FFF))
            error = QStringLiteral(" Error SerialNumber");
        QString flagError;
        if (rec.NPEachFlag != QLatin1String("00") && !(report && rec.NPEachFlag == QLatin1String("80")))
            flagError = QStringLiteral("NP interact flag error(error code:0x") + rec.NPEachFlag + QLatin1Char(')');
        if (rec.ResponseFlag != QLatin1String("00") && !(report && rec.ResponseFlag == QLatin1String("FF")))
            flagError = QStringLiteral("Answer symbol error:") + m_catalog.GetResponseFlag(rec.ResponseFlag);
        if (!flagError.isEmpty())
            error = QLatin1Char(' ') + flagError;

        if (CheckGetEquipmentProperty) {
            // Whatever arrives while identifying is taken as the identification answer.
            const CommPackList items = ResolveCommPack(m_catalog, objects, QStringLiteral("01"));
            for (const auto &item : items) {
                if (!item.ErrorHint().isEmpty())
                    return;
                if (item.ParamCode() == QLatin1String("0003")) {
                    bool ok = false;
                    const int v = item.SourceContent().left(2).toInt(&ok, 16);
                    if (!ok)
                        return;
                    m_session.OperateEquipmentType =
                        QStringLiteral("%1").arg(v & 0x7F, 2, 16, QLatin1Char('0')).toUpper();
                } else if (item.ParamCode() == QLatin1String("0022")) {
                    m_session.OperateEquipmentCode = item.DestContent();
                } else if (item.ParamCode() == QLatin1String("0101")) {
                    OperateSiteNumber = item.DestContent();
                } else if (item.ParamCode() == QLatin1String("0102")) {
                    OperateEquipmentNumber = item.SourceContent();
                }
            }
            timGetProperty->stop();
            CheckGetEquipmentProperty = false;
            emit ComEquipmentWin(m_session.OperateEquipmentType, m_session.OperateEquipmentCode);
            return;
        }

        if (report && objects.mid(6, 2) == QLatin1String("01")) {
            SendToEquipment(QStringLiteral("01"), trueFrame.mid(16, 4));
        } else if (cmd == QLatin1String("02") || cmd == QLatin1String("03")) {
            const CommPackList items = ResolveCommPack(m_catalog, objects, m_session.OperateEquipmentType);
            emit RecQueryPack(m_session.OperateEquipmentCode, items);
            writeLog(head + QLatin1Char(' ') + error);
            // After the items, so the page's heading ends on what was wrong with them.
            if (!flagError.isEmpty())
                emit answerFlagError(m_session.OperateEquipmentCode, flagError);
        }
    } catch (const EConvertError &e) {
        // A conversion error drops the frame.
        qCWarning(lcLinks).noquote() << "serial frame dropped:" << e.text();
        writeLog(QStringLiteral("Receive frame error:") + e.text(), LogColour::Red);
    }
}

void TLocalCom::OnCommRequestHangup()
{
    m_received.clear(); // the line broke: a half frame will not be finished
    m_session.OperateEquipmentType = QStringLiteral("00");
    m_session.OperateEquipmentCode = QString();
    emit ComEquipmentWin(m_session.OperateEquipmentType, m_session.OperateEquipmentCode);
    CheckGetEquipmentProperty = true;
    timGetProperty->stop();
    timGetProperty->start();
}
