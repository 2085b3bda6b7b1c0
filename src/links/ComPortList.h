#pragma once
// Serial port names of this machine.

#include <QString>
#include <QStringList>

// Further port names (pseudo-terminals, ...) listed in setting "ExtraComPorts".
inline QStringList ExtraComPorts;

// Port names sorted ignoring case, each trimmed.
QStringList GetComPortList();

// The name to open a port by.
QString SerialPortSystemName(const QString &name);
