#pragma once
// ISerialPort over QSerialPort. Received bytes are collected and delivered after 100 ms of
// line silence or as soon as 2048 bytes are waiting.

#include "ISerialPort.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

class QTimer;

class QtSerialPort : public ISerialPort
{
    Q_OBJECT
public:
    static constexpr int kSilenceMs = 100;
    static constexpr int kQueueBytes = 4096;

    explicit QtSerialPort(QObject *parent = nullptr);
    ~QtSerialPort() override;

    bool open(const QString &systemName, int baudRate) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;

    QSerialPort &port() { return m_port; }

private:
    void readAvailable();
    void deliver();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QTimer *m_silence = nullptr;
    QByteArray m_pending;
};
