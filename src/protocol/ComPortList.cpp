/*
 * Lists the serial ports of the system, sorted and without blanks or repeats, and turns a listed
 * name into the one used to open the port.
 */
#include "ComPortList.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <algorithm>

QStringList GetComPortList()
{
    QStringList names;
#ifdef Q_OS_WIN
    QSettings map(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM"),
                  QSettings::NativeFormat);
    for (const QString &key : map.childKeys())
        names << map.value(key).toString();
#else
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names << ExtraComPorts;
#endif
    // Trimming comes first, so that blank names turn empty and names differing just in outer
    // spaces count as duplicates.
    for (QString &name : names)
        name = name.trimmed();
    names.removeAll(QString());
    names.removeDuplicates();
    // Compares as text: COM10 comes before COM2.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString SerialPortSystemName(const QString &name)
{
#ifdef Q_OS_WIN
    // Windows opens COM1 to COM9 by plain name; COM10 needs the device form //./COM10.
    static const QRegularExpression low(QStringLiteral("^COM[1-9]$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return low.match(name).hasMatch() ? name : QStringLiteral("//./") + name;
#else
    return name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
#endif
}
