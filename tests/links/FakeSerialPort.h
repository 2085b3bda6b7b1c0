/*
 * Stands in for a serial port without hardware: a test sets openResult and refuseWrites, reads
 * back the recorded opens, closes and accepted writes, and plays the device through receive() and
 * hangUp().
 */
#pragma once
// A serial port that records what the link does with it.

#include "ISerialPort.h"

#include <QByteArrayList>
#include <QStringList>

class FakeSerialPort : public ISerialPort
{
public:
    bool open(const QString &systemName, int baudRate) override
    {
        opens << systemName + "@" + QString::number(baudRate);
        m_open = openResult;
        return m_open;
    }
    void close() override
    {
        ++closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        // A refused write leaves no entry in writes.
        if (refuseWrites)
            return false;
        writes << bytes;
        return true;
    }
    // What the device side does.
    void receive(const QByteArray &chunk) { emit received(chunk); }
    // Emits the signal alone; m_open keeps its value until the next open() or close().
    void hangUp() { emit hangup(); }

    bool openResult = true;
    bool refuseWrites = false;
    QStringList opens;
    int closes = 0;
    QByteArrayList writes;

private:
    bool m_open = false;
};
