#pragma once
// The server address as the operator types it: a host with an optional port.

#include <QString>

struct ServerAddress {
    QString host;  // host name, dotted IPv4 or IPv6 (without brackets)
    int port = 0;  // 0 when none was given
    QString error; // why the text is refused; empty when it is accepted
    bool ok() const { return error.isEmpty(); }
};

// Accepts "host", "host:port", "[IPv6]", "[IPv6]:port" and a bare IPv6 address; after an IPv6
// address a port needs the brackets. Blanks around the text and its parts are ignored; a port
// is a decimal number from 1 to 65535.
ServerAddress parseServerAddress(const QString &text);
