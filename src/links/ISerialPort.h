#pragma once
// What the serial link needs of a port. Events arrive on the thread that owns the port.

#include <QByteArray>
#include <QObject>
#include <QString>

class ISerialPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISerialPort() override = default;

    // Opens the port (name as the system knows it) at 8N1, raw, no flow control, DTR and RTS
    // raised. False when it cannot be opened.
    virtual bool open(const QString &systemName, int baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Queues bytes for writing; false when they were refused.
    virtual bool write(const QByteArray &bytes) = 0;

    static constexpr int kMaxChunk = 2048;

signals:
    // Received bytes in arrival order, at most kMaxChunk at a time.
    void received(const QByteArray &chunk);
    // Reading, writing or the line failed, or the device went away.
    void hangup();
};
