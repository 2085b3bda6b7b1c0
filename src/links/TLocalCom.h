#pragma once
// The serial link to one booster (local mode): identification by a fixed query every 2 s,
// command frames, received frames with their checks, report confirmations, and the results
// announced as signals. It owns its port and opens no dialog.

#include "ISerialPort.h"
#include "PublicU.h"
#include "ReplyCutter.h"
#include "TLocalBase.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class Catalog;

class QTimer;

// Received bytes of the serial line, held until a frame's closing flag. Bytes before a start
// flag are dropped; the closing flag of a piece too short for a frame starts the next one, so
// back-to-back flags between frames lose nothing.
class SerialFrameCutter
{
public:
    static constexpr qsizetype kMaxPending = 4096;  // bytes from a start flag without a closing one
    static constexpr qsizetype kMinFrameChars = 34; // 17 bytes: flags, header and CRC

    void append(const QByteArray &bytes);
    // One step, at most one frame. Complete: frameHex is "7E" up to and including the next
    // 0x7E, as received. Invalid: a piece was dropped, either too short for a frame or, when
    // overflowBytes() is not 0, kMaxPending bytes from a start flag without a closing flag
    // within kMaxPending. Incomplete: nothing more to cut until more bytes arrive.
    CutResult next(QString &frameHex);
    qsizetype overflowBytes() const { return m_overflowBytes; }
    qsizetype pendingSize() const { return m_buffer.size(); }
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_overflowBytes = 0;
};

class TLocalCom : public TLocalBase
{
    Q_OBJECT
public:
    static constexpr int kGetPropertyMs = 2000;
    // Interval of the identification query for links made from now on; tests shorten it.
    static inline int GetPropertyMs = kGetPropertyMs;
    static constexpr int kOpenWaitMs = 1800;
    // The open wait of links made from now on; tests shorten it.
    static inline int OpenWaitMs = kOpenWaitMs;
    static constexpr int kLocalMaxPackageLen = 250;
    static constexpr int kDefaultBaudRate = 9600;
    static constexpr int kLogColour = 0xFFFFFF; // white: the log's normal colour
    // Work done on received frames before the event loop gets a turn; at least one per slice.
    static constexpr int kFrameSliceMs = 5;

    // The identification query as a true frame.
    static const QString IdentificationFrame;

    // session: the selected booster and frame limit the link sets as it identifies one. port:
    // nullptr makes a QSerialPort-backed one.
    explicit TLocalCom(SessionState &session, const Catalog &catalog, std::unique_ptr<ISerialPort> port = nullptr,
                       QObject *parent = nullptr);
    ~TLocalCom() override;

    QTimer *timGetProperty = nullptr;
    bool CheckGetEquipmentProperty = false;

    // Setting "BaudRate" (9600 unless the caller says otherwise).
    int BaudRate = kDefaultBaudRate;
    // The pause between an opened port and ChannelOpen(0), for the booster to settle.
    int openWaitMs = OpenWaitMs;
    QTimer *openWaitTimer = nullptr;
    // Tests shorten it.
    int frameSliceMs = kFrameSliceMs;
    // Single shot, zero time: continues a chunk of many frames after the event loop had its turn.
    QTimer *frameSliceTimer = nullptr;

    // Opens the named port (SerialPortSystemName maps it) and starts identification;
    // ChannelOpen follows (1 at once when the port cannot be opened).
    void OpenCom(const QString &Com);
    // Stops identification and closes the port.
    void CloseCom();

    virtual void timGetPropertyTimer();
    // Composes, writes and logs one command frame. Raises EConvertError for a body that is not
    // hexadecimal, before anything is written.
    virtual void SendToEquipment(const QString &OperateFlag, const QString &BodyDictate);

    // Port events. Every complete frame of the received bytes is handled, in order, in time
    // slices; a frame may span chunks.
    void OnCommReceiveData(const QByteArray &Buffer);
    // Handles received frames until none is complete or the slice is used up.
    void workOffFrames();
    void OnCommRequestHangup();
    // One received frame (escaped hex text with its flags).
    void ComPackageShow(const QString &s);

    ISerialPort &FComm() { return *m_port; }
    // Bytes received but not yet cut into a frame.
    qsizetype pendingReceived() const { return m_received.pendingSize(); }

signals:
    void CommInfoHint(const QString &Text, int Colour);
    // Decoded items of a query or set answer of the identified booster.
    void RecQueryPack(const QString &EquipmentCode, const CommPackList &Items);
    // An answer whose NP or response flag says error; reason is the flag's meaning.
    void answerFlagError(const QString &EquipmentCode, const QString &Reason);
    // Identified (code not empty) or lost (empty code) booster.
    void ComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode);
    // 0 opened, 1 failed.
    void ChannelOpen(uint8_t Result);

private:
    void writeLog(const QString &text, int colour = kLogColour);
    // Closes the port and forgets any half-received frame.
    void closePort();

    const Catalog &m_catalog;
    std::unique_ptr<ISerialPort> m_port;
    SerialFrameCutter m_received;
    bool m_cutting = false;
    QString m_portName;
};
