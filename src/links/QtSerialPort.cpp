#include "QtSerialPort.h"

#include <QTimer>

QtSerialPort::QtSerialPort(QObject *parent) : ISerialPort(parent)
{
    m_silence = new QTimer(this);
    m_silence->setSingleShot(true);
    m_silence->setInterval(kSilenceMs);
    connect(m_silence, &QTimer::timeout, this, &QtSerialPort::deliver);
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::portError);
}

QtSerialPort::~QtSerialPort()
{
    blockSignals(true);
    close();
}

bool QtSerialPort::open(const QString &systemName, int baudRate)
{
    close();
    m_port.setPortName(systemName);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    const bool set = m_port.setBaudRate(baudRate) && m_port.setDataBits(QSerialPort::Data8) &&
                     m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop) &&
                     m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        m_port.close();
        return false;
    }
    m_port.setReadBufferSize(kQueueBytes);
    // DTR and RTS raised; a pseudo-terminal may refuse the control lines, which is harmless.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    return true;
}

void QtSerialPort::close()
{
    m_silence->stop();
    m_pending.clear();
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPort::isOpen() const
{
    return m_port.isOpen();
}

bool QtSerialPort::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    return m_port.write(bytes) == bytes.size();
}

void QtSerialPort::readAvailable()
{
    m_pending += m_port.readAll();
    while (m_pending.size() >= kMaxChunk) {
        const QByteArray chunk = m_pending.left(kMaxChunk);
        m_pending.remove(0, kMaxChunk);
        emit received(chunk);
    }
    if (m_pending.isEmpty())
        m_silence->stop();
    else
        m_silence->start(); // restarted by every arrival: fires after 100 ms of silence
}

void QtSerialPort::deliver()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray chunk = m_pending;
    m_pending.clear();
    emit received(chunk);
}

void QtSerialPort::portError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError: // control lines a pseudo-terminal lacks
        return;
    case QSerialPort::OpenError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError:
        if (!m_port.isOpen())
            return; // open() answers these
        break;
    default:
        break;
    }
    // Reading, writing or the line failed, or the device went away. The port is closed (a dead
    // line would keep reporting), so later writes are refused and the link reopens it.
    close();
    emit hangup();
}
