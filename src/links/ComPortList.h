#pragma once
// Serial port names of this machine.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

// The machine's port names and extra (pseudo-terminals, ... from setting "ExtraComPorts"),
// sorted ignoring case, each trimmed.
QStringList GetComPortList(const QStringList &extra);

// The name to open a port by.
QString SerialPortSystemName(const QString &name);

// Polls the port list while a window that offers it is open, and says when ports came or went.
// Started and stopped with the window's showing (watch()).
class ComPortWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;

    // lister: the list to poll.
    explicit ComPortWatcher(std::function<QStringList()> lister, QObject *parent = nullptr);

    std::function<QStringList()> lister;
    QTimer *timer() const { return m_timer; }

    // Polls while the widget shows: the first list is read when it shows.
    void watch(QObject *window);
    void start();
    void stop();
    // Reads the list once; emits portsChanged when it differs from the last one.
    void poll();
    QStringList ports() const { return m_ports; }

signals:
    void portsChanged(const QStringList &ports);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    QStringList m_ports;
    bool m_known = false;
};
