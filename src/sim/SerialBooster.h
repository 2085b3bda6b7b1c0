#pragma once
// The booster on the serial line: a pseudo-terminal whose slave side a symbolic link names, so
// the client opens it like a serial port.

#include "VirtualBooster.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

struct SerialOptions {
    QString linkPath;        // symbolic link to the slave side
    bool baudPacing = false; // bytes spaced as at 9600 baud
    int reportIntervalMs = 0;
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

private:
    void onReadable();
    void handleFrame(const QByteArray &escaped);
    void sendFrame(const QString &trueFrame);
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
};
