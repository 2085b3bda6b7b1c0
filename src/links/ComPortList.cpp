#include "ComPortList.h"

#include <QEvent>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QStringList GetComPortList(const QStringList &extra)
{
    QStringList names;
#ifdef Q_OS_WIN
    Q_UNUSED(extra)
    // The registry API, not QSettings: the value names there ("\Device\Serial0") hold
    // backslashes, which QSettings takes for group separators.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD nameLen = 256;
            wchar_t data[256];
            DWORD dataBytes = sizeof data;
            DWORD type = 0;
            const LONG rc = RegEnumValueW(key, index, name, &nameLen, nullptr, &type,
                                          reinterpret_cast<LPBYTE>(data), &dataBytes);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS || type != REG_SZ)
                continue;
            // Up to the terminating null, which stored data may lack.
            const qsizetype chars = qsizetype(dataBytes / sizeof(wchar_t));
            qsizetype len = 0;
            while (len < chars && data[len] != L'\0')
                ++len;
            names << QString::fromWCharArray(data, len);
        }
        RegCloseKey(key);
    }
#else
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names << extra;
#endif
    for (QString &name : names)
        name = name.trimmed();
    names.removeAll(QString());
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString SerialPortSystemName(const QString &name)
{
#ifdef Q_OS_WIN
    static const QRegularExpression low(QStringLiteral("^COM[1-9]$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Windows opens COM1 to COM9 by plain name; higher ones need the device prefix, so "COM10"
    // becomes "//./COM10".
    return low.match(name).hasMatch() ? name : QStringLiteral("//./") + name;
#else
    return name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
#endif
}

ComPortWatcher::ComPortWatcher(std::function<QStringList()> lister, QObject *parent)
    : QObject(parent), lister(std::move(lister)), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("timComPorts"));
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &ComPortWatcher::poll);
}

void ComPortWatcher::watch(QObject *window)
{
    window->installEventFilter(this);
}

bool ComPortWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        start();
    else if (event->type() == QEvent::Hide)
        stop();
    // The base class returns false, so the window still gets its event.
    return QObject::eventFilter(watched, event);
}

void ComPortWatcher::start()
{
    // The window fills its list as it shows: changes count from there.
    m_ports = lister();
    m_known = true;
    m_timer->start();
}

void ComPortWatcher::stop()
{
    m_timer->stop();
    // Without a known list, the next poll() emits even if nothing changed.
    m_known = false;
}

void ComPortWatcher::poll()
{
    const QStringList now = lister();
    if (m_known && now == m_ports)
        return;
    // Stored before the signal, so a slot that calls ports() sees the new list.
    m_ports = now;
    m_known = true;
    emit portsChanged(now);
}
