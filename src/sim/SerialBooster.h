#pragma once
// The booster on the serial line: a pseudo-terminal whose slave side a symbolic link names, so
// the client opens it like a serial port.

#include "SimConnection.h"
#include "VirtualBooster.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

struct SerialOptions {
    QString linkPath;        // symbolic link to the slave side
    bool baudPacing = false; // bytes spaced as at 9600 baud
    int reportIntervalMs = 0;
    // The server's faults on the line: split sends a frame in pieces far enough apart to arrive
    // as separate chunks, garbage puts junk without flags before it, delay holds every frame
    // back; dropAfter does not apply. silent: the booster answers no command.
    FaultOptions faults;
    bool silent = false;
};

class SerialBooster : public QObject
{
    Q_OBJECT
public:
    SerialBooster(std::shared_ptr<VirtualBooster> booster, const SerialOptions &options,
                  QObject *parent = nullptr);
    ~SerialBooster() override;

    // Opens the pseudo-terminal in raw mode and makes the link; false and *error when that fails.
    bool open(QString *error);
    void close(); // also removes the link
    QString slaveName() const { return m_slaveName; }
    VirtualBooster &booster() { return *m_booster; }
    int confirmations() const { return m_confirmations; }

    // Sends a report that the client must confirm.
    void sendReport();

    // Appends all that the non-blocking descriptor fd has to read now to input.
    static void appendAvailable(int fd, QByteArray &input);
    // Takes the next whole frame, flag to flag, off the front of input as read from the line;
    // empty while none is whole. Bytes before the first flag go, and two flags in a row are an
    // end and a start.
    static QByteArray takeFrame(QByteArray &input);

private:
    void onReadable();
    void handleFrame(const QByteArray &escaped);
    void sendFrame(const QString &trueFrame);
    void queueOutput(const QByteArray &bytes);
    void pumpOutput();

    std::shared_ptr<VirtualBooster> m_booster;
    SerialOptions m_options;
    int m_master = -1;
    int m_slave = -1; // kept open so the line stays up while no client has it
    QString m_slaveName;
    bool m_linked = false;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    QByteArray m_input;
    QByteArray m_output;
    QTimer m_outputTimer;
    QElapsedTimer m_paceClock;
    qint64 m_pacedBytes = 0;
    QTimer m_reportTimer;
    QSet<QString> m_unconfirmed; // serial number fields of reports sent
    int m_confirmations = 0;
    QRandomGenerator m_random{0x5E7A1u};
    QElapsedTimer m_faultClock;
    qint64 m_faultsFreeAt = 0; // on m_faultClock: when the last delayed or split piece goes out

public:
    // Gap between the pieces of a split frame: more than the client's 100 ms of line silence.
    static constexpr int kSplitGapMs = 150;
};
