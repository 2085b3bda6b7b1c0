/*
 * Reads and writes one section of the settings file through m_ini, which is null before open and
 * after release. The accessors test it themselves, so callers may use them at any time. open also
 * copies a few values into the session; writing those keys later does not change the copies.
 */
#include "ClientSettings.h"

#include "ClientPaths.h"
#include "PublicU.h"

void ClientSettings::open(SessionState &session, const QString &path)
{
    m_ini = std::make_unique<ClientConfig>(path.isEmpty() ? ClientFilePath(QStringLiteral("ClientConfig.ini"))
                                                          : path);
    // m_ini must be set before these reads, or the session would get 5212, no extra ports and TLS
    // off whatever the file says.
    session.ServerPort = readInt(QStringLiteral("ServerPort"), 5212);
    session.ExtraComPorts = extraComPorts();
    session.ServerTls = tls();
}

QString ClientSettings::read(const QString &key, const QString &defaultValue) const
{
    return m_ini ? m_ini->ReadString(SettingsSection, key, defaultValue) : defaultValue;
}

int ClientSettings::readInt(const QString &key, int defaultValue) const
{
    return m_ini ? m_ini->ReadInteger(SettingsSection, key, defaultValue) : defaultValue;
}

bool ClientSettings::readBool(const QString &key, bool defaultValue) const
{
    return m_ini ? m_ini->ReadBool(SettingsSection, key, defaultValue) : defaultValue;
}

void ClientSettings::write(const QString &key, const QString &value)
{
    if (m_ini)
        m_ini->WriteString(SettingsSection, key, value);
}

void ClientSettings::writeInt(const QString &key, int value)
{
    if (m_ini)
        m_ini->WriteInteger(SettingsSection, key, value);
}

QStringList ClientSettings::extraComPorts() const
{
    QStringList ports;
    // Blank pieces are dropped: "a; ;b;" gives "a" and "b".
    for (const QString &p : read(QStringLiteral("ExtraComPorts"), QString()).split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty())
            ports << p.trimmed();
    return ports;
}

TlsSettings ClientSettings::tls() const
{
    TlsSettings tls;
    tls.useTls = readBool(QStringLiteral("UseTls"), false);
    // Trimmed, so a value of blanks alone counts as empty.
    tls.caFile = read(QStringLiteral("TlsCaFile"), QString()).trimmed();
    tls.pinSha256 = read(QStringLiteral("TlsPinSha256"), QString()).trimmed();
    return tls;
}
