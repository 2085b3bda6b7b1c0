/*
 * Splits a typed server address into host and port, or returns the reason for refusing it. After
 * trimming, the text takes one of three paths: a leading bracket, more than one colon, or a plain
 * host with at most one colon. The paths with an explicit port end in withPort, and a refusal is a
 * fresh result that carries no host.
 */
#include "ServerAddress.h"

#include <QHostAddress>

namespace
{

const QString EmptyText = QStringLiteral("Please enter the server IP or Domain name.");
const QString BadPortText = QStringLiteral("The server port must be a number from 1 to 65535.");
const QString BadAddressText =
    QStringLiteral("The server address is not valid. Use host, host:port or [IPv6 address]:port.");

bool isIPv6(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// 0 when text is not a port.
int portNumber(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // toInt alone would also take a sign, as in "+80". Digits too many for an int clear ok and
    // give 0 as well.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

ServerAddress refused(const QString &why)
{
    ServerAddress a;
    a.error = why;
    return a;
}

ServerAddress withPort(const QString &host, const QString &portText)
{
    ServerAddress a;
    a.host = host;
    a.port = portNumber(portText.trimmed());
    // A colon with nothing after it, as in "host:", is refused here and not read as "no port
    // given".
    if (a.port == 0)
        return refused(BadPortText);
    return a;
}

} // namespace

ServerAddress parseServerAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return refused(EmptyText);

    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refused(BadAddressText);
        // In "[::1]:8080" the closing bracket is at index 4, so the host is the three characters
        // "::1" and the rest is ":8080".
        const QString host = t.mid(1, close - 1).trimmed();
        if (!isIPv6(host))
            return refused(BadAddressText);
        const QString rest = t.mid(close + 1).trimmed();
        if (rest.isEmpty())
            return ServerAddress{host, 0, {}};
        if (!rest.startsWith(QLatin1Char(':')))
            return refused(BadAddressText);
        return withPort(host, rest.mid(1));
    }

    const qsizetype colons = t.count(QLatin1Char(':'));
    // With several colons the last group cannot be told from a port, so the whole text must be an
    // IPv6 address; "host:80:90" is refused.
    if (colons > 1)
        return isIPv6(t) ? ServerAddress{t, 0, {}} : refused(BadAddressText);
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    const QString host = (colon < 0 ? t : t.left(colon)).trimmed();
    // Reached by input such as ":8080", where a port stands without a host.
    if (host.isEmpty())
        return refused(EmptyText);
    for (const QChar c : host)
        if (c.isSpace() || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return refused(BadAddressText);
    if (colon < 0)
        return ServerAddress{host, 0, {}};
    return withPort(host, t.mid(colon + 1));
}
